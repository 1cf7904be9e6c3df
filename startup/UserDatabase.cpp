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

#include <unistd.h>

#include <cerrno>
#include <cstring>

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
// put in place.
void CopyWholeFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) FailToCreate(to, source.errorString());
    QFile target(to);
    // The user's alone, read-write, whatever the bundled file's own mode.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) FailToCreate(to, target.errorString());
    target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray block;
    while (!(block = source.read(1 << 20)).isEmpty()) WriteWhole(target, block);
    if (source.error() != QFileDevice::NoError) FailToCreate(to, source.errorString());
    if (!target.flush()) FailToCreate(to, target.errorString());
    if (::fsync(target.handle()) != 0) FailToCreate(to, platform::SystemReason(errno));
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
    QFile::remove(part);
    try {
        CopyWholeFile(bundledPath, part);
    } catch (const UserDataFailure&) {
        QFile::remove(part);
        throw;
    }
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        FailToCreate(path, "cannot put the copy in place");
    }
    return path;
}

QString ReadStamp(dao::Database& db) {
    if (!db.HasTable(kStampTable)) return QString();
    auto rs = db.OpenRecordset(kStampTable, dao::dbOpenTable);
    const QString stamp = rs->Eof() ? QString() : rs->Fields(kStampField).Text();
    rs->Close();
    return stamp;
}

void RenewUserDatabase(const QString& path, dao::Database& user, const QString& bundledPath) {
    const QString part = path + ".part";
    QFile::remove(part);
    try {
        CopyWholeFile(bundledPath, part);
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
            throw dao::DaoError(bundledPath, "damaged: " + problem);
        renewed->Close();
    } catch (const UserDataFailure& failure) {
        QFile::remove(part);
        throw dao::DaoError(path, failure.message);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // The user's rows are in the copy, made durable by its commit; the
    // rename puts it in place whole.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = platform::SystemReason(errno);
        QFile::remove(part);
        throw dao::DaoError(path, "cannot put the renewed copy in place (" + reason + ")");
    }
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
