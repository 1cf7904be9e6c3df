// The turns that keep two test runs' busy loops apart where a test needs its
// own alone on the machine (tests/common/BusyLoopTurns.h). The tests take
// turns of their own: another run's loops, held for minutes, decide nothing
// here.
#include "tests/common/BusyLoopTurns.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

#include <unistd.h>

namespace {

using fixture::QuietMachine;
using fixture::SharedLoops;
using fixture::TurnNames;

// Waits (with a deadline) until an abstract name starting with `prefix` is
// bound, or no longer is.
bool WaitForBound(const QByteArray& prefix, bool bound) {
    const QDeadlineTimer deadline(60000);
    while (fixture::busy_turns::Bound(prefix) != bound && !deadline.hasExpired()) QThread::msleep(5);
    return fixture::busy_turns::Bound(prefix) == bound;
}

// Loops of another test run on the machine, held while the object lives.
class AnotherRunsLoops {
public:
    AnotherRunsLoops()
        : fd_(fixture::busy_turns::Bind(fixture::busy_turns::kSharedPrefix + QByteArray("another-run-") +
                                        QByteArray::number(qint64(::getpid())))) {}
    ~AnotherRunsLoops() {
        if (fd_ >= 0) ::close(fd_);
    }
    AnotherRunsLoops(const AnotherRunsLoops&) = delete;
    AnotherRunsLoops& operator=(const AnotherRunsLoops&) = delete;

private:
    int fd_;
};

TEST(BusyLoopTurns, AQuietTurnWaitsForSharedLoopsAndKeepsNewOnesOutUntilItGoes) {
    const AnotherRunsLoops others;
    const TurnNames own = TurnNames::Own();
    auto shared = std::make_unique<SharedLoops>(600000, own);
    ASSERT_TRUE(shared->Held());

    // The quiet turn is taken, and waits for the loops already running. The
    // thread ends with the test, also one that fails: its waits stop when
    // the thread's end is asked for.
    std::atomic<bool> quietCame{false}, quietGoes{false}, quietHeld{false};
    std::jthread quiet([&](std::stop_token stop) {
        const QuietMachine machine(600000, own, stop);
        quietCame = true;
        while (!quietGoes && !stop.stop_requested()) QThread::msleep(5);
        quietHeld = machine.Held();
    });
    ASSERT_TRUE(WaitForBound(own.quiet, true)) << "the quiet turn was not taken";
    EXPECT_FALSE(quietCame) << "the quiet turn came while another test's loops ran";
    shared.reset();
    const QDeadlineTimer deadline(60000);
    while (!quietCame && !deadline.hasExpired()) QThread::msleep(5);
    ASSERT_TRUE(quietCame) << "the quiet turn did not come once the loops had gone";

    // No new loops while it is held; they start once it has gone.
    EXPECT_FALSE(SharedLoops(0, own).Held()) << "busy loops started beside a quiet turn";
    quietGoes = true;
    quiet.join();
    EXPECT_TRUE(quietHeld);
    EXPECT_TRUE(SharedLoops(0, own).Held()) << "the loops got no turn after the quiet one went";
}

// A quiet turn is one at a time.
TEST(BusyLoopTurns, ASecondQuietTurnWaitsForTheFirst) {
    const AnotherRunsLoops others;
    const TurnNames own = TurnNames::Own();
    auto first = std::make_unique<QuietMachine>(600000, own);
    ASSERT_TRUE(first->Held());
    EXPECT_FALSE(QuietMachine(0, own).Held());
    first.reset();
    EXPECT_TRUE(QuietMachine(600000, own).Held());
}

// A wait for a quiet turn whose end was asked for ends, untaken, long
// before its deadline.
TEST(BusyLoopTurns, AWaitForAQuietTurnEndsWhenAskedTo) {
    const TurnNames own = TurnNames::Own();
    const SharedLoops shared(600000, own);
    ASSERT_TRUE(shared.Held());
    std::stop_source stop;
    stop.request_stop();
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(QuietMachine(120000, own, stop.get_token()).Held());
    EXPECT_LT(waited.elapsed(), 60000);
    EXPECT_FALSE(fixture::busy_turns::Bound(own.quiet)) << "a stopped wait left the quiet turn taken";
}

// The same with the end asked for while the wait goes on: the waiter has
// taken the quiet turn (its name bound) and waits for another test's loops,
// which stay. It ends promptly, untaken, and gives the turn back.
TEST(BusyLoopTurns, AWaitForAQuietTurnEndsWhenAskedToWhileItWaits) {
    const TurnNames own = TurnNames::Own();
    const SharedLoops shared(600000, own);
    ASSERT_TRUE(shared.Held());
    std::atomic<bool> ended{false}, held{true};
    std::jthread waiter([&](std::stop_token stop) {
        held = QuietMachine(120000, own, stop).Held();
        ended = true;
    });
    ASSERT_TRUE(WaitForBound(own.quiet, true)) << "the wait did not take the quiet turn";
    ASSERT_FALSE(ended) << "the wait ended beside another test's loops";
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    waiter.request_stop();
    const QDeadlineTimer deadline(60000);
    while (!ended && !deadline.hasExpired()) QThread::msleep(5);
    ASSERT_TRUE(ended) << "the wait went on " << sinceAsked.elapsed() << " ms after its end was asked for";
    EXPECT_FALSE(held) << "a stopped wait took the quiet turn";
    EXPECT_FALSE(fixture::busy_turns::Bound(own.quiet)) << "a stopped wait left the quiet turn taken";
}

}  // namespace
