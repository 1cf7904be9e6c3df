// Holding data files while they are open. An exclusive open must make every
// other opener fail, also a read-only one, which SQLite's own locks do not do
// (readers share). So each open file is held with flock(): exclusive or
// shared, across processes. Within this process a registry answers first:
// opening and closing a second descriptor of a file SQLite has open would
// drop SQLite's POSIX locks on it, so a refused opener must never open one.
#include "platform/DaoInternal.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace dao {
namespace {

struct HeldFile {
    int fd = -1;
    bool exclusive = false;
    int users = 0;
};

struct HeldFiles {
    std::mutex lock;
    std::map<QString, HeldFile> byPath;  // canonical path -> hold
};

HeldFiles& Held() {
    // Never destroyed: a database still open while the process ends must find
    // the table when it closes.
    static HeldFiles* held = new HeldFiles;
    return *held;
}

[[noreturn]] void FailInUse(const QString& path) {
    throw DaoError(path, QStringLiteral("the file is in use (open elsewhere)"));
}

int TakeLock(const QString& path, int fd, bool exclusive) {
    if (flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return fd;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) FailInUse(path);
    throw DaoError(path, QStringLiteral("cannot lock the file: %1").arg(QString::fromLocal8Bit(strerror(error))));
}

}  // namespace

QString HoldFile(const QString& path, bool exclusive) {
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty()) throw DaoError(path, QStringLiteral("file not found"));
    HeldFiles& held = Held();
    std::lock_guard guard(held.lock);
    auto it = held.byPath.find(key);
    if (it != held.byPath.end()) {
        if (exclusive || it->second.exclusive) FailInUse(path);
        ++it->second.users;
        return key;
    }
    const int fd = ::open(QFile::encodeName(key).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) throw DaoError(path, QStringLiteral("file not found"));
        throw DaoError(path, QStringLiteral("cannot open: %1").arg(QString::fromLocal8Bit(strerror(error))));
    }
    held.byPath[key] = HeldFile{TakeLock(path, fd, exclusive), exclusive, 1};
    return key;
}

QString CreateAndHoldFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) throw DaoError(path, QStringLiteral("the file already exists"));
        throw DaoError(path, QStringLiteral("cannot create: %1").arg(QString::fromLocal8Bit(strerror(error))));
    }
    const QString key = QFileInfo(path).canonicalFilePath();
    HeldFiles& held = Held();
    std::lock_guard guard(held.lock);
    held.byPath[key] = HeldFile{TakeLock(path, fd, true), true, 1};
    return key;
}

void ReleaseFile(const QString& key) {
    HeldFiles& held = Held();
    std::lock_guard guard(held.lock);
    auto it = held.byPath.find(key);
    if (it == held.byPath.end()) return;
    if (--it->second.users > 0) return;
    ::close(it->second.fd);  // also lets go of the flock
    held.byPath.erase(it);
}

}  // namespace dao
