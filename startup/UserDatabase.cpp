#include "startup/UserDatabase.h"

#include "platform/Dao.h"
#include "platform/ProgramHooks.h"
#include "platform/System.h"
#include "platform/WholeFiles.h"
#include "startup/Passwords.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The writers of these tables: BookMarkBas ("BookMark"), ColorBas
// ("MarkColor"), the notes ("NotePad") and FindHistory ("find").
const QStringList kUserTables{"BookMark", "MarkColor", "NotePad", "find"};

[[noreturn]] void FailToCreate(const QString& what, const QString& reason) {
    throw UserDataFailure{"Can't create " + what + (reason.isEmpty() ? QString() : " (" + reason + ")"), what, reason};
}

// Writes all of `block`. A write the filesystem takes only in part (a disk
// that fills up on the way) carries no error of its own: the rest is written
// again, and that write gives the system's reason.
void WriteWhole(QFile& target, const QByteArray& block) {
    qint64 written = 0;
    while (written < block.size()) {
        const qint64 now = target.write(block.constData() + written, block.size() - written);
        if (now <= 0)
            FailToCreate(target.fileName(), target.error() != QFileDevice::NoError ? target.errorString()
                                                                                 : QStringLiteral("the file was written only in part"));
        written += now;
    }
}

// Copies `from` into the new file `to` and makes it durable before it is
// put in place. Failures name `shownAs`, the name the user knows.
void CopyWholeFile(const QString& from, const QString& to, const QString& shownAs) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) FailToCreate(shownAs, source.errorString());
    QFile target(to);
    // The user's alone, read-write, whatever the bundled file's own mode.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) FailToCreate(shownAs, target.errorString());
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray block;
    try {
        while (!(block = source.read(1 << 20)).isEmpty()) WriteWhole(target, block);
    } catch (const UserDataFailure& failure) {
        FailToCreate(shownAs, failure.reason);
    }
    if (source.error() != QFileDevice::NoError) FailToCreate(shownAs, source.errorString());
    if (!target.flush()) FailToCreate(shownAs, target.errorString());
    if (::fsync(target.handle()) != 0) FailToCreate(shownAs, platform::SystemReason(errno));
}

// Why no data file can be at `path` as it stands: EISDIR for a folder, the
// system's reason for a name it cannot follow (ELOOP for a loop of links);
// 0 for a file, or for nothing there.
int UnusableName(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) return S_ISDIR(info.st_mode) ? EISDIR : 0;
    return errno == ENOENT ? 0 : errno;
}

// A copy beside `path` that a killed run left, with its journal: SQLite
// would play that journal back into the next copy of the same name.
void RemoveLeftOverCopy(const QString& part) {
    QFile::remove(part + "-journal");
    QFile::remove(part);
}

// Makes a rename in the folder of `path` durable.
void SyncFolderOf(const QString& path) { platform::FlushFolder(QFileInfo(path).absolutePath()); }

bool Rename(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Renames `from` to `to` unless something has that name (errno EEXIST
// then): never replaces what another made there since it was looked at.
bool RenameNoReplace(const QString& from, const QString& to) {
    errno = platform::RenameNoReplace(QFile::encodeName(from), QFile::encodeName(to));
    return errno == 0;
}

// "<path>.unreadable", then "<path>.unreadable-2" ...: the names a kept
// file of the user's gets, in order.
QString AsideName(const QString& path, int n) {
    return path + ".unreadable" + (n == 1 ? QString() : "-" + QString::number(n));
}

constexpr int kAsideNames = 1000;

// Gives the user's file `path` the first free name beside it that `keep`
// takes (a rename or a second link), trying the next name where one is
// taken; the name, or "" with errno set.
QString KeepUnderFreeName(const QString& path, const std::function<bool(const QString&)>& keep) {
    for (int n = 1; n <= kAsideNames; ++n) {
        const QString aside = AsideName(path, n);
        // A journal of that name would be played into it by SQLite.
        if (QFileInfo::exists(aside + "-journal") || QFileInfo(aside + "-journal").isSymLink()) continue;
        platform::RunHook(platform::Hooks().beforeKeepingAside);
        if (keep(aside)) return aside;
        if (errno != EEXIST) return QString();
    }
    errno = EEXIST;
    return QString();
}

// The cause of a failure of the renewal's data layer: whose file failed.
RenewCause CauseOf(const dao::DaoError& error, const QString& userPath, const QString& bundledPath) {
    if (error.Path() == userPath)
        return dynamic_cast<const dao::FileDamagedError*>(&error) ? RenewCause::UserTablesUnreadable
                                                                  : RenewCause::Other;
    if (error.Path() == bundledPath) return RenewCause::DataSetDamaged;
    return RenewCause::CopyNotMade;  // the new copy's own writes
}

}  // namespace

const QStringList& UserTables() { return kUserTables; }

bool IsUserTable(const QString& table) { return kUserTables.contains(table, Qt::CaseInsensitive); }

QString UserMainDbPath() { return platform::UserDataFolder() + kMainDbName; }

QString CreateUserDatabase(const QString& bundledPath, bool makeFile) {
    const QString folder = platform::UserDataFolder();
    if (folder.isEmpty()) {
        const QString problem = platform::UserDataFolderProblem();
        throw UserDataFailure{"Can't create the user's data folder (" + problem + ")", "the user's data folder",
                              problem, platform::UserDataFolderProblemKind()};
    }
    QString why;
    if (!platform::MakeUserDataFolder(&why)) {
        // Not to be made where the user may not write: the home is what to mend.
        if (const QString home = platform::UserDataFolderHome(); !home.isEmpty() && !QFileInfo(home).isDir()) {
            const bool exists = QFileInfo::exists(home);
            const QString what = exists ? " is not a folder: set HOME or LUMORA_DATA_DIR to a folder"
                                        : " does not exist: create it, or set HOME or LUMORA_DATA_DIR to a folder "
                                          "that does";
            throw UserDataFailure{"Can't create " + folder + " (" + why + "; the home folder " + home + what + ")",
                                  folder, why, platform::FolderProblem::None, home, exists};
        }
        FailToCreate(folder, why);
    }
    const QString path = folder + kMainDbName;
    // A folder under the name, or a name that leads nowhere (a loop of
    // links), holds no data of the user's, and none can be made there.
    if (const int error = UnusableName(path)) FailToCreate(path, platform::SystemReason(error));
    if (QFileInfo::exists(path)) return path;
    if (!makeFile) return QString();
    // Made beside it under another name and renamed: never a half copy under
    // the database's name.
    const QString part = path + ".part";
    RemoveLeftOverCopy(part);
    try {
        CopyWholeFile(bundledPath, part, path);
    } catch (const UserDataFailure&) {
        QFile::remove(part);
        throw;
    }
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        FailToCreate(path, "cannot put the copy in place");
    }
    SyncFolderOf(path);
    return path;
}

QString ReadStamp(dao::Database& db) {
    if (!db.HasTable(kStampTable)) return QString();
    auto rs = db.OpenRecordset(kStampTable, dao::dbOpenTable);
    const QString stamp = rs->Eof() ? QString() : rs->Fields(kStampField).Text();
    rs->Close();
    return stamp;
}

QString ProgramTablesProblem(dao::Database& user, dao::Database& bundled) {
    try {
        for (const QString& table : bundled.TableNames()) {
            if (IsUserTable(table)) continue;
            if (!user.HasTable(table)) return "missing table \"" + table + "\"";
            // Every row, so that a damaged page anywhere in the table shows now
            // rather than as a failure in the middle of the reading.
            auto rows = user.CreateQueryDef("", "select * from " + table)->OpenRecordset(dao::dbOpenForwardOnly);
            while (!rows->Eof()) rows->MoveNext();
            rows->Close();
        }
    } catch (const dao::FileInUseError&) {
        throw;
    } catch (const dao::DaoError& e) {
        return e.Reason();
    }
    return QString();
}

namespace {

// Puts the renewed copy `part` in place of `path`, whole. With `keepOld`,
// the file as it was stays beside it under a free name (returned): it gets
// that second name first, so that a process ending half way leaves the
// file under its own name, renewed or as it was.
QString PutRenewedCopyInPlace(const QString& part, const QString& path, bool keepOld) {
    QString kept;
    if (keepOld) {
        const QByteArray old = QFile::encodeName(path);
        kept = KeepUnderFreeName(path, [&](const QString& name) {
            return ::link(old.constData(), QFile::encodeName(name).constData()) == 0;
        });
        // A filesystem without second names: moved aside, then the copy in its place.
        if (kept.isEmpty() && errno != EEXIST) kept = KeepUnderFreeName(path, [&](const QString& name) {
            return RenameNoReplace(path, name);
        });
        if (kept.isEmpty()) {
            const QString reason = platform::SystemReason(errno);
            RemoveLeftOverCopy(part);
            throw RenewFailure(path, "cannot keep the file as it was beside the renewed one (" + reason + ")",
                               RenewCause::CopyNotMade);
        }
    }
    // The user's rows are in the copy, made durable by its commit; the
    // rename puts it in place whole.
    if (!Rename(part, path)) {
        const QString reason = platform::SystemReason(errno);
        RemoveLeftOverCopy(part);
        if (!kept.isEmpty() && !QFileInfo::exists(path)) Rename(kept, path);
        else if (!kept.isEmpty()) QFile::remove(kept);  // a second name of the file as it was
        throw RenewFailure(path, "cannot put the renewed copy in place (" + reason + ")", RenewCause::CopyNotMade);
    }
    SyncFolderOf(path);
    return kept;
}

}  // namespace

Renewal RenewUserDatabase(const QString& path, dao::Database& user, const QString& bundledPath) {
    const QString part = path + ".part";
    RemoveLeftOverCopy(part);
    Renewal renewal;
    try {
        CopyWholeFile(bundledPath, part, path);
        auto renewed = dao::OpenDatabase(part, true, false, MainDbConnect());
        renewed->BeginTrans();
        for (const QString& table : kUserTables) {
            if (!user.HasTable(table)) continue;  // the bundled file's empty one stays
            if (renewed->HasTable(table)) renewed->DropTable(table);
            // Every row that can still be read: a damaged page loses only its own rows.
            const dao::SalvagedRows salvaged = renewed->SalvageTable(user, table);
            renewal.rowsMissing = renewal.rowsMissing || salvaged.passedOver;
            renewal.unreadableRows += salvaged.unreadable;
        }
        renewed->CommitTrans();
        // A bundled file that is itself damaged renews nothing.
        if (const QString problem = renewed->IntegrityProblem(); !problem.isEmpty())
            throw RenewFailure(path, "the program's data is damaged: " + QString(problem).replace('\n', "; "),
                               RenewCause::DataSetDamaged);
        renewed->Close();
    } catch (const RenewFailure&) {
        RemoveLeftOverCopy(part);
        throw;
    } catch (const UserDataFailure& failure) {
        RemoveLeftOverCopy(part);
        throw RenewFailure(path, failure.reason.isEmpty() ? failure.message : failure.reason, RenewCause::CopyNotMade);
    } catch (const dao::DaoError& e) {
        RemoveLeftOverCopy(part);
        throw RenewFailure(path, e.Reason(), CauseOf(e, user.Path(), bundledPath));
    } catch (...) {
        RemoveLeftOverCopy(part);
        throw;
    }
    // Rows missing from the copy are still in the file as it was, for
    // another tool to try: that file is kept.
    renewal.keptAs = PutRenewedCopyInPlace(part, path, renewal.rowsMissing);
    return renewal;
}

bool UserFileReadOnly(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return false;  // opening it will say why
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(name.constData(), W_OK) != 0 && errno != ENOENT;
}

QString MoveUnreadableAside(const QString& path) {
    // The journal goes with the file: left behind, SQLite would play it back
    // into the new file of the old name.
    const QString journal = path + "-journal";
    const bool hadJournal = QFileInfo::exists(journal);
    const QString aside = KeepUnderFreeName(path, [&](const QString& name) {
        if (hadJournal && !RenameNoReplace(journal, name + "-journal")) return false;
        if (RenameNoReplace(path, name)) return true;
        const int error = errno;
        if (hadJournal) RenameNoReplace(name + "-journal", journal);
        errno = error;
        return false;
    });
    if (aside.isEmpty()) FailToCreate(AsideName(path, 1), platform::SystemReason(errno));
    SyncFolderOf(path);
    return aside;
}

void RemoveLeftOverRenewal(const QString& path) { RemoveLeftOverCopy(path + ".part"); }

bool UpdateProgramTables(dao::Database& db, dao::Database& bundled) {
    if (ReadStamp(db) == ReadStamp(bundled)) return false;
    db.BeginTrans();
    try {
        for (const QString& table : db.TableNames())
            if (!IsUserTable(table)) db.DropTable(table);
        for (const QString& table : bundled.TableNames()) {
            if (!IsUserTable(table))
                db.CopyTable(bundled, table);
            else if (!db.HasTable(table))  // a user table new in this data set starts empty
                db.CopyTable(bundled, table, false);
        }
        platform::RunHook(platform::Hooks().insideUserDataUpdate);
        db.CommitTrans();
    } catch (...) {
        if (db.InTrans()) db.Rollback();
        throw;
    }
    return true;
}
