#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace settings {
namespace {

struct SettingsStoreState {
    QString folderOverride;
    std::unique_ptr<QSettings> store;
    QString storePath;
};

SettingsStoreState& SettingsStoreModule() {
    static SettingsStoreState state;
    return state;
}

QString WithSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QSettings& Store() {
    SettingsStoreState& s = SettingsStoreModule();
    QString path = ConfigFolder() + "Lumora.ini";
    if (!s.store || s.storePath != path) {
        if (s.store) s.store->sync();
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
    QString folder;
    if (!s.folderOverride.isEmpty()) {
        folder = s.folderOverride;
    } else if (qEnvironmentVariableIsSet("LUMORA_CONFIG_DIR")) {
        folder = qEnvironmentVariable("LUMORA_CONFIG_DIR");
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Lumora";
    }
    return WithSlash(folder);
}

void SetConfigFolderForTests(const QString& folder) {
    SettingsStoreState& s = SettingsStoreModule();
    if (s.store) s.store->sync();
    s.store.reset();
    s.folderOverride = folder;
}

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue) {
    QVariant v = Store().value(GroupKey(app, section, key));
    if (!v.isValid()) return defaultValue;
    return v.toString();
}

void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(ConfigFolder());
    Store().setValue(GroupKey(app, section, key), value);
}

void FlushSettings() {
    if (SettingsStoreModule().store) SettingsStoreModule().store->sync();
}

bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& iniPath) {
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
