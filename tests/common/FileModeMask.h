#pragma once
// The process's file-creation mask set for a scope (the one before comes
// back with its end). A test of a file's own mode sets a permissive mask
// (022), so that a file readable by others unless the code asks otherwise
// shows as such whatever mask the test was started with.
#include <sys/stat.h>

namespace fixture {

class FileModeMask {
public:
    explicit FileModeMask(mode_t mask) : before_(::umask(mask)) {}
    ~FileModeMask() { ::umask(before_); }
    FileModeMask(const FileModeMask&) = delete;
    FileModeMask& operator=(const FileModeMask&) = delete;

private:
    mode_t before_;
};

}  // namespace fixture
