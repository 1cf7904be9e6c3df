#pragma once
// The program's entry and the opening of its data: single instance, release,
// window title, settings location, the logo or the direct road, the program
// and data folders, the locale kinds, the main database and the shared tables.
#include "platform/System.h"
#include "startup/Edition.h"

#include <QString>
#include <memory>

namespace dao { class Database; }

struct MainBasState {
    int BusyFlag = 0;           // -1 busy, 0 idle
    QString ReleaseVersion = "1.0";
    QString WindowTitle = "Lumora 1.0";
    QString SettingsApp = "Lumora";
    QString SettingsSection = "1.0";
    QString CommandLine;        // trimmed of spaces
    int NotPlayLogoAviFlag = 0; // -1 skips the logo; stored at exit
    int LogoMode = 0;           // -1 while the logo window is to run InitData
    int SelectingFont = 0;
    QString AppPath;            // program folder, ending in "/"; only read (it may be read-only)
    QString DataPath;           // AppPath + "data/" when it exists, else ""; only read
    QString UserPath;           // the user's data folder, ending in "/": the main database,
                                // the lock and the export files (platform::UserDataFolder)
    QString SoundPath;          // AppPath + "sound/"
    QString HelpFile;           // the guide's page for the locale (DataPath + "help/"), else "vorla.chm", else ""
    qint32 SystemLcid = 0;
    int LocaleKind = 3;         // 1 (1028), 2 (2052), 3 (any other)
    int CharsetKind = 2;        // 1 Big5 columns, 2 GB columns
    std::unique_ptr<dao::Database> MainDb;
    int Exiting = 0;            // -1 from the middle of ExitProgram on
    int ProgramEnded = 0;       // -1 once a start-up failure ended the program
    bool NoteTextNotStored = false;  // the end could not store a note's text: the exit status is 1
    bool MainLoopRunning = false;  // from the start of the main event loop to its end
    // Set when the program's lock on the user's data folder can be neither
    // taken nor cleared (the folder and the reason in English; the claim
    // holds the parts): the program then says so and runs on the user's main
    // database opened read-only, or where there is none yet, on the bundled
    // one (none is made); a store of the user's refused then says why.
    QString UserDataLockProblem;
    platform::InstanceClaim UserDataLock;
    // The user's main database was opened only to be read for being
    // read-only at the start: so it stays for the whole run, whatever its
    // mode becomes meanwhile, and a store of the user's refused says so.
    bool MainDbReadOnlyFile = false;
};

MainBasState& MainBas();
void ResetMainBasForTests();

// The process entry shared by both editions; returns the exit code. `release`
// is the release the executable runs: "1.0" for the shipped programs, "2.0"
// for the developers' programs with the phonetic panes. The entry calls
// platform::CatchQuitSignals first of all (before anything of its own, such
// as setting up the media player); a quit from outside (SIGTERM, SIGHUP,
// SIGINT) from then on ends it in order with exit code 0 (1 when a note's
// text could not be stored, NoteTextNotStored):
// before the main window is loaded, at the start's next step, with nothing
// more made and the lock removed; after, as the user's own quit does.
int RunProgram(const Edition& edition, int argc, char** argv, const QString& release = "1.0");

// Whether ReleaseVersion is "2.0".
bool IsRelease2();

// Fixes ReleaseVersion to `release`, the window title ("Lumora " and the
// release) and the settings location (application "Lumora", section the release).
void FixRelease(const QString& release);

// CommandLine = the arguments after the program's name, joined by spaces, as
// given: read before the application object removes the options it takes.
void ReadCommandLine(int argc, char** argv);
// Trims CommandLine; any text left skips the logo (NotPlayLogoAviFlag -1, stored
// at exit), else the setting "NotPlayLogoAviFlag" decides.
void DecideLogo();

// Sets SystemLcid and returns the locale kind.
int GetLocaleKind();
// Locale kind of a Windows locale number: 1028 gives 1, 2052 gives 2, any other 3.
int LocaleKindOf(qint32 lcid);

// Finds the folders, opens the main database and loads the shared tables.
// The main database is the user's (UserDatabase.h): made from the bundled
// "vorla.idx" of the data folder at the first start, its program tables
// brought up to date from it when a new data set is installed (a failure
// there is said in a message and the program goes on with the file as it
// was). None is made in a folder that could not be locked: the bundled file
// is then read in its place. On failure it shows the message, ends the program (EndProgram) and
// returns false; nothing of the user's is touched.
bool InitData();
// The shared tables of the main database, the files of the data folder.
// Both throw dao::DaoError (or StartupFailure) to InitData's error path.
void LoadTextTables();
void LoadWindowTables();

// What the desktop did not open, the UI text at the head of the message.
inline constexpr int kHelpNotOpenedText = 380;    // the user guide's page
inline constexpr int kExportNotOpenedText = 381;  // an export file
inline constexpr int kCopyNotOpenedText = 382;    // the text file of a copy

// The message for a page or file the desktop did not show: the head text,
// why (the opener not found, not started, without a program for the file,
// or ended with a failure status), and where the file is, its path on a
// line of its own so that the box never breaks it. Program text.
QString NotOpenedText(int headText, const platform::OpenFailure& why, const QString& path);
// A failure handler that says so in a message box once the command at hand
// has finished (the opener may fail at once, or seconds later): the user can
// still open the file by hand.
platform::OpenFailed TellWhenNotOpened(int headText, const QString& path);

// Ends the program after a start-up failure: closes the main database when it
// is open and leaves the event loop (or keeps it from starting).
void EndProgram();

// A start-up loader that showed its own message and ends the program.
struct StartupFailure {};
