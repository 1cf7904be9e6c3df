/*
 * Drives the program's main window from a test: copies the built data into place, writes settings,
 * shows the window, feeds it mouse and key input and unloads it. Input takes one of two routes:
 * sent straight to a widget, or given to the native window marked as spontaneous, as if the window
 * system had delivered it. Waiting is done by pumping the event loop in the calling thread, so the
 * window keeps working meanwhile. With built data, Install comes before Start, which runs InitData
 * between writing the settings and showing the window.
 */
#include "tests/common/MainWindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/PictMenu.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSettings>
#include <QThread>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace fixture {

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked again, so that a condition met by the last round of events counts even when the time
    // has run out. `done` can thus be called once more after it has returned true.
    return done();
}

// Each change restarts the still clock: with `stillMs` 200 and a change seen at 150 ms, the value
// must hold until past 350 ms. When `ms` runs out first, the last value read comes back with no
// sign that it was still moving.
qint64 Settled(const std::function<qint64()>& read, int stillMs, int ms) {
    qint64 last = read();
    QElapsedTimer still;
    still.start();
    WaitFor(
        [&] {
            if (const qint64 now = read(); now != last) {
                last = now;
                still.restart();
            }
            return still.hasExpired(stillMs);
        },
        ms);
    return last;
}

void ShowMainWindowUntilIdle(Activation activation, int ms) {
    MainFrm::Show();
    QWidget* window = MainFrm::Widget();
    ASSERT_NE(window, nullptr);
    if (activation == Activation::Request) {
        window->activateWindow();
    } else {
        // Handed to the widget directly, so its activation handling runs whether or not a window
        // system grants the focus.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
    }
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }, ms));
}

void UnloadMainWindow() {
    if (MainFrm::IsLoaded()) MainFrm::Unload();
    QApplication::processEvents();
    // processEvents can leave deleteLater requests pending when no outer loop runs; this carries
    // them out for all objects, so nothing of the window lingers into the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sends the key again for as long as the window stays loaded, with no deadline, so it suits only
// states that Escape leads out of in the end.
void QuitWithEscape() {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    while (MainFrm::IsLoaded()) {
        QApplication::sendEvent(MainFrm::Widget(), &esc);
        QApplication::processEvents();
    }
    UnloadMainWindow();
}

void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
    QApplication::processEvents();
}

// `button` is the one that changed and `held` the state after the event: a press has the left
// button in both, a release has none held, and a move names no button.
void DragMouse(QWidget* window, QPoint from, QPoint to) {
    SendMouse(window, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    SendMouse(window, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(window, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void ReleaseOnPaneMenuItem(int command) {
    ASSERT_TRUE(MainFrm::PictMenuVisible());
    const MainFrm::PictMenuState& s = MainFrm::PictMenu();
    // Items count from 1, so 0 stands for "not found".
    int item = 0;
    for (int i = 1; i <= s.MenuItemCount && !item; ++i)
        if (s.MenuItems[size_t(i)].Command == command) item = i;
    ASSERT_GT(item, 0) << "the menu offers command " << command;
    const platform::RECT& r = s.MenuItems[size_t(item)].HitRect;
    // The middle of the item: left 10 and right 50 give x 30. Worked out before any event is sent,
    // as handling one may change the menu.
    const QPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QWidget* box = MainFrm::PictMenuWindow();
    ASSERT_NE(box, nullptr);
    SendMouse(box, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    SendMouse(box, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(box, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

namespace {

void FromWindowSystem(QWidget* window, QEvent& event) {
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr) << "the window has no native window";
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify, not sendEvent: sendEvent would clear the spontaneous mark just set.
    QApplication::instance()->notify(native, &event);
    QApplication::processEvents();
}

}  // namespace

void UserMouse(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF global(window->mapToGlobal(at));
    QMouseEvent event(type, QPointF(at), QPointF(at), global, button, held, Qt::NoModifier);
    FromWindowSystem(window, event);
}

void UserClick(QWidget* window, QPoint at) {
    // A handler may close and delete the window partway through the click; the remaining events
    // are then dropped.
    const QPointer<QWidget> alive(window);
    UserMouse(window, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    if (alive) UserMouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    if (alive) UserMouse(window, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

void UserKey(QWidget* window, int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    const QPointer<QWidget> alive(window);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    FromWindowSystem(window, press);
    if (!alive) return;  // the key closed the window
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    FromWindowSystem(window, release);
}

// Key code 0 with the character as text: "ab" gives press and release of "a", then of "b". The
// window must outlast the whole text.
void UserType(QWidget* window, const QString& text) {
    for (const QChar c : text) UserKey(window, 0, QString(c));
}

QWidget* KeyboardTarget(QWidget* window) {
    QWidget* focus = window->focusWidget();
    return focus ? focus : window;
}

// One line per pane, such as "1 v2 43:3 top 16", so two states compare as plain lists.
QStringList PanePlaces() {
    QStringList places;
    for (int k = WindowBas().FirstWin; k <= WindowBas().WinCount; ++k) {
        const WindowRec& r = PaneAt(k);
        places << QString("%1 v%2 %3:%4 top %5").arg(k).arg(r.Version).arg(r.Volume).arg(r.Chapter).arg(r.Scroll.Value);
    }
    return places;
}

namespace {

void ReopenMainDb(bool readOnly) {
    std::unique_ptr<dao::Database>& db = MainBas().MainDb;
    ASSERT_TRUE(db && db->IsOpen());
    // Read before the old database object is closed and replaced.
    const QString path = db->Path();
    db->Close();
    db = dao::OpenDatabase(path, true, readOnly, MainDbConnect());
}

}  // namespace

void ReadOnlyMainDb() { ReopenMainDb(true); }
void WritableMainDb() { ReopenMainDb(false); }

QString BuiltDataDir() {
    return QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("data");
}

bool CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(target);
        if (!QFile::copy(file, target)) return false;
    }
    return true;
}

bool BuiltDataWindow::Built(const QString& name) { return QFile::exists(BuiltDataDir() + "/" + name); }

bool BuiltDataWindow::Install() {
    EnsureApp();
    if (!CopyTree(BuiltDataDir(), app_.path() + "/data")) return false;
    // The recorded readings sit beside the data folder ("sound/").
    const QString sound = QDir(BuiltDataDir()).filePath("../sound");
    if (QDir(sound).exists() && !CopyTree(sound, app_.path() + "/sound")) return false;
    qputenv("LUMORA_APP_DIR", (app_.path() + "/").toUtf8());
    ResetProgramState(Config());
    return true;
}

void BuiltDataWindow::WriteSettings(const Settings& settings) const {
    QSettings ini(Config() + "Lumora.ini", QSettings::IniFormat);
    const QString group = "Lumora " + MainBas().SettingsSection + "/";
    // Written before the caller's settings, so an entry of theirs with the same key wins.
    ini.setValue(group + "LoadTipsFlag", "False");
    for (const auto& [key, value] : settings) ini.setValue(group + key, value);
    // Puts the values on disk before InitData runs.
    ini.sync();
}

void BuiltDataWindow::Start(const Settings& settings, int ms) const {
    WriteSettings(settings);
    ASSERT_TRUE(InitData());
    ShowMainWindowUntilIdle(Activation::Request, ms);
}

QString BuiltDataWindow::Config() const { return config_.path() + "/"; }

QString BuiltDataWindow::Data() const { return app_.path() + "/data/"; }

// The variable names a folder of this object's, so it must not stay set after it.
BuiltDataWindow::~BuiltDataWindow() { qunsetenv("LUMORA_APP_DIR"); }

}  // namespace fixture
