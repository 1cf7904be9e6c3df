#pragma once
// Points where a test build of the program lets its tests in. The programs
// that are shipped set none of them, and an unset point does nothing: what a
// test needs (holding a run inside an update, driving the window once it is
// idle) is compiled only into the test builds of the programs
// (tests/programs/), which set these at start.
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

namespace platform {

struct ProgramHooks {
    // Inside the transaction of an update of the user's main database.
    std::function<void()> insideUserDataUpdate;
    // Once the main window's first activation has ended: the program is idle.
    std::function<void()> whenIdle;
    // Stands in for the system's call that locks a byte of an open file
    // (platform/FileLock.h): gives 0 or an error number.
    std::function<int(int fd, bool exclusive)> lockCall;
    // Between opening the data folder's lock file and locking it.
    std::function<void()> betweenLockOpenAndLock;
    // At a named moment of the start: "player" (the editions that read
    // aloud: their media player being set up, before anything else of the
    // start), "application" (before the application object is made), "data" (the user's main database open, its tables not
    // yet loaded), "logo" (the start-up logo up, its data loaded), "drawing"
    // (the main window loaded, its panes not yet drawn), "tips" (the tips
    // window of the start shown).
    std::function<void(const char* moment)> atStartMoment;
    // A real message box is up, in its own event loop, showing `text`: its
    // size and the centres of its buttons (OK, or the default, first) in its
    // own client pixels.
    std::function<void(const QString& text, const QSize& box, const QList<QPoint>& buttonCentres)> messageBoxShown;
    // A free name for keeping an unreadable user file beside it was looked
    // at and is about to be taken.
    std::function<void()> beforeKeepingAside;
    // A note's text the data file refused is written into the file that is
    // to keep it, which is not yet flushed nor under its own name.
    std::function<void()> whileKeepingNoteText;
};

ProgramHooks& Hooks();

// Runs `hook` when it is set.
inline void RunHook(const std::function<void()>& hook) {
    if (hook) hook();
}

// Runs the start's hook for `moment` when it is set.
inline void RunStartHook(const char* moment) {
    if (Hooks().atStartMoment) Hooks().atStartMoment(moment);
}

}  // namespace platform
