#pragma once
// Build tools start the GUI toolkit (for fonts and drawing) without a desktop
// session. Where the session names no runtime folder, or one the toolkit
// refuses (platform::ToolkitTakesRuntimeFolder: another user's, as "su"
// without "-" leaves it, or one open to others), the toolkit would warn at
// every build and make the user's runtime folder in /tmp, which outlives the
// build; such a run gets a private runtime folder instead, gone when the tool
// ends.
#include "platform/PrivateFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tooldata {

// Call before the application object is made, and keep the result until it is gone.
inline std::unique_ptr<QTemporaryDir> PrivateRuntimeFolderWhenNone() {
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!named.isEmpty() && platform::ToolkitTakesRuntimeFolder(named)) return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();  // owner-only, as the toolkit wants it
    if (folder->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

}  // namespace tooldata
