// What the threads of this process have had of the CPUs, as the system
// counts it (/proc/self/task): whether a wait on the program tells of the
// program, or of a machine too busy to give it its turns.
#pragma once

#include <QtGlobal>

#include <optional>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ThreadTurn {
    pid_t tid = 0;
    qint64 ranNs = 0;       // time on a CPU
    bool runnable = false;  // running, or ready to and waiting for a CPU
};

struct ThreadTurns {
    qint64 waitedNs = 0;  // time ready to run but left waiting, of every thread, as counted so far
    std::vector<ThreadTurn> threads;  // but the calling one
};

// The figures now; none where the system does not keep them.
std::optional<ThreadTurns> ReadThreadTurns();

// Whether, between `before` and `after` (`sinceMs` apart), the threads were
// held back from the CPUs for half of that time or more: together they
// waited that long (the system counts a wait once the thread has run
// again), or a thread ready to run at both moments has had next to no turn
// in between. A thread that sleeps, or waits on another program, waits for
// no CPU.
bool HeldBack(const ThreadTurns& before, const ThreadTurns& after, qint64 sinceMs);

}  // namespace platform
