#pragma once
// A quit asked from outside the program: SIGTERM and SIGHUP (the desktop
// session ending, a service manager stopping the program), SIGINT (Ctrl+C in
// the terminal it was started from), and the application asked to quit (the
// session manager's end of the session) while a modal box is up. Such a quit
// is taken in order, at a moment when nothing of the program's is half done.
//
// What callers may rely on:
//  - CatchQuitSignals (the first step of the program's main, before it makes
//    or sets up anything) installs the signal handlers, once: from then on those signals never end
//    the program by themselves, and QuitAskedFromOutside() tells that one
//    came. A hang-up or interrupt the program was started to ignore (nohup, a
//    shell's background job) stays ignored. The handlers keep errno, and the
//    programs this one starts inherit nothing of theirs. It also ignores
//    SIGPIPE: a write to a closed pipe (a standard error whose reader has
//    gone) fails with EPIPE and never ends the program; programs started
//    through QProcess get the default back;
//  - once the application object exists, TakeQuitsFromOutside(quit) has
//    `quit` run from the event loop for such a signal, whether it came before
//    or after, but never inside a nested event loop of the program's own (a
//    NestedLoop: DoEvents, a modal box): then it runs once the outermost of
//    those has returned to the loop below it. A modal box that is up (a
//    ModalLoop) is first closed as its default answer would close it, and
//    the application asked to quit while one is up waits the same way (and
//    QuitAskedFromOutside() tells so from then on);
//  - AnswerQuitFromOutside runs `quit` so for a quit asked from outside, and
//    does nothing where none was (the start calls it once its main event
//    loop runs);
//  - from TakeQuitsFromOutside on, ApplicationQuitAsked() tells that the
//    application was asked to quit (the session manager's end of the
//    session, a quit from outside, or the program's own quit at its end):
//    the windows the application closes then see it in their close events.
#include <functional>

namespace platform {

void CatchQuitSignals();
bool QuitAskedFromOutside();
bool ApplicationQuitAsked();
void TakeQuitsFromOutside(std::function<void()> quit);
void AnswerQuitFromOutside();

// Marks a nested event loop of the program's own for its lifetime.
class NestedLoop {
public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;
};

// The event loop of a modal box, for its lifetime: `close` ends the box as
// its default answer would (it is called from inside the box's loop).
class ModalLoop : public NestedLoop {
public:
    explicit ModalLoop(std::function<void()> close);
    ~ModalLoop();
    // Whether a quit from outside closed the box.
    bool ClosedFromOutside() const { return closed_; }
    void CloseFromOutside();

private:
    std::function<void()> close_;
    bool closed_ = false;
};

}  // namespace platform
