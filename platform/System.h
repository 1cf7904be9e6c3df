#pragma once
// System services the program calls on: the locale number, folders, the
// clipboard, the desktop's opener and text viewer, the single-instance lock,
// letting pending events through, the hourglass, the screen, the pointer,
// the drag-frame overlay and moving a borderless window with the mouse.
// Texts handed in and out are program text (platform/CodePage.h) where they
// are the user's text (clipboard); paths are plain.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

// ---- Locale ----
// The process locale as its Windows locale number (zh_TW 1028, zh_CN 2052,
// zh_HK 3076, zh_SG 4100, en_US 1033, ...; 1033 for a locale not in the
// table). The environment variable LUMORA_LCID, or the test override, wins.
// One locale decides everything the number chooses (the interface texts,
// the Chinese versions' folder, the help page, the Chinese faces).
int SystemDefaultLcid();
// The process locale's name as the C library takes the locale of messages
// from the environment: LC_ALL, else LC_MESSAGES, else LANG, an empty one
// counting as unset; "C" when none is set. LANGUAGE (GNU gettext's list of
// message catalogues) is no locale and counts for nothing.
QString ProcessLocaleName();
// The number for a locale name such as "zh_TW" (0 when not in the table).
int LcidFromLocaleName(const QString& name);
void SetSystemLcidForTests(int lcid);  // 0: back to the process locale
// The toolkit's own texts (the right-button menu of a text box, its standard
// buttons and dialogs) in the language of `localeName` ("zh_CN", "zh_TW"),
// from the toolkit's installed translations; each call replaces the last
// one's. The reasons it gives for failed file operations are left as the
// system words them. False when the translations are not installed (its
// texts stay English) or there is no application yet.
bool UseToolkitLanguage(const QString& localeName);

// ---- Standard descriptors ----
// Opens standard input, output and error on /dev/null where the program was
// started with them closed (as some launchers and session managers start
// programs); those open stay as they are. The first step of the program:
// else the next descriptor opened (the X connection) takes such a number.
void OpenClosedStandardDescriptors();

// ---- Folders ----
// The temporary folder the user names ($TMPDIR; "" when unset), as given: it
// may be missing, relative or not writable (startup/Public.h GetTempFolder
// chooses). "" too when its bytes are no UTF-8 text: file names pass through
// the toolkit as UTF-8, so such a folder cannot be named, and a name made up
// in its place would be another folder.
QString SystemTempPath();
// The system's own temporary folder ("/tmp"), for when the user's cannot serve.
QString FallbackTempPath();
void SetTempPathForTests(const std::optional<QString>& path);
void SetFallbackTempPathForTests(const std::optional<QString>& path);
// Whether a new file can be made in a folder now: one is made and removed.
bool CanCreateFileIn(const QString& folder);
// The system's own words for an error number (errno), as messages give them.
QString SystemReason(int error);
// The absolute `path` as the user finds it: the part of it that is there with
// its links and ".." resolved, the rest as it stands.
QByteArray ResolvedAsFarAsThere(const QByteArray& path);

// The value of environment variable `name` as a file name: "" when unset or
// empty; nullopt when its bytes are no UTF-8 text (see SystemTempPath).
std::optional<QString> EnvironmentFileName(const char* name);

// The user's per-user folders (data, settings) follow one rule: the
// program's own variable when set (a relative folder taken from the current
// folder, as a shell user means it), else <the XDG variable>/Lumora when that
// is an absolute path, else <home>/<underHome>, the home being $HOME when it
// is an absolute path other than the root, else the user's entry in the
// system's user database. An empty variable counts as unset. Never the
// filesystem root: with no home to put it in, or a variable naming the root,
// there is no folder.
struct UserFolderRule {
    const char* ownVariable;  // "LUMORA_DATA_DIR"
    const char* xdgVariable;  // "XDG_DATA_HOME"
    const char* underHome;    // ".local/share/Lumora"
};
inline constexpr UserFolderRule kUserDataRule{"LUMORA_DATA_DIR", "XDG_DATA_HOME", ".local/share/Lumora"};
inline constexpr UserFolderRule kUserConfigRule{"LUMORA_CONFIG_DIR", "XDG_CONFIG_HOME", ".config/Lumora"};
// The values the rule reads: the variables' bytes ("" = unset), the home
// the user database names and the current folder ("" when it cannot be named).
struct UserFolderSources {
    QByteArray own, xdg, home, passwdHome;
    QByteArray current;
};
// Why a rule names no folder.
enum class FolderProblem {
    None,
    NotText,                 // a variable's or the home's bytes are no UTF-8 text
    NoHome,                  // no variable set and no home
    CurrentFolderUnnamable,  // a relative folder, and the current folder is gone or cannot be named
    Root,                    // the folder is the filesystem root
};
struct UserFolder {
    QString path;     // ends in "/"; "" when there is none
    QString problem;  // when there is none, why (English, for messages)
    FolderProblem kind = FolderProblem::None;
    QString home;     // the home the folder lies in, where the rule took it from the home; "" else
};
UserFolder UserFolderFrom(const UserFolderRule& rule, const UserFolderSources& sources);
// The rule over this process's environment and user.
UserFolder ChooseUserFolder(const UserFolderRule& rule);

// The user's data folder, ending in "/" (kUserDataRule). Everything the
// program keeps of the user's (the main database, the lock) lives there,
// never in the program folder, which may be read-only. "" when there is no
// home to put it in or its name cannot be used (UserDataFolderProblem says
// why). Not created here.
QString UserDataFolder();
QString UserDataFolderProblem();
FolderProblem UserDataFolderProblemKind();
// The home UserDataFolder() lies in, where it is taken from the home; "" else.
QString UserDataFolderHome();
// The rule's folder over given values (`passwdHome`: the user database's home).
QString UserDataFolderFrom(const QString& lumoraDataDir, const QString& xdgDataHome, const QString& home,
                           const QString& passwdHome);
void SetUserDataFolderForTests(const std::optional<QString>& folder);
// Makes UserDataFolder() when it is missing, readable by the user alone (the
// folders above it as the system makes them); whether it is there now.
bool MakeUserDataFolder(QString* reason = nullptr);

// ---- Clipboard (plain text) ----
void ClipboardClear();
void ClipboardSetText(const QString& programText);
QString ClipboardGetText();  // program text

// ---- The environment ----
// Sets an environment variable for this process alone (at start, before any
// other thread runs): the programs it starts (the desktop's opener, the text
// viewer) get the environment without it, as the user gave it.
void SetOwnEnvironmentVariable(const char* name, const QByteArray& value);

// ---- Desktop ----
// Why a page or file was not shown. The opener (xdg-open, or the text viewer
// named by $LUMORA_TEXT_VIEWER) may also end in failure after it started:
// xdg-open exits 3 on a desktop that has no program for the kind of file.
struct OpenFailure {
    enum class Kind {
        NotFound,    // no such program on PATH
        NotStarted,  // found, but it would not start
        NoHandler,   // xdg-open found no program for it (exit status 3)
        Failed,      // it ended with another status, or crashed (exitStatus -1)
    };
    Kind kind = Kind::NotStarted;
    QString program;  // as named: "xdg-open", or the viewer's name
    int exitStatus = 0;
};
// Called once for a failure: at once when the opener could not be started,
// else later from the event loop when it has ended in failure; never for an
// opener still running when the application closes down.
using OpenFailed = std::function<void(const OpenFailure&)>;

// Opens a web address or a file with the desktop's handler (xdg-open);
// false when it could not be started. A text without a URL scheme is a
// local path. The opener runs in a session of its own and is left running
// when the program ends (it may wait for the browser it started).
bool OpenUrlOrFile(const QString& pathOrAddress, OpenFailed onFailure = {});
using DesktopOpener = std::function<bool(const QString& pathOrAddress)>;
void SetDesktopOpenerForTests(DesktopOpener opener);  // nullptr: the real one; false: not started

// Shows a text file in the desktop's text viewer: $LUMORA_TEXT_VIEWER when
// set (a program, not a command line), else xdg-open, watched as above. The
// program gets the file's absolute path as its one argument; no shell runs.
bool OpenInTextViewer(const QString& file, OpenFailed onFailure = {});
// For a program without an event loop of its own: runs the event loop until
// every opener started so far has ended (a failure reported as above) or
// `ms` milliseconds have passed; true when none is left running.
bool WaitForOpeners(int ms);
using ProcessLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetProcessLauncherForTests(ProcessLauncher launcher);  // nullptr: the real start; false: not started

// ---- Single instance ----
// A per-user lock held while the program runs: a kernel lock on a lock file
// (platform/FileLock.h), which goes with the process that held it, however
// it ended. A second lock on the same file, in this or another process,
// fails while the first is held. The file names the holder (process id,
// program, host) for people only: a file that is there without its lock is
// one left by a copy that was killed, whatever process now has that id.
class InstanceLock {
public:
    explicit InstanceLock(const QString& lockPath = DefaultPath());
    ~InstanceLock();  // Unlock()
    bool TryLock();
    // Removes the file (where the folder lets it) and lets go of the lock:
    // the system's error number when the file is left behind, else 0 (also
    // when it was gone already, with its folder, and when it was moved away
    // with its folder, which MovedAway() then says). A file that no longer
    // has the name (its folder moved or renamed, a home renamed) is not
    // removed, nor the file that may have the name now.
    int Unlock();
    // After Unlock: the file was no longer under its name but lives on
    // elsewhere (moved away with its folder); LiesNow() is where, or "" where
    // the system does not tell.
    bool MovedAway() const { return movedAway_; }
    const QString& LiesNow() const { return liesNow_; }
    bool IsLocked() const;
    // After a failed TryLock: whether another holder (not an error) refused it.
    bool HeldElsewhere() const;
    // After a failed TryLock: the system's error number; with HeldElsewhere
    // false, the file could not be made or opened (`LockCallFailed` false)
    // or the filesystem would not lock it (true).
    int Error() const { return error_; }
    bool LockCallFailed() const { return lockCallFailed_; }
    // After TryLock: the file was there already (left by a copy that ended).
    bool FoundLeftOver() const { return leftOver_; }
    static QString DefaultPath();  // "Lumora.lock" in UserDataFolder(), beside the main database
    const QString& Path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    int error_ = 0;
    bool lockCallFailed_ = false;
    bool leftOver_ = false;
    bool movedAway_ = false;
    QString liesNow_;
};
// The program's own lock on the user's data folder: the lock file, or where
// none can be made or locked (a read-only folder) the same lock on the main
// database, so that a second copy still finds the first.
struct InstanceClaim {
    enum Kind {
        Taken,          // this copy runs alone on the folder
        HeldElsewhere,  // another copy runs on it: end quietly
        Unavailable,    // no other copy is known to run, but the lock file
                        // cannot serve: `problem` and `error` say why
    };
    enum Problem {
        None,
        LockFileNotMade,        // the lock file cannot be made or opened for writing
        LockFileNotAFile,       // a folder, a link or the like stands under the lock file's name
        LockRefused,            // the filesystem does not lock files, or the system refuses
                                // the lock (EACCES: a security policy)
        LeftOverNotRemovable,   // a lock file left by a copy that ended, in a folder that is read-only
    };
    Kind kind = Taken;
    QString folder;  // UserDataFolder()
    Problem problem = None;
    int error = 0;   // the system's error number behind `problem`
    QString reason;  // the problem in English with the system's words
};
// A folder that cannot be made at all gives Taken: opening the user's data
// then fails with its own message.
InstanceClaim AcquireSingleInstance();
// Lets go of the data folder's lock. Its file cannot be removed where the
// folder became read-only meanwhile: it is left behind, and the next start
// takes it over (no copy holds its lock), or, in a folder still read-only,
// says so and reads the user's data only (LeftOverNotRemovable).
// A lock file moved away with its folder while the program ran (the home
// renamed) is left where it went: that folder's next start takes it over.
struct LockFileLeft {
    QString file;   // "" when none was left behind; else where it was made
    int error = 0;  // why it could not be removed there; 0 when moved away
    bool movedAway = false;
    QString liesNow;  // where a file moved away lies now, "" where the system does not tell
};
LockFileLeft ReleaseSingleInstance();

// ---- Events and pointer ----
// Lets pending events through; a quit from outside that comes meanwhile is
// taken once this has returned (platform/QuitFromOutside.h).
void DoEvents();
// Has the desktop's accessibility bridge connect now (it would at the first
// widget event anyway). Where no session bus can be found the bus library
// autolaunches one: it forks the program to run dbus-launch and waits for
// it. Made before the window images exist, such a fork is small and the pages
// written after it need no copy-on-write faults; where dbus-launch is missing
// too (see SessionBusOnlyByAutolaunchInVain) the connection is told at once
// that there is no bus, and nothing forks. The environment stays as it was.
void ConnectAccessibility();

// What decides where the session bus is found: the address given
// (DBUS_SESSION_BUS_ADDRESS), a "bus" socket in the runtime folder
// (XDG_RUNTIME_DIR), else an autolaunch through dbus-launch.
struct SessionBusClues {
    QString address;
    bool runtimeBusExists = false;
    bool autolauncherFound = false;
};
SessionBusClues SessionBusCluesOfThisSystem();
// True when connecting could only try an autolaunch without dbus-launch.
bool SessionBusOnlyByAutolaunchInVain(const SessionBusClues& clues);
// The hourglass over the whole program: on and off, never stacked.
void SetHourglass(bool on);
bool IsHourglassOn();

// ---- Screen ----
// The primary screen's work area and whole size in pixels; nothing when
// there is no screen.
std::optional<QRect> ScreenWorkArea();
std::optional<QRect> ScreenRect();

QPoint CursorPos();  // screen coordinates
// The top-level window under a screen point (nullptr for none).
QWidget* WindowFromPoint(const QPoint& screenPoint);

// ---- Drag frame ----
// A thin outline on the screen that follows a drag (the rubber band of window
// moves and resizes). It takes no input and is one for the whole program.
void BeginDragFrame(const QRect& screenRect);
void MoveDragFrame(const QRect& screenRect);
void EndDragFrame();
// The rectangle shown now; nothing when no frame is shown.
std::optional<QRect> DragFrameRect();

// ---- Moving a borderless window ----
// Lets the user move `window` with the mouse from a press in it: the window
// manager's move when it offers one, else the window follows the pointer
// until the button is released (the window sees no mouse events meanwhile).
// The window's move event reports its new left and top (every move, a
// maximise included); `onEnd`, when given, runs once when this move has
// ended, the window then standing at its new place. True when a move began.
bool StartWindowMove(QWidget* window, std::function<void()> onEnd = {});
// Whether the hand-driven move is under way (tests).
bool IsWindowMoveByHandActive();
void SetSystemMoveAllowedForTests(bool allowed);

}  // namespace platform
