#pragma once
// Turns on the machine for tests that load every core on purpose. Two test
// runs on one machine (two checkouts' test commands at once) would otherwise
// put their busy loops beside each other whenever their orders meet, and a
// test that judges the program against a given load would then face twice
// that load, its verdict depending on which run came first.
//
// A test whose loops may run beside another test's holds a SharedLoops; a
// test whose verdict needs its own loops alone on the machine holds a
// QuietMachine, which waits until no other test's loops run and keeps new
// ones from starting until it goes. Both are names in the abstract socket
// namespace (no file anywhere; the system drops a name with the process that
// held it, so a test that dies leaves no turn behind), and any process of
// the machine's network namespace can see them in /proc/net/unix.
//
// A test of the turns themselves takes names of its own (TurnNames::Own()):
// no other run's loops, held for minutes, can then decide its verdict or
// its time. A wait given a stop token ends as soon as a stop is asked for,
// so a thread that waits for a turn ends with a test that fails.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stop_token>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fixture {

namespace busy_turns {

inline constexpr char kQuiet[] = "lumora-tests-busy-loops-quiet";
inline constexpr char kSharedPrefix[] = "lumora-tests-busy-loops-shared-";

// Returned by Bind where the system gives no such names (no turns are kept
// then: every test's loops start at once, as without them).
inline constexpr int kNoTurns = -2;

// A socket bound to abstract name `name`; -1 where another holds it.
inline int Bind(const QByteArray& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoTurns;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    const int error = errno;
    ::close(fd);
    return error == EADDRINUSE ? -1 : kNoTurns;
}

// Whether an abstract name starting with `prefix` is bound on the machine.
inline bool Bound(const QByteArray& prefix) {
    QFile sockets("/proc/net/unix");
    if (!sockets.open(QIODevice::ReadOnly)) return false;
    const QByteArray listed = "@" + prefix;
    for (const QByteArray& line : sockets.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields.last().startsWith(listed)) return true;
    }
    return false;
}

// A name of this process's own for each SharedLoops.
inline QByteArray SharedName(const QByteArray& prefix) {
    static std::atomic<int> next{0};
    return prefix + QByteArray::number(qint64(::getpid())) + "-" + QByteArray::number(next++);
}

}  // namespace busy_turns

// The names of one set of turns: the quiet turn's, and the prefix of the
// loops' names.
struct TurnNames {
    QByteArray quiet;
    QByteArray sharedPrefix;

    // Those that every test run on the machine takes turns by.
    static TurnNames Machine() { return {busy_turns::kQuiet, busy_turns::kSharedPrefix}; }
    // A set of this process's own, new at each call, that no other process
    // takes (the random part: two runs in process namespaces of their own
    // may share a process number and a socket namespace).
    static TurnNames Own() {
        static std::atomic<int> next{0};
        const QByteArray stem = "lumora-tests-busy-turns-" + QByteArray::number(qint64(::getpid())) + "-" +
                                QByteArray::number(QRandomGenerator::system()->generate64(), 16) + "-" +
                                QByteArray::number(next++);
        return {stem + "-quiet", stem + "-shared-"};
    }
};

// Held while a test's busy loops run: never beside a QuietMachine of any
// test run on the machine (waits for it to go, `waitMs` at most).
class SharedLoops {
public:
    explicit SharedLoops(qint64 waitMs = 600000, const TurnNames& names = TurnNames::Machine()) {
        using namespace busy_turns;
        const QDeadlineTimer deadline(waitMs);
        for (;;) {
            if (!Bound(names.quiet)) {
                fd_ = Bind(SharedName(names.sharedPrefix));
                // A quiet turn taken meanwhile goes first.
                if (fd_ == kNoTurns || (fd_ >= 0 && !Bound(names.quiet))) return;
                Release();
            }
            if (deadline.hasExpired()) return;
            QThread::msleep(100);
        }
    }
    SharedLoops(const SharedLoops&) = delete;
    SharedLoops& operator=(const SharedLoops&) = delete;
    ~SharedLoops() { Release(); }
    bool Held() const { return fd_ >= 0 || fd_ == busy_turns::kNoTurns; }

private:
    void Release() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    int fd_ = -1;
};

// Held by a test whose busy loops must be the only ones on the machine: it
// waits for the turn and then for every SharedLoops to go (busy loops end
// within three minutes of their start), `waitMs` at most, or until `stop`
// is asked to stop (not held then).
class QuietMachine {
public:
    explicit QuietMachine(qint64 waitMs = 600000, const TurnNames& names = TurnNames::Machine(),
                          std::stop_token stop = {}) {
        using namespace busy_turns;
        const QDeadlineTimer deadline(waitMs);
        const auto waiting = [&] { return !deadline.hasExpired() && !stop.stop_requested(); };
        while ((fd_ = Bind(names.quiet)) == -1 && waiting()) QThread::msleep(100);
        while (fd_ >= 0 && Bound(names.sharedPrefix) && waiting()) QThread::msleep(100);
        if (fd_ >= 0 && (Bound(names.sharedPrefix) || stop.stop_requested())) ::close(std::exchange(fd_, -1));
    }
    QuietMachine(const QuietMachine&) = delete;
    QuietMachine& operator=(const QuietMachine&) = delete;
    ~QuietMachine() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Held() const { return fd_ >= 0 || fd_ == busy_turns::kNoTurns; }

private:
    int fd_ = -1;
};

}  // namespace fixture
