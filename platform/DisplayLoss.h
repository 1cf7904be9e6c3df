#pragma once
// The X server gone from under the program (a logout that ends X before its
// clients, a dropped remote session, an ended virtual server). The toolkit
// then says so and ends the process from inside its event handling, with
// exit(1): the exit handlers would tear the windows down against a toolkit
// half taken apart, and nothing the user did in this run would be kept.
//
// What callers may rely on:
//  - an EndWhenDisplayLost made once the application object exists, and
//    gone before it, has `end` run once, on the application's thread, when
//    the toolkit reports anything there while the connection to the X
//    server is broken: before the toolkit's own end, and in place of its
//    report. `end` keeps what needs no window and says its own line; the
//    process then ends at once with status 1, no exit handler or static
//    destructor run (`end` need not end it). Its end puts back the message
//    handler that was there before it;
//  - DisplayLost() tells whether that has begun: no message box shows from
//    then on (platform/MsgBox.h);
//  - on a platform other than X (offscreen, Wayland) it watches nothing.
#include <functional>

namespace platform {

class EndWhenDisplayLost {
public:
    explicit EndWhenDisplayLost(std::function<void()> end);
    ~EndWhenDisplayLost();
    EndWhenDisplayLost(const EndWhenDisplayLost&) = delete;
    EndWhenDisplayLost& operator=(const EndWhenDisplayLost&) = delete;
};

bool DisplayLost();

}  // namespace platform
