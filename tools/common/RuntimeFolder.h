#pragma once
// Build tools start the GUI toolkit (for fonts and drawing) without a desktop
// session. Where the session names no runtime folder, or one the toolkit
// refuses (any but a real folder of the effective user's with mode exactly
// 0700: another user's, as "su" without "-" leaves it, or one open to
// others), the toolkit would warn at every build and make the user's runtime
// folder in /tmp, which outlives the build; such a run gets a private runtime
// folder instead, gone when the tool ends.
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace tooldata {

inline bool ToolkitTakesRuntimeFolder(const QByteArray& folder) {
    struct stat info {};
    return ::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 07777) == 0700;
}

// Call before the application object is made, and keep the result until it is gone.
inline std::unique_ptr<QTemporaryDir> PrivateRuntimeFolderWhenNone() {
    const QByteArray named = qgetenv("XDG_RUNTIME_DIR");
    if (!named.isEmpty() && ToolkitTakesRuntimeFolder(named)) return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();  // owner-only, as the toolkit wants it
    if (folder->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

}  // namespace tooldata
