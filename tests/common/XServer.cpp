#include "tests/common/XServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace fixture {

namespace {
constexpr int kStartMs = 60000;  // a loaded machine starts it in seconds
}

XServer::XServer(const QString& screen, const QString& display) { failure_ = Start(screen, display); }

QString XServer::Start(const QString& screen, const QString& display) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty()) return "Xvfb (package xvfb, of the install step's packages) is not installed";
    // The server writes its display number to standard output once it answers.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QStringList arguments = {"-displayfd", "1", "-nolisten", "tcp", "-nolisten", "unix", "-screen", "0", screen};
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

}  // namespace fixture
