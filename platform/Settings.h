#pragma once
// The per-user settings store: text values by application, section and key,
// kept in an INI file inside the program's per-user configuration folder.
//
// How the file is written (the settings and every INI entry alike):
//  - whole: its bytes made in memory (platform/IniText.h) from what the file
//    holds at the save and the values set, every other key it holds kept as
//    it is (keys this program does not know, string lists, comments); a new
//    file beside it (in its own folder, never the temporary folder), written,
//    flushed to disk and read back, then renamed over it, the folder flushed
//    (a flush of the folder that fails after the rename is no failed save:
//    the file is replaced); unnamed until it is complete where the
//    filesystem allows, so that a writer killed in the middle leaves nothing
//    beside it; named, it is hidden and says whose it is
//    (".Lumora.ini.lumora-save-" and 8 letters or digits), and what a
//    killed writer left under such a name is removed at the next save, never
//    the new file of a save still running (another copy's of the program
//    that shares the folder), except where the filesystem refuses locks (a
//    network mount without its lock service): there it stays, unsaid, since
//    no save can tell it from a running one: platform/WholeFiles.h
//    ReplaceWhole;
//  - a save that fails at any step (a full disk, no permission, a folder
//    gone) leaves the file as it was, and the system's error is kept
//    (LastWriteError);
//  - a file that is a symbolic link (a chain of them, relative ones read
//    against the link's folder) is written where the last link leads; the
//    links stay;
//  - the existing file's mode is kept (its owner too where the system lets
//    it); a new file has 0666 less the umask (the process's umask is never
//    changed);
//  - a file gone at the save, its folder there, is written from what it held
//    when last read and the values set, never from the changes alone; a
//    folder not there is made, unless this run has seen it: one renamed or
//    removed under the running program (its home renamed) fails the save
//    with ENOENT, and is not made anew.
#include <QString>

namespace settings {

// The per-user configuration folder (ends in "/"), chosen by the rule of the
// user's folders (platform/System.h kUserConfigRule): $LUMORA_CONFIG_DIR,
// else $XDG_CONFIG_HOME/Lumora, else <home>/.config/Lumora; never the
// filesystem root. "" when there is none (ConfigFolderProblem says why):
// settings are then read as their defaults and not kept. It also stands in
// for the Windows folder (its "system.ini"). Naming it creates nothing: the
// folder is made when a setting or an INI entry is first saved, so that a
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
// its folder cannot be written, a full disk, a folder gone under the run, or
// there is no folder), judged by this write alone; changes not kept are
// tried again at the next flush, and said again only with new changes.
bool FlushSettings();
// Whether a setting changed since the last flush (changes a flush did not
// keep are not counted: they wait for the next flush with changes).
bool ChangedSinceFlush();
// The system's error number that kept the last save that failed from the
// file (ENOSPC on a full disk, ENOTDIR where a file stands in the folder's
// place, ENOENT for a folder gone under the run, EACCES ...), or
// platform::kNewFileRemovedAtEveryTry (platform/WholeFiles.h) where another
// program removed the save's new file at every try; 0 when none is known.
// Set by a save that fails, cleared by one that reaches the file.
int LastWriteError();
// Where the last save that failed was refused: the file or folder, where the
// settings file's links lead (the part that is there resolved), that lacks
// the permission or is not there, or (ENOTDIR) the first file along the path
// that stands where a folder should be; "" where the failure names no place
// of its own (a full disk, a folder that could not be made). With `reading`,
// what was refused was reading the file: a file that cannot be read is not
// replaced, since every key it holds is kept; `unwritable` then says that
// the file may not be written either. Where the file was refused (read or
// written), `folder` names the folder it lies in (where its links lead)
// when that may not be written either: the new file is written there.
// Set and cleared with LastWriteError.
struct WriteRefusal {
    QString place;
    bool reading = false;
    bool unwritable = false;
    QString folder;
};
WriteRefusal LastWriteRefusal();

// Whether a save of the settings file would be refused now, asked as the
// save asks, nothing written: there is no settings folder, or it is not
// there and cannot be made (or was there earlier in the run); the file,
// where its links lead, cannot be read (it is not replaced) or written, or
// is a folder; a link cannot be followed; the folder the file lies in
// cannot be written; the disk it lies on has no room for the file the save
// would write with the changes set so far (set a change first to ask about
// it). `place` gets the file or folder that refuses, as LastWriteRefusal
// names it (a folder ends in "/"; for ENOTDIR the file that stands where a
// folder should be), and the file for a full disk; "" for no folder.
// `error` gets the system's error the save would meet (ENOSPC for a full
// disk). A disk filled after the question is not foreseen.
bool SaveWouldBeRefused(QString* place = nullptr, int* error = nullptr);

// Writes key=value into [section] of an INI file (stand-in for
// WritePrivateProfileString), as the settings file is written. Returns false
// on failure, the file then left as it was. Where the entry already holds
// the value the file is not written at all.
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& iniPath);

}  // namespace settings
