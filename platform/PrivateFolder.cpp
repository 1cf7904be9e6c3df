#include "platform/PrivateFolder.h"

#include "platform/System.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QByteArray Native(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return QFile::encodeName(path);
}

}  // namespace

bool IsPrivateFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    struct stat info {};
    // lstat: a link in the folder's place is never taken for the folder.
    if (::lstat(Native(folder).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const QString& folder, QString* reason) {
    if (folder.isEmpty()) return false;
    const QByteArray path = Native(folder);
    if (::mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken the owner's own rights.
        if (::chmod(path.constData(), 0700) == 0 && IsPrivateFolder(folder)) return true;
        if (reason) *reason = SystemReason(errno);
        return false;
    }
    const int error = errno;
    if (error == EEXIST && IsPrivateFolder(folder)) return true;
    if (reason)
        *reason = error == EEXIST ? QStringLiteral("the name is taken by another user's folder, a link or a file")
                                  : SystemReason(error);
    return false;
}

bool IsTakenFromTheUser(const QString& folder) {
    struct stat info {};
    return !folder.isEmpty() && ::lstat(Native(folder).constData(), &info) == 0 && !IsPrivateFolder(folder);
}

QString MakeFreshPrivateFolder(const QString& prefix, QString* reason) {
    QByteArray pattern = QFile::encodeName(prefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        if (reason) *reason = SystemReason(errno);
        return QString();
    }
    return QFile::decodeName(pattern);
}

QString UserKeyedFolderName(const QString& prefix, const QString& key) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return prefix + '-' + QString::number(::geteuid()) + '-' + QString::fromLatin1(hash);
}

namespace {
// The folder that stands, made by the one RunsRuntimeFolder there is.
struct RuntimeFolderState {
    QTemporaryDir* folder = nullptr;
};

RuntimeFolderState& RuntimeFolderModule() {
    static RuntimeFolderState state;
    return state;
}

void RemoveRuntimeFolder(QTemporaryDir& folder) {
    if (qgetenv("XDG_RUNTIME_DIR") == QFile::encodeName(folder.path())) qunsetenv("XDG_RUNTIME_DIR");
    folder.remove();
    RuntimeFolderModule().folder = nullptr;
}
}  // namespace

RunsRuntimeFolder::RunsRuntimeFolder(QString pattern) : folder_(std::move(pattern)) {
    // QTemporaryDir makes it readable by the owner alone, as the toolkit wants it.
    if (!folder_.isValid()) return;
    RuntimeFolderModule().folder = &folder_;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_.path()));
}

RunsRuntimeFolder::~RunsRuntimeFolder() {
    if (RuntimeFolderModule().folder == &folder_) RemoveRuntimeFolder(folder_);
}

void RemoveRunsRuntimeFolder() {
    if (QTemporaryDir* folder = RuntimeFolderModule().folder) RemoveRuntimeFolder(*folder);
}

std::unique_ptr<RunsRuntimeFolder> PrivateRuntimeFolderWhenNone() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return nullptr;
    auto folder = std::make_unique<RunsRuntimeFolder>(QDir::tempPath() + "/lumora-runtime-XXXXXX");
    return folder->Made() ? std::move(folder) : nullptr;
}

QString RunsOwnRuntimeFolder() {
    const QTemporaryDir* folder = RuntimeFolderModule().folder;
    return folder ? folder->path() : QString();
}

QProcessEnvironment EnvironmentForChildren() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!RunsOwnRuntimeFolder().isEmpty() && env.value("XDG_RUNTIME_DIR") == RunsOwnRuntimeFolder())
        env.remove("XDG_RUNTIME_DIR");
    return env;
}

}  // namespace platform
