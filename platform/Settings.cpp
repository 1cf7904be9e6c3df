#include "platform/Settings.h"

#include "platform/System.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <memory>

namespace settings {
namespace {

struct SettingsStoreState {
    QString folderOverride;
    std::unique_ptr<QSettings> store;
    QString storePath;
    bool pending = false;    // changed values not yet synced
    bool lost = false;       // a sync of changes failed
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

// Writes the open store's changes; false when they did not reach the file.
bool SyncStore(SettingsStoreState& s) {
    if (!s.store || !s.pending) return true;
    s.store->sync();
    s.pending = false;
    // An access error is a file or folder that cannot be read or written:
    // the changes did not reach the disk. (A format error is a damaged file
    // that the write has just replaced.)
    return s.store->status() != QSettings::AccessError;
}

// The store of `path` (SettingsFile(), not "").
QSettings& Store(const QString& path) {
    SettingsStoreState& s = SettingsStoreModule();
    if (!s.store || s.storePath != path) {
        if (!SyncStore(s)) s.lost = true;
        s.store = std::make_unique<QSettings>(path, QSettings::IniFormat);
        s.storePath = path;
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
    SyncStore(s);
    s = SettingsStoreState();
    s.folderOverride = folder;
}

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QString entry = GroupKey(app, section, key);
    const QString path = SettingsFile();
    if (path.isEmpty()) return SettingsStoreModule().unkept.value(entry, defaultValue);
    const QVariant v = Store(path).value(entry);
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
    const QVariant standing = store.value(entry);
    if (standing.isValid() && standing.toString() == value) return;
    QDir().mkpath(ConfigFolder());
    store.setValue(entry, value);
    s.pending = true;
}

bool FlushSettings() {
    SettingsStoreState& s = SettingsStoreModule();
    const bool written = SyncStore(s) && !s.lost && !s.unkeptChanged;
    s.lost = false;
    s.unkeptChanged = false;
    return written;
}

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
    ini.setValue(entry, value);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

}  // namespace settings
