// A filesystem without locks, for the programs a test starts: preloaded
// (LD_PRELOAD), it makes every lock request on a file under the folder that
// NO_LOCKS_UNDER names fail with ENOLCK, as a network mount whose lock
// service is not running does; every other call goes to the system as it is.
// Record locks of both kinds (process and open file description), asked
// through fcntl or fcntl64, and flock, which such a mount carries out with
// record locks.
#undef _FILE_OFFSET_BITS  // fcntl and fcntl64 each defined under its own name
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsLockCommand(int command) {
    switch (command) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW: return true;
    default: return false;
    }
}

// Whether the file open as `fd` lies under NO_LOCKS_UNDER.
bool UnderTheFolder(int fd) {
    const char* folder = std::getenv("NO_LOCKS_UNDER");
    if (!folder || !*folder) return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    if (size <= 0) return false;
    path[size] = '\0';
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/') --length;
    return std::strncmp(path, folder, length) == 0 && path[length] == '/';
}

using Fcntl = int (*)(int, int, ...);

int Forward(const char* name, int fd, int command, void* argument) {
    static Fcntl real[2];
    const int which = std::strcmp(name, "fcntl") == 0 ? 0 : 1;
    if (!real[which]) real[which] = reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, name));
    return real[which](fd, command, argument);
}

int LockOrForward(const char* name, int fd, int command, void* argument) {
    if (IsLockCommand(command) && UnderTheFolder(fd)) {
        errno = ENOLCK;
        return -1;
    }
    return Forward(name, fd, command, argument);
}

}  // namespace

extern "C" {

// Every fcntl command takes at most one argument, an int or a pointer, both
// passed as a word.
int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return LockOrForward("fcntl", fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return LockOrForward("fcntl64", fd, command, argument);
}

int flock(int fd, int operation) noexcept {
    if (UnderTheFolder(fd)) {
        errno = ENOLCK;
        return -1;
    }
    using Flock = int (*)(int, int);
    static Flock real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}

}  // extern "C"
