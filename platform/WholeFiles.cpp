#include "platform/WholeFiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

int WriteAll(int fd, const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += n;
    }
    return 0;
}

int RenameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

namespace {

void FlushOpenFolder(int dir) { (void)::fsync(dir); }

}  // namespace

void FlushFolder(const QString& folder) {
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    FlushOpenFolder(dir);
    ::close(dir);
}

namespace {

// The new file of a save, under a name beside `name`: ".", the name,
// ".lumora-save-" and 8 letters or digits.
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kTemporaryLetters = 8;
QByteArray TemporaryPrefix(const QByteArray& name) { return '.' + name + ".lumora-save-"; }

// A name beside `name` that no file is likely to have.
QByteArray TemporaryName(const QByteArray& name) {
    QByteArray temporary = TemporaryPrefix(name);
    for (int i = 0; i < kTemporaryLetters; ++i)
        temporary += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))];
    return temporary;
}

bool IsTemporaryName(const QByteArray& entry, const QByteArray& name) {
    const QByteArray prefix = TemporaryPrefix(name);
    if (entry.size() != prefix.size() + kTemporaryLetters || !entry.startsWith(prefix)) return false;
    return std::all_of(entry.begin() + prefix.size(), entry.end(),
                       [](char c) { return std::strchr(kLetters, c) != nullptr && c != '\0'; });
}

// Takes the lock of the open file `fd` (a read lock, or with `write` a
// write lock), without waiting: 0, or the system's error (EAGAIN where
// another holds it). The lock is the open file's: it lasts until every
// descriptor of it is closed, as at the end of its process.
int LockOpenFile(int fd, bool write) {
    struct flock lock {};
    lock.l_type = write ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `fd` is the file `entry` of the folder `dir`.
bool Named(int dir, const char* entry, int fd) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(dir, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameFile(opened, named);
}

// Removes the file `entry` of `dir` if it is the user's plain file and the
// save that made it has ended: its lock is free. The lock is held while it
// is removed, so that no save takes the file meanwhile.
void RemoveIfEnded(int dir, const char* entry) {
    bool write = false;
    int fd = ::openat(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        write = true;
        fd = ::openat(dir, entry, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        LockOpenFile(fd, write) == 0 && Named(dir, entry, fd))
        ::unlinkat(dir, entry, 0);
    ::close(fd);
}

// Removes what saves of `name` in the folder `dir` that have ended left
// beside it (killed in the middle): this user's plain files under the
// writer's own names, whose lock is free; nothing else.
void RemoveLeftovers(int dir, const QByteArray& name) {
    const int listed = ::dup(dir);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries))
        if (IsTemporaryName(entry->d_name, name)) RemoveIfEnded(dir, entry->d_name);
    ::closedir(entries);
}

// The new file of a save: open, its lock held where the filesystem locks,
// unnamed or under `temporary`.
struct NewFile {
    int fd = -1;
    int error = 0;
    bool unnamed = false;
    QByteArray temporary;  // its name beside the file, once it has one
};

// The system gives an unnamed file no name here.
constexpr int kUnnamedUnlinkable = -1;
static_assert(kUnnamedUnlinkable != kNewFileRemovedAtEveryTry);

// Gives the unnamed file `made` a name of its own in the folder `dir`; 0,
// or the system's error (kUnnamedUnlinkable where it cannot).
int LinkUnnamed(NewFile& made, int dir, const QByteArray& name) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", made.fd);
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray candidate = TemporaryName(name);
        int linked = ::linkat(AT_FDCWD, self, dir, candidate.constData(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) {  // no /proc: the call for a program allowed to read any file
            linked = ::linkat(made.fd, "", dir, candidate.constData(), AT_EMPTY_PATH);
            if (linked != 0 && (errno == EPERM || errno == ENOENT)) return kUnnamedUnlinkable;
        }
        if (linked == 0) {
            made.temporary = candidate;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// A new file in `dir` to become `name`: unnamed where the filesystem has
// such files, else under a name of its own beside it; locked before it has
// a name. A named one that another save took for a leftover before its lock
// (it held the lock, or removed the file) is left to it, and another made.
NewFile MakeNewFile(int dir, const QByteArray& name, mode_t mode, bool unnamed) {
#ifdef O_TMPFILE
    if (unnamed) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0) {
            (void)LockOpenFile(fd, true);  // a filesystem that locks nothing: no lock to hold
            return {fd, 0, true, {}};
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) return {-1, errno};
    }
#endif
    for (int tries = 0; tries < 100; ++tries) {
        const QByteArray temporary = TemporaryName(name);
        const int fd = ::openat(dir, temporary.constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {-1, errno};
        const int locked = LockOpenFile(fd, true);
        if ((locked == 0 || (locked != EAGAIN && locked != EACCES)) && Named(dir, temporary.constData(), fd))
            return {fd, 0, false, temporary};
        ::close(fd);
    }
    return {-1, EEXIST};
}

// Writes `bytes` to the new file `fd`, flushes it to disk and reads it
// back: 0 when it holds them all, else the system's error (EIO for a file
// that does not hold what was written).
int WriteChecked(int fd, const QByteArray& bytes) {
    if (const int error = WriteAll(fd, bytes)) return error;
    if (::fsync(fd) != 0) return errno;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return errno;
    if (info.st_size != bytes.size()) return EIO;
    QByteArray back(bytes.size(), '\0');
    for (qint64 done = 0; done < back.size();) {
        const ssize_t n = ::pread(fd, back.data() + done, size_t(back.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += n;
    }
    return back == bytes ? 0 : EIO;
}

// Whether the new file was removed under the save (its folder still there).
bool RemovedUnder(int dir, int held) {
    struct stat file {}, folder {};
    return ::fstat(held, &file) == 0 && file.st_nlink == 0 && ::fstat(dir, &folder) == 0 && folder.st_nlink > 0;
}

// One try of ReplaceWhole (`unnamed`: with an unnamed new file). ENOENT
// with `vanished` set where the new file was removed before its rename.
int ReplaceOnce(int dir, const QByteArray& name, const QByteArray& bytes, mode_t mode,
                const std::function<int(int)>& prepare, bool unnamed, bool& vanished) {
    NewFile made = MakeNewFile(dir, name, mode, unnamed);
    if (made.fd < 0) return made.error;
    int error = prepare ? prepare(made.fd) : 0;
    if (error == 0) error = WriteChecked(made.fd, bytes);
    if (error == 0 && made.unnamed) error = LinkUnnamed(made, dir, name);
    // A second descriptor holds the lock past the close, whose error is the
    // write's (a network filesystem's), until the file has its name. Closed
    // on exec: a program started meanwhile (a link opened) would hold the
    // lock for as long as it runs, and a killed save's leftover with it.
    const int held = ::fcntl(made.fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0 && error == 0) error = errno;
    if (::close(made.fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::renameat(dir, made.temporary.constData(), dir, name.constData()) != 0) {
        error = errno;
        vanished = error == ENOENT && RemovedUnder(dir, held);
    }
    if (error != 0 && !made.temporary.isEmpty() && !vanished) ::unlinkat(dir, made.temporary.constData(), 0);
    if (held >= 0) ::close(held);
    return error;
}

}  // namespace

int ReplaceWhole(int dir, const QByteArray& name, const QByteArray& bytes, mode_t mode,
                 const std::function<int(int fd)>& prepare) {
    bool unnamed = true;
    int error = 0;
    bool vanished = false;
    for (int tries = 0; tries < 3; ++tries) {
        vanished = false;
        error = ReplaceOnce(dir, name, bytes, mode, prepare, unnamed, vanished);
        if (error == kUnnamedUnlinkable) {
            unnamed = false;
            error = ReplaceOnce(dir, name, bytes, mode, prepare, unnamed, vanished);
        }
        if (!vanished) break;
    }
    // The rename's ENOENT would say the folder is not there; it is, and
    // another program is saving the same file.
    if (vanished) return kNewFileRemovedAtEveryTry;
    if (error != 0) return error;
    RemoveLeftovers(dir, name);
    FlushOpenFolder(dir);
    return 0;
}

}  // namespace platform
