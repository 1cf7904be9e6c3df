// A watch on how a program writes the files of one folder, for the programs
// a test starts: preloaded (LD_PRELOAD), with SAVE_WATCH_UNDER naming the
// folder, it
//  - appends to the file SAVE_WATCH_LOG, a line each, in order: every flush
//    to disk of a regular file under the folder ("file PATH") or of the
//    folder itself or one under it ("folder PATH"), every rename to a name
//    under it ("rename PATH"), and the mask of every umask call of the
//    program ("umask MASK", in octal);
//  - with SAVE_WATCH_PAUSED set, stops the program for good where it
//    flushes a regular file under the folder (or, with SAVE_WATCH_PAUSE_AT
//    "rename", just before it renames a file to a name under it), once that
//    file is made: the test then kills it there, as a kill or a power cut in
//    the middle of a save would; with SAVE_WATCH_RESUME naming a file too,
//    it goes on once that file is there (a save held while another runs);
//    with SAVE_WATCH_CHILD naming a file too, it first starts a program
//    that lives on (sleep), as the user's opening of a file or a link
//    starts one in the middle of a save, and writes its process id there
//    once that program runs;
//  - with SAVE_WATCH_REMOVE_NEW naming a file of the folder, removes the
//    file about to be renamed to that name, at every such rename, as a
//    program that removes the new files of a save (another copy, on a
//    filesystem whose locks it does not see) does;
//  - with SAVE_WATCH_NO_UNNAMED set, refuses unnamed files (O_TMPFILE) in
//    the folder, as a filesystem without them (a FUSE mount) does;
//  - with SAVE_WATCH_FOLDER_FLUSH_FAILS set, fails every flush of the folder
//    with EIO, as a disk that fails under it does.
// Every other call goes on to the system as it is.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function Real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::string PathOfFd(int fd) {
    char link[64], path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    return size > 0 ? std::string(path, size_t(size)) : std::string();
}

// `path` relative to the folder `dir` (AT_FDCWD: the current one).
std::string PathAt(int dir, const char* path) {
    if (path[0] == '/') return path;
    char here[4096];
    const std::string base = dir == AT_FDCWD ? std::string(::getcwd(here, sizeof here) ? here : "") : PathOfFd(dir);
    return base + "/" + path;
}

bool Under(const std::string& path) {
    const char* folder = std::getenv("SAVE_WATCH_UNDER");
    if (!folder || !*folder) return false;
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/') --length;
    return path.compare(0, length, folder, length) == 0 && (path.size() == length || path[length] == '/');
}

void Log(const std::string& line) {
    const char* log = std::getenv("SAVE_WATCH_LOG");
    if (!log || !*log) return;
    const int saved = errno;
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string text = line + "\n";
        (void)!::write(fd, text.data(), text.size());
        ::close(fd);
    }
    errno = saved;
}

bool Set(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Starts a program that lives on, with the descriptors the program leaves
// to the programs it starts, and writes its process id into the file
// SAVE_WATCH_CHILD names once it runs (its exec done: a pipe closed on exec
// tells).
void StartChild() {
    const char* idFile = std::getenv("SAVE_WATCH_CHILD");
    if (!idFile || !*idFile) return;
    int ran[2];
    if (::pipe2(ran, O_CLOEXEC) != 0) return;
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2 && null >= 0; ++fd) ::dup2(null, fd);
        ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        const char failed = 1;
        (void)!::write(ran[1], &failed, 1);
        ::_exit(127);
    }
    ::close(ran[1]);
    char failed = 0;
    ssize_t n;
    while ((n = ::read(ran[0], &failed, 1)) < 0 && errno == EINTR) {}
    ::close(ran[0]);
    if (child < 0 || n != 0) return;
    const std::string id = std::to_string(child);
    const std::string partial = std::string(idFile) + ".part";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    (void)!::write(fd, id.data(), id.size());
    ::close(fd);
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    real(partial.c_str(), idFile);
}

// Stops the program for good if the test asked for a pause at `step`, once
// the marker file says so.
void PauseAt(const char* step) {
    const char* at = std::getenv("SAVE_WATCH_PAUSE_AT");
    if (std::strcmp(at && *at ? at : "flush", step) != 0) return;
    const char* paused = std::getenv("SAVE_WATCH_PAUSED");
    if (!paused || !*paused) return;
    StartChild();
    const int marker = ::open(paused, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (marker >= 0) ::close(marker);
    const char* resume = std::getenv("SAVE_WATCH_RESUME");
    if (!resume || !*resume) {
        for (;;) ::pause();
    }
    // Held only until the test says: it looks for the file every few
    // milliseconds (the test's own deadline ends a run that is never let go).
    struct stat info {};
    while (::stat(resume, &info) != 0) ::usleep(5000);
}

// False (errno set) where the flush of `fd` is to fail.
bool WatchFlush(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return true;
    const std::string path = PathOfFd(fd);
    if (!Under(path)) return true;
    if (S_ISDIR(info.st_mode)) {
        Log("folder " + path);
        if (!Set("SAVE_WATCH_FOLDER_FLUSH_FAILS")) return true;
        errno = EIO;
        return false;
    }
    if (!S_ISREG(info.st_mode)) return true;
    Log("file " + path);
    PauseAt("flush");
    return true;
}

// Before `from` of `fromDir` is renamed to `to` of `dir`.
void BeforeRename(int fromDir, const char* from, int dir, const char* to) {
    const std::string path = PathAt(dir, to);
    if (!Under(path)) return;
    PauseAt("rename");
    const char* removed = std::getenv("SAVE_WATCH_REMOVE_NEW");
    const size_t slash = path.rfind('/');
    if (removed && *removed && path.compare(slash + 1, std::string::npos, removed) == 0) {
        const int saved = errno;
        ::unlinkat(fromDir, from, 0);
        errno = saved;
    }
}

// False (errno set) where an open is refused as the filesystem would.
bool WatchOpen(int dir, const char* path, int flags) {
#ifdef O_TMPFILE
    if ((flags & O_TMPFILE) == O_TMPFILE && Set("SAVE_WATCH_NO_UNNAMED") && Under(PathAt(dir, path))) {
        errno = EOPNOTSUPP;
        return false;
    }
#endif
    return true;
}

void WatchRename(int dir, const char* to) {
    const std::string path = PathAt(dir, to);
    if (Under(path)) Log("rename " + path);
}

// The system's open `name` (openat or openat64), unless it is refused.
int OpenAt(const char* name, int dir, const char* path, int flags, mode_t mode) {
    if (!WatchOpen(dir, path, flags)) return -1;
    const auto real = Real<int (*)(int, const char*, int, ...)>(name);
    return real(dir, path, flags, mode);
}

}  // namespace

extern "C" {

int fsync(int fd) {
    if (!WatchFlush(fd)) return -1;
    static const auto real = Real<int (*)(int)>("fsync");
    return real(fd);
}

int fdatasync(int fd) {
    if (!WatchFlush(fd)) return -1;
    static const auto real = Real<int (*)(int)>("fdatasync");
    return real(fd);
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    BeforeRename(AT_FDCWD, from, AT_FDCWD, to);
    const int result = real(from, to);
    if (result == 0) WatchRename(AT_FDCWD, to);
    return result;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    BeforeRename(fromDir, from, toDir, to);
    const int result = real(fromDir, from, toDir, to);
    if (result == 0) WatchRename(toDir, to);
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    BeforeRename(fromDir, from, toDir, to);
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0) WatchRename(toDir, to);
    return result;
}

int openat(int dir, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = va_arg(rest, mode_t);
    va_end(rest);
    return OpenAt("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = va_arg(rest, mode_t);
    va_end(rest);
    return OpenAt("openat64", dir, path, flags, mode);
}

mode_t umask(mode_t mask) noexcept {
    static const auto real = Real<mode_t (*)(mode_t)>("umask");
    char octal[16];
    std::snprintf(octal, sizeof octal, "%o", unsigned(mask));
    Log(std::string("umask ") + octal);
    return real(mask);
}

}  // extern "C"
