#include "platform/ThreadTurns.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace platform {

namespace {

// The contents of a small file of /proc, up to `most` bytes; empty where
// it cannot be read.
std::string SmallFile(const char* path, size_t most) {
    FILE* file = std::fopen(path, "re");
    if (!file) return {};
    std::string text(most, '\0');
    text.resize(std::fread(text.data(), 1, most, file));
    std::fclose(file);
    return text;
}

// The state letter of a thread's stat line (the field after its name,
// which may itself hold spaces and brackets).
char StateOf(pid_t tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    const std::string line = SmallFile(path, 512);
    const size_t nameEnd = line.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 1] == ' ' ? line[nameEnd + 2]
                                                                                               : '?';
}

// The next whole number in `text` from `at`, past blanks.
std::optional<qint64> NumberAt(std::string_view text, size_t& at) {
    while (at < text.size() && text[at] == ' ') ++at;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    at = size_t(end - text.data());
    return value;
}

// A wait this long for each turn, on average, is a thread held back: on a
// machine whose every core has many ready threads of equal priority, a
// thread that wakes waits a few to some tens of milliseconds for its turn.
constexpr qint64 kLongWaitNs = 50 * 1000000;

const ThreadTurn* Find(const ThreadTurns& turns, pid_t tid) {
    const auto found = std::find_if(turns.threads.begin(), turns.threads.end(),
                                    [&](const ThreadTurn& t) { return t.tid == tid; });
    return found == turns.threads.end() ? nullptr : &*found;
}

// Whether thread `tid` ran, or waited for a CPU (as counted once it ran),
// for half of the `sinceMs` between `before` and `after` or more: at work,
// not asleep. False where it has no figures at either moment.
bool AtWork(const ThreadTurns& before, const ThreadTurns& after, qint64 sinceMs, pid_t tid) {
    const ThreadTurn* then = Find(before, tid);
    const ThreadTurn* now = Find(after, tid);
    if (!then || !now) return false;
    // (A thread left waiting the whole time has no wait counted yet: that is
    // HeldBack's to tell.)
    const qint64 busyNs = now->ranNs + now->waitedNs - then->ranNs - then->waitedNs;
    return busyNs >= std::max<qint64>(sinceMs, 1) * 1000000 / 2;
}

}  // namespace

std::optional<ThreadTurn> ParseThreadTurn(pid_t tid, std::string_view schedstat, char state) {
    size_t at = 0;
    const std::optional<qint64> ran = NumberAt(schedstat, at);
    const std::optional<qint64> waited = ran ? NumberAt(schedstat, at) : std::nullopt;
    // A kernel whose scheduler statistics are off writes zeros for every
    // thread: no figures, not a thread that never had a turn.
    if (!waited || (*ran == 0 && *waited == 0)) return std::nullopt;
    const qint64 turns = NumberAt(schedstat, at).value_or(0);
    return ThreadTurn{tid, *ran, *waited, state == 'R', turns};
}

std::vector<pid_t> ThreadIds() {
    std::vector<pid_t> ids;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return ids;
    while (const dirent* task = readdir(tasks))
        if (task->d_name[0] != '.') ids.push_back(pid_t(std::atoi(task->d_name)));
    closedir(tasks);
    return ids;
}

std::vector<pid_t> ThreadsBornDuring(const std::function<void()>& call) {
    std::vector<pid_t> before = ThreadIds();
    call();
    std::vector<pid_t> born = ThreadIds();
    std::sort(before.begin(), before.end());
    std::erase_if(born, [&](pid_t tid) { return std::binary_search(before.begin(), before.end(), tid); });
    return born;
}

std::optional<ThreadTurns> ReadThreadTurns() {
    const pid_t self = gettid();
    ThreadTurns turns;
    bool any = false;
    for (const pid_t tid : ThreadIds()) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(tid));
        const std::string line = SmallFile(path, 128);
        if (line.empty()) continue;  // ended, or no such figures
        const std::optional<ThreadTurn> turn = ParseThreadTurn(tid, line, tid == self ? 'R' : StateOf(tid));
        if (!turn) continue;
        any = true;
        if (tid != self)
            turns.threads.push_back(*turn);
        else
            turns.caller = turn;
    }
    if (!any) return std::nullopt;
    return turns;
}

bool HeldBack(const ThreadTurns& before, const ThreadTurns& after, qint64 sinceMs,
              const std::vector<pid_t>& waitedOn) {
    const qint64 halfNs = std::max<qint64>(sinceMs, 1) * 1000000 / 2;
    for (const pid_t tid : waitedOn) {
        const ThreadTurn* then = Find(before, tid);
        const ThreadTurn* now = Find(after, tid);
        if (!then || !now) continue;  // ended, born meanwhile, or without figures
        // A thread that wakes often (the player's every 10 ms) waits a little
        // for each turn on a busy machine, and those waits add up to half the
        // time or more; but it had its turns. Held back is a thread whose
        // turns came far apart.
        const qint64 waited = now->waitedNs - then->waitedNs, turns = std::max<qint64>(now->turns - then->turns, 1);
        if (waited >= halfNs && waited / turns >= kLongWaitNs) return true;
        // A thread left waiting the whole time has no wait counted yet.
        if (then->runnable && now->runnable && now->ranNs - then->ranNs < halfNs / 5 && turns <= 1) return true;
    }
    return false;
}

Tick JudgeTick(const std::optional<ThreadTurns>& before, const std::optional<ThreadTurns>& after, qint64 sinceMs,
               const std::vector<pid_t>& waitedOn, const std::vector<pid_t>& quiet) {
    if (!before || !after) return Tick::Counts;
    for (const pid_t tid : quiet)
        if (AtWork(*before, *after, sinceMs, tid)) return Tick::Busy;
    return HeldBack(*before, *after, sinceMs, waitedOn) ? Tick::Excused : Tick::Counts;
}

}  // namespace platform
