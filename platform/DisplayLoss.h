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
//  - UnreachableXDisplay, called before the application object is made
//    with the program's arguments, gives the display the toolkit would open
//    ("-display NAME", else $DISPLAY; "" when none is named) when the
//    toolkit will try the X platform first ("-platform", else
//    $QT_QPA_PLATFORM, names "xcb"; with neither, outside a Wayland
//    session) and no X server answers there; nullopt otherwise;
//  - an EndWhenDisplayUnreachable made with the program's arguments just
//    before the application object, and gone once it is made, covers the
//    X server ending between that look and the toolkit's connection: where
//    the toolkit would end the process for want of its platform (a fatal
//    message: those no logging rule turns off), `unreachable` runs with the
//    display's name instead, and the process ends at once with status 1,
//    the run's own runtime folder removed. What the toolkit says meanwhile
//    is held back, and said as its end goes where no such end came. Where
//    the toolkit will not try X first it does nothing.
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

std::optional<QString> UnreachableXDisplay(int argc, char** argv);

class EndWhenDisplayUnreachable {
public:
    EndWhenDisplayUnreachable(int argc, char** argv, std::function<void(const QString& display)> unreachable);
    ~EndWhenDisplayUnreachable();
    EndWhenDisplayUnreachable(const EndWhenDisplayUnreachable&) = delete;
    EndWhenDisplayUnreachable& operator=(const EndWhenDisplayUnreachable&) = delete;
};

}  // namespace platform
