#include "platform/Settings.h"

#include "platform/System.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <optional>

namespace settings {
namespace {

// The store (QSettings) only reads the file: the program writes it itself,
// whole, as the store would (its bytes made by a store of a copy in the
// temporary folder): a save the store makes itself, once a write failed on a
// nearly full disk, replaces the file with an empty one, and never tells the
// system's error.
struct SettingsStoreState {
    QString folderOverride;
    std::unique_ptr<QSettings> store;
    QString storePath;
    // The values set in this run (read back before the file's), and those
    // of them changed since the last save that reached the file.
    QHash<QString, QString> values;
    QHash<QString, QString> unsaved;
    QByteArray stampBeforeChanges;  // the file as it was when they began
    bool changedSinceFlush = false;
    bool lost = false;  // a store left with changes that did not reach its file
    int writeError = 0;  // why the last save that failed did not reach it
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

// What identifies a file's contents as last written: a write gives a new
// file (renamed over) or a new change time.
QByteArray FileStamp(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return QByteArray();
    return QByteArray::number(qulonglong(info.st_ino)) + ' ' + QByteArray::number(qlonglong(info.st_ctim.tv_sec)) +
           '.' + QByteArray::number(qlonglong(info.st_ctim.tv_nsec)) + ' ' +
           QByteArray::number(qlonglong(info.st_size));
}

// Whether the file at `path` holds every value of `values`, read as the
// store reads it. Read from a copy under a name of its own: every store of
// one file name in the process shares the changes not yet written, so a
// store of the file itself would answer with them. `wasStamp`: the file
// before the write, judged by when no copy can be made.
bool FileHolds(const QString& path, const QHash<QString, QString>& values, const QByteArray& wasStamp) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) {
        const QByteArray stamp = FileStamp(path);
        return !stamp.isEmpty() && stamp != wasStamp;
    }
    const QSettings written(copy.fileName(), QSettings::IniFormat);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        if (written.value(value.key()).toString() != *value) return false;
    return true;
}

// The file as the store writes it, holding what `store` reads and `values`
// over that; nothing when no copy can be made in the temporary folder.
std::optional<QByteArray> IniBytes(QSettings& store, const QHash<QString, QString>& values) {
    const QTemporaryDir dir;
    if (!dir.isValid()) return std::nullopt;
    const QString path = dir.filePath("Lumora.ini");
    {
        QSettings copy(path, QSettings::IniFormat);
        for (const QString& key : store.allKeys()) copy.setValue(key, store.value(key));
        for (auto value = values.cbegin(); value != values.cend(); ++value) copy.setValue(value.key(), *value);
        copy.sync();
        if (copy.status() != QSettings::NoError) return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Writes all of `bytes` to `fd`; false, with errno set, when it cannot.
bool WriteAll(int fd, const QByteArray& bytes) {
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

// Replaces `file` with `bytes` whole: a new file beside it, written, flushed
// to disk and renamed over it; 0, or the system's error of the step that
// failed, the file then left as it was. A file that is there but cannot be
// written (kept read-only) is not replaced.
int ReplaceFile(const QString& file, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(file);
    struct stat was {};
    const bool exists = ::stat(name.constData(), &was) == 0;
    if (exists && ::access(name.constData(), W_OK) != 0) return errno;
    QByteArray temporary = name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int error = 0;
    if (::fchmod(fd, exists ? (was.st_mode & 07777) : (0666 & ~mask)) != 0 || !WriteAll(fd, bytes) ||
        ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.constData(), name.constData()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.constData());
    return error;
}

// Writes the open store's changes; false when they did not reach the file,
// the system's error of the failed step kept. Changes that did not reach
// the file are tried again at the next save.
bool SyncStore(SettingsStoreState& s) {
    if (!s.store || s.unsaved.isEmpty()) return true;
    s.store->sync();  // what another program wrote meanwhile is kept too
    const std::optional<QByteArray> bytes = IniBytes(*s.store, s.values);
    if (bytes) {
        s.writeError = ReplaceFile(s.storePath, *bytes);
        if (s.writeError != 0) return false;
    } else {
        // No copy to make the bytes with: the store writes the file itself.
        for (auto value = s.unsaved.cbegin(); value != s.unsaved.cend(); ++value)
            s.store->setValue(value.key(), *value);
        s.store->sync();
        s.writeError = 0;
        if (!FileHolds(s.storePath, s.unsaved, s.stampBeforeChanges)) return false;
    }
    s.unsaved.clear();
    return true;
}

// Writes the changes of a store that is given up for another file; false
// when new ones did not reach the file. Changes already said to be lost are
// not tried again: their folder may be gone, and the store would make it anew.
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
    QDir().mkpath(ConfigFolder());
    if (s.unsaved.isEmpty()) s.stampBeforeChanges = FileStamp(path);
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

int LastWriteError() { return SettingsStoreModule().writeError; }

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& iniPath) {
    // A relative path would land wherever the program was started from.
    if (!QDir::isAbsolutePath(iniPath)) return false;
    QSettings ini(iniPath, QSettings::IniFormat);
    const QString entry = section + "/" + key;
    // A value that already stands leaves the file alone: every write locks,
    // rewrites and syncs the whole file to disk, and the program writes the
    // same entry at every start.
    const QVariant standing = ini.value(entry);
    if (ini.status() == QSettings::NoError && standing.isValid() && standing.toString() == value) return true;
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    // Written whole as the settings are, so that a full disk leaves it as it was.
    if (const std::optional<QByteArray> bytes = IniBytes(ini, {{entry, value}}))
        return ReplaceFile(iniPath, *bytes) == 0;
    ini.setValue(entry, value);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

}  // namespace settings
