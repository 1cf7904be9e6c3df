#pragma once
// The per-user settings store: text values by application, section and key,
// kept in an INI file inside the program's per-user configuration folder.
#include <QString>

namespace settings {

// The per-user configuration folder (ends in "/"): $LUMORA_CONFIG_DIR when
// set (tests), else <user config dir>/Lumora/. It also stands in for the
// Windows folder (its "system.ini"). Naming it creates nothing: the folder is
// made when a setting or an INI entry is first written, so that a program or
// build tool that only reads settings leaves nothing in the user's home.
QString ConfigFolder();
// Tests point the store somewhere else; an empty path goes back to the default.
void SetConfigFolderForTests(const QString& folder);

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue);
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Writes pending changes to disk (also done when the program ends).
void FlushSettings();

// Writes key=value into [section] of an INI file (stand-in for
// WritePrivateProfileString). Returns false on failure. Where the entry
// already holds the value the file is not written at all.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& iniPath);

}  // namespace settings
