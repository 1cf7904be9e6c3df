#pragma once
// A folder of the user's own inside a shared one (the temporary folder): the
// program's files there are out of other users' reach, and what it removes
// from it is only what it put there.
//
// What callers may rely on:
//  - a folder counts as private only when it is a real folder (not a link to
//    one), owned by the user the program runs as, and open to nobody else;
//  - MakePrivateFolder creates the folder exclusively, never takes over one
//    made by someone else, and never follows a link planted in its place.
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Whether `folder` (a path, with or without a final "/") is private as above.
bool IsPrivateFolder(const QString& folder);
// Makes `folder` (its parent must exist) readable, writable and searchable by
// the user alone, or takes one that IsPrivateFolder already; false when it is
// another's, a link, a file, open to others, or cannot be made (`reason`,
// when given, then says why: the system's words where it refused).
bool MakePrivateFolder(const QString& folder, QString* reason = nullptr);
// Whether something that is not a private folder of the user's stands at
// `folder` (another user's folder, a link, a file): the name is taken.
bool IsTakenFromTheUser(const QString& folder);
// Makes a new private folder under a name no one can foresee: `prefix` and
// six random characters (mkdtemp). Its path without a final "/", or "" with
// the system's words in `reason`.
QString MakeFreshPrivateFolder(const QString& prefix, QString* reason = nullptr);
// A name for a folder of this user tied to `key`: prefix, "-", the user's id,
// "-", 16 hex digits of the key's SHA-256 (the same key gives the same name).
QString UserKeyedFolderName(const QString& prefix, const QString& key);

// Whether the toolkit takes `folder` as the runtime folder it is named: it
// takes a real folder (not a link to one) of the effective user's whose
// permission bits are exactly 0700 (set-ID and sticky bits it does not look
// at), and makes one that does not stand yet (as this does, with that mode);
// anything else it refuses, with warnings, for a folder of its own in the
// temporary folder that no one removes. Inline: the build tools that draw the
// skin this library is built with decide by it too.
inline bool ToolkitTakesRuntimeFolder(const QString& folder) {
    QString named = folder;
    // "link/" would take the folder the link leads to.
    while (named.size() > 1 && named.endsWith('/')) named.chop(1);
    const QByteArray path = QFile::encodeName(named);
    // The umask may have taken the owner's own rights.
    if (::mkdir(path.constData(), 0700) == 0) return ::chmod(path.constData(), 0700) == 0;
    struct stat info {};
    return errno == EEXIST && ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

// A runtime folder of the run's own for the toolkit, while it stands: a new
// private folder in the temporary folder, set as XDG_RUNTIME_DIR; removed,
// with what the toolkit put in it, and the variable put back as the session
// had it (set, empty or unset) when it goes, or before, by
// RemoveRunsRuntimeFolder (an end of the process at once, where no object
// goes). The run holds it (an exclusive lock on an open descriptor of it,
// which goes with the process however it ends) while it stands, where the
// filesystem has locks.
class RunsRuntimeFolder {
public:
    explicit RunsRuntimeFolder(const QString& pattern);
    ~RunsRuntimeFolder();
    RunsRuntimeFolder(const RunsRuntimeFolder&) = delete;
    RunsRuntimeFolder& operator=(const RunsRuntimeFolder&) = delete;
    bool Made() const { return folder_ && folder_->isValid(); }

private:
    std::optional<QTemporaryDir> folder_;
};
// Call before the application object is made. Wherever the toolkit would
// make "runtime-<user>" in the temporary folder, which no one removes (for a
// user without a name "runtime-", shared by all such users), a
// RunsRuntimeFolder instead: when the session names no runtime folder
// (XDG_RUNTIME_DIR unset or empty) or one the toolkit refuses, which is any
// but a real folder (not a link) of the effective user's with mode exactly
// 0700: another user's (as "su" without "-" leaves it), one open to others,
// a link, a file, one that cannot be made. The toolkit then never looks at
// the refused folder, nor warns of it; the session's sound server and bus
// whose sockets lie there are still found, through PULSE_RUNTIME_PATH and
// DBUS_SESSION_BUS_ADDRESS (where the session set neither). Where the
// session names none (unset), the user's sound server is still found where
// the sound library falls back on then (a server the user started in such a
// session keeps its socket there), through PULSE_RUNTIME_PATH likewise; one
// first started there after the run began is not. A named folder
// that does not stand yet is made with mode 0700, as the toolkit would make
// it, and serves. Before it makes one, it removes the private
// "lumora-runtime-" folders of this user's in the temporary folder that no
// run holds (left by runs that were killed), where they are empty or hold
// only what the program's libraries put there (the sound library's empty
// folder), which goes with them; any holding anything else stays.
// Null where the session's folder serves (or none could be made: the
// toolkit's own then).
std::unique_ptr<RunsRuntimeFolder> PrivateRuntimeFolderWhenNone();
// Removes the folder a RunsRuntimeFolder made, as its end does; nothing when none stands.
void RemoveRunsRuntimeFolder();
// The folder a RunsRuntimeFolder made, while it stands; "" else.
QString RunsOwnRuntimeFolder();
// This process's environment for a program it starts: without the run's own
// runtime folder, which goes when the run ends (the program would be left
// without its sockets), XDG_RUNTIME_DIR as the session had it.
QProcessEnvironment EnvironmentForChildren();

}  // namespace platform
