#pragma once
// The main database "vorla.idx" as the user holds it: one file in the user's
// data folder with the program's tables (interface texts, books, signs,
// verse counts, outlines, tips ...) and the user's own tables. The program's
// tables come from the bundled file of the installed data set, which the
// program only reads.
//
// What callers may rely on:
//  - UserTables() is the one list of the tables the user writes; every other
//    table of the main database is the program's;
//  - CreateUserDatabase makes the user's file from the bundled one only when
//    there is none yet (and not in a folder that could not be locked), and
//    puts it in place whole or not at all. The copy is
//    the whole file, so the user rows an older bundled file holds (the layout
//    where the user's rows lived beside the program) are taken over once;
//    the bundled file is never changed;
//  - UpdateProgramTables does nothing while the user's file carries the
//    bundled file's stamp; otherwise it replaces every program table from the
//    bundled file in one transaction and leaves the user tables as they are.
//    A failure, or the process ending half way, leaves the file as it was;
//  - RenewUserDatabase is the way left when the program tables cannot be
//    replaced inside the user's file (damaged, or changed from outside): a
//    new copy of the bundled file takes the user's tables, rows and all, and
//    replaces the file whole; rows on pages SQLite cannot read are left
//    out, and the file as it was is then kept beside the renewed one; a
//    failure leaves the file as it was and says why in terms of what the
//    user can do about it;
//  - no file of the user's is written while its write permission is taken
//    away (UserFileReadOnly), and none is ever deleted: a file SQLite cannot
//    read is only moved aside, whole, under a new name.
#include "platform/Dao.h"
#include "platform/System.h"

#include <QString>
#include <QStringList>

inline constexpr const char* kMainDbName = "vorla.idx";
// The table of one row whose text field "stamp" names the data build of the
// program's tables (written by the data builder; missing in older files).
inline constexpr const char* kStampTable = "buildstamp";
inline constexpr const char* kStampField = "stamp";

// "BookMark", "MarkColor", "NotePad" and "find": the bookmarks, colour marks,
// notes and search history.
const QStringList& UserTables();
bool IsUserTable(const QString& table);  // without regard to case

// The user's main database: platform::UserDataFolder() + "vorla.idx".
QString UserMainDbPath();

// A start-up step that failed; `message` says what to the user in English.
// A folder or file that could not be made is also named by `path`, with the
// system's `reason` (maybe ""), for the message in the interface's language.
struct UserDataFailure {
    QString message;
    QString path;
    QString reason;
    // No data folder could be named at all: why.
    platform::FolderProblem folderProblem = platform::FolderProblem::None;
    // The data folder lies in this home, which is no folder: the folder
    // could not be made for that. It is not there at all, or (homeExists) it
    // is something else, a file say.
    QString unusableHome;
    bool homeExists = false;
};

// Makes the user's data folder and, when it holds no main database yet, the
// database as a copy of `bundledPath`. Returns the database's path; "" where
// there is none and `makeFile` is false (the folder could not be locked:
// nothing would keep another program from making it at the same time).
// Throws UserDataFailure (also for a folder or a loop of links under the
// database's name, with the system's reason); nothing is left half made then.
QString CreateUserDatabase(const QString& bundledPath, bool makeFile = true);

// The stamp of `db`; "" when it has none.
QString ReadStamp(dao::Database& db);

// Brings the program tables of `db` (open read-write) to those of `bundled`
// when their stamps differ; true when it did. Throws dao::DaoError with `db`
// as it was before.
bool UpdateProgramTables(dao::Database& db, dao::Database& bundled);

// What keeps the program tables of `user` from serving: a program table of
// `bundled` missing there, or one whose rows cannot all be read; "" when
// every one reads.
QString ProgramTablesProblem(dao::Database& user, dao::Database& bundled);

// Why a renewal failed, by what the user can do about it.
enum class RenewCause {
    CopyNotMade,           // the new copy could not be written or put in place (folder, disk)
    DataSetDamaged,        // the bundled file is itself damaged
    UserTablesUnreadable,  // the user's own tables are damaged in the file
    FileReadOnly,          // the file is not to be written (UserFileReadOnly)
    Other,
};

class RenewFailure : public dao::DaoError {
public:
    RenewFailure(const QString& path, const QString& reason, RenewCause cause)
        : dao::DaoError(path, reason), cause_(cause) {}
    RenewCause Cause() const { return cause_; }

private:
    RenewCause cause_;
};

// What a renewal carried over of the user's rows.
struct Renewal {
    // Some user rows could not be read (on pages SQLite cannot read) and are
    // not in the renewed file; `unreadableRows` of them are known by the
    // tables' indexes (all of them, where the indexes read whole).
    bool rowsMissing = false;
    int unreadableRows = 0;
    // With rows missing, the name beside it under which the file as it was
    // is kept, whole ("vorla.idx.unreadable" ...); "" else.
    QString keptAs;
};

// Replaces the user's file `path` (open as `user`, not written meanwhile;
// maybe through dao::OpenToSalvage) by a copy of the bundled file
// `bundledPath` holding every user table of `user` with every row that can
// be read, and makes the folder's new entry durable. Where rows cannot be
// read, the file as it was is kept beside it under a name nothing had
// (MoveUnreadableAside's names). A copy a killed renewal left beside it is
// removed first. `user` must be closed by the caller before it is used
// again: it names the old file. Throws RenewFailure, naming `path`, with
// the file as it was.
Renewal RenewUserDatabase(const QString& path, dao::Database& user, const QString& bundledPath);

// Removes the copy and its journal that a renewal of `path` killed half way
// left beside it ("vorla.idx.part"); call only while holding the data
// folder's lock.
void RemoveLeftOverRenewal(const QString& path);

// True when the user's file `path` is not to be written: the system refuses
// it, or its owner took every write permission away (also from the
// superuser's view).
bool UserFileReadOnly(const QString& path);

// Moves the user's file `path`, which SQLite cannot read, aside unchanged
// under a name beside it that nothing has ("vorla.idx.unreadable", then
// "vorla.idx.unreadable-2" ...), its journal with it; the new name. What
// another made under a name meanwhile stays: the move takes the next name.
// Throws UserDataFailure with the file where it was.
QString MoveUnreadableAside(const QString& path);
