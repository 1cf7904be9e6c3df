#pragma once
// The real main window loaded headless, as the window tests drive it.
//
// What callers may rely on:
//  - WaitFor lets events through (20 ms slices) until `done` holds or `ms`
//    pass, and says whether it holds at the end;
//  - ShowMainWindowUntilIdle shows the window, activates it (as the window
//    manager would, or by sending the activation event straight to it) and
//    fails the running test unless it reaches idle (BusyFlag 0) in `ms`;
//  - UnloadMainWindow unloads it when loaded and lets its events and deferred
//    deletions run, so the next test starts without a window;
//  - QuitWithEscape presses Esc in the main window until the program has
//    quit (each Esc closes what is open, the last one quits), then unloads it;
//  - SendMouse delivers one synthetic mouse event as a user's would arrive;
//  - CopyTree copies a folder's files over another's;
//  - BuiltDataWindow gives a test the program folder of its own on a copy of
//    the data set the build wrote (build/data), so what the program writes
//    there never reaches the built data or another test.
#include <QEvent>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

namespace fixture {

bool WaitFor(const std::function<bool()>& done, int ms = 3000);
// `read`'s value once it has stayed the same for `stillMs` (`ms` at most),
// the thread's events handled meanwhile as in WaitFor.
qint64 Settled(const std::function<qint64()>& read, int stillMs, int ms = 10000);

enum class Activation { Request, Event };
void ShowMainWindowUntilIdle(Activation activation = Activation::Request, int ms = 3000);

void UnloadMainWindow();
void QuitWithEscape();

// One mouse event at client point `at` of `to` (the global point mapped from
// it), then the events it caused are let through.
void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held);
// A drag with the left button from `from` to `to` (client points of `window`):
// a move there, the press, one move with the button held, the release.
void DragMouse(QWidget* window, QPoint from, QPoint to);

// Input as the window system delivers it: to the top-level window's native
// window, marked as coming from outside, so that the toolkit applies its own
// rules on the way (a press gives the focus by the widgets' focus policies;
// a key goes to the window's focus widget, or to the window when it has none).
// `at` is a client point of `window`; the events it caused are let through.
void UserMouse(QWidget* window, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held);
// A move to the point, a press and a release of the left button.
void UserClick(QWidget* window, QPoint at);
// One key press (with its text) and its release.
void UserKey(QWidget* window, int qtKey, const QString& text = QString(),
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Each character typed as a key of its own.
void UserType(QWidget* window, const QString& text);
// The widget that a key typed into the window now reaches.
QWidget* KeyboardTarget(QWidget* window);

// With the pane menu open: the pointer onto the item of `command` and the
// left button pressed and let go there (fails the test when the menu is not
// open or does not offer the command).
void ReleaseOnPaneMenuItem(int command);

// Where each shown pane stands: "position vVersion book:chapter top N".
QStringList PanePlaces();

// The data folder the build wrote (in LUMORA_BUILD_DIR).
QString BuiltDataDir();

// Copies every file under `from` to the same place under `to`, making the
// folders and replacing files already there; false at the first that fails.
bool CopyTree(const QString& from, const QString& to);

using Settings = QList<QPair<QString, QString>>;

// The program's main database closed and opened again read-only, as SQLite
// opens a file the user may not write (a read-only file or folder): every
// store into it fails from here on. WritableMainDb opens it read-write again.
void ReadOnlyMainDb();
void WritableMainDb();

// The KJV's number in the built data set (its line in "version.txt").
constexpr int kBuiltKjv = 3;

class BuiltDataWindow {
public:
    // Whether the build wrote `name` (a path inside its data folder).
    static bool Built(const QString& name);

    // Copies the built data (and the recorded readings beside it) into the
    // program folder, points the program at
    // that folder (LUMORA_APP_DIR) and resets every module onto a fresh
    // settings store; false when the copy failed.
    bool Install();

    // Writes `settings` (keys of the release's section, "Lumora 1.0" unless a
    // test fixed another release after Install) into the store, with the tips
    // window turned off at start.
    void WriteSettings(const Settings& settings) const;

    // WriteSettings, then the data loaded and the main window shown until
    // idle (within `ms`); fails the running test otherwise.
    void Start(const Settings& settings, int ms = 5000) const;

    // The settings store's folder, ending in "/".
    QString Config() const;
    // The program's data folder (the copy), ending in "/".
    QString Data() const;

    // Stops pointing the program at the folder (the window is the test's to
    // unload, after any tool window of its own).
    ~BuiltDataWindow();

private:
    QTemporaryDir app_;
    QTemporaryDir config_;
};

}  // namespace fixture
