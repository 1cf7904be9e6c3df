// The test build of a program (tests/programs/): the shipped program plus
// the hooks its tests drive it through, set from the environment at start.
//
//   LUMORA_TEST_ACTIONS       actions run once the program is idle (below)
//   LUMORA_TEST_UPDATE_PAUSE  a file made inside the transaction of an update
//                             of the user's main database; the run then waits
//                             there to be killed
//   LUMORA_MSGBOX_LOG         every message box appended to this file, one
//                             line each ("title<TAB>text"), none shown
//   LUMORA_TEST_LOCK_ERROR    every lock call on a file fails with this error
//                             number (a filesystem that cannot lock, or one
//                             where another holds every lock)
//   LUMORA_TEST_LOCK_PAUSE    a file made once the data folder's lock file is
//                             open, before it is locked; the run waits there
//                             until the file is removed (60 s at most)
//   LUMORA_TEST_SETTLE_DIR    a folder where a test driving the program from
//                             outside asks it to settle: for each request
//                             file settle.N (N = 1, 2, ...) it makes
//                             settled.N once settled (as the action below)
//   LUMORA_TEST_START_PAUSE   MOMENT:FILE, FILE made at that moment of the
//                             start, where the run waits until it is removed
//                             (60 s at most); the moments: application (before
//                             the application object), data (the user's main
//                             database open, its tables not loaded), logo (the
//                             start-up logo up, its data loaded), drawing (the
//                             main window loaded, its panes not drawn), tips
//                             (the tips window of the start shown)
//   LUMORA_MSGBOX_SHOWN       a line with its text (line breaks as blanks)
//                             appended to this file by every real message box
//                             once it is up, in its own event loop (with
//                             LUMORA_MSGBOX_LOG unset)
//   LUMORA_TEST_ASIDE_PAUSE   a file made once a name for keeping an unreadable
//                             user file beside it was chosen, before it is
//                             taken; the run waits there until the file is
//                             removed (60 s at most)
//
// Actions, separated by ";", run in order about 50 ms apart:
//   key:NAME     a key press posted to the main window ("Escape", "F1", ...)
//   click:N      a click on image button N
//   close        the window manager's close of the main window
//   quit         the application quitting (the desktop session ending)
//   grab:PATH    the screen (or, where it cannot be grabbed, the main window) as a PNG
//   touch:PATH   an empty file (tells a test the program is idle)
//   await:PATH   a pause until the file exists (a test driving the program
//                from outside says it is done), 60 s at most
//   notbusy      a pause until the program is no longer busy (a tool window
//                a click opened has had its first activation), 60 s at most
//   mouse:NAME:X,Y  a move, press and release of the left button at client
//                (X, Y) of the shown top-level window named NAME ("SelBibleFrm")
//   wait:MS      a pause (only where the time itself is what a test looks
//                at; to wait for the program, settle)
//   settle       a pause until the program has settled: no event waiting and
//                the screen (or, where it cannot be grabbed, every shown
//                window) the same over four looks 50 ms apart; 30 s at most,
//                then a line on standard error says it did not
//   press:NAME:X,Y   a left click at client pixel (X, Y) of the loaded window
//                    named NAME (a tool window such as "DIYFrm"), on the
//                    control there if there is one; the pointer moves there first
//   keys:NAME:K K .. key presses ("2", "Backspace", "Return" ...) to the control
//                    of window NAME that a press: action clicked last, else to
//                    the window
//   export:ITEM ITEM ..  the export run over the items (export/ExportItemText.h),
//                    as the export window's export button runs it
#include "export/ExportBas.h"
#include "export/ExportItemText.h"
#include "mainwindow/MainFrm.h"
#include "platform/MsgBox.h"
#include "platform/ProgramHooks.h"
#include "startup/MainBas.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QWidget* LoadedWindowNamed(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible()) return w;
    return nullptr;
}

void SendMouse(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &event);
}

// The control a test action pressed last: where its keys go.
QPointer<QWidget>& PressedControl() {
    static QPointer<QWidget> control;
    return control;
}

void PressInWindow(const QString& name, const QString& where) {
    QWidget* window = LoadedWindowNamed(name);
    if (!window) return;
    const QPoint at(where.section(',', 0, 0).toInt(), where.section(',', 1, 1).toInt());
    QWidget* target = window->childAt(at);
    if (!target) target = window;
    const QPoint local = target->mapFrom(window, at);
    QPointer<QWidget> alive(target);
    PressedControl() = target == window ? nullptr : target;
    if (target != window && (target->focusPolicy() & Qt::ClickFocus)) target->setFocus(Qt::MouseFocusReason);
    SendMouse(target, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
    if (alive) SendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    if (alive) SendMouse(target, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

void KeysToWindow(const QString& name, const QString& keys) {
    QWidget* window = LoadedWindowNamed(name);
    if (!window) return;
    for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
        const QKeySequence sequence = QKeySequence::fromString(key);
        if (sequence.isEmpty()) continue;
        const QKeyCombination combo = sequence[0];
        const QString text = key.size() == 1 ? key : QString();
        QWidget* to = PressedControl() && PressedControl()->window() == window ? PressedControl().data() : window;
        QKeyEvent press(QEvent::KeyPress, combo.key(), combo.keyboardModifiers(), text);
        QCoreApplication::sendEvent(to, &press);
    }
}

void ClickWindowForTests(const QString& name, const QString& point) {
    const QPointF local(point.section(',', 0, 0).toInt(), point.section(',', 1, 1).toInt());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != name || !window->isVisible()) continue;
        const QPointF global = window->mapToGlobal(local);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
        return;
    }
}

// The export run as the export window's button starts it: busy meanwhile.
void RunTestExport(const QStringList& items) {
    QString error;
    for (const QString& text : items) {
        ExportItemText item;
        if (ParseExportItemText(text, item, error)) AddExportItemText(item, error);
    }
    MainBas().BusyFlag = -1;
    WriteExportFile();
    ExportBas().ExportFileName.clear();
    MainBas().BusyFlag = 0;
}

// The picture of what the program shows: the screen where the platform can
// grab it (a window manager's stacking shows there too), else every shown
// window.
QByteArray ShownPictureHash() {
    QCryptographicHash hash(QCryptographicHash::Md5);
    const auto add = [&hash](const QPixmap& picture) {
        const QImage image = picture.toImage();
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    };
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPixmap shot = screen->grabWindow(0);
        if (!shot.isNull()) {
            add(shot);
            return hash.result();
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) add(window->grab());
    return hash.result();
}

// Calls `then` once the program has settled (see "settle" above). Looks are
// taken from the event loop, so that the program goes on meanwhile.
void Settle(std::function<void()> then) {
    struct Look {
        QByteArray last;
        int same = 0;
        QElapsedTimer since;
    };
    auto look = std::make_shared<Look>();
    look->since.start();
    auto step = std::make_shared<std::function<void()>>();
    *step = [look, step, then = std::move(then)] {
        const QByteArray picture = ShownPictureHash();
        look->same = picture == look->last ? look->same + 1 : 0;
        look->last = picture;
        const bool timedOut = look->since.elapsed() > 30000;
        if (timedOut) std::fprintf(stderr, "settle: the program's picture kept changing for 30 s\n");
        if (look->same >= 3 || timedOut) {
            then();
            *step = nullptr;  // breaks the cycle of the step holding itself
            return;
        }
        QTimer::singleShot(50, [step] { (*step)(); });
    };
    QTimer::singleShot(0, [step] { (*step)(); });
}

// Answers the settle requests of a test driving the program from outside
// (LUMORA_TEST_SETTLE_DIR), one at a time, in order.
void ServeSettleRequests(const QString& folder, int next = 1) {
    const QString request = QString("%1/settle.%2").arg(folder).arg(next);
    if (!QFile::exists(request)) {
        QTimer::singleShot(20, [folder, next] { ServeSettleRequests(folder, next); });
        return;
    }
    Settle([folder, next] {
        QFile(QString("%1/settled.%2").arg(folder).arg(next)).open(QIODevice::WriteOnly);
        ServeSettleRequests(folder, next + 1);
    });
}

void RunTestAction(const QString& action) {
    QWidget* form = MainFrm::Widget();
    const QString verb = action.section(':', 0, 0).trimmed();
    const QString arg = action.section(':', 1).trimmed();
    if (verb == "key" && form) {
        const QKeySequence sequence = QKeySequence::fromString(arg);
        if (sequence.isEmpty()) return;
        const QKeyCombination combo = sequence[0];
        QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, combo.key(), combo.keyboardModifiers()));
        QCoreApplication::postEvent(form, new QKeyEvent(QEvent::KeyRelease, combo.key(), combo.keyboardModifiers()));
    } else if (verb == "click") {
        // Posted, so that a modal dialog the button opens (the font dialog)
        // does not hold back the actions that follow.
        const int butn = arg.toInt();
        QTimer::singleShot(0, [butn] { MainFrm::ImgButnClick(butn); });
    } else if (verb == "close" && form) {
        form->close();
    } else if (verb == "quit") {
        QCoreApplication::quit();
    } else if (verb == "grab" && form) {
        // The whole screen where the platform can grab it, else the window.
        QPixmap shot;
        if (QScreen* screen = QGuiApplication::primaryScreen()) shot = screen->grabWindow(0);
        if (shot.isNull()) shot = form->grab();
        shot.save(arg, "PNG");
    } else if (verb == "press") {
        PressInWindow(arg.section(':', 0, 0), arg.section(':', 1));
    } else if (verb == "keys") {
        KeysToWindow(arg.section(':', 0, 0), arg.section(':', 1));
    } else if (verb == "mouse") {
        ClickWindowForTests(arg.section(':', 0, 0), arg.section(':', 1));
    } else if (verb == "export") {
        RunTestExport(arg.split(' ', Qt::SkipEmptyParts));
    } else if (verb == "touch") {
        QFile file(arg);
        file.open(QIODevice::WriteOnly);
    }
}

void RunTestActions(QStringList actions) {
    if (actions.isEmpty()) return;
    const QString action = actions.takeFirst();
    int delay = 50;
    if (action.startsWith("wait:")) {
        delay = action.mid(5).toInt();
    } else if (action == "settle") {
        Settle([actions] { RunTestActions(actions); });
        return;
    } else if (action.startsWith("await:")) {
        // Counted down in the action itself: "await:PATH" becomes "await:PATH|1199" ...
        const QString path = action.mid(6).section('|', 0, 0);
        const int left = action.contains('|') ? action.section('|', 1).toInt() : 1200;
        if (!QFile::exists(path) && left > 0) actions.prepend(QString("await:%1|%2").arg(path).arg(left - 1));
    } else if (action.startsWith("notbusy")) {
        const int left = action.contains('|') ? action.section('|', 1).toInt() : 1200;
        if (MainBas().BusyFlag != 0 && left > 0) actions.prepend(QString("notbusy|%1").arg(left - 1));
    } else {
        RunTestAction(action);
    }
    QTimer::singleShot(delay, [actions] { RunTestActions(actions); });
}

void PauseForeverAfterMaking(const QString& marker) {
    QFile(marker).open(QIODevice::WriteOnly);
    for (;;) QThread::sleep(1);
}

// Once a run for each marker: makes `marker` and waits until it is gone.
void PauseUntilRemoved(const QString& marker) {
    static QStringList paused;
    if (paused.contains(marker)) return;
    paused << marker;
    QFile(marker).open(QIODevice::WriteOnly);
    for (int tenths = 0; tenths < 600 && QFile::exists(marker); ++tenths) QThread::msleep(100);
}

void LogMessageBox(const QString& log, const QString& text, const QString& title) {
    QFile file(log);
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write((title + "\t" + text + "\n").toUtf8());
}

void AppendLine(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write((text + "\n").toUtf8());
}

// Set before main runs, so that the program's first message box is logged too.
const bool kHooksSet = [] {
    platform::ProgramHooks& hooks = platform::Hooks();
    if (const QString actions = qEnvironmentVariable("LUMORA_TEST_ACTIONS"); !actions.isEmpty())
        hooks.whenIdle = [actions] {
            QTimer::singleShot(50, [actions] { RunTestActions(actions.split(';', Qt::SkipEmptyParts)); });
        };
    if (const QString marker = qEnvironmentVariable("LUMORA_TEST_UPDATE_PAUSE"); !marker.isEmpty())
        hooks.insideUserDataUpdate = [marker] { PauseForeverAfterMaking(marker); };
    if (const int error = qEnvironmentVariableIntValue("LUMORA_TEST_LOCK_ERROR"); error > 0)
        hooks.lockCall = [error](int, bool) { return error; };
    if (const QString marker = qEnvironmentVariable("LUMORA_TEST_LOCK_PAUSE"); !marker.isEmpty())
        hooks.betweenLockOpenAndLock = [marker] { PauseUntilRemoved(marker); };
    if (const QString folder = qEnvironmentVariable("LUMORA_TEST_SETTLE_DIR"); !folder.isEmpty()) {
        const std::function<void()> before = hooks.whenIdle;
        hooks.whenIdle = [before, folder] {
            platform::RunHook(before);
            ServeSettleRequests(folder);
        };
    }
    if (const QString pause = qEnvironmentVariable("LUMORA_TEST_START_PAUSE"); pause.contains(':'))
        hooks.atStartMoment = [moment = pause.section(':', 0, 0), marker = pause.section(':', 1)](const char* at) {
            if (moment == QLatin1String(at)) PauseUntilRemoved(marker);
        };
    if (const QString shown = qEnvironmentVariable("LUMORA_MSGBOX_SHOWN"); !shown.isEmpty())
        hooks.messageBoxShown = [shown](const QString& text) { AppendLine(shown, QString(text).replace('\n', ' ')); };
    if (const QString marker = qEnvironmentVariable("LUMORA_TEST_ASIDE_PAUSE"); !marker.isEmpty())
        hooks.beforeKeepingAside = [marker] { PauseUntilRemoved(marker); };
    if (qEnvironmentVariableIsSet("LUMORA_MSGBOX_LOG"))
        platform::SetMsgBoxSink([log = qEnvironmentVariable("LUMORA_MSGBOX_LOG")](const QString& text,
                                                                                 const QString& title) {
            LogMessageBox(log, text, title);
        });
    return true;
}();

}  // namespace
