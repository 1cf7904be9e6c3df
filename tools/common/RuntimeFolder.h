#pragma once
// Build tools start the GUI toolkit (for fonts and drawing) without a desktop
// session. Where the session names no runtime folder, or one the toolkit
// refuses (platform::ToolkitTakesRuntimeFolder: another user's, as "su"
// without "-" leaves it, or one open to others), the toolkit would warn at
// every build and make the user's runtime folder in /tmp, which outlives the
// build; such a run gets a private runtime folder instead, gone when the tool
// ends.
//
// Unlike platform::PrivateRuntimeFolderWhenNone, the folder is not held and
// no later run clears it: a killed tool run leaves its folder behind. The
// skin generator draws the pictures the platform library is built with, so
// it cannot link that library (the data builder keeps to the same rule as
// the other build tool); a tool run is short, and a folder left is the rare
// killed build's only.
#include "platform/PrivateFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tooldata {

// Call before the application object is made, and keep the result until it
// is gone: the folder goes with it (and stays when the process is killed).
inline std::unique_ptr<QTemporaryDir> LeftIfKilledRuntimeFolderWhenNone() {
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!named.isEmpty() && platform::ToolkitTakesRuntimeFolder(named)) return nullptr;
    auto folder = std::make_unique<QTemporaryDir>();  // owner-only, as the toolkit wants it
    if (folder->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
    return folder;
}

}  // namespace tooldata
