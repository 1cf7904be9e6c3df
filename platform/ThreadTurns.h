// What threads of this process have had of the CPUs, as the system counts
// it (/proc/self/task): whether a play that waits on some of them was held
// back by a machine too busy to give them their turns.
//
// What callers may rely on:
//  - ThreadIds() names the threads of the process now, and ThreadsBornDuring
//    those that came into being while a call ran (on any thread);
//  - ReadThreadTurns() gives every thread's figures, the calling one's
//    apart, and none where the system keeps no figures: no schedstat files, or a
//    kernel whose scheduler statistics are off, whose files say "0 0 0";
//  - HeldBack decides by the threads it is given alone: a thread that sleeps
//    (on the sound server, on a lock, on a timer) waits for no CPU and never
//    counts as held back, whatever the other threads of the process waited;
//  - JudgeTick counts every tick of a still play but one in which a thread
//    that gave no sign of progress was at work (a long step of the program's
//    own), or one in which a thread the play waits on was held back; a
//    thread asleep (on a server that does not answer) is never excused, and
//    where there are no figures every tick counts.
#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ThreadTurn {
    pid_t tid = 0;
    qint64 ranNs = 0;       // time on a CPU
    qint64 waitedNs = 0;    // time ready to run but left waiting for a CPU
    bool runnable = false;  // running, or ready to and waiting for a CPU
    qint64 turns = 0;       // times it has had a CPU
};

struct ThreadTurns {
    std::vector<ThreadTurn> threads;  // but the calling one
    std::optional<ThreadTurn> caller;  // the calling thread's own, where it has figures
};

// One thread's figures from its schedstat line ("<ran ns> <waited ns>
// <slices>") and the state letter of its stat line; none where the line
// holds no figures (a thread that has never run has none either).
std::optional<ThreadTurn> ParseThreadTurn(pid_t tid, std::string_view schedstat, char state);

// The figures now; none where the system does not keep them.
std::optional<ThreadTurns> ReadThreadTurns();

// The threads of this process now.
std::vector<pid_t> ThreadIds();

// Runs `call`; the threads that came into being meanwhile and still run.
std::vector<pid_t> ThreadsBornDuring(const std::function<void()>& call);

// Whether, between `before` and `after` (`sinceMs` apart), one of the
// threads `waitedOn` was held back from the CPUs for half of that time or
// more: it waited that long for a CPU (the system counts a wait once the
// thread has run again) and its turns came far apart (50 ms or more of
// waiting for each, on average), or it was ready to run at both moments
// and had next to no turn in between. A thread that had its turns, each a
// little late, was not held back. Threads not in `waitedOn`, and threads
// with no figures at either moment, decide nothing.
bool HeldBack(const ThreadTurns& before, const ThreadTurns& after, qint64 sinceMs,
              const std::vector<pid_t>& waitedOn);

// What a tick of a still play tells: it counts towards the play standing
// still; it is excused (the machine held the play back); or the program
// was busy with a step of its own, and it tells nothing either way.
enum class Tick { Counts, Excused, Busy };

// The tick between `before` and `after` (`sinceMs` apart) of a play that
// waits on threads `waitedOn`, of which those in `quiet` gave no sign of
// progress in it: Busy where a quiet thread was at work (it ran, or waited
// for a CPU as counted once it ran, half of the tick or more); else Excused
// where HeldBack says so; else Counts. Without figures at either moment,
// Counts.
Tick JudgeTick(const std::optional<ThreadTurns>& before, const std::optional<ThreadTurns>& after, qint64 sinceMs,
               const std::vector<pid_t>& waitedOn, const std::vector<pid_t>& quiet);

}  // namespace platform
