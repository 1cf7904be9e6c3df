#pragma once
// The per-user settings store: text values by application, section and key,
// kept in an INI file inside the program's per-user configuration folder.
// The file is written whole (a new file beside it, renamed over it): a save
// that fails, on a full disk say, leaves it as it was.
#include <QString>

namespace settings {

// The per-user configuration folder (ends in "/"), chosen by the rule of the
// user's folders (platform/System.h kUserConfigRule): $LUMORA_CONFIG_DIR,
// else $XDG_CONFIG_HOME/Lumora, else <home>/.config/Lumora; never the
// filesystem root. "" when there is none (ConfigFolderProblem says why):
// settings are then read as their defaults and not kept. It also stands in
// for the Windows folder (its "system.ini"). Naming it creates nothing: the
// folder is made when a setting or an INI entry is first written, so that a
// program or build tool that only reads settings leaves nothing in the
// user's home.
QString ConfigFolder();
QString ConfigFolderProblem();
// The settings file: ConfigFolder() + "Lumora.ini", "" when there is no folder.
QString SettingsFile();
// Tests point the store somewhere else; an empty path goes back to the default.
void SetConfigFolderForTests(const QString& folder);

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& defaultValue);
// A value equal to the stored one changes nothing (a read-only file the
// user keeps as it is stays quiet).
void SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Writes pending changes to disk (the program's orderly end does). False
// when a setting changed since the last flush could not be kept (the file or
// its folder cannot be written, a full disk, or there is no folder), judged
// by this write alone; changes not kept are tried again at the next flush,
// and said again only with new changes.
bool FlushSettings();
// The system's error number that kept the last save that failed from the
// file (ENOSPC on a full disk, ENOTDIR where a file stands in the folder's
// place, EACCES ...); 0 when none is known. Set by a save that fails,
// cleared by one that reaches the file.
int LastWriteError();

// Writes key=value into [section] of an INI file (stand-in for
// WritePrivateProfileString). Returns false on failure, the file then left
// as it was. Where the entry already holds the value the file is not
// written at all.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& iniPath);

}  // namespace settings
