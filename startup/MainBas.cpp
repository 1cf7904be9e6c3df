#include "startup/MainBas.h"

#include "platform/Resources.h"

#include "mainwindow/AboutFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/DisplayLoss.h"
#include "platform/MsgBox.h"
#include "platform/ProgramHooks.h"
#include "platform/QuitFromOutside.h"
#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "startup/BibleBas.h"
#include "startup/ExitBas.h"
#include "startup/Passwords.h"
#include "startup/RefusedPlace.h"
#include "startup/SettingsBas.h"
#include "startup/StoreFailure.h"
#include "startup/SystemReasons.h"
#include "startup/TextTables.h"
#include "startup/UserDatabase.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace {

QString WithSlash(QString folder) {
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

// The program folder; $LUMORA_APP_DIR stands in for it in tests.
QString ProgramFolder() {
    if (qEnvironmentVariableIsSet("LUMORA_APP_DIR")) return qEnvironmentVariable("LUMORA_APP_DIR");
    return QCoreApplication::applicationDirPath();
}

// Says that the data folder's lock can be neither taken nor cleared (the
// folder and the reason follow it).
constexpr int kUserDataLockText = 251;
// Says that display %1 cannot be reached, so the program has ended.
constexpr int kDisplayUnreachableText = 451;
// Says that the X server of display %1 refused the connection (its reason %2).
constexpr int kServerRefusedText = 480;
// Says that the toolkit could not start (its own words %1).
constexpr int kToolkitFailedText = 481;

void StartupMessage(const QString& text) {
    // Unicode words with the paths they name: said whole.
    platform::MsgBox(codepage::ToProgramTextWhole(text), MainBas().WindowTitle);
}

// The UI texts that start-up shows before the user's main database is open
// (or, for the lock, that must not depend on an older user file).
enum StartupText {
    kOkButton = 300,
    kCantCreate = 310,
    kCantUpdate = 311,
    kUnchangedGoesOn = 312,
    kUnchangedCannotUse = 313,
    kLockFileNotMade = 320,
    kLockRefused = 321,
    kLeftOverNotRemovable = 322,
    kMakeFolderWritable = 323,
    kOpenReadOnly = 324,
    kPathTooLong = 325,
    kReadOnlyFile = 360,
    kInUse = 361,
    kUnchangedCopyNotMade = 362,
    kUnchangedReinstall = 363,
    kMovedAside = 364,
    kUnchangedNotReadable = 365,
    kRowsLeftBehind = 366,
    kUnchangedReadOnly = 367,
    kLockFileNotAFile = 371,
    kRemoveLockFile = 372,
    kLockRefusedByPolicy = 373,
    kAllowLocking = 374,
    kCheckTheDisk = 375,
    kUseALockingFolder = 376,
    kCantOpenReadOnly = 434,
    kHomeMissing = 435,
    kLockFileIsALink = 439,
    kHomeNotAFolder = 443,
    kUnchangedUnlocked = 448,
    kNotDamagedOnlyRefused = 560,
};

// Start-up text `code` as Unicode, read from the bundled main database; ""
// when that data set lacks it (the caller then says it in English).
QString StartupText(dao::Database& bundled, int code) {
    return codepage::ToUnicode(UiStringOf(bundled, code));
}

QString InBrackets(const QString& text) { return QStringLiteral("（") + text + QStringLiteral("）"); }

// The bundled database's interface texts, for the reasons of the system.
TextSource BundledTexts(dao::Database& bundled) {
    return [&bundled](int code) { return StartupText(bundled, code); };
}

// What the places of the user's data need and lack, on lines of their own
// after a message (startup/RefusedPlace.h): "" where nothing refuses.
QString DataPlaceAdvice(const QList<PlaceNeed>& needs, const TextSource& text) {
    const QString places = SayRefusedPlaces(needs, text);
    return places.isEmpty() ? QString() : "\n" + places;
}

// A file of the data folder (or the folder itself, ending in "/") that the
// program reads and writes.
QList<PlaceNeed> DataNeeds(const QString& path) {
    return path.endsWith('/') ? FolderToMakeAndWrite(path, PlaceOf::Data) : FileToReadAndWrite(path, PlaceOf::Data);
}

// A reason of the database layer or of the system in the interface's
// language where it is one of the layer's own words or a common reason of
// the system's; any other stays as it is.
QString LocalReason(dao::Database& bundled, const QString& reason) {
    if (reason != QLatin1String("the database is open read-only")) return SayReason(reason, BundledTexts(bundled)).reason;
    const QString local = StartupText(bundled, kOpenReadOnly);
    return local.isEmpty() ? reason : local;
}

// Says why no data folder can be named, and what to do (texts 421 to 424).
constexpr int kNoDataFolder = 420;
int NoDataFolderText(platform::FolderProblem problem) {
    switch (problem) {
    case platform::FolderProblem::NotText: return 421;
    case platform::FolderProblem::NoHome: return 422;
    case platform::FolderProblem::CurrentFolderUnnamable: return 423;
    case platform::FolderProblem::Root: return 424;
    case platform::FolderProblem::None: break;
    }
    return 0;
}

// What could not be made, why and what to do for that reason; making the
// folder writable where the reason is none the interface knows.
QString CantCreateMessage(const UserDataFailure& failure, dao::Database& bundled) {
    if (const int why = NoDataFolderText(failure.folderProblem)) {
        const QString lead = StartupText(bundled, kNoDataFolder), what = StartupText(bundled, why);
        return lead.isEmpty() || what.isEmpty() ? failure.message : lead + what;
    }
    if (!failure.unusableHome.isEmpty()) {
        const QString lead = StartupText(bundled, kNoDataFolder);
        const QString what = StartupText(bundled, failure.homeExists ? kHomeNotAFolder : kHomeMissing);
        return lead.isEmpty() || what.isEmpty() ? failure.message : lead + what.arg(failure.unusableHome);
    }
    const QString lead = StartupText(bundled, kCantCreate);
    if (failure.path.isEmpty() || lead.isEmpty()) return failure.message;
    const SaidReason said = SayReason(failure.reason, BundledTexts(bundled));
    const QString head = lead + failure.path + (said.reason.isEmpty() ? QString() : InBrackets(said.reason));
    const QString places = DataPlaceAdvice(DataNeeds(failure.path), BundledTexts(bundled));
    if (!places.isEmpty()) return head + places;
    return head + (said.known ? said.advice : StartupText(bundled, kMakeFolderWritable));
}

// The program tables of `path` were not updated from `bundled` (the
// update's `reason`): text 311, the path and the reason, then `tailText`;
// in English, `englishEnd` after the reason, where the data set lacks them.
QString UpdateFailedMessage(const QString& path, dao::Database& bundled, const QString& reason, int tailText,
                            const QString& englishEnd) {
    const QString lead = StartupText(bundled, kCantUpdate);
    const QString tail = StartupText(bundled, tailText);
    if (lead.isEmpty() || tail.isEmpty())
        return "Can't update the program's tables of " + path + " from " + bundled.Path() + " (" + reason + ")" +
               englishEnd;
    return lead + path + InBrackets(LocalReason(bundled, reason)) + tail;
}

// The file stays as it was and the program goes on with it.
QString CantUpdateMessage(const QString& path, dao::Database& bundled, const QString& reason) {
    return UpdateFailedMessage(path, bundled, reason, kUnchangedGoesOn,
                               ". The file is unchanged; the program goes on with it as it is.");
}

// The file stays as it was, but it does not serve as it is (the program
// tables could be neither updated nor renewed, for `cause`): the user's
// rows kept in it, and what to do about that cause.
QString CantUseMessage(const QString& path, dao::Database& bundled, const QString& reason, RenewCause cause) {
    static const QString kKept = QStringLiteral(
        ", and the program cannot use the file as it is. The file is unchanged: your notes, marks, bookmarks and "
        "search history stay in it. ");
    switch (cause) {
    case RenewCause::CopyNotMade:
        return UpdateFailedMessage(path, bundled, reason, kUnchangedCopyNotMade,
                                   kKept + "Make the data folder writable and leave room on the disk, then start the "
                                           "program again.");
    case RenewCause::DataSetDamaged:
        return UpdateFailedMessage(path, bundled, reason, kUnchangedReinstall,
                                   kKept + "Install the program's data again, then start the program again.");
    case RenewCause::UserTablesUnreadable:
        return UpdateFailedMessage(path, bundled, reason, kUnchangedNotReadable,
                                   ", and the file cannot be read, nor moved aside to start with a new one. The file "
                                   "is unchanged. Make the data folder writable, then start the program again.");
    case RenewCause::FileReadOnly:
        return UpdateFailedMessage(path, bundled, reason, kUnchangedReadOnly,
                                   ", and the program cannot use the file as it is: the file cannot be written, so "
                                   "they cannot be renewed either. The file is unchanged: your notes, marks, bookmarks "
                                   "and search history stay in it. Make the file writable (chmod u+w) so that the "
                                   "program can renew it, or restore your backup of the data folder, then start the "
                                   "program again.") +
               DataPlaceAdvice(DataNeeds(path), BundledTexts(bundled));
    case RenewCause::Other: break;
    }
    return UpdateFailedMessage(path, bundled, reason, kUnchangedCannotUse,
                               kKept + "Make room on the disk, or install the program's data again, then start the "
                                       "program again.");
}

// Start-up text `code` with its place holders filled, or `english` so
// filled where the data set lacks the text.
QString FilledText(dao::Database& bundled, int code, const QString& english, const QStringList& values) {
    QString text = StartupText(bundled, code);
    if (text.isEmpty()) text = english;
    for (const QString& value : values) text = text.arg(value);
    return text;
}

// The user's file cannot be written: what the program does with it then.
QString ReadOnlyFileMessage(const QString& path, dao::Database& bundled) {
    return FilledText(bundled, kReadOnlyFile,
                      QStringLiteral("%1 cannot be written, so the program only reads it: its program tables are not "
                                     "brought up to date, and changes to notes, marks, bookmarks and search history "
                                     "are not saved in this run. Make the file writable to keep them."),
                      {path}) +
           DataPlaceAdvice(DataNeeds(path), BundledTexts(bundled));
}

// The user's file SQLite cannot read, moved aside as `aside`: nothing of
// it is lost, and the program starts with a new file.
QString MovedAsideMessage(const QString& path, const QString& reason, const QString& aside, dao::Database& bundled) {
    return FilledText(bundled, kMovedAside,
                      QStringLiteral("%1 cannot be read (%2), not even your notes, marks, bookmarks and search "
                                     "history. The file is kept unchanged as %3; the program starts with a new file."),
                      {path, LocalReason(bundled, reason), aside});
}

// The program tables of `path` could not be read (`reason`) and were
// renewed, but some of the user's rows could not be read either: how many,
// and where the file as it was is kept.
QString RowsLeftBehindMessage(const QString& path, const QString& reason, const Renewal& renewal,
                              dao::Database& bundled) {
    return FilledText(bundled, kRowsLeftBehind,
                      QStringLiteral("The program's tables of %1 could not be read (%2), nor could %3 rows of your "
                                     "notes, marks, bookmarks and search history. Every row that could be read is in "
                                     "the renewed file; the file as it was is kept unchanged as %4."),
                      {path, LocalReason(bundled, reason), QString::number(renewal.unreadableRows), renewal.keptAs});
}

// "Can't open " and the path; for a path the database engine cannot take,
// why and what to do.
QString CantOpenMessage(const QString& path, dao::Database* bundled) {
    const QString message = "Can't open " + path;
    if (!dao::PathTooLong(path)) return message;
    QString why = bundled ? StartupText(*bundled, kPathTooLong) : QString();
    if (why.isEmpty())
        why = QStringLiteral(" (the path is longer than the %1 bytes the database engine opens: "
                             "set LUMORA_DATA_DIR to a shorter folder)");
    else
        why = InBrackets(why);
    return message + why.arg(dao::MaxPathBytes());
}

// "Can't open " and the path of a file the database engine cannot open
// (`reason`) and that is not to be written: why, that it was neither kept
// aside nor replaced, and what to do. A file refused for want of permission
// is not damaged: once it has what it lacks it opens as it is.
QString CantOpenReadOnlyMessage(const QString& path, dao::Database& bundled, const QString& reason) {
    const QString places = DataPlaceAdvice(DataNeeds(path), BundledTexts(bundled));
    const QString notDamaged = StartupText(bundled, kNotDamagedOnlyRefused);
    if (CommonReasonIn(reason) == CommonReason::NoPermission && !places.isEmpty() && !notDamaged.isEmpty())
        return "Can't open " + path + InBrackets(LocalReason(bundled, reason)) + notDamaged + places;
    const QString tail = StartupText(bundled, kCantOpenReadOnly);
    if (tail.isEmpty())
        return "Can't open " + path + " (" + reason +
               "): the file cannot be written, so the program did not keep it aside and start with a new file; the "
               "file is unchanged. Make the file writable (chmod u+w): at its next start the program keeps it aside "
               "as it is and starts with a new file; or restore your backup of the data folder. Then start the "
               "program again.";
    return "Can't open " + path + InBrackets(LocalReason(bundled, reason)) + tail + places;
}

// "Can't open " and the path: another program of this data folder holds
// the file.
QString InUseMessage(const QString& path, dao::Database* bundled) {
    const QString why = bundled ? StartupText(*bundled, kInUse) : QString();
    if (why.isEmpty())
        return "Can't open " + path +
               " (in use by another program: the reader, lumora-find or lumora-export works on this data folder; "
               "let it end, then try again)";
    return "Can't open " + path + InBrackets(why);
}

// Why the data folder's lock cannot serve and what to do about it, as UI
// texts, with the advice in English where the data set lacks the texts.
struct LockProblemWords {
    int why;
    int remedy;
    const char* englishRemedy;
};

LockProblemWords WordsFor(const platform::InstanceClaim& claim) {
    using Claim = platform::InstanceClaim;
    static constexpr char kWritable[] = "Make this folder writable and leave room on its disk, or set LUMORA_DATA_DIR to "
                                 "another folder.";
    switch (claim.problem) {
        case Claim::LockFileNotAFile:
            return {kLockFileNotAFile, kRemoveLockFile,
                    "Remove Lumora.lock from this folder (the program makes its own), then start the program again."};
        case Claim::LockRefused:
            if (claim.error == EACCES)
                return {kLockRefusedByPolicy, kAllowLocking,
                        "Have the system's security policy let the program lock files in this folder, or set "
                        "LUMORA_DATA_DIR to another folder."};
            if (claim.error == EIO)
                return {kLockRefused, kCheckTheDisk,
                        "The disk reported a read or write error: check the disk, or set LUMORA_DATA_DIR to a folder "
                        "on another disk."};
            return {kLockRefused, kUseALockingFolder,
                    "The filesystem of this folder cannot lock files (a network folder without its lock service): "
                    "start its lock service, or set LUMORA_DATA_DIR to a folder on a local disk."};
        case Claim::LeftOverNotRemovable: return {kLeftOverNotRemovable, kMakeFolderWritable, kWritable};
        case Claim::LockFileNotMade:
        case Claim::None: break;
    }
    return {kLockFileNotMade, kMakeFolderWritable, kWritable};
}

// The system's reason behind a lock that cannot serve, after "：", in the
// interface's script; "" for none. The lock file is opened without following
// links: a link under its name gives ELOOP, which says a loop of links.
QString LockErrorWords(const platform::InstanceClaim& claim, const TextSource& text) {
    if (!claim.error) return QString();
    const QString link = text(kLockFileIsALink);
    const bool isALink = claim.problem == platform::InstanceClaim::LockFileNotAFile && claim.error == ELOOP;
    return QStringLiteral("：") + (isALink && !link.isEmpty() ? link : SayReason(claim.error, text).reason);
}

// What to do about a lock that cannot serve: where the lock file cannot be
// made or its leftover removed, what the folder and the lock file lack (the
// shared reading of the places); else the remedy of the lock's problem.
QString LockRemedy(const platform::InstanceClaim& claim, const TextSource& text) {
    if (WordsFor(claim).remedy == kMakeFolderWritable) {
        const QString places = DataPlaceAdvice(DataNeeds(platform::InstanceLock::DefaultPath()), text);
        if (!places.isEmpty()) return places;
    }
    return text(WordsFor(claim).remedy);
}

// The message that the data folder's lock cannot serve: what is kept and
// what is not, the folder, why (the system's words kept) and what to do.
QString LockProblemMessage(const platform::InstanceClaim& claim, dao::Database& bundled) {
    const TextSource text = BundledTexts(bundled);
    const LockProblemWords words = WordsFor(claim);
    const QString lead = text(kUserDataLockText);
    const QString why = text(words.why);
    const QString remedy = text(words.remedy);
    if (lead.isEmpty() || why.isEmpty() || remedy.isEmpty())
        return QStringLiteral("The data folder cannot be locked: your notes, marks, bookmarks and search history are "
                              "only read, and changes to them in this run are not saved; settings are saved as "
                              "usual. Folder: ") +
               claim.folder + " (" + claim.reason + "). " + QString::fromLatin1(words.englishRemedy);
    return lead + claim.folder + InBrackets(why + LockErrorWords(claim, text)) + LockRemedy(claim, text);
}

// "Can't open " and the path of a file that does not serve (`reason`) in a
// data folder whose lock cannot serve (`claim`): nothing may change the file
// without the lock, so it was neither kept aside nor renewed; why the lock
// cannot serve and what to do about that.
QString CantOpenUnlockedMessage(const QString& path, dao::Database& bundled, const QString& reason,
                                const platform::InstanceClaim& claim) {
    const TextSource text = BundledTexts(bundled);
    const LockProblemWords words = WordsFor(claim);
    const QString tail = text(kUnchangedUnlocked), why = text(words.why), remedy = text(words.remedy);
    if (tail.isEmpty() || why.isEmpty() || remedy.isEmpty())
        return "Can't open " + path + " (" + reason + "): the data folder cannot be locked (" + claim.reason +
               "), so the program did not keep the file aside or renew it; the file is unchanged: your notes, marks, "
               "bookmarks and search history stay in it. " + QString::fromLatin1(words.englishRemedy);
    return "Can't open " + path + InBrackets(LocalReason(bundled, reason)) +
           tail.arg(why + LockErrorWords(claim, text)) + LockRemedy(claim, text);
}

// Says, after a refused store of the user's, that the main database is only
// read in this run because the data folder could not be locked at the start
// (%1: why, with the system's reason); what to do follows.
constexpr int kOnlyReadForTheLockText = 495;

// Why a store of the user's was refused in a run that only reads the main
// database for want of the data folder's lock, and what to do for the next
// start, as program text; "" in a run that holds the lock, or where the
// loaded texts lack the words.
QString OnlyReadForTheLock() {
    const MainBasState& s = MainBas();
    if (s.UserDataLockProblem.isEmpty()) return QString();
    const TextSource text = UiTexts();
    const LockProblemWords words = WordsFor(s.UserDataLock);
    const QString lead = text(kOnlyReadForTheLockText), why = text(words.why), remedy = text(words.remedy);
    if (lead.isEmpty() || why.isEmpty() || remedy.isEmpty()) return QString();
    return codepage::ToProgramTextWhole(lead.arg(why + LockErrorWords(s.UserDataLock, text)) +
                                        LockRemedy(s.UserDataLock, text));
}

// Says, after a refused store of the user's, that the data file is only
// read in this run for being read-only (%1: its path), and what to do.
constexpr int kOnlyReadForTheFileText = 496;

// Why a store was refused in a run that only reads the user's main database
// for being read-only: which file, and what to do (where it is another
// user's, whose it is and how it becomes the user's), as program text; "" in
// another run, or where the loaded texts lack the words. Every refused
// store says it, in the same words: its own words name neither the file nor
// the remedy, and the run goes on only reading the file once it is made
// writable.
QString OnlyReadForTheFile() {
    const dao::Database* db = MainBas().MainDb.get();
    if (!db || !db->IsOpen() || !MainBas().MainDbReadOnlyFile) return QString();
    const QString text = UiTexts()(kOnlyReadForTheFileText);
    if (text.isEmpty()) return QString();
    return codepage::ToProgramTextWhole(text.arg(db->Path()) + DataPlaceAdvice(DataNeeds(db->Path()), UiTexts()));
}

// The bundled main database's path, or "" when the data folder or the file
// is missing.
QString FindBundledMainDatabase() {
    MainBasState& s = MainBas();
    s.DataPath.clear();
    if (!QFileInfo(s.AppPath + "data/").isDir()) return QString();
    s.DataPath = s.AppPath + "data/";
    const QString path = s.DataPath + kMainDbName;
    return QFileInfo(path).isFile() ? path : QString();
}

// How the user's main database was opened.
struct UserDbOpening {
    // The program tables could be neither updated nor renewed: why, and
    // what stood in the way of the renewal; the file is as it was.
    QString updateFailure;
    RenewCause cause = RenewCause::Other;
    // What the user is told once the tables have loaded ("" for nothing).
    QString notice;
    // A file only read for being read-only: what keeps its program tables
    // from serving (they may serve all the same, from an older data set).
    QString readOnlyProblem;
    // A file only read for being read-only that the database engine cannot
    // open at all: why (MainDb stays unset).
    QString unopenable;
};

// A file SQLite cannot read at all, or whose user tables it cannot read:
// moved aside whole, and the program goes on with a new copy of `bundled`.
// Where it cannot be moved, it stays as it was and the opening says why;
// where the new copy cannot be made, the UserDataFailure goes to the caller
// with the notice of where the old file is.
void StartWithNewFile(const QString& path, dao::Database& bundled, const QString& reason, UserDbOpening& opening) {
    MainBasState& s = MainBas();
    if (s.MainDb) s.MainDb->Close();
    s.MainDb.reset();
    try {
        opening.notice = MovedAsideMessage(path, reason, MoveUnreadableAside(path), bundled);
    } catch (const UserDataFailure&) {
        opening.updateFailure = reason;
        opening.cause = RenewCause::UserTablesUnreadable;
        return;
    }
    CreateUserDatabase(bundled.Path());
    s.MainDb = dao::OpenDatabase(path, true, false, MainDbConnect());
}

// The user's main database opened as MainDb, its program tables brought up
// to date from `bundled` when they differ, and renewed when they cannot be
// read: in place, else (the file's own program tables damaged or changed
// from outside, or the file not opening as the data layer's) by a renewed
// copy that takes the user's tables. When neither can be done the file
// stays as it was and the opening says why (MainDb stays unset where the
// file could not be opened): the caller tells the user, once it knows
// whether the file serves as it is. A file whose user tables cannot be read
// either is moved aside, and a new one takes its place. Throws what the
// opening throws. Without the program's lock on the folder, or where the
// user's file cannot be written, the file is only read: its tables stay as
// they are.
void OpenUserMainDatabase(const QString& path, dao::Database& bundled, UserDbOpening& opening) {
    MainBasState& s = MainBas();
    const bool lockedOut = !s.UserDataLockProblem.isEmpty();
    // A renewal's copy that a killed run left: under the folder's lock, no
    // other program's renewal is under way.
    if (!lockedOut) RemoveLeftOverRenewal(path);
    // Only read: a file that does not serve is neither kept aside nor renewed.
    s.MainDbReadOnlyFile = !lockedOut && UserFileReadOnly(path);
    if (lockedOut || s.MainDbReadOnlyFile) {
        try {
            s.MainDb = dao::OpenDatabase(path, true, true, MainDbConnect());
        } catch (const dao::FileInUseError&) {
            throw;
        } catch (const dao::DaoError& e) {
            // Neither kept aside nor renewed: the file is not to be written.
            opening.unopenable = e.Reason();
            return;
        }
        if (!lockedOut) opening.notice = ReadOnlyFileMessage(path, bundled);
        // Tables that cannot be read cannot be renewed in a file not to be written.
        opening.readOnlyProblem = ProgramTablesProblem(*s.MainDb, bundled);
        return;
    }
    QString reason;
    try {
        s.MainDb = dao::OpenDatabase(path, true, false, MainDbConnect());
        UpdateProgramTables(*s.MainDb, bundled);
        reason = ProgramTablesProblem(*s.MainDb, bundled);
    } catch (const dao::FileInUseError&) {
        throw;
    } catch (const dao::DaoError& e) {
        reason = e.Reason();
    }
    if (reason.isEmpty()) return;
    // Renewed from the file as SQLite reads it: the data layer's own
    // records in it (password check, index list) may be what is damaged.
    const bool opened = s.MainDb != nullptr;
    if (s.MainDb) s.MainDb->Close();
    s.MainDb.reset();
    try {
        auto user = dao::OpenToSalvage(path);
        Renewal renewal;
        try {
            renewal = RenewUserDatabase(path, *user, bundled.Path());
        } catch (...) {
            user->Close();
            throw;
        }
        if (renewal.rowsMissing) opening.notice = RowsLeftBehindMessage(path, reason, renewal, bundled);
    } catch (const dao::FileInUseError&) {
        throw;
    } catch (const RenewFailure& failure) {
        if (failure.Cause() == RenewCause::UserTablesUnreadable) {
            StartWithNewFile(path, bundled, failure.Reason(), opening);
            return;
        }
        // No room for the renewed copy is what the user can act on: its reason.
        opening.updateFailure = failure.Cause() == RenewCause::CopyNotMade ? failure.Reason() : reason;
        opening.cause = failure.Cause();
    } catch (const dao::FileDamagedError& e) {
        StartWithNewFile(path, bundled, e.Reason(), opening);
        return;
    } catch (const dao::DaoError&) {
        opening.updateFailure = reason;
        opening.cause = RenewCause::Other;
    }
    // The renewed copy under the name now, or the file as it was.
    if (opening.updateFailure.isEmpty() || opened) s.MainDb = dao::OpenDatabase(path, true, false, MainDbConnect());
}

}  // namespace

MainBasState& MainBas() {
    static MainBasState state;
    return state;
}

void ResetMainBasForTests() { MainBas() = MainBasState(); }

namespace {

// Whether `fault` is a store of the user's refused by the main database.
bool RefusedByTheMainDatabase(StoreFault fault) {
    switch (fault) {
    case StoreFault::MarkColor:
    case StoreFault::BookMarkAdd:
    case StoreFault::BookMarkDelete:
    case StoreFault::NoteAdd:
    case StoreFault::NoteText:
    case StoreFault::NoteMove:
    case StoreFault::NoteDelete:
    case StoreFault::FindHistory: return true;
    default: return false;
    }
}

// The system's error number behind the main database's last failed call
// (taken: the next call gives 0); 0 when it told none.
int TakeMainDbError() {
    dao::Database* db = MainBas().MainDb.get();
    return db ? db->TakeLastSystemError() : 0;
}

// After a full disk's reason: the disk (%1, its mount point); the data file follows.
constexpr int kDataFileAndDiskText = 564;

// A store of the user's refused by the main database (the system's `error`
// behind it): the system's reason for it and what to do, when it told one.
QString RefusedStoreReason(int error) {
    dao::Database* db = MainBas().MainDb.get();
    // A file gone refuses every change, whatever else went wrong: its path follows.
    if (db && db->FileGone()) {
        const SaidReason said = SayReason(QString::fromLatin1(dao::kFileGoneReason), UiTexts());
        if (said.advice.isEmpty()) return QString();
        return codepage::ToProgramText(said.reason + QStringLiteral("：") + said.advice + "\n") +
               codepage::ToProgramTextWhole(db->Path());
    }
    if (CommonReasonOf(error) == CommonReason::None) return QString();
    const SaidReason said = SayReason(error, UiTexts());
    if (said.advice.isEmpty()) return QString();
    const QString words = codepage::ToProgramText(said.reason + QStringLiteral("：") + said.advice);
    // A full disk: which one, for a user whose data and settings lie on different disks.
    const QString disk = UiTexts()(kDataFileAndDiskText);
    if (CommonReasonOf(error) != CommonReason::DiskFull || !db || disk.isEmpty()) return words;
    return words + "\n" + codepage::ToProgramTextWhole(disk.arg(MountPointOf(db->Path())) + "\n" + db->Path());
}

// Why the main database refused a store (the system's `error` behind it),
// without what to do.
QString RefusedStoreCauseOf(int error) {
    const MainBasState& s = MainBas();
    dao::Database* db = s.MainDb.get();
    // A file gone refuses every change, whatever else went wrong.
    if (db && db->IsOpen() && db->FileGone())
        return codepage::ToProgramText(SayReason(QString::fromLatin1(dao::kFileGoneReason), UiTexts()).reason);
    if (error != 0) return codepage::ToProgramText(SayReason(error, UiTexts()).reason);
    // Only read for want of the folder's lock: the lock's reason.
    if (s.UserDataLockProblem.isEmpty() || !s.UserDataLock.error) return QString();
    return codepage::ToProgramText(SayReason(s.UserDataLock.error, UiTexts()).reason);
}

}  // namespace

QString RefusedStoreCause() { return RefusedStoreCauseOf(TakeMainDbError()); }

StoreRefusal SayStoreFailure(StoreFault fault) {
    StoreRefusal refusal;
    refusal.words = UiString(int(fault));
    if (!RefusedByTheMainDatabase(fault)) return refusal;
    // One error number for the reason and the cause: it is taken once.
    const int error = TakeMainDbError();
    const QString reason = RefusedStoreReason(error);
    // Only read for want of the folder's lock: said, yet nothing the user
    // does in this run lets the store work (not mendable).
    QString why = reason.isEmpty() ? OnlyReadForTheLock() : reason;
    if (why.isEmpty()) why = OnlyReadForTheFile();
    refusal.words += why;
    refusal.mendable = !reason.isEmpty();
    refusal.cause = RefusedStoreCauseOf(error);
    return refusal;
}

namespace {

// Runs `box`, which shows a modal box: no hourglass over it; the busy span
// goes on after it.
template <typename Box>
auto WithoutHourglass(const Box& box) {
    const bool hourglass = platform::IsHourglassOn();
    platform::SetHourglass(false);
    const auto answer = box();
    platform::SetHourglass(hourglass);
    return answer;
}

}  // namespace

void ShowStoreFailure(const QString& words) {
    WithoutHourglass([&] {
        platform::MsgBox(words, MainBas().WindowTitle);
        return true;
    });
}

bool GiveUpAfterStoreFailure(const QString& words, const QString& keep, const QString& giveUp) {
    return WithoutHourglass([&] {
        return platform::MsgBoxOtherChosen(words, MainBas().WindowTitle, codepage::ToUnicode(keep),
                                           codepage::ToUnicode(giveUp));
    });
}

bool ReportStoreFailure(StoreFault fault) {
    const StoreRefusal refusal = SayStoreFailure(fault);
    ShowStoreFailure(refusal.words);
    return refusal.mendable;
}

int LocaleKindOf(qint32 lcid) {
    if (lcid == 1028) return 1;
    if (lcid == 2052) return 2;
    return 3;
}

int GetLocaleKind() {
    MainBas().SystemLcid = platform::SystemDefaultLcid();
    return LocaleKindOf(MainBas().SystemLcid);
}

void LoadTextTables() {
    LoadUiStrings();
    LoadVolumeTable();
    InitPinyinTable();
    LoadPinyinSigns();
    if (!LoadVersionTable()) throw StartupFailure{};
}

void LoadWindowTables() {
    LoadContentSigns();
    LoadHanziSigns();
}

void EndProgram() {
    MainBasState& s = MainBas();
    s.ProgramEnded = -1;
    if (s.MainDb) {
        s.MainDb->Close();
        s.MainDb.reset();
    }
    if (QCoreApplication::instance()) QCoreApplication::exit(1);
}

void ReadCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    MainBas().CommandLine = args.join(' ');
}

void DecideLogo() {
    MainBasState& s = MainBas();
    s.CommandLine = TrimSpaces(s.CommandLine);
    s.NotPlayLogoAviFlag = s.CommandLine.isEmpty() ? ReadBoolSetting("NotPlayLogoAviFlag", false) : -1;
}

namespace {

// Why the desktop did not open it, and where it is (its path follows on a line of its own).
constexpr int kOpenerNotFoundText = 383;    // "program not found:", its name follows
constexpr int kOpenerNotStartedText = 384;  // after the program's name: it would not start
constexpr int kOpenerFailedText = 385;      // after the program's name: failed, exit status follows
constexpr int kNoHandlerText = 386;         // the desktop has no program for the file (no browser, no viewer)
constexpr int kFileIsAtText = 387;

// The user guide's page in the interface's language: traditional Chinese
// for locale kind 1, simplified for every other kind, whose interface reads
// the simplified texts (the English page is one link away on it). Else a
// compiled help file "vorla.chm"; "" when there is neither.
QString FindHelpFile() {
    const MainBasState& s = MainBas();
    const QString page = s.LocaleKind == 1 ? "guide.zh-Hant.html" : "guide.zh-Hans.html";
    const QString guide = s.DataPath + "help/" + page;
    if (QFileInfo(guide).isFile()) return guide;
    const QString compiled = s.DataPath + "vorla.chm";
    return QFileInfo(compiled).isFile() ? compiled : QString();
}

}  // namespace

QString NotOpenedText(int headText, const platform::OpenFailure& why, const QString& path) {
    using Kind = platform::OpenFailure::Kind;
    const QString program = codepage::ToProgramTextWhole(why.program);
    QString reason;
    switch (why.kind) {
        case Kind::NotFound: reason = UiString(kOpenerNotFoundText) + program; break;
        case Kind::NotStarted: reason = program + " " + UiString(kOpenerNotStartedText); break;
        case Kind::NoHandler: reason = UiString(kNoHandlerText); break;
        case Kind::Failed:
            reason = program + " " + UiString(kOpenerFailedText) + QString::number(why.exitStatus);
            break;
    }
    return UiString(headText) + "\n" + reason + "\n" + UiString(kFileIsAtText) + "\n" +
           codepage::ToProgramTextWhole(path);
}

platform::OpenFailed TellWhenNotOpened(int headText, const QString& path) {
    return [headText, path](const platform::OpenFailure& why) {
        const QString text = NotOpenedText(headText, why, path);
        // Posted: a failure at the start would otherwise show while the
        // command still holds the busy flag and the hourglass.
        QTimer::singleShot(0, [text] { platform::MsgBox(text, MainBas().WindowTitle); });
    };
}

bool InitData() {
    MainBasState& s = MainBas();
    s.AppPath = WithSlash(QDir::fromNativeSeparators(ProgramFolder()));
    const QString bundledPath = FindBundledMainDatabase();
    if (bundledPath.isEmpty()) {
        StartupMessage("Please setup again!");
        EndProgram();
        return false;
    }
    s.SoundPath = s.AppPath + "sound/";
    s.UserPath = platform::UserDataFolder();
    s.LocaleKind = GetLocaleKind();
    s.CharsetKind = s.LocaleKind == 1 ? 1 : 2;
    // The toolkit's own menus in the interface's language: traditional
    // Chinese for locale kind 1, simplified for every other kind, whose
    // interface reads the simplified texts.
    platform::UseToolkitLanguage(s.LocaleKind == 1 ? "zh_TW" : "zh_CN");
    std::unique_ptr<dao::Database> bundled;
    try {
        bundled = dao::OpenDatabase(bundledPath, false, true, MainDbConnect());
    } catch (const dao::DaoError&) {
        StartupMessage("Can't open " + bundledPath);
        EndProgram();
        return false;
    }
    platform::SetMsgBoxOkText(StartupText(*bundled, kOkButton));
    // The database engine could not open the file there: no copy is made.
    if (!s.UserPath.isEmpty() && dao::PathTooLong(UserMainDbPath())) {
        StartupMessage(CantOpenMessage(UserMainDbPath(), bundled.get()));
        EndProgram();
        return false;
    }
    QString dbPath;
    try {
        dbPath = CreateUserDatabase(bundledPath, s.UserDataLockProblem.isEmpty());
    } catch (const UserDataFailure& failure) {
        StartupMessage(CantCreateMessage(failure, *bundled));
        EndProgram();
        return false;
    }
    // No file made in a folder that could not be locked: the bundled file
    // stands in for it, only read (it holds no rows of the user's).
    const bool bundledStandsIn = dbPath.isEmpty();
    if (bundledStandsIn) dbPath = bundledPath;
    // Program tables that could be neither updated nor renewed: the file
    // goes on as it is when its tables load, else the program ends saying so.
    QString goesOnAsItIs, cannotUse;
    UserDbOpening opening;
    try {
        if (bundledStandsIn) s.MainDb = dao::OpenDatabase(dbPath, false, true, MainDbConnect());
        else OpenUserMainDatabase(dbPath, *bundled, opening);
        if (!opening.updateFailure.isEmpty()) {
            goesOnAsItIs = CantUpdateMessage(dbPath, *bundled, opening.updateFailure);
            cannotUse = CantUseMessage(dbPath, *bundled, opening.updateFailure, opening.cause);
        }
        // A file only read that does not serve: why it was not renewed.
        const QString onlyRead = opening.unopenable.isEmpty() ? opening.readOnlyProblem : opening.unopenable;
        if (!onlyRead.isEmpty() && !s.UserDataLockProblem.isEmpty())
            cannotUse = CantOpenUnlockedMessage(dbPath, *bundled, onlyRead, s.UserDataLock);
        else if (!opening.unopenable.isEmpty())
            cannotUse = CantOpenReadOnlyMessage(dbPath, *bundled, opening.unopenable);
        else if (!opening.readOnlyProblem.isEmpty())
            cannotUse = CantUseMessage(dbPath, *bundled, opening.readOnlyProblem, RenewCause::FileReadOnly);
        if (!s.MainDb) throw dao::DaoError(dbPath, opening.updateFailure);
        platform::RunStartHook("data");
        const QString lockProblem =
            s.UserDataLockProblem.isEmpty() ? QString() : LockProblemMessage(s.UserDataLock, *bundled);
        bundled.reset();
        LoadTextTables();
        LoadWindowTables();
        if (!goesOnAsItIs.isEmpty()) StartupMessage(goesOnAsItIs);
        if (!opening.notice.isEmpty()) StartupMessage(opening.notice);
        if (!lockProblem.isEmpty()) StartupMessage(lockProblem);
        if (!AddPinyinFont()) throw StartupFailure{};
    } catch (const StartupFailure&) {
        EndProgram();
        return false;
    } catch (const UserDataFailure& failure) {  // no new file in place of one moved aside
        if (!opening.notice.isEmpty()) StartupMessage(opening.notice);
        StartupMessage(bundled ? CantCreateMessage(failure, *bundled) : failure.message);
        EndProgram();
        return false;
    } catch (const dao::FileInUseError&) {
        StartupMessage(InUseMessage(dbPath, bundled.get()));
        EndProgram();
        return false;
    } catch (const std::exception&) {
        // A file only read, whose tables do not load: why it was not renewed.
        if (cannotUse.isEmpty() && !opening.notice.isEmpty()) StartupMessage(opening.notice);
        StartupMessage(cannotUse.isEmpty() ? CantOpenMessage(dbPath, bundled.get()) : cannotUse);
        EndProgram();
        return false;
    }
    s.HelpFile = FindHelpFile();
    return true;
}

bool IsRelease2() { return MainBas().ReleaseVersion == "2.0"; }

void FixRelease(const QString& release) {
    MainBasState& s = MainBas();
    s.ReleaseVersion = release;
    s.WindowTitle = "Lumora " + s.ReleaseVersion;
    s.SettingsApp = "Lumora";
    s.SettingsSection = s.ReleaseVersion;
}

namespace {

// The quit asked from outside: the application's, once its main event loop
// runs; before that the start itself ends at its next step.
void QuitFromOutside() {
    if (MainBas().MainLoopRunning) QCoreApplication::quit();
}

// The toolkit cannot start on its platform: said on one line (before the
// main database is open, in English) instead of the toolkit's abort.
void TellStartFailure(const platform::StartFailure& why) {
    const QString display = why.display.isEmpty() ? QStringLiteral("(none: DISPLAY is not set)") : why.display;
    QString text;
    switch (why.kind) {
        case platform::StartFailure::DisplayUnreachable:
            text = UiString(kDisplayUnreachableText);
            if (text.isEmpty()) text = "The display %1 cannot be reached; the program has ended.";
            text = text.arg(codepage::ToProgramText(display));
            break;
        case platform::StartFailure::ServerRefused:
            text = UiString(kServerRefusedText);
            if (text.isEmpty()) text = "The X server of the display %1 refused the connection (%2); the program has ended.";
            text = text.arg(codepage::ToProgramText(display), codepage::ToProgramText(why.reason));
            break;
        case platform::StartFailure::ToolkitFailed:
            text = UiString(kToolkitFailedText);
            if (text.isEmpty()) text = "The toolkit could not start, and the program has ended. The toolkit says: %1";
            text = text.arg(codepage::ToProgramText(why.reason));
            break;
    }
    platform::TellOnStandardError(text, MainBas().WindowTitle);
}

// The main database that no shutdown closed: the program ended before its
// main window was ever loaded (a quit from outside during the logo).
void CloseMainDbLeftOpen() {
    MainBasState& s = MainBas();
    if (!s.MainDb) return;
    s.MainDb->Close();
    s.MainDb.reset();
}

}  // namespace

int RunProgram(const Edition& edition, int argc, char** argv, const QString& release) {
    // The entry has done these as its first steps; this makes sure of them
    // for any entry: standard input, output and error open, and from here on
    // a stop is remembered and never kills the program, and the start ends
    // in order at its next step.
    platform::OpenClosedStandardDescriptors();
    platform::CatchQuitSignals();
    SetCurrentEdition(edition);
    // The application object takes its own options ("-reverse", "-style
    // fusion" ...) out of argv: the command line is read before it does, so
    // that any command line at all skips the logo.
    ReadCommandLine(argc, argv);
    FixRelease(release);
    // Its look at the X display stays open until the toolkit has its own
    // connection: the server never resets between the two.
    auto startWatch = std::make_optional<platform::EndWhenToolkitCannotStart>(argc, argv, TellStartFailure);
    if (const std::optional<platform::StartFailure>& failed = startWatch->FailedAlready()) {
        TellStartFailure(*failed);
        return 1;  // nothing made yet
    }
    platform::RunStartHook("application");
    if (platform::QuitAskedFromOutside()) return 0;  // nothing made yet
    // Made before the toolkit looks for one, gone after it.
    const auto runtimeFolder = platform::PrivateRuntimeFolderWhenNone();
    QApplication app(argc, argv);
    startWatch.reset();
    platform::TakeQuitsFromOutside(QuitFromOutside);
    const platform::EndWhenDisplayLost endWhenDisplayLost(EndAfterLostDisplay);
    const platform::InstanceClaim claim = platform::AcquireSingleInstance();
    if (claim.kind == platform::InstanceClaim::HeldElsewhere) return 0;  // a second copy ends at once, silently
    if (platform::QuitAskedFromOutside()) return 0;  // the lock goes as the program ends
    if (claim.kind == platform::InstanceClaim::Unavailable) {
        MainBas().UserDataLockProblem = claim.folder + " (" + claim.reason + ")";
        MainBas().UserDataLock = claim;
    }
    platform::ConnectAccessibility();
    app.setWindowIcon(QIcon(QPixmap::fromImage(platform::LoadProgramIcon())));

    MainBasState& s = MainBas();
    s.BusyFlag = -1;
    platform::SetHourglass(true);
    platform::DoEvents();

    DecideLogo();
    if (s.NotPlayLogoAviFlag == -1) {
        s.LogoMode = 0;
        if (!InitData()) return 1;
        if (platform::QuitAskedFromOutside()) {  // the main window does not come up
            CloseMainDbLeftOpen();
            return 0;
        }
        MainFrm::Show();
    } else {
        s.LogoMode = -1;
        AboutFrm::Show();
    }
    s.SelectingFont = 0;
    if (s.ProgramEnded) return 1;
    s.MainLoopRunning = true;
    // A stop from outside during the start quits as soon as this loop runs.
    if (platform::QuitAskedFromOutside()) QTimer::singleShot(0, &app, platform::AnswerQuitFromOutside);
    const int code = app.exec();
    s.MainLoopRunning = false;
    CloseMainDbLeftOpen();
    // A setting changed after the orderly shutdown. Changes its box said were
    // not kept are not tried again: kept now (the lock file's removal frees a
    // block on a full disk), that box would have said what is not so.
    if (settings::ChangedSinceFlush() && !settings::FlushSettings()) TellSettingsNotKept();
    return s.ProgramEnded || s.NoteTextNotStored ? 1 : code;
}
