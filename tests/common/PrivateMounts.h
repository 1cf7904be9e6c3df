#pragma once
// Runs of a program with mounts of the test's own (a folder over /tmp, a
// small or a fresh memory filesystem), in a mount namespace of its own, so
// that what the program would put in a system folder is seen and removed by
// the test.
//
// What callers may rely on:
//  - UnshareForMounts gives the options of unshare for such a run: a user
//    namespace (the caller as root inside) where the system allows one, else,
//    for a caller that is root, a mount namespace alone; empty, with the
//    reason, where the system refuses both (a chroot, a container, user
//    namespaces turned off): a test then skips with that reason;
//  - PrivateTmpRefusal is empty where a private /tmp works, else the reason:
//    as above, or a temporary folder that is /tmp itself;
//  - WithPrivateTmp gives the wrapper command: the program's path and
//    arguments follow it. Inside, /tmp shows only `privateTmp`'s content,
//    except that every folder of the run that lies under the system's /tmp
//    (the tests' temporary folder, the build and source folders of a checkout
//    under /tmp, the media framework's registry, the runtime folder) is
//    mounted back at its own path: the program, its data and its libraries
//    are found wherever the checkout lies;
//  - with a size, /tmp is a memory filesystem of that size (such as "256k")
//    instead, a small disk of its own: the run's folders mounted back at
//    their paths take none of its room.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace fixture {

namespace private_tmp {

// The names of the entries of /tmp under which the run's own folders lie.
inline QStringList KeptTopFolders() {
    const QString tmp = QFileInfo("/tmp").canonicalFilePath();
    QStringList paths = {QDir::tempPath()};
    for (const char* key : {"LUMORA_BUILD_DIR", "LUMORA_SOURCE_DIR", "XDG_RUNTIME_DIR"})
        paths << qEnvironmentVariable(key);
    if (qEnvironmentVariableIsSet("GST_REGISTRY")) paths << QFileInfo(qEnvironmentVariable("GST_REGISTRY")).path();
    QStringList tops;
    for (const QString& path : paths) {
        if (path.isEmpty()) continue;
        const QString real = QFileInfo(path).canonicalFilePath();
        if (!real.startsWith(tmp + "/")) continue;
        const QString top = real.mid(tmp.size() + 1).section('/', 0, 0);
        if (!tops.contains(top)) tops << top;
    }
    return tops;
}

}  // namespace private_tmp

// The options of unshare that work here ("-rm", or "-m" for root where user
// namespaces are refused); empty, with `why` set, when none does.
inline QStringList UnshareForMounts(QString* why) {
    static QString refusal;
    static const QStringList options = [] {
        if (QStandardPaths::findExecutable("unshare").isEmpty()) {
            refusal = "unshare (util-linux) is not installed";
            return QStringList();
        }
        QStringList tried = {"-rm"};
        if (::geteuid() == 0) tried << "-m";
        QStringList said;
        for (const QString& option : tried) {
            QProcess probe;
            probe.setProcessChannelMode(QProcess::MergedChannels);
            probe.start("unshare", {option, "true"});
            if (!probe.waitForFinished(30000)) {
                probe.kill();
                probe.waitForFinished(5000);
                said << "unshare " + option + ": no answer in 30 s";
                continue;
            }
            if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) return QStringList{option};
            said << "unshare " + option + " says: " + QString::fromLocal8Bit(probe.readAll()).trimmed();
        }
        refusal = "the system refuses a mount namespace here (" + said.join("; ") + ")";
        return QStringList();
    }();
    if (why) *why = refusal;
    return options;
}

inline QString PrivateTmpRefusal() {
    if (QFileInfo(QDir::tempPath()).canonicalFilePath() == QFileInfo("/tmp").canonicalFilePath())
        return "the tests' temporary folder is /tmp itself, which a private /tmp would hide";
    QString why;
    return UnshareForMounts(&why).isEmpty() ? why : QString();
}

// The wrapper: `privateTmp` (a memory filesystem of `size` mounted on it,
// with a size) over /tmp, the run's folders under /tmp mounted back; then
// the shell commands `then`, with `thenArgs` as $1..., the program's command
// line following them.
inline QStringList WithPrivateTmp(const QString& privateTmp, const QString& then = "exec \"$@\"",
                                  const QStringList& thenArgs = {}, const QString& size = QString()) {
    const QStringList kept = private_tmp::KeptTopFolders();
    const QString small = size.isEmpty() ? QString() : "mount -t tmpfs -o size=" + size + " lumora \"$0\" || exit 89\n";
    const QString script = small +
                           "priv=$0; kept=$1; shift\n"
                           "while [ \"$kept\" -gt 0 ]; do\n"
                           "  mkdir -p \"$priv/$1\" && mount --rbind \"/tmp/$1\" \"$priv/$1\" || exit 90\n"
                           "  kept=$((kept - 1)); shift\n"
                           "done\n"
                           "mount --rbind \"$priv\" /tmp || exit 91\n" +
                           then;
    return QStringList{"unshare"} + UnshareForMounts(nullptr) +
           QStringList{"sh", "-c", script, privateTmp, QString::number(kept.size())} + kept + thenArgs;
}

}  // namespace fixture
