// A watch on how a program writes its files, for the programs a test starts:
// preloaded (LD_PRELOAD), it
//  - stops the program for good where it flushes a regular file under the
//    folder SAVE_WATCH_PAUSE_UNDER names to disk (fsync, fdatasync), once
//    the file SAVE_WATCH_PAUSED is made: the test then kills it there, as a
//    power cut or a kill in the middle of a save would;
//  - appends the mask of every umask call, in octal, a line each, to the
//    file SAVE_WATCH_UMASKS names.
// Every call goes on to the system as it is.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Whether `fd` is a regular file under SAVE_WATCH_PAUSE_UNDER.
bool Watched(int fd) {
    const char* folder = std::getenv("SAVE_WATCH_PAUSE_UNDER");
    if (!folder || !*folder) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    if (size <= 0) return false;
    path[size] = '\0';
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/') --length;
    return std::strncmp(path, folder, length) == 0 && path[length] == '/';
}

void PauseIfWatched(int fd) {
    if (!Watched(fd)) return;
    if (const char* paused = std::getenv("SAVE_WATCH_PAUSED")) {
        const int marker = ::open(paused, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (marker >= 0) ::close(marker);
    }
    for (;;) ::pause();
}

}  // namespace

extern "C" {

int fsync(int fd) {
    PauseIfWatched(fd);
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd) {
    PauseIfWatched(fd);
    static const auto real = Real<int (*)(int)>("fdatasync");
    return real(fd);
}

mode_t umask(mode_t mask) noexcept {
    static const auto real = Real<mode_t (*)(mode_t)>("umask");
    if (const char* log = std::getenv("SAVE_WATCH_UMASKS")) {
        const int saved = errno;
        const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char line[32];
            const int size = std::snprintf(line, sizeof line, "%o\n", unsigned(mask));
            (void)!::write(fd, line, size_t(size));
            ::close(fd);
        }
        errno = saved;
    }
    return real(mask);
}

}  // extern "C"
