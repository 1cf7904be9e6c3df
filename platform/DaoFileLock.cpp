// Holding data files while they are open. An exclusive open must make every
// other opener in this process fail, also a read-only one, which SQLite's own
// locks do not do (readers share). So each open file is held with a lock of
// platform/FileLock.h: a writer's exclusive hold, on a descriptor open for
// writing, keeps other processes out; readers hold the file shared, so a file
// the program only reads (the bundled texts in a program folder every user of
// the machine reads) is never locked against another program. Within this
// process a registry answers first: opening and closing a second descriptor
// of a file SQLite has open would drop SQLite's POSIX locks on it, so a
// refused opener must never open one.
#include "platform/DaoInternal.h"

#include "platform/FileLock.h"
#include "platform/System.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace dao {
namespace {

struct HeldFile {
    int fd = -1;
    bool exclusive = false;  // alone in this process
    bool unlocked = false;   // read without a lock (FileHold)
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
    throw FileInUseError(path, QStringLiteral("the file is in use (open elsewhere)"));
}

// Locks `fd` (exclusively for a writer); true when locked, else for a
// reader false, for a writer it closes `fd` and throws. A file only read is
// read unlocked where its filesystem cannot lock at all (no lock service): a
// reader keeps no one out, and a writer there could not lock it either.
bool TakeLock(const QString& path, int fd, bool writer) {
    const int error = platform::TryLockByte(fd, platform::LockByte::Data, writer);
    if (error == 0) return true;
    if (!writer && !platform::HeldByAnother(error)) return false;
    ::close(fd);
    if (platform::HeldByAnother(error)) FailInUse(path);
    throw DaoError(path, QStringLiteral("cannot lock the file: %1").arg(platform::SystemReason(error)));
}

// `key` opened for a writer's exclusive lock when it can be written, else
// for reading: a file no one here may write is only read, and shares.
int OpenToHold(const QString& key, bool writer, bool* canWrite) {
    const QByteArray name = QFile::encodeName(key);
    *canWrite = false;
    if (writer) {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) {
            *canWrite = fd >= 0;
            return fd;
        }
    }
    return ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

FileHold HoldFile(const QString& path, bool exclusive, bool writer) {
    const QString key = QFileInfo(path).canonicalFilePath();
    if (key.isEmpty()) throw DaoError(path, QStringLiteral("file not found"));
    HeldFiles& held = Held();
    std::lock_guard guard(held.lock);
    auto it = held.byPath.find(key);
    if (it != held.byPath.end()) {
        if (exclusive || it->second.exclusive) FailInUse(path);
        ++it->second.users;
        return {key, it->second.unlocked};
    }
    bool canWrite = false;
    const int fd = OpenToHold(key, exclusive && writer, &canWrite);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) throw DaoError(path, QStringLiteral("file not found"));
        throw DaoError(path, QStringLiteral("cannot open: %1").arg(platform::SystemReason(error)));
    }
    // Locked before the entry is made: a refused lock leaves no entry behind
    // that would turn every later open away without trying.
    const bool unlocked = !TakeLock(path, fd, canWrite);
    held.byPath.emplace(key, HeldFile{fd, exclusive, unlocked, 1});
    return {key, unlocked};
}

QString CreateAndHoldFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) throw DaoError(path, QStringLiteral("the file already exists"));
        throw DaoError(path, QStringLiteral("cannot create: %1").arg(platform::SystemReason(error)));
    }
    const QString key = QFileInfo(path).canonicalFilePath();
    HeldFiles& held = Held();
    std::lock_guard guard(held.lock);
    try {
        TakeLock(path, fd, true);
    } catch (const DaoError&) {
        ::unlink(QFile::encodeName(path).constData());  // ours, just made and still empty
        throw;
    }
    held.byPath.emplace(key, HeldFile{fd, true, false, 1});
    return key;
}

void ReleaseFile(const QString& key) {
    HeldFiles& held = Held();
    std::lock_guard guard(held.lock);
    auto it = held.byPath.find(key);
    if (it == held.byPath.end()) return;
    if (--it->second.users > 0) return;
    ::close(it->second.fd);  // also lets go of the lock
    held.byPath.erase(it);
}

}  // namespace dao
