#include "tests/common/WindowManager.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace fixture {

namespace {
constexpr int kStartMs = 60000;  // a loaded machine starts it in seconds

// The X windows named in xprop's line for a WINDOW property ("... # 0x20000c, 0x400006").
QList<quint32> WindowsIn(const QString& line) {
    QList<quint32> windows;
    const QRegularExpression id("0x[0-9a-fA-F]+");
    for (auto it = id.globalMatch(line.section('#', 1)); it.hasNext();) windows << it.next().captured().toUInt(nullptr, 16);
    return windows;
}
}  // namespace

WindowManager::WindowManager(const QString& display) : display_(display) { failure_ = Start(); }

QString WindowManager::RootProperty(const QString& property) const {
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    xprop.setProcessEnvironment(env);
    xprop.start("xprop", {"-root", property});
    if (!xprop.waitForFinished(30000) || xprop.exitCode() != 0) return {};
    return QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
}

QString WindowManager::Start() {
    const QString evilwm = QStandardPaths::findExecutable("evilwm");
    if (evilwm.isEmpty()) return "evilwm (package evilwm, of the install step's packages) is not installed";
    if (QStandardPaths::findExecutable("xprop").isEmpty())
        return "xprop (package x11-utils, of the install step's packages) is not installed";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    manager_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The X server's own font: evilwm looks for one of the core fonts'
    // files by default, which a minimal system does not have, and ends.
    manager_.start(evilwm, {"-fn", "fixed"});
    if (!manager_.waitForStarted(kStartMs)) return "evilwm did not start: " + manager_.errorString();
    const QDeadlineTimer deadline(kStartMs);
    for (;;) {
        if (manager_.state() == QProcess::NotRunning)
            return "evilwm ended at once: " + QString::fromLocal8Bit(manager_.readAll()).trimmed();
        const QList<quint32> check = WindowsIn(RootProperty("_NET_SUPPORTING_WM_CHECK"));
        if (!check.isEmpty()) return {};
        if (deadline.hasExpired())
            return QString("evilwm did not take the screen in %1 s (no _NET_SUPPORTING_WM_CHECK window); it said: ")
                       .arg(kStartMs / 1000) +
                   QString::fromLocal8Bit(manager_.readAll()).trimmed();
        // Polled: the window manager tells no one when it is ready.
        QThread::msleep(50);
    }
}

bool WindowManager::Manages(quint32 window) const {
    return WindowsIn(RootProperty("_NET_CLIENT_LIST")).contains(window);
}

WindowManager::~WindowManager() {
    if (manager_.state() == QProcess::NotRunning) return;
    manager_.terminate();
    if (!manager_.waitForFinished(30000)) {
        manager_.kill();
        manager_.waitForFinished(30000);
    }
}

}  // namespace fixture
