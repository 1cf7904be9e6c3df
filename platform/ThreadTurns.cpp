#include "platform/ThreadTurns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <unistd.h>

namespace platform {

namespace {

// The state letter of a thread's stat line (the field after its name,
// which may itself hold spaces and brackets).
char StateOf(pid_t tid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    FILE* file = std::fopen(path, "re");
    if (!file) return '?';
    char line[512];
    const size_t got = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[got] = '\0';
    const char* nameEnd = std::strrchr(line, ')');
    return nameEnd && nameEnd[1] == ' ' ? nameEnd[2] : '?';
}

}  // namespace

std::optional<ThreadTurns> ReadThreadTurns() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return std::nullopt;
    const pid_t self = gettid();
    ThreadTurns turns;
    bool any = false;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const pid_t tid = pid_t(std::atoi(task->d_name));
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(tid));
        FILE* stat = std::fopen(path, "re");
        if (!stat) continue;  // ended, or no such figures
        unsigned long long ran = 0, waited = 0;
        const bool read = std::fscanf(stat, "%llu %llu", &ran, &waited) == 2;
        std::fclose(stat);
        if (!read) continue;
        any = true;
        turns.waitedNs += qint64(waited);
        if (tid == self) continue;
        const char state = StateOf(tid);
        turns.threads.push_back({tid, qint64(ran), state == 'R'});
    }
    closedir(tasks);
    if (!any) return std::nullopt;
    return turns;
}

bool HeldBack(const ThreadTurns& before, const ThreadTurns& after, qint64 sinceMs) {
    const qint64 halfNs = std::max<qint64>(sinceMs, 1) * 1000000 / 2;
    // A thread that ended meanwhile takes its count with it.
    if (after.waitedNs - before.waitedNs >= halfNs) return true;
    for (const ThreadTurn& now : after.threads) {
        if (!now.runnable) continue;
        const auto then = std::find_if(before.threads.begin(), before.threads.end(),
                                       [&](const ThreadTurn& t) { return t.tid == now.tid; });
        if (then != before.threads.end() && then->runnable && now.ranNs - then->ranNs < halfNs / 5) return true;
    }
    return false;
}

}  // namespace platform
