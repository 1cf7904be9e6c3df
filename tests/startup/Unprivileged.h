#pragma once
// Running the real program as a user whom file modes bind. Root passes every
// permission check, so a test run by root starts the program under the id of
// "nobody" (through setpriv), the owner of the test's folders; a test run by
// another user starts it as that user.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixture {

// Gives every file and folder under `top` (itself too) to `uid`:`gid`.
inline bool GiveTree(const QString& top, uid_t uid, gid_t gid) {
    QStringList paths{top};
    QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    for (const QString& path : paths)
        if (::lchown(QFile::encodeName(path).constData(), uid, gid) != 0) return false;
    return true;
}

// Whether a user other than the owner may pass through every folder above
// `path` (a test folder inside a private temporary folder is out of reach).
inline bool FoldersAboveSearchable(const QString& path) {
    for (QDir dir(QFileInfo(path).absolutePath()); !dir.isRoot(); dir.setPath(QFileInfo(dir.path()).absolutePath())) {
        struct stat st {};
        if (::stat(QFile::encodeName(dir.path()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    }
    return true;
}

// The "nobody" user's entry; null when there is none.
inline const passwd* Nobody() { return getpwnam("nobody"); }

// The command that runs a program as "nobody" (setpriv and its arguments);
// empty when setpriv or the user is missing.
inline QStringList AsNobody() {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    const passwd* nobody = Nobody();
    if (setpriv.isEmpty() || !nobody) return {};
    return {setpriv, QString("--reuid=%1").arg(nobody->pw_uid), QString("--regid=%1").arg(nobody->pw_gid),
            "--clear-groups"};
}

// The wrapper (the program's path and arguments follow it) that runs a
// program as a user whom file modes bind, for a test whose files all lie
// under `top`. Run by root: as "nobody", once everything under `top` is
// given to that user (what the test made up to the start too); run by
// another user: as that user, with no wrapper. Empty with `refused` saying
// why where root cannot so run it (a test then skips).
inline QStringList AsAUserModesBind(const QString& top, QString* refused) {
    refused->clear();
    if (::geteuid() != 0) return {};
    const QStringList asNobody = AsNobody();
    if (asNobody.isEmpty()) {
        *refused = "needs setpriv and the user \"nobody\" to run as a user modes bind";
        return {};
    }
    if (!FoldersAboveSearchable(top)) {
        *refused = "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
        return {};
    }
    const passwd* nobody = Nobody();
    // The user change clears the parent's death signal: set again after it.
    return QStringList{"sh", "-c",
                       QString("chown -R -P -h %1:%2 \"$0\" && exec \"$@\"").arg(nobody->pw_uid).arg(nobody->pw_gid),
                       top} +
           asNobody + QStringList{"--pdeathsig", "KILL"};
}

// The commands a box advises: each of its lines that is one.
inline QStringList AdvisedCommands(const QString& box) {
    QStringList commands;
    for (const QString& line : box.split('\n'))
        if (line.startsWith("sudo chown ") || line.startsWith("chmod ")) commands << line;
    return commands;
}

// Does each of `commands` once, as written, with sh, as the user would: a
// sudo command as root (the test's own user; sudo itself is left out), any
// other under `asUser` (empty: as the test's own user). False, with `why`,
// where there is none or one fails.
inline bool DoAsAdvised(const QStringList& commands, const QStringList& asUser, QString* why) {
    if (commands.isEmpty()) *why = "no command advised";
    for (const QString& command : commands) {
        const bool sudo = command.startsWith("sudo ");
        if (sudo && ::geteuid() != 0) {
            *why = "only root does what sudo would: " + command;
            return false;
        }
        const QStringList whole = (sudo ? QStringList() : asUser) + QStringList{"sh", "-c", sudo ? command.mid(5) : command};
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(whole.first(), whole.mid(1));
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            *why = command + " failed";
            return false;
        }
    }
    return !commands.isEmpty();
}

}  // namespace fixture
