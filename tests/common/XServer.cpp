#include "tests/common/XServer.h"

#include "tests/common/ShellRuns.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <QRandomGenerator>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fixture {

namespace {
constexpr int kStartMs = 60000;  // a loaded machine starts it in seconds

// The server's keeper, the test's own child and the server's parent. The
// test tells it on a pipe (its standard input) the process groups that the
// server outlives, a line each, and "end" when it is done with the server;
// the pipe closing without "end" means the test died. Either way the keeper
// ends the server only once no process of those groups runs (killed, should
// one still run) and, where the test died, once the test process has gone
// too: by then the kernel has sent every child of the test its death signal,
// so a program the test started itself (killed with it) runs no more code
// either. A program on the display never finds its server gone first,
// whatever the scheduler runs first; two death signals sent at once would
// leave that to chance. The server ends with the keeper too, should that be
// killed. The keeper's first line names the server's process, before the
// server can say its display.
const char* const kKeeper = R"sh(
( echo "server $BASHPID"; exec setpriv --pdeathsig TERM "$@" <&- ) &
server=$!
test=$PPID
# Waits, 30 s at most, while `runs "$@"` holds (tests/common/ShellRuns.h).
# Its naps start no process: their pipe is one of its own, which nothing is
# written to (the server has started: it does not get the pipe).
while_runs() {
  local tenths pipe naps
  { exec {pipe}<> <(:); } 2>/dev/null
  naps=/dev/fd/$pipe
  for ((tenths = 0; tenths < 300; ++tenths)); do
    runs "$@" || break
    nap
  done
  { exec {pipe}>&-; } 2>/dev/null
  return 0
}
groups=() ended=""
while :; do
  read -r -t 0.2 line
  status=$?
  if ((status == 0)); then
    [[ $line == end ]] && ended=yes
    [[ $line =~ ^[0-9]+$ ]] && groups+=("$line")
    continue
  fi
  ((status > 128)) || break  # the pipe closed; else no line came for a while
  runs "$server" || { wait "$server"; exit; }
done
[[ -n $ended ]] || while_runs "$test"
for group in "${groups[@]}"; do kill -KILL -- "-$group" 2>/dev/null; done
for group in "${groups[@]}"; do while_runs -g "$group"; done
kill -TERM "$server" 2>/dev/null
wait "$server"
)sh";

}  // namespace

XServer::XServer(const QString& screen, const QString& display, const QStringList& options) {
    failure_ = Start(screen, display, options);
}

QString XServer::Start(const QString& screen, const QString& display, const QStringList& options) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return "Xvfb (package xvfb, of the install step's packages) is not installed";
    // The server writes its display number to standard output once it answers.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    // Should the test die before it closes the keeper's pipe, the keeper
    // still sees the pipe close: the test holds its only writing end.
    QStringList arguments = {"-displayfd", "1", "-nolisten", "tcp", "-nolisten", "unix", "-screen", "0", screen};
    arguments += options;
    if (!display.isEmpty()) arguments.prepend(display);
    server_.start("bash", QStringList{"-c", kShellRuns + QString(kShellNap) + kKeeper, "keeper", xvfb} + arguments);
    if (!server_.waitForStarted(kStartMs)) return "Xvfb's keeper (bash) did not start: " + server_.errorString();
    const QDeadlineTimer deadline(kStartMs);
    QByteArray said;
    QByteArray named;
    while (named.isEmpty()) {
        while (said.contains('\n')) {
            const QByteArray line = said.left(said.indexOf('\n')).trimmed();
            said.remove(0, said.indexOf('\n') + 1);
            if (line.startsWith("server ")) serverId_ = line.mid(7).toLongLong();
            else named = line;
        }
        if (!named.isEmpty()) break;
        if (server_.state() == QProcess::NotRunning || deadline.hasExpired())
            return QString("waited %1 s for Xvfb to name its display; it said: ").arg(kStartMs / 1000) +
                   QString::fromLocal8Bit(server_.readAllStandardError());
        server_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        said += server_.readAllStandardOutput();
    }
    bool number = false;
    const int displayNumber = named.toInt(&number);
    if (!number) return "Xvfb named no display: " + QString::fromLocal8Bit(named);
    display_ = ":" + QString::number(displayNumber);
    return {};
}

void XServer::Outlives(qint64 processGroup) {
    if (processGroup > 0) server_.write(QByteArray::number(processGroup) + '\n');
    server_.waitForBytesWritten(10000);
}

XServer::~XServer() {
    if (server_.state() == QProcess::NotRunning) return;
    // The keeper ends the server (after any group it outlives) and then itself.
    server_.write("end\n");
    server_.waitForBytesWritten(10000);
    server_.closeWriteChannel();
    if (!server_.waitForFinished(30000)) {
        if (serverId_ > 0) ::kill(pid_t(serverId_), SIGKILL);
        server_.kill();
        server_.waitForFinished(30000);
    }
}

namespace {
constexpr int kFirstClaimed = 4000;
constexpr int kClaimable = 1000;
}  // namespace

DisplayClaim::DisplayClaim() {
    const int first = int(QRandomGenerator::global()->bounded(kClaimable));
    for (int i = 0; i < kClaimable; ++i) {
        const int number = kFirstClaimed + (first + i) % kClaimable;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            failure_ = QString("no socket for a display claim: ") + std::strerror(errno);
            return;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = "lumora-test-display-" + QByteArray::number(number);
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));  // abstract: a leading NUL
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
            socket_ = fd;
            display_ = ":" + QString::number(number);
            return;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) {
            failure_ = QString("a display claim was refused: ") + std::strerror(error);
            return;
        }
    }
    failure_ = QString("every display from :%1 on is claimed").arg(kFirstClaimed);
}

DisplayClaim::~DisplayClaim() {
    if (socket_ >= 0) ::close(socket_);
}

}  // namespace fixture
