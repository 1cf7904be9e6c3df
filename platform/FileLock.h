#pragma once
// Advisory locks that hold on every filesystem the user's data may lie on,
// NFS included: open-file-description record locks, which the NFS client
// hands on to the server (flock there is emulated with record locks and
// fails for an exclusive lock on a file open only for reading). Such a lock
// belongs to the open file, not to the process: two opens of one file
// conflict also within one process, and the lock goes when the open file's
// last descriptor closes, also when the process is killed.
//
// An exclusive lock needs a descriptor open for writing, a shared one a
// descriptor open for reading. Each lock covers one byte named below, far
// below the bytes the database engine locks (from 1 GiB on), so it never
// meets the engine's own locks on the same file.
namespace platform {

enum class LockByte : long {
    Data = 0,    // a data file held while it is open
    Folder = 1,  // the program's lock on the user's data folder
};

// Locks `byte` of the file open as `fd`, without waiting: 0 when taken,
// else the system's error number: EAGAIN when another open file holds it,
// EACCES only when the system refuses the lock with no holder in the way (a
// security policy).
int TryLockByte(int fd, LockByte byte, bool exclusive);

// Whether an error of TryLockByte means that another open file holds the
// byte. Every other error means the file cannot be locked at all here.
bool HeldByAnother(int error);

}  // namespace platform
