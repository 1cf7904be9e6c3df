#include "platform/FileLock.h"

#include "platform/ProgramHooks.h"

#include <fcntl.h>

#include <cerrno>

namespace platform {

namespace {

struct flock Request(LockByte byte, bool exclusive) {
    struct flock request {};
    request.l_type = exclusive ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    request.l_start = off_t(byte);
    request.l_len = 1;
    request.l_pid = 0;  // required of open-file-description locks
    return request;
}

int LockCall(int fd, LockByte byte, bool exclusive) {
    if (Hooks().lockCall) return Hooks().lockCall(fd, exclusive);
    struct flock request = Request(byte, exclusive);
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0 ? 0 : errno;
}

// Whether the system names a lock of another open file in the way of ours.
bool HolderNamed(int fd, LockByte byte, bool exclusive) {
    struct flock request = Request(byte, exclusive);
    return ::fcntl(fd, F_OFD_GETLK, &request) == 0 && request.l_type != F_UNLCK;
}

}  // namespace

int TryLockByte(int fd, LockByte byte, bool exclusive) {
    // EACCES is "held" to the lock call, but a security policy refusing the
    // call gives it too: only a holder the system names makes it "held". A
    // holder that let go in between lets the second try through.
    for (int attempt = 0;; ++attempt) {
        const int error = LockCall(fd, byte, exclusive);
        if (error != EACCES) return error;
        if (HolderNamed(fd, byte, exclusive)) return EAGAIN;
        if (attempt == 1) return EACCES;
    }
}

bool HeldByAnother(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace platform
