#include "platform/Settings.h"

#include "platform/IniText.h"
#include "platform/System.h"
#include "platform/WholeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <memory>

namespace settings {
namespace {

// The store (QSettings) only reads the file: the program writes it itself,
// whole. The toolkit's own save, on a nearly full disk, renamed an empty file
// over the settings, replaced a symbolic link by a plain file, and never
// told the system's error.
struct SettingsStoreState {
    QString folderOverride;
    std::unique_ptr<QSettings> store;
    QString storePath;
    // The values set in this run (read back before the file's), and those
    // of them changed since the last save that reached the file.
    QHash<QString, QString> values;
    QHash<QString, QString> unsaved;
    // The file's bytes as last read or written: a file that is gone at the
    // save is written anew from them, never from this run's changes alone.
    QByteArray known;
    bool changedSinceFlush = false;
    bool lost = false;  // a store left with changes that did not reach its file
    int writeError = 0;  // why the last save that failed did not reach it
    WriteRefusal refusal;  // where it was refused
    // The folders of settings files this run found or made: one that is gone
    // at a save (renamed or removed under the run) is not made anew.
    QSet<QString> foldersSeen;
    // With no settings folder: the values set in this run, kept in memory.
    QHash<QString, QString> unkept;
    bool unkeptChanged = false;  // since the last flush
};

SettingsStoreState& SettingsStoreModule() {
    static SettingsStoreState state;
    return state;
}

QString WithSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QString FolderOf(const QString& file) { return QFileInfo(file).absolutePath(); }

// A step of a save that failed: the system's error, and the file or folder
// (where the links lead) that refused it; with `reading`, reading the file.
struct Failure {
    int error = 0;
    QByteArray place;
    bool reading = false;
    bool unwritable = false;  // with `reading`: nor may the file be written
    QByteArray folder;        // a file refused: nor may its folder be written
};

// Whether the system refuses writing in `folder` (a new file is written there).
bool FolderRefuses(const QByteArray& folder) {
    return ::access(folder.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

// `path` as the user finds it (platform/System.h ResolvedAsFarAsThere).
QString ShownPlace(const QByteArray& path) { return QFile::decodeName(platform::ResolvedAsFarAsThere(path)); }

// The first file along `path` (a folder's, or a file's whose folder is
// refused) that stands where a folder should be: the one a save names for
// ENOTDIR; `path` itself where none is found.
QByteArray FileInTheWay(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray level = slash < 0 ? path : path.left(slash);
        struct stat info {};
        if (::stat(level.constData(), &info) == 0 && !S_ISDIR(info.st_mode)) return level;
        if (slash < 0) return path;
    }
}

// The whole file at `path` into `bytes`: 0, or the system's error (ENOENT
// when it is not there).
int ReadWhole(const QString& path, QByteArray& bytes) {
    bytes.clear();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[16384];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return error;
}

// Makes `folder` and the folders above it that are not there (the umask
// applies); 0, or the system's error at the level that could not be made.
int MakeFolders(const QString& folder) {
    const QStringList levels = QDir::cleanPath(folder).split('/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& level : levels) {
        path += '/' + level;
        if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST) return errno;
    }
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The folder a settings file is written in, there to write in: 0, or why
// not. A folder that is not there is made, unless this run has seen it: one
// removed or renamed under the running program (its home renamed, a disk
// taken out) is not made anew with a file of this run's settings alone.
int FolderToWriteIn(SettingsStoreState& s, const QString& folder) {
    struct stat info {};
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return ENOTDIR;
        s.foldersSeen.insert(folder);
        return 0;
    }
    if (errno != ENOENT) return errno;
    if (s.foldersSeen.contains(folder)) return ENOENT;
    const int error = MakeFolders(folder);
    if (error == 0) s.foldersSeen.insert(folder);
    return error;
}

// The file `path` names: its symbolic links followed (a relative target read
// against the link's folder, a chain of links to its end), so that the file
// the link names is written and the link kept; 0, or the system's error.
int FollowLinks(QByteArray& path) {
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) return errno == ENOENT ? 0 : errno;  // a new file
        if (!S_ISLNK(info.st_mode)) return 0;
        if (links == 40) return ELOOP;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t size = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (size < 0) return errno;
        if (size >= target.size()) return ENAMETOOLONG;
        target.truncate(size);
        if (target.startsWith('/')) path = target;
        else path = path.left(path.lastIndexOf('/') + 1) + target;
    }
}

// Replaces `name` in the folder `dir` with `bytes`, whole
// (platform::ReplaceWhole), the existing file's mode (and owner, where the
// system lets it) kept. None once the file is replaced, or the step that
// failed, the file then left as it was and nothing left beside it.
Failure ReplaceIn(int dir, const QByteArray& folder, const QByteArray& name, const QByteArray& bytes) {
    const QByteArray file = folder + '/' + name;
    struct stat was {};
    const bool exists = ::fstatat(dir, name.constData(), &was, 0) == 0;
    if (!exists && errno != ENOENT) return {errno, file};
    if (exists && S_ISDIR(was.st_mode)) return {EISDIR, file};
    // A file kept read-only is not replaced.
    if (exists && ::faccessat(dir, name.constData(), W_OK, 0) != 0) {
        const int error = errno;
        return {error, file, false, false, FolderRefuses(folder) ? folder : QByteArray()};
    }
    const auto keepMode = [&](int fd) {
        if (!exists) return 0;
        if (was.st_uid != ::geteuid() || was.st_gid != ::getegid()) (void)::fchown(fd, was.st_uid, was.st_gid);
        return ::fchmod(fd, was.st_mode & 07777) == 0 ? 0 : errno;
    };
    if (const int error = platform::ReplaceWhole(dir, name, bytes, exists ? 0600 : 0666, keepMode))
        return {error, folder};
    return {};
}

// The file `path` names, through its symbolic links: the path of the file
// they lead to, or the system's error of a link that cannot be followed.
Failure Followed(const QString& path, QByteArray& file) {
    file = QFile::encodeName(path);
    if (const int error = FollowLinks(file)) return {error, file};
    return {};
}

// Replaces the file `path` names (through its symbolic links) with `bytes`,
// whole; none, or the failed step, the file then left as it was.
Failure ReplaceFile(const QString& path, const QByteArray& bytes) {
    QByteArray file;
    if (Failure failed = Followed(path, file); failed.error) return failed;
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
    const QByteArray name = file.mid(slash + 1);
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return {errno, folder};
    const Failure failed = ReplaceIn(dir, folder, name, bytes);
    ::close(dir);
    return failed;
}

// Sets `values` in the INI file `path`, keeping every other entry it holds:
// none, or the failed step, the file then left as it was. A file that is
// not there is written from `gone` (what it held when last read).
Failure SetInFile(SettingsStoreState& s, const QString& path, const QHash<QString, QString>& values,
                  const QByteArray& gone = QByteArray()) {
    if (const int error = FolderToWriteIn(s, FolderOf(path))) {
        // A folder that cannot be made for want of permission names no
        // place of its own: the caller finds the one above it that refuses.
        // One not there is named, and a file in the way (FileInTheWay).
        const bool named = error == ENOENT || error == ENOTDIR;
        return {error, named ? QFile::encodeName(FolderOf(path)) : QByteArray()};
    }
    QByteArray text;
    const int error = ReadWhole(path, text);
    if (error == ENOENT) text = gone;
    else if (error != 0) {
        // Every key the file holds is kept: one that cannot be read is not replaced.
        // Every other permission the save needs is named with it, so that one
        // round of advice lets the next save through.
        QByteArray file;
        Followed(path, file);
        const bool unwritable = ::access(file.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
        const QByteArray folder = QFile::encodeName(FolderOf(QFile::decodeName(file)));
        return {error, file, true, unwritable, FolderRefuses(folder) ? folder : QByteArray()};
    }
    const QByteArray bytes = ini_text::WithValues(text, values);
    if (error == 0 && bytes == text) return {};  // every value stands
    return ReplaceFile(path, bytes);
}

// Writes the open store's changes; false when they did not reach the file,
// the system's error of the failed step and its place kept. Changes that
// did not reach the file are tried again at the next save.
bool SyncStore(SettingsStoreState& s) {
    if (!s.store || s.unsaved.isEmpty()) return true;
    const Failure failed = SetInFile(s, s.storePath, s.values, s.known);
    s.writeError = failed.error;
    const QByteArray place = failed.error == ENOTDIR ? FileInTheWay(failed.place) : failed.place;
    s.refusal = {place.isEmpty() ? QString() : ShownPlace(place), failed.reading, failed.unwritable,
                 failed.folder.isEmpty() ? QString() : ShownPlace(failed.folder)};
    if (failed.error != 0) return false;
    ReadWhole(s.storePath, s.known);
    s.store->sync();  // the store reads what the file holds now
    s.unsaved.clear();
    return true;
}

// Writes the changes of a store that is given up for another file; false
// when new ones did not reach the file. Changes already said to be lost are
// not tried again.
bool LeaveStore(SettingsStoreState& s) {
    if (!s.changedSinceFlush) s.unsaved.clear();
    const bool reached = SyncStore(s);
    s.unsaved.clear();
    return reached;
}

// The store of `path` (SettingsFile(), not "").
QSettings& Store(const QString& path) {
    SettingsStoreState& s = SettingsStoreModule();
    if (!s.store || s.storePath != path) {
        if (!LeaveStore(s)) s.lost = true;
        s.store = std::make_unique<QSettings>(path, QSettings::IniFormat);
        s.storePath = path;
        s.values.clear();
        ReadWhole(path, s.known);
        if (QFileInfo(FolderOf(path)).isDir()) s.foldersSeen.insert(FolderOf(path));
    }
    return *s.store;
}

QString GroupKey(const QString& app, const QString& section, const QString& key) {
    // One file for the program; the application name and section make the group.
    return app + " " + section + "/" + key;
}

}  // namespace

QString ConfigFolder() {
    SettingsStoreState& s = SettingsStoreModule();
    if (!s.folderOverride.isEmpty()) return WithSlash(s.folderOverride);
    return platform::ChooseUserFolder(platform::kUserConfigRule).path;
}

QString ConfigFolderProblem() {
    if (!SettingsStoreModule().folderOverride.isEmpty()) return QString();
    return platform::ChooseUserFolder(platform::kUserConfigRule).problem;
}

QString SettingsFile() {
    const QString folder = ConfigFolder();
    return folder.isEmpty() ? QString() : folder + "Lumora.ini";
}

void SetConfigFolderForTests(const QString& folder) {
    SettingsStoreState& s = SettingsStoreModule();
    LeaveStore(s);
    s = SettingsStoreState();
    s.folderOverride = folder;
}

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QString entry = GroupKey(app, section, key);
    const QString path = SettingsFile();
    if (path.isEmpty()) return SettingsStoreModule().unkept.value(entry, defaultValue);
    QSettings& store = Store(path);
    const auto set = SettingsStoreModule().values.constFind(entry);
    if (set != SettingsStoreModule().values.constEnd()) return *set;
    const QVariant v = store.value(entry);
    if (!v.isValid()) return defaultValue;
    return v.toString();
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    SettingsStoreState& s = SettingsStoreModule();
    const QString entry = GroupKey(app, section, key);
    const QString path = SettingsFile();
    if (path.isEmpty()) {
        const auto standing = s.unkept.constFind(entry);
        if (standing != s.unkept.constEnd() && *standing == value) return;
        s.unkept.insert(entry, value);
        s.unkeptChanged = true;
        return;
    }
    QSettings& store = Store(path);
    const auto set = s.values.constFind(entry);
    const QVariant standing = set != s.values.constEnd() ? QVariant(*set) : store.value(entry);
    if (standing.isValid() && standing.toString() == value) return;
    s.values.insert(entry, value);
    s.unsaved.insert(entry, value);
    s.changedSinceFlush = true;
}

bool FlushSettings() {
    SettingsStoreState& s = SettingsStoreModule();
    // Changes already said to be lost are tried again, and not said again.
    const bool reached = SyncStore(s) || !s.changedSinceFlush;
    const bool written = reached && !s.lost && !s.unkeptChanged;
    s.changedSinceFlush = false;
    s.lost = false;
    s.unkeptChanged = false;
    return written;
}

bool ChangedSinceFlush() {
    const SettingsStoreState& s = SettingsStoreModule();
    return s.changedSinceFlush || s.unkeptChanged;
}

int LastWriteError() { return SettingsStoreModule().writeError; }

WriteRefusal LastWriteRefusal() { return SettingsStoreModule().refusal; }

bool SaveWouldBeRefused(QString* place, int* error) {
    const auto refusedAt = [place, error](int why, const QByteArray& where, bool folder) {
        // A file in the way is named as the save names it.
        const QByteArray named = why == ENOTDIR ? FileInTheWay(where) : where;
        folder = folder && why != ENOTDIR;
        if (place) *place = named.isEmpty() ? QString() : folder ? WithSlash(ShownPlace(named)) : ShownPlace(named);
        if (error) *error = why;
        return true;
    };
    if (error) *error = 0;
    const QString path = SettingsFile();
    if (path.isEmpty()) return refusedAt(ENOENT, QByteArray(), false);
    QByteArray file;
    if (const Failure failed = Followed(path, file); failed.error) return refusedAt(failed.error, file, false);
    struct stat info {};
    if (::stat(file.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return refusedAt(EISDIR, file, false);
        if (::access(file.constData(), R_OK | W_OK) != 0) return refusedAt(errno, file, false);
    } else if (errno != ENOENT) {
        return refusedAt(errno, file, false);
    }
    // The settings folder not there is made at the save, from the first
    // level above it that is there; where a link leads, none is made.
    QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    SettingsStoreState& s = SettingsStoreModule();
    const bool made = file == QFile::encodeName(path) && !s.foldersSeen.contains(FolderOf(path));
    while (::stat(folder.constData(), &info) != 0) {
        if (errno != ENOENT || !made || folder.lastIndexOf('/') <= 0) return refusedAt(errno, folder, true);
        folder.truncate(folder.lastIndexOf('/'));
    }
    if (!S_ISDIR(info.st_mode)) return refusedAt(ENOTDIR, folder, true);
    if (::access(folder.constData(), W_OK | X_OK) != 0) return refusedAt(errno, folder, true);
    // The save writes the whole file anew beside the old one, which it
    // replaces only then: the disk must hold the new file besides the old.
    if (!s.store || s.storePath != path || s.unsaved.isEmpty()) return false;
    QByteArray text;
    if (ReadWhole(path, text) == ENOENT) text = s.known;
    const QByteArray bytes = ini_text::WithValues(text, s.values);
    if (bytes == text && QFileInfo::exists(path)) return false;
    struct statvfs disk {};
    if (::statvfs(folder.constData(), &disk) != 0 || disk.f_frsize == 0) return false;
    const unsigned long long blocks = (unsigned long long)(bytes.size() + disk.f_frsize - 1) / disk.f_frsize;
    // A filesystem that counts no files (f_files 0) has no limit on them.
    if (disk.f_bavail < blocks || (disk.f_files != 0 && disk.f_favail == 0)) return refusedAt(ENOSPC, file, false);
    return false;
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& iniPath) {
    // A relative path would land wherever the program was started from.
    if (!QDir::isAbsolutePath(iniPath)) return false;
    const QString entry = section + "/" + key;
    // A value that already stands leaves the file alone: the program writes
    // the same entry at every start.
    {
        const QSettings ini(iniPath, QSettings::IniFormat);
        const QVariant standing = ini.value(entry);
        if (ini.status() == QSettings::NoError && standing.isValid() && standing.toString() == value) return true;
    }
    // Written whole as the settings are, so that a full disk leaves it as it was.
    return SetInFile(SettingsStoreModule(), iniPath, {{entry, value}}).error == 0;
}

}  // namespace settings
