#include "tests/common/WindowManager.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

#include <csignal>
#include <sys/prctl.h>

namespace fixture {

namespace {
constexpr int kAttemptMs = 30000;  // a loaded machine starts it in seconds
constexpr int kAttempts = 3;

// The X windows named in xprop's line for a WINDOW property ("... # 0x20000c, 0x400006").
QList<quint32> WindowsIn(const QString& line) {
    QList<quint32> windows;
    const QRegularExpression id("0x[0-9a-fA-F]+");
    for (auto it = id.globalMatch(line.section('#', 1)); it.hasNext();) windows << it.next().captured().toUInt(nullptr, 16);
    return windows;
}
}  // namespace

WindowManager::WindowManager(const QString& display) : display_(display) { failure_ = Start(); }

QString WindowManager::RootProperty(const QString& property, QString* failure) const {
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    xprop.setProcessEnvironment(env);
    xprop.start("xprop", {"-root", property});
    const bool ended = xprop.waitForFinished(30000);
    const QString said = QString::fromLocal8Bit(xprop.readAll()).trimmed();
    if (ended && xprop.exitStatus() == QProcess::NormalExit && xprop.exitCode() == 0) return said;
    if (failure)
        *failure = !ended ? "xprop did not end in 30 s" : QString("xprop ended with %1: %2").arg(xprop.exitCode()).arg(said);
    return {};
}

namespace {

// What the kernel says of the process: its state and where it waits.
QString ProcessState(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid)), wchan(QString("/proc/%1/wchan").arg(pid));
    QString state = "(no state)";
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("State:")) state = QString::fromLatin1(line.mid(6)).trimmed();
    const QString waits = wchan.open(QIODevice::ReadOnly) ? QString::fromLatin1(wchan.readAll()) : QString("?");
    return state + ", waiting in " + waits;
}

}  // namespace

QString WindowManager::Start() {
    const QString evilwm = QStandardPaths::findExecutable("evilwm");
    refused_ = true;
    if (evilwm.isEmpty()) return "evilwm (package evilwm, of the install step's packages) is not installed";
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        return "xprop (package x11-utils, of the install step's packages) is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    manager_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // A start that fails once may be the machine's (a loaded one has been
    // seen to lose one now and then); one that fails every time is evilwm's.
    QStringList failures;
    int endedByItself = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        bool ended = false;
        const QString failure = StartOnce(evilwm, &ended);
        if (failure.isEmpty()) {
            if (!failures.isEmpty())
                std::fprintf(stderr, "window manager: taken the screen at attempt %d; before: %s\n", attempt,
                             qPrintable(failures.join("; ")));
            refused_ = false;
            return {};
        }
        failures << QString("attempt %1: %2").arg(attempt).arg(failure);
        endedByItself += ended;
    }
    // Ended by itself every time: it cannot run here, and the test skips.
    refused_ = endedByItself == kAttempts;
    return failures.join("; ");
}

QString WindowManager::StartOnce(const QString& evilwm, bool* endedByItself) {
    *endedByItself = false;
    // The X server's own font: evilwm looks for one of the core fonts'
    // files by default, which a minimal system does not have, and ends.
    manager_.start(evilwm, {"-fn", "fixed"});
    if (!manager_.waitForStarted(kAttemptMs)) return "evilwm did not start: " + manager_.errorString();
    const QDeadlineTimer deadline(kAttemptMs);
    for (;;) {
        QString lookFailure;
        const QString check = RootProperty("_NET_SUPPORTING_WM_CHECK", &lookFailure);
        if (!WindowsIn(check).isEmpty()) return {};
        if (deadline.hasExpired()) {
            const QString failure = QString("evilwm did not take the screen in %1 s (the root window: %2; evilwm: %3); it said: %4")
                                        .arg(kAttemptMs / 1000)
                                        .arg(lookFailure.isEmpty() ? check : lookFailure, ProcessState(manager_.processId()), Said());
            End();
            return failure;
        }
        // Polled: the window manager tells no one when it is ready. The
        // wait also takes note of its end, which nothing else here would.
        if (manager_.waitForFinished(50)) {
            *endedByItself = true;
            return QString("evilwm ended (%1 %2): %3")
                .arg(manager_.exitStatus() == QProcess::NormalExit ? "status" : "signal")
                .arg(manager_.exitStatus() == QProcess::NormalExit ? manager_.exitCode() : -1)
                .arg(Said());
        }
    }
}

bool WindowManager::Running() {
    // The wait takes note of an end that came since it was last asked.
    return manager_.state() != QProcess::NotRunning && !manager_.waitForFinished(0);
}

QString WindowManager::Said() { return QString::fromLocal8Bit(manager_.readAll()).trimmed(); }

bool WindowManager::Manages(quint32 window) const {
    return WindowsIn(RootProperty("_NET_CLIENT_LIST")).contains(window);
}

void WindowManager::End() {
    if (manager_.state() == QProcess::NotRunning) return;
    manager_.terminate();
    if (!manager_.waitForFinished(30000)) {
        manager_.kill();
        manager_.waitForFinished(30000);
    }
}

WindowManager::~WindowManager() { End(); }

}  // namespace fixture
