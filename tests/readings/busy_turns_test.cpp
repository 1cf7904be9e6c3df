// The turns that keep two test runs' busy loops apart where a test needs its
// own alone on the machine (tests/common/BusyLoopTurns.h).
#include "tests/common/BusyLoopTurns.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace {

using fixture::QuietMachine;
using fixture::SharedLoops;

// Waits (with a deadline) until an abstract name starting with `prefix` is
// bound, or no longer is.
bool WaitForBound(const char* prefix, bool bound) {
    const QDeadlineTimer deadline(60000);
    while (fixture::busy_turns::Bound(prefix) != bound && !deadline.hasExpired()) QThread::msleep(5);
    return fixture::busy_turns::Bound(prefix) == bound;
}

TEST(BusyLoopTurns, AQuietTurnWaitsForSharedLoopsAndKeepsNewOnesOutUntilItGoes) {
    auto shared = std::make_unique<SharedLoops>();
    ASSERT_TRUE(shared->Held());

    // The quiet turn is taken, and waits for the loops already running.
    std::promise<void> quietGoes;
    std::atomic<bool> quietCame{false};
    auto quiet = std::async(std::launch::async, [&] {
        QuietMachine machine;
        quietCame = true;
        quietGoes.get_future().wait();
        return machine.Held();
    });
    ASSERT_TRUE(WaitForBound(fixture::busy_turns::kQuiet, true)) << "the quiet turn was not taken";
    EXPECT_FALSE(quietCame) << "the quiet turn came while another test's loops ran";
    shared.reset();
    const QDeadlineTimer deadline(60000);
    while (!quietCame && !deadline.hasExpired()) QThread::msleep(5);
    ASSERT_TRUE(quietCame) << "the quiet turn did not come once the loops had gone";

    // No new loops while it is held; they start once it has gone.
    EXPECT_FALSE(SharedLoops(0).Held()) << "busy loops started beside a quiet turn";
    quietGoes.set_value();
    EXPECT_TRUE(quiet.get());
    EXPECT_TRUE(SharedLoops().Held()) << "the loops got no turn after the quiet one went";
}

// A quiet turn is one at a time.
TEST(BusyLoopTurns, ASecondQuietTurnWaitsForTheFirst) {
    auto first = std::make_unique<QuietMachine>();
    ASSERT_TRUE(first->Held());
    EXPECT_FALSE(QuietMachine(0).Held());
    first.reset();
    EXPECT_TRUE(QuietMachine().Held());
}

}  // namespace
