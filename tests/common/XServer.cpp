#include "tests/common/XServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <QRandomGenerator>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fixture {

namespace {
constexpr int kStartMs = 60000;  // a loaded machine starts it in seconds
}

XServer::XServer(const QString& screen, const QString& display, const QStringList& options) {
    failure_ = Start(screen, display, options);
}

QString XServer::Start(const QString& screen, const QString& display, const QStringList& options) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return "Xvfb (package xvfb, of the install step's packages) is not installed";
    // The server writes its display number to standard output once it answers.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QStringList arguments = {"-displayfd", "1", "-nolisten", "tcp", "-nolisten", "unix", "-screen", "0", screen};
    arguments += options;
    if (!display.isEmpty()) arguments.prepend(display);
    server_.start(xvfb, arguments);
    if (!server_.waitForStarted(kStartMs)) return "Xvfb did not start: " + server_.errorString();
    const QDeadlineTimer deadline(kStartMs);
    QByteArray said;
    while (!said.contains('\n')) {
        if (server_.state() == QProcess::NotRunning || deadline.hasExpired())
            return QString("waited %1 s for Xvfb to name its display; it said: ").arg(kStartMs / 1000) +
                   QString::fromLocal8Bit(server_.readAllStandardError());
        server_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        said += server_.readAllStandardOutput();
    }
    bool number = false;
    const int named = said.trimmed().toInt(&number);
    if (!number) return "Xvfb named no display: " + QString::fromLocal8Bit(said);
    display_ = ":" + QString::number(named);
    return {};
}

XServer::~XServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(30000)) {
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
