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
//                             settled.N once settled (as the action below),
//                             empty, or saying why not when it did not
//   LUMORA_TEST_START_PAUSE   MOMENT:FILE, FILE made at that moment of the
//                             start, where the run waits until it is removed
//                             (60 s at most); the moments: player (the media
//                             player being set up, in the editions that read
//                             aloud), application (before the application
//                             object), data (the user's main
//                             database open, its tables not loaded), logo (the
//                             start-up logo up, its data loaded), drawing (the
//                             main window loaded, its panes not drawn), tips
//                             (the tips window of the start shown)
//   LUMORA_TEST_KEEP_PAUSE    a file made once a note's text the data file
//                             refused is written into the file that keeps
//                             it, before that is flushed and named; the run
//                             then waits there to be killed
//   LUMORA_MSGBOX_SHOWN       a line with its text (line breaks as blanks)
//                             appended to this file by every real message box
//                             once it is up, in its own event loop (with
//                             LUMORA_MSGBOX_LOG unset)
//   LUMORA_MSGBOX_OK          the same, a line "WIDTHxHEIGHT X Y": the box's
//                             size and the centre of its OK button in its own
//                             client pixels (where a test clicks it)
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
//                from outside says it is done), 120 s at most, then a line
//                on standard error says it did not
//   notbusy      a pause until the program is no longer busy (a tool window
//                a click opened has had its first activation), 60 s at most
//   mouse:NAME:X,Y  a move, press and release of the left button at client
//                (X, Y) of the shown top-level window named NAME ("SelBibleFrm")
//   dblclick:NAME:X,Y  the same, then the second press of a double click and its release
//   wait:MS      a pause (only where the time itself is what a test looks
//                at; to wait for the program, settle)
//   settle       a pause until the program has settled: no event waiting and
//                the screen where its shown windows stand (or, where it
//                cannot be grabbed, every shown window) the same over four
//                looks 50 ms apart, the blinking caret of the text control
//                with the keyboard left out; 30 s at most, then a line on
//                standard error says it did not (in a run with actions or
//                settle requests the caret does not blink)
//   shown:NAME   a pause until the top-level window named NAME ("NotePadFrm")
//                is shown and exposed and the program no longer busy opening
//                it; 20 s at most, then a line on standard error says it was not
//   press:NAME:X,Y   a left click at client pixel (X, Y) of the loaded window
//                    named NAME (a tool window such as "DIYFrm"), on the
//                    control there if there is one; the pointer moves there first
//   keys:NAME:K K .. key presses ("2", "Backspace", "Return" ...) to the control
//                    of window NAME that a press: action clicked last, else to
//                    the window
//   export:ITEM ITEM ..  the export run over the items (export/ExportItemText.h),
//                    as the export window's export button runs it
//   note:PATH    the identity of the notes window's current note, one line
//                (empty when none), into the file
//   charat:P:V:K:PATH  where character K (from 1) of verse V's text stands
//                in pane P (a verse number set into a row not counted), as
//                "X Y" in the main window's client pixels, 2 pixels inside
//                its top left corner; no file when the pane does not show it
//   text:NAME:PATH  the text of the control a press: action clicked last in
//                the shown window NAME, into the file; no file while that
//                window is not shown
//   menu:PATH    the items of the pop-up menu that shows (the toolkit's own,
//                such as a text box's right-button menu), one a line, into the
//                file; no file while none shows
//   butn:N:PATH  where image button N of the main window stands, as "X Y"
//                (its centre in the main window's client pixels), into the
//                file: where a test's real pointer clicks it; no file while
//                it is hidden
//   cursor:PATH  the look of the pointer where it stands, as the toolkit has
//                set it on the program's window under it: the shape's number,
//                and for a drawn pointer a digest of its picture; "none" over
//                no window of the program
#include "export/ExportBas.h"
#include "export/ExportItemText.h"
#include "annotations/NoteList.h"
#include "annotations/NoteParts.h"
#include "panes/WindowBas.h"
#include "startup/BibleBas.h"
#include "startup/Public.h"
#include "mainwindow/MainFrm.h"
#include "platform/MsgBox.h"
#include "platform/ProgramHooks.h"
#include "startup/MainBas.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

void ClickWindowForTests(const QString& name, const QString& point, bool twice = false) {
    const QPointF local(point.section(',', 0, 0).toInt(), point.section(',', 1, 1).toInt());
    QPointer<QWidget> window = LoadedWindowNamed(name);
    if (!window) return;
    const QPointF global = window->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    if (window) QCoreApplication::sendEvent(window, &press);
    if (window) QCoreApplication::sendEvent(window, &release);
    if (!twice) return;
    QMouseEvent second(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    if (window) QCoreApplication::sendEvent(window, &second);
    if (window) QCoreApplication::sendEvent(window, &release);
}

// The text of the control a press: action clicked last in the shown window
// `name`; nothing while that window is not shown or has no such control.
std::optional<QString> PressedControlText(const QString& name) {
    const QWidget* window = LoadedWindowNamed(name);
    const QWidget* control = PressedControl();
    if (!window || !control || control->window() != window) return std::nullopt;
    // The press lands on a text box's viewport: the text is the box's.
    for (const QWidget* w = control; w && w != window; w = w->parentWidget())
        if (const QVariant text = w->property("plainText"); text.isValid()) return text.toString();
    return std::nullopt;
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

// Where the caret of the text control that has the keyboard stands, in
// global pixels with a margin, or an empty rectangle. It blinks: the picture
// leaves it out, else a program waiting in a text box would never settle.
QRect BlinkingCaret() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible() || !focus->testAttribute(Qt::WA_InputMethodEnabled)) return {};
    const QRect caret = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (caret.isNull()) return {};
    // The rectangle is the control's; its frame may shift the drawn caret a little.
    return QRect(focus->mapToGlobal(caret.topLeft()), caret.size().expandedTo(QSize(1, 1))).adjusted(-6, -6, 6, 6);
}

// One look at what the program shows: the screen over its shown windows
// (frames included; a window manager's stacking shows there too) where the
// platform can grab it, else each shown window itself. Looks are compared
// with the last one, not hashed: a look costs a fresh grab, and the
// comparison reads it once.
struct Look {
    struct Part {
        QImage picture;
        QPoint origin;  // where the picture stands, in global pixels
    };
    std::vector<Part> parts;
    QRect caret;  // the blinking caret, left out of the comparison
};

// The global area of the program's shown top-level windows, frames included.
QRect ShownWindowsArea() {
    QRect area;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) area |= window->frameGeometry();
    return area;
}

Look LookAtProgram() {
    Look look;
    look.caret = BlinkingCaret();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only where the program's windows stand: a grab of the whole screen
        // costs a look some 30 ms of the window's thread under the sanitizers.
        const QRect screenArea = screen->geometry();
        const QRect area = ShownWindowsArea() & screenArea;
        const QRect grabbed = area.isEmpty() ? QRect(screenArea.topLeft(), QSize(1, 1)) : area;
        const QPoint at = grabbed.topLeft() - screenArea.topLeft();
        const QPixmap shot = screen->grabWindow(0, at.x(), at.y(), grabbed.width(), grabbed.height());
        if (!shot.isNull()) {
            look.parts.push_back({shot.toImage(), grabbed.topLeft()});
            return look;
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) look.parts.push_back({window->grab().toImage(), window->mapToGlobal(QPoint(0, 0))});
    return look;
}

// Whether two pictures show the same pixels outside `skip` (in `a`'s pixels).
bool SamePixelsBesides(const QImage& a, const QImage& b, QRect skip) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    if (a.depth() % 8 != 0) return a == b;
    skip &= a.rect();
    const qsizetype bytes = qsizetype(a.width()) * (a.depth() / 8);
    const qsizetype left = qsizetype(skip.left()) * (a.depth() / 8);
    const qsizetype right = qsizetype(skip.right() + 1) * (a.depth() / 8);
    for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        if (skip.isEmpty() || y < skip.top() || y > skip.bottom()) {
            if (std::memcmp(rowA, rowB, size_t(bytes)) != 0) return false;
        } else if (std::memcmp(rowA, rowB, size_t(left)) != 0 ||
                   std::memcmp(rowA + right, rowB + right, size_t(bytes - right)) != 0) {
            return false;
        }
    }
    return true;
}

// Whether two looks show the same: the same windows' area, the caret where it
// was, and every pixel but the caret's the same.
bool SameLook(const Look& a, const Look& b) {
    if (a.caret != b.caret || a.parts.size() != b.parts.size()) return false;
    for (size_t k = 0; k < a.parts.size(); ++k) {
        const Look::Part& partA = a.parts[k];
        const Look::Part& partB = b.parts[k];
        if (partA.origin != partB.origin ||
            !SamePixelsBesides(partA.picture, partB.picture, a.caret.translated(-partA.origin)))
            return false;
    }
    return true;
}

// Calls `then` once the program has settled (see "settle" above), with
// false when its picture kept changing for 30 s. Looks are taken from the
// event loop, so that the program goes on meanwhile.
void Settle(std::function<void(bool settled)> then) {
    struct Looks {
        std::optional<Look> last;
        int same = 0;
        QElapsedTimer since;
    };
    auto looks = std::make_shared<Looks>();
    looks->since.start();
    auto step = std::make_shared<std::function<void()>>();
    *step = [looks, step, then = std::move(then)] {
        Look look = LookAtProgram();
        looks->same = looks->last && SameLook(look, *looks->last) ? looks->same + 1 : 0;
        looks->last = std::move(look);
        const bool timedOut = looks->since.elapsed() > 30000;
        if (timedOut) std::fprintf(stderr, "settle: the program's picture kept changing for 30 s\n");
        if (looks->same >= 3 || timedOut) {
            then(!timedOut);
            *step = nullptr;  // breaks the cycle of the step holding itself
            return;
        }
        QTimer::singleShot(50, [step] { (*step)(); });
    };
    QTimer::singleShot(0, [step] { (*step)(); });
}

// Whether the window named `name` is shown and exposed, and the program done
// opening it (a tool window ends the opener's busy span at its first activation).
bool ShownAndReady(const QString& name) {
    const QWidget* window = LoadedWindowNamed(name);
    return window && window->windowHandle() && window->windowHandle()->isExposed() && MainBas().BusyFlag != -1;
}

constexpr int kShownDeadlineMs = 20000;

// Calls `then` once the window named `name` is shown (see "shown" above).
void WhenShown(const QString& name, QDeadlineTimer deadline, std::function<void()> then) {
    const bool shown = ShownAndReady(name);
    if (!shown && !deadline.hasExpired()) {
        QTimer::singleShot(20, [name, deadline, then = std::move(then)] { WhenShown(name, deadline, then); });
        return;
    }
    if (!shown)
        std::fprintf(stderr, "shown: the window %s was not shown in %d s\n", qPrintable(name), kShownDeadlineMs / 1000);
    then();
}

// Answers the settle requests of a test driving the program from outside
// (LUMORA_TEST_SETTLE_DIR), one at a time, in order; the answer settled.N is
// empty, or says that the program did not settle.
void ServeSettleRequests(const QString& folder, int next = 1) {
    const QString request = QString("%1/settle.%2").arg(folder).arg(next);
    if (!QFile::exists(request)) {
        QTimer::singleShot(20, [folder, next] { ServeSettleRequests(folder, next); });
        return;
    }
    Settle([folder, next](bool settled) {
        QFile answer(QString("%1/settled.%2").arg(folder).arg(next));
        if (answer.open(QIODevice::WriteOnly) && !settled) answer.write("its picture kept changing for 30 s");
        ServeSettleRequests(folder, next + 1);
    });
}

// Written whole under another name, then renamed: a test waiting for the
// file never reads half of it.
void WriteLines(const QString& path, const QStringList& lines) {
    QFile file(path + ".part");
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write((lines.join('\n') + '\n').toUtf8());
    file.close();
    QFile::rename(path + ".part", path);
}

// The look of the pointer where it stands (see cursor: above): a widget
// without a pointer of its own shows that of the nearest one that has one,
// the window's default arrow at the end.
QString PointerLook() {
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (!under) return "none";
    while (under->parentWidget() && !under->testAttribute(Qt::WA_SetCursor)) under = under->parentWidget();
    const QCursor cursor = under->testAttribute(Qt::WA_SetCursor) ? under->cursor() : QCursor(Qt::ArrowCursor);
    if (cursor.shape() != Qt::BitmapCursor) return QString("shape %1").arg(int(cursor.shape()));
    const QImage picture = cursor.pixmap().toImage();
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()), QCryptographicHash::Md5);
    return QString("picture %1").arg(QString::fromLatin1(digest.toHex()));
}

// Where character `k` of verse `verse`'s text stands in pane `position`
// (see charat: above); nothing when the pane does not show it.
std::optional<QPoint> VerseCharacterAt(int position, int verse, int k) {
    if (position < 1 || position > WindowBas().WinCount) return std::nullopt;
    const WindowRec& r = PaneAt(position);
    notepad::NoteMeasure measure;
    for (qint32 row = 1; row <= r.RowCount && size_t(row) < r.Rows.size(); ++row) {
        bool inVerse = false;  // a row without a verse number (a heading) is no verse's text
        for (qint32 line = r.Rows[size_t(row)].FirstLine; line >= 1 && line <= r.Rows[size_t(row)].LastLine &&
                                                          line <= r.LineCount;
             ++line) {
            const LineEntry& l = r.Lines[size_t(line)];
            for (qint32 w = l.FirstWord; w >= 1 && w <= l.LastWord && w <= r.WordCount; ++w) {
                const WordEntry& word = r.Words[size_t(w)];
                if (IsVerseLabelWord(word)) {
                    inVerse = LeadingNumber(word.Text) == verse;
                    continue;
                }
                const int chars = CharCount(word.Text);
                if (inVerse && k <= chars) {
                    if (line < r.FirstDrawnLine || line > r.LastDrawnLine) return std::nullopt;
                    const int x = r.TextRect.X + word.X + measure.LeftWidth(r, word.Tags, word.Text, k - 1);
                    const int y = r.TextRect.Y + (line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing);
                    return QPoint(x + 2, y + 2);
                }
                if (inVerse) k -= chars;
            }
        }
    }
    return std::nullopt;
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
    } else if (verb == "mouse" || verb == "dblclick") {
        ClickWindowForTests(arg.section(':', 0, 0), arg.section(':', 1), verb == "dblclick");
    } else if (verb == "text") {
        if (const auto text = PressedControlText(arg.section(':', 0, 0))) WriteLines(arg.section(':', 1), {*text});
    } else if (verb == "export") {
        RunTestExport(arg.split(' ', Qt::SkipEmptyParts));
    } else if (verb == "note") {
        const NoteListState& list = NoteListBas();
        const QString id = list.CurNoteNo >= 1 && list.CurNoteNo <= list.NoteListCount ? ListedNote(list.CurNoteNo).Id
                                                                                       : QString();
        WriteLines(arg, {id});
    } else if (verb == "charat") {
        const QStringList parts = arg.split(':');
        if (parts.size() < 4) return;
        if (const auto at = VerseCharacterAt(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()))
            WriteLines(parts.mid(3).join(':'), {QString("%1 %2").arg(at->x()).arg(at->y())});
    } else if (verb == "menu") {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QStringList items;
            for (const QAction* action : menu->actions())
                if (!action->isSeparator()) items << action->text();
            WriteLines(arg, items);
        }
    } else if (verb == "butn") {
        const int butn = arg.section(':', 0, 0).toInt();
        const QPoint centre = MainFrm::ImgButnRect(butn).center();
        if (MainFrm::ImgButnVisible(butn))
            WriteLines(arg.section(':', 1), {QString("%1 %2").arg(centre.x()).arg(centre.y())});
    } else if (verb == "cursor") {
        WriteLines(arg, {PointerLook()});
    } else if (verb == "touch") {
        QFile file(arg);
        file.open(QIODevice::WriteOnly);
    }
}

// How long an await: action waits for its file.
constexpr int kAwaitMs = 120000;

void RunTestActions(QStringList actions) {
    if (actions.isEmpty()) return;
    const QString action = actions.takeFirst();
    int delay = 50;
    if (action.startsWith("wait:")) {
        delay = action.mid(5).toInt();
    } else if (action == "settle") {
        Settle([actions](bool) { RunTestActions(actions); });
        return;
    } else if (action.startsWith("shown:")) {
        WhenShown(action.mid(6), QDeadlineTimer(kShownDeadlineMs), [actions] { RunTestActions(actions); });
        return;
    } else if (action.startsWith("await:")) {
        // The deadline rides in the action itself: "await:PATH" becomes
        // "await:PATH|<milliseconds since the epoch>" at its first look.
        const QString path = action.mid(6).section('|', 0, 0);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 deadline = action.contains('|') ? action.section('|', 1).toLongLong() : now + kAwaitMs;
        if (!QFile::exists(path)) {
            if (now < deadline)
                actions.prepend(QString("await:%1|%2").arg(path).arg(deadline));
            else
                std::fprintf(stderr, "await: %s did not appear in %d s\n", qPrintable(path), kAwaitMs / 1000);
        }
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
    if (const QString shown = qEnvironmentVariable("LUMORA_MSGBOX_SHOWN"), ok = qEnvironmentVariable("LUMORA_MSGBOX_OK");
        !shown.isEmpty() || !ok.isEmpty())
        hooks.messageBoxShown = [shown, ok](const QString& text, const QSize& box, const QList<QPoint>& buttons) {
            // The places first: a test that sees the text may go on to click.
            if (!ok.isEmpty()) {
                QString line = QString("%1x%2").arg(box.width()).arg(box.height());
                for (const QPoint& centre : buttons) line += QString(" %1 %2").arg(centre.x()).arg(centre.y());
                AppendLine(ok, line);
            }
            if (!shown.isEmpty()) AppendLine(shown, QString(text).replace('\n', ' '));
        };
    if (const QString marker = qEnvironmentVariable("LUMORA_TEST_ASIDE_PAUSE"); !marker.isEmpty())
        hooks.beforeKeepingAside = [marker] { PauseUntilRemoved(marker); };
    if (const QString marker = qEnvironmentVariable("LUMORA_TEST_KEEP_PAUSE"); !marker.isEmpty())
        hooks.whileKeepingNoteText = [marker] { PauseForeverAfterMaking(marker); };
    // A blinking caret never lets the picture stand for as long as slow looks
    // take (a loaded machine, a sanitized build): a run that may wait for the
    // program to settle shows it steady.
    if (qEnvironmentVariableIsSet("LUMORA_TEST_ACTIONS") || qEnvironmentVariableIsSet("LUMORA_TEST_SETTLE_DIR")) {
        const std::function<void()> before = hooks.whenIdle;
        hooks.whenIdle = [before] {
            QGuiApplication::styleHints()->setCursorFlashTime(0);
            platform::RunHook(before);
        };
    }
    if (qEnvironmentVariableIsSet("LUMORA_MSGBOX_LOG"))
        platform::SetMsgBoxSink([log = qEnvironmentVariable("LUMORA_MSGBOX_LOG")](const QString& text,
                                                                                 const QString& title) {
            LogMessageBox(log, text, title);
        });
    return true;
}();

}  // namespace
