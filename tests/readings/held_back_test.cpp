// The player's watch excuses a still play only for a machine that held back
// the threads the play waits on: the rule that decides it, case by case, on
// figures as the system writes them (/proc/self/task/<tid>/schedstat and the
// state letter of the thread's stat line).
#include "platform/ThreadTurns.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace platform {
// Names a verdict in a failure's message.
void PrintTo(Tick tick, std::ostream* out) {
    *out << (tick == Tick::Counts ? "counts" : tick == Tick::Excused ? "excused" : "busy");
}
}  // namespace platform

namespace {

using platform::HeldBack;
using platform::JudgeTick;
using platform::ParseThreadTurn;
using platform::Tick;
using platform::ThreadTurns;

// One thread as the system shows it at one moment.
struct Seen {
    pid_t tid;
    // Three counters that grow over the thread's life: nanoseconds on a CPU, nanoseconds ready but
    // waiting for one, and turns had. The rule works on their growth between two moments.
    std::string schedstat;
    // 'R' is running or ready to run, 'S' asleep, 'D' in a sleep that signals do not break, as on
    // a disk.
    char state;
};

// The figures read from those lines: a thread whose line holds none is left
// out, as ReadThreadTurns leaves it out.
ThreadTurns Turns(const std::vector<Seen>& seen) {
    // A line of "0 0 0" therefore leaves its thread missing from the list, even where its state is
    // 'R'.
    ThreadTurns turns;
    for (const Seen& s : seen)
        if (const auto turn = ParseThreadTurn(s.tid, s.schedstat, s.state)) turns.threads.push_back(*turn);
    return turns;
}

// Made-up numbers: the same one before and after makes two lines one thread.
constexpr pid_t kDecoder = 101, kOutput = 102, kOther = 103, kOther2 = 104, kPlayer = 105;
// The tick is in milliseconds and the lines are in nanoseconds: a second figure grown by 150000000
// is 150 ms waited.
constexpr qint64 kTickMs = 200;  // 100 ms is half of it

struct Case {
    const char* what;
    std::vector<Seen> before, after;
    // Only these can excuse the play; the rows with other threads waiting check that those change
    // nothing.
    std::vector<pid_t> waitedOn;
    bool heldBack;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of Case; a
// failing row is then shown by its description.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class HeldBackRule : public testing::TestWithParam<Case> {};

TEST_P(HeldBackRule, DecidesByTheThreadsThePlayWaitsOn) {
    const Case& c = GetParam();
    EXPECT_EQ(HeldBack(Turns(c.before), Turns(c.after), kTickMs, c.waitedOn), c.heldBack) << c.what;
}

// Two things show a thread held back. One is being ready at both moments with no turn between; its
// waited figure stands still then, as the wait is counted only once it runs again. The other is
// waiting over half the tick in few turns: 180 ms for 2 turns counts, 120 ms over 20 turns (6 ms
// each) is ordinary sharing. Waits of different threads are not added up: two of 60 ms excuse
// nothing. A thread seen at one moment only has no growth to judge, even with 190 ms waited.
const Case kCases[] = {
    {"the decoding's thread ready to run at both moments, with no turn between",
     {{kDecoder, "5000000 1000000 10", 'R'}}, {{kDecoder, "5000000 1000000 10", 'R'}}, {kDecoder}, true},
    {"the decoding's thread ready at both moments, with a turn of a fifth of the time",
     {{kDecoder, "5000000 1000000 10", 'R'}}, {{kDecoder, "45000000 1000000 14", 'R'}}, {kDecoder}, false},
    {"the decoding's thread left waiting 150 ms of the 200 (counted once it ran again)",
     {{kDecoder, "5000000 1000000 10", 'S'}}, {{kDecoder, "9000000 151000000 12", 'S'}}, {kDecoder}, true},
    {"the decoding's thread left waiting 40 ms of the 200",
     {{kDecoder, "5000000 1000000 10", 'S'}}, {{kDecoder, "90000000 41000000 30", 'R'}}, {kDecoder}, false},
    {"the output's thread asleep on a sound server that does not answer",
     {{kOutput, "8000000 2000000 40", 'S'}}, {{kOutput, "8100000 2300000 41", 'S'}}, {kOutput}, false},
    {"the output's thread asleep on the server while other threads of the program waited for a CPU",
     {{kOutput, "8000000 2000000 40", 'S'}, {kOther, "1000000 0 5", 'R'}, {kOther2, "1000000 0 5", 'S'}},
     {{kOutput, "8100000 2300000 41", 'S'}, {kOther, "2000000 90000000 9", 'R'},
      {kOther2, "3000000 80000000 9", 'S'}},
     {kOutput}, false},
    {"a thread the play does not wait on ready at both moments, with no turn",
     {{kOutput, "8000000 2000000 40", 'S'}, {kOther, "1000000 0 5", 'R'}},
     {{kOutput, "8000000 2000000 40", 'S'}, {kOther, "1000000 0 5", 'R'}}, {kOutput}, false},
    {"the player's thread woken every 10 ms on a busy machine: 120 ms of the 200 waited, over 20 short turns",
     {{kPlayer, "5000000 1000000 100", 'S'}}, {{kPlayer, "7000000 121000000 120", 'S'}}, {kPlayer}, false},
    {"the player's thread ready at both moments, with 20 short turns between",
     {{kPlayer, "5000000 1000000 100", 'R'}}, {{kPlayer, "7000000 121000000 120", 'R'}}, {kPlayer}, false},
    {"the player's thread behind busy loops at the lowest priority: 180 ms waited for its 2 turns",
     {{kPlayer, "5000000 1000000 100", 'S'}}, {{kPlayer, "5400000 181000000 102", 'R'}}, {kPlayer}, true},
    {"short waits of each thread the play waits on, none of them half the time",
     {{kDecoder, "1000000 0 5", 'S'}, {kOutput, "1000000 0 5", 'S'}},
     {{kDecoder, "30000000 60000000 30", 'S'}, {kOutput, "30000000 60000000 30", 'S'}},
     {kDecoder, kOutput}, false},
    {"the decoding's thread ended meanwhile",
     {{kDecoder, "5000000 1000000 10", 'R'}}, {}, {kDecoder}, false},
    {"the decoding's thread born after the first moment, ready at the second",
     {}, {{kDecoder, "0 190000000 1", 'R'}}, {kDecoder}, false},
    {"scheduler statistics off (every file says 0 0 0), the decoding's thread ready at both moments",
     {{kDecoder, "0 0 0", 'R'}, {kOther, "0 0 0", 'R'}}, {{kDecoder, "0 0 0", 'R'}, {kOther, "0 0 0", 'R'}},
     {kDecoder}, false},
    {"no thread the play waits on named yet",
     {{kOther, "1000000 0 5", 'R'}}, {{kOther, "1000000 190000000 5", 'R'}}, {}, false},
};

// Rows become tests numbered by their place, so a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, HeldBackRule, testing::ValuesIn(kCases));

// Figures as ReadThreadTurns gives them: none where no thread has any.
std::optional<ThreadTurns> Figures(const std::vector<Seen>& seen) {
    ThreadTurns turns = Turns(seen);
    // With statistics off both moments come out as nullopt, and the last row of kTicks asks that
    // such a tick still counts.
    if (turns.threads.empty()) return std::nullopt;
    return turns;
}

// A tick of a still play: which of the threads the play waits on gave no
// sign of progress (no beat) in it, and what the tick then tells.
struct TickCase {
    const char* what;
    std::vector<Seen> before, after;
    // `quiet` names those of `waitedOn` that gave no beat. It is handed in, since the figures
    // cannot tell a beat: a thread may run without making progress.
    std::vector<pid_t> waitedOn, quiet;
    Tick tick;
};

void PrintTo(const TickCase& c, std::ostream* out) { *out << c.what; }

class TickRule : public testing::TestWithParam<TickCase> {};

TEST_P(TickRule, CountsEveryTickButALongStepOrAThreadHeldBack) {
    const TickCase& c = GetParam();
    EXPECT_EQ(JudgeTick(Figures(c.before), Figures(c.after), kTickMs, c.waitedOn, c.quiet), c.tick) << c.what;
}

// A long step needs a quiet thread that itself ran most of the tick: 5 to 185 ms is 180 of the
// 200, so Busy. Another thread's 199 ms on a CPU does not make the tick busy. An excuse needs no
// quiet thread: the decoding's 150 ms of waiting excuses the tick though the player beat.
// Unchanged figures alone excuse nothing either: the first row's thread is asleep and the tick
// counts, while the fourth's has the same figures but is ready to run.
const TickCase kTicks[] = {
    {"the player's thread asleep on a stopped sound server, with no beat",
     {{kPlayer, "5000000 1000000 100", 'S'}}, {{kPlayer, "5000000 1000000 100", 'S'}}, {kPlayer}, {kPlayer},
     Tick::Counts},
    {"the player's thread in a sleep on the disk while another thread of the program ran all the tick",
     {{kPlayer, "5000000 1000000 100", 'D'}, {kOther, "1000000 0 5", 'R'}},
     {{kPlayer, "5100000 1000000 101", 'D'}, {kOther, "200000000 1000000 6", 'R'}}, {kPlayer}, {kPlayer},
     Tick::Counts},
    {"the player's thread on a CPU 180 ms of the 200 in a long step of its own (the media framework's start)",
     {{kPlayer, "5000000 1000000 100", 'R'}}, {{kPlayer, "185000000 1000000 101", 'R'}}, {kPlayer}, {kPlayer},
     Tick::Busy},
    {"the player's thread ready to run at both moments with no turn between (busy loops beside it)",
     {{kPlayer, "5000000 1000000 100", 'R'}}, {{kPlayer, "5000000 1000000 100", 'R'}}, {kPlayer}, {kPlayer},
     Tick::Excused},
    {"the decoding held back 150 ms of the 200 while the player beat",
     {{kPlayer, "5000000 1000000 100", 'S'}, {kDecoder, "5000000 1000000 10", 'S'}},
     {{kPlayer, "6000000 3000000 120", 'S'}, {kDecoder, "9000000 151000000 12", 'S'}}, {kPlayer, kDecoder}, {},
     Tick::Excused},
    {"every thread the play waits on asleep, the player beating",
     {{kPlayer, "5000000 1000000 100", 'S'}, {kOutput, "8000000 2000000 40", 'S'}},
     {{kPlayer, "6000000 2000000 120", 'S'}, {kOutput, "8100000 2300000 41", 'S'}}, {kPlayer, kOutput}, {},
     Tick::Counts},
    {"the output's thread asleep with no beat while other threads of the program ran and waited",
     {{kOutput, "8000000 2000000 40", 'S'}, {kOther, "1000000 0 5", 'R'}},
     {{kOutput, "8000000 2000000 40", 'S'}, {kOther, "101000000 99000000 9", 'R'}}, {kOutput}, {kOutput},
     Tick::Counts},
    {"scheduler statistics off (every file says 0 0 0), the player quiet and ready to run",
     {{kPlayer, "0 0 0", 'R'}, {kOther, "0 0 0", 'R'}}, {{kPlayer, "0 0 0", 'R'}, {kOther, "0 0 0", 'R'}},
     {kPlayer}, {kPlayer}, Tick::Counts},
};

INSTANTIATE_TEST_SUITE_P(Cases, TickRule, testing::ValuesIn(kTicks));

// The figures of a schedstat line: a line without them is none.
TEST(ThreadTurnFigures, AreReadFromTheSchedstatLine) {
    // The newline that ends the system's line must not spoil the last figure; the call with 'S'
    // below has none and is read as well.
    const auto read = ParseThreadTurn(7, "123 456 7\n", 'R');
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tid, 7);
    EXPECT_EQ(read->ranNs, 123);
    EXPECT_EQ(read->waitedNs, 456);
    EXPECT_EQ(read->turns, 7);
    EXPECT_TRUE(read->runnable);
    // The figures are the same as above, so only the state letter can have made the difference.
    EXPECT_FALSE(ParseThreadTurn(7, "123 456 7", 'S')->runnable);
    // All zeros are what the system writes with its statistics off, so they mean no figures and
    // not an idle thread. A line cut short is refused too, rather than filled up with zeros.
    for (const char* none : {"0 0 0\n", "", "\n", "x y z", "123"})
        EXPECT_FALSE(ParseThreadTurn(7, none, 'R')) << "\"" << none << "\"";
}

// The threads a call starts are named, and those it does not are not.
TEST(ThreadTurnFigures, TheThreadsACallStartsAreNamed) {
    std::thread started;
    std::mutex hold;
    // Locked before the thread starts, so that it cannot end while the threads are being looked
    // at: one already gone could not be named.
    hold.lock();
    const std::vector<pid_t> born = platform::ThreadsBornDuring([&] {
        started = std::thread([&] { const std::lock_guard<std::mutex> wait(hold); });
    });
    // The first thread is still alive here, blocked on the mutex. It was there before this call,
    // so it must not be named again.
    const std::vector<pid_t> none = platform::ThreadsBornDuring([] {});
    // The mutex has to be let go before the join, which would otherwise wait for ever. The checks
    // come after both, so that a failing one cannot leave the thread unjoined.
    hold.unlock();
    started.join();
    EXPECT_EQ(born.size(), 1u);
    EXPECT_TRUE(none.empty());
}

}  // namespace
