#pragma once
// A full disk as a writer meets it: while a FileSizeLimit lives, no file of
// this process can grow past `bytes` (a write beyond fails with EFBIG instead
// of the signal that would end the process); the limit before comes back
// with its end. Creating an empty file still works, as on a full disk.
#include <csignal>
#include <sys/resource.h>

namespace fixture {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        handlerBefore_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handlerBefore_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit before_{};
    void (*handlerBefore_)(int) = SIG_DFL;
};

}  // namespace fixture
