#include "startup/UserDatabase.h"

#include "platform/Dao.h"
#include "platform/ProgramHooks.h"
#include "platform/System.h"
#include "startup/Passwords.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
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

// A copy beside `path` that a killed run left, with its journal: SQLite
// would play that journal back into the next copy of the same name.
void RemoveLeftOverCopy(const QString& part) {
    QFile::remove(part + "-journal");
    QFile::remove(part);
}

// Makes a rename in the folder of `path` durable.
void SyncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool Rename(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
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

QString CreateUserDatabase(const QString& bundledPath) {
    const QString folder = platform::UserDataFolder();
    if (folder.isEmpty()) FailToCreate("the user's data folder", platform::UserDataFolderProblem());
    QString why;
    if (!platform::MakeUserDataFolder(&why)) FailToCreate(folder, why);
    const QString path = folder + kMainDbName;
    if (QFileInfo::exists(path)) return path;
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

void RenewUserDatabase(const QString& path, dao::Database& user, const QString& bundledPath) {
    const QString part = path + ".part";
    RemoveLeftOverCopy(part);
    try {
        CopyWholeFile(bundledPath, part, path);
        auto renewed = dao::OpenDatabase(part, true, false, MainDbConnect());
        renewed->BeginTrans();
        for (const QString& table : kUserTables) {
            if (!user.HasTable(table)) continue;  // the bundled file's empty one stays
            if (renewed->HasTable(table)) renewed->DropTable(table);
            renewed->CopyTable(user, table);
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
    // The user's rows are in the copy, made durable by its commit; the
    // rename puts it in place whole.
    if (!Rename(part, path)) {
        const QString reason = platform::SystemReason(errno);
        RemoveLeftOverCopy(part);
        throw RenewFailure(path, "cannot put the renewed copy in place (" + reason + ")", RenewCause::CopyNotMade);
    }
    SyncFolderOf(path);
}

bool UserFileReadOnly(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return false;  // opening it will say why
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(name.constData(), W_OK) != 0 && errno != ENOENT;
}

QString MoveUnreadableAside(const QString& path) {
    QString aside = path + ".unreadable";
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + ".unreadable-" + QString::number(n);
    // The journal first: left behind, SQLite would play it back into the
    // new file of the old name.
    const QString journal = path + "-journal";
    const bool hadJournal = QFileInfo::exists(journal);
    if (hadJournal && !Rename(journal, aside + "-journal")) FailToCreate(aside, platform::SystemReason(errno));
    if (!Rename(path, aside)) {
        const QString reason = platform::SystemReason(errno);
        if (hadJournal) Rename(aside + "-journal", journal);
        FailToCreate(aside, reason);
    }
    SyncFolderOf(path);
    return aside;
}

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
