#pragma once
// The real program on a real X server (Xvfb, on a display it picks itself),
// bare or under a small window manager (evilwm), driven by a bash script
// through the X server's own input (xdotool) as a user drives it.
//
// What callers may rely on:
//  - Run starts the X server (one that does not reset when its last client
//    leaves, as a desktop's), then the window manager when asked, and goes
//    on only once the window manager runs and has taken the screen (its
//    _NET_SUPPORTING_WM_CHECK window is up); one that cannot run gives
//    NoWindowManager() with the reason, and the program is not started;
//  - the program (`run`'s test build, platform xcb) starts with `actions`
//    (LUMORA_TEST_ACTIONS) and with LUMORA_TEST_SETTLE_DIR set, so that the
//    drive script's `settle` waits until it has settled;
//  - `drive` runs beside it with these shell variables and functions
//    (kDriveFunctions below): $dir the run's folder, $app the program's
//    process, $x_server the X server's process, $window_manager "yes"
//    under one; every wait in them has a deadline and, when it passes or
//    the program ends meanwhile (and what was waited for has not come 5 s
//    later), `fail` names what was waited for: the program is killed and
//    DriveFailure() gives that text;
//  - under a window manager, the drive starts once the window manager
//    manages the program's main window (lists it among its clients), and
//    every `window` (so every click_at, keyboard_in, place_of) waits until it
//    manages that window too; a drive that waits in vain fails;
//  - Run ends when the program and the drive have both ended; it gives the
//    program's exit status (-1 when it crashed or the run did not end in
//    time); the X server and window manager end with the run;
//  - should the test process die, the program and the drive are killed,
//    and gone, before the X server is asked to end (XServer::Outlives): the
//    program never runs on to find its X server gone;
//  - under a window manager, a run whose window manager ended before the
//    run did gives NoWindowManager() the reason too; one that ran
//    throughout and managed the main window says so on standard error (a
//    line "screen drive: evilwm (process N) ran throughout ...").
#include "tests/common/ProgramRun.h"

#include <QString>
#include <QStringList>

namespace fixture {

// The shell functions a drive script may call:
//   fail WHAT             ends the run: the drive failed waiting for WHAT
//   nap                   a pause of 0.1 s that starts no process (a drive's
//                         own polls use it rather than sleep)
//   wait_for FILE         waits until $dir/FILE exists (60 s)
//   wait_until WHAT S CMD..  runs CMD every 0.1 s until it succeeds (S seconds)
//   settle                waits until the program has settled (no event
//                         waiting, its picture unchanged but for a blinking
//                         caret), 60 s; fails when it says it did not
//   window SIZE|main      the program's shown window of SIZE ("202x150"), or
//                         its widest; waits 30 s for it to show (and, under
//                         a window manager, to be managed)
//   gone SIZE             waits 30 s until no shown window has SIZE
//   keyboard_in SIZE|main waits 30 s until that window has the X keyboard focus
//   focused ID            whether the X window ID has the keyboard focus
//   running               whether the program still runs
//   sizes                 the program's shown windows' sizes, sorted, on a line
//   stacking              the program's shown windows' sizes, top-most first
//   click_at SIZE|main X Y, double_click_at ...  a click at client pixel X Y
//   shown FILE EXPECTED   the shown windows' sizes into $dir/FILE once they
//                         are EXPECTED ("#N": N windows), else after 30 s
//   shown_as EXPECTED     whether the shown windows are EXPECTED (as above)
//   place_of SIZE|main FILE   where the window stands, into $dir/FILE
//                         (xdotool's shell form: X=.. Y=.. WIDTH=.. HEIGHT=..)
extern const char* const kDriveFunctions;

// How NoWindowManager() begins for one that ran and ended during the run.
inline constexpr char kEndedDuringTheRun[] = "evilwm ended during the run";

class ScreenDrive {
public:
    // Runs in `run`'s program folder; the drive's files go to `folder`.
    ScreenDrive(ProgramRun& run, QString folder, QString screen = "1280x900x24");

    // Why a window manager cannot run here (tried once a test program, on an
    // X server of its own: not installed, or it ends by itself), or empty: a
    // case under one skips with it. One that is only slow to start is no
    // reason to skip: the run under it fails then.
    static QString WindowManagerRefused();

    // `wrapper` (a command and its arguments, the program's path and `args`
    // following them) runs the program, such as a script that gives it a
    // mount of its own; it must end in an exec of the program, so that $app
    // is the program's process.
    int Run(bool windowManager, const QString& actions, const QString& drive, const QStringList& args = {"nologo"},
            int deadlineMs = 180000, const QStringList& wrapper = {});
    // Later runs start the program with its standard input, output and
    // error closed, as some launchers and session managers start programs
    // (Output() then holds nothing of the program's).
    void CloseStandardDescriptors() { descriptorsClosed_ = true; }

    // What the run printed (the program, the drive and the X server's log).
    QString Output() const { return output_; }
    // What the drive waited for in vain, or empty.
    QString DriveFailure() const;
    // Why the window manager could not run, or empty.
    QString NoWindowManager() const;
    QString Folder() const { return folder_; }

private:
    ProgramRun& run_;
    QString folder_;
    QString screen_;
    QString output_;
    bool descriptorsClosed_ = false;
};

}  // namespace fixture
