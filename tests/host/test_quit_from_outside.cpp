// The handler of the signals that ask the program to quit, in a process of
// the test's own (the handlers are the whole process's): code that a signal
// interrupts finds errno as it left it, also once the handler's pipe is full
// (no event loop reads it here), and the signals end nothing by themselves.
#include "platform/QuitFromOutside.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {

TEST(QuitFromOutsideDeathTest, AnInterruptedCallFindsErrnoAsItLeftItAlsoWithThePipeFull) {
    EXPECT_EXIT(
        {
            platform::CatchQuitSignals();
            // Many more signals than the pipe holds bytes: the last writes fail.
            for (int i = 0; i < 300000; ++i) {
                errno = EXDEV;
                std::raise(i % 3 == 0 ? SIGTERM : i % 3 == 1 ? SIGINT : SIGHUP);
                if (errno != EXDEV) std::_Exit(2);
            }
            std::_Exit(platform::QuitAskedFromOutside() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
