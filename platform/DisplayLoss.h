#pragma once
// The X server gone from under the program (a logout that ends X before its
// clients, a dropped remote session, an ended virtual server), or not there
// at the start. The toolkit then says so and ends the process from inside
// its event handling, with exit(1): the exit handlers would tear the windows
// down against a toolkit half taken apart, and nothing the user did in this
// run would be kept. At the start, a display it cannot reach makes it abort
// with a text of its own, leaving a core file.
//
// What callers may rely on:
//  - an EndWhenDisplayLost made once the application object exists, and
//    gone before it, has `end` run once, on the application's thread, when
//    the toolkit reports anything there while the connection to the X
//    server is broken (in place of its report), or, whatever the toolkit
//    said or was kept from saying (QT_LOGGING_RULES), when it ends the
//    process on that connection (its own exit, or Xlib's on its Xlib
//    display): before any exit handler or static object has gone, and
//    before Xlib writes its lines. `end` keeps what needs no window and says its own line; the
//    process then ends at once with status 1, no exit handler or static
//    destructor run (`end` need not end it), the run's own runtime folder
//    removed (platform/PrivateFolder.h). Its end puts back the message
//    handler that was there before it;
//  - DisplayLost() tells whether that has begun: no message box shows from
//    then on (platform/MsgBox.h);
//  - on a platform other than X (offscreen, Wayland) it watches nothing;
//  - XDisplayOpened() is the display that watch's connection opened (the
//    name Xlib took: "-display NAME" among the arguments, else $DISPLAY);
//  - an EndWhenToolkitCannotStart made with the program's arguments before
//    the application object, and gone once it is made, covers the toolkit's
//    start on its platform. It reads the platforms the toolkit will try as
//    the toolkit does ("-platform NAME", else a non-empty $QT_QPA_PLATFORM, a
//    ";" list of names, each with ":" options, in any case; else "xcb", after
//    "wayland" where WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is
//    "wayland"), and the display the X platform would open (the last
//    "-display NAME" among the arguments the toolkit leaves it, else
//    $DISPLAY; the toolkit's own options take their values first). Where X
//    comes first it looks at that display as it is made, and keeps the look's
//    connection open until it goes, so that the toolkit's connection never
//    meets the reset of a server whose first client has just left.
//    FailedAlready() says whether that look already shows the start cannot be
//    had (X the only platform, and its server not answering or lacking the
//    screen named, or refusing the connection: then the server's reason,
//    which libxcb would write to standard error, is taken from there
//    instead); the caller then says it and ends, nothing made yet. Otherwise,
//    while it lives: what the toolkit says is held back, and said again as it
//    goes; where the toolkit would end the process while it makes its
//    platform (its fatal message, which no logging rule turns off; a warning
//    or critical that the user's QT_FATAL_WARNINGS or QT_FATAL_CRITICALS make
//    fatal, counted from the watch's start; Xlib's end on a broken connection
//    before the toolkit has put its own handler in place; the toolkit's
//    warning on a broken connection where X is the only platform; a fault
//    (SIGSEGV, SIGBUS) in the toolkit's setup once the look finds its server
//    gone: any other fault goes on to the handler there was), `tell` runs
//    instead with why: the display cannot be reached (X among the platforms
//    tried, its server ended, never there or lacking the screen named), its server refused the
//    connection (with the server's reason), or else the toolkit's own reason
//    (its platform's warnings and its fatal text, or the message made fatal,
//    on one line). What else the toolkit said is said first, as it would have
//    been: for the display or its server, all but its words on X (those on
//    another platform it tried, such as Wayland, among them). The process
//    then ends at once with status 1, the run's own runtime folder removed.
//    Where the toolkit's handler on a broken connection is in place and the
//    user's logging rules keep its warning back, Xlib's own line and exit(1)
//    remain, the runtime folder removed.
#include <QString>

#include <functional>
#include <optional>

namespace platform {

class EndWhenDisplayLost {
public:
    explicit EndWhenDisplayLost(std::function<void()> end);
    ~EndWhenDisplayLost();
    EndWhenDisplayLost(const EndWhenDisplayLost&) = delete;
    EndWhenDisplayLost& operator=(const EndWhenDisplayLost&) = delete;
};

bool DisplayLost();

QString XDisplayOpened();

// Why the toolkit cannot start on its platform.
struct StartFailure {
    enum Kind { DisplayUnreachable, ServerRefused, ToolkitFailed } kind;
    QString display;  // the X display named ("" where none is)
    QString reason;   // the server's words (ServerRefused) or the toolkit's (ToolkitFailed)
};

class EndWhenToolkitCannotStart {
public:
    EndWhenToolkitCannotStart(int argc, char** argv, std::function<void(const StartFailure&)> tell);
    ~EndWhenToolkitCannotStart();
    EndWhenToolkitCannotStart(const EndWhenToolkitCannotStart&) = delete;
    EndWhenToolkitCannotStart& operator=(const EndWhenToolkitCannotStart&) = delete;
    const std::optional<StartFailure>& FailedAlready() const { return failedAlready_; }

private:
    std::optional<StartFailure> failedAlready_;
};

}  // namespace platform
