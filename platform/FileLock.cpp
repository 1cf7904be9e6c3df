#include "platform/FileLock.h"

#include "platform/ProgramHooks.h"

#include <fcntl.h>

#include <cerrno>

namespace platform {

int TryLockByte(int fd, LockByte byte, bool exclusive) {
    if (Hooks().lockCall) return Hooks().lockCall(fd, exclusive);
    struct flock request {};
    request.l_type = exclusive ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    request.l_start = off_t(byte);
    request.l_len = 1;
    request.l_pid = 0;  // required of open-file-description locks
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0 ? 0 : errno;
}

bool HeldByAnother(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EACCES; }

}  // namespace platform
