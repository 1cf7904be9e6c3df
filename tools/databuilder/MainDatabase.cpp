/*
 * Builds the main database under a temporary name and puts it in place of the old one only when it
 * is complete. BuildMainDatabase first counts the rows in the old file's user tables; WriteBuild
 * then writes shipped tables, tips, empty user tables and the extra step's data, stamps the result
 * and copies the user's tables over when there are rows to keep. That count steers the rest: -1
 * means unreadable, 0 nothing to keep, more means rows to carry. If the build fails, its file is
 * removed and the old one stays.
 */
#include "tools/databuilder/MainDatabase.h"

#include "startup/UserDatabase.h"
#include "tools/databuilder/MainSchema.h"
#include "tools/databuilder/TipsPictures.h"
#include "tools/databuilder/TsvSource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace databuilder {

namespace {

QString MainSourcePath(const BuildContext& ctx, const QString& file) {
    return QDir(ctx.sourceDir).filePath("main/" + file);
}

// A key as the index compares it: numbers by value ("05" is 5).
QString KeyText(const TsvTable& source, const TsvRow& row, const TableDef& table, const QString& field) {
    for (const auto& def : table.fields)
        if (def.name.compare(field, Qt::CaseInsensitive) == 0) return source.Value(row, def).toString();
    // A field the table does not define is compared as plain text.
    return source.Text(row, field);
}

// A key given twice would fail in the database without a line to fix; name it here.
void CheckUniqueKeys(const TsvTable& source, const TableDef& table) {
    for (const auto& index : table.indexes) {
        if (!index.unique) continue;
        // Keys are compared as lists of parts, so ("a,b", "c") and ("a", "b,c") stay apart; the
        // value is the line to name in the error.
        QHash<QStringList, int> firstLine;
        for (const auto& row : source.Rows()) {
            QStringList key;
            for (const auto& field : index.fields) key << KeyText(source, row, table, field);
            const auto seen = firstLine.constFind(key);
            if (seen != firstLine.constEnd())
                throw SourceError(source.File(), row.line,
                                  QString("key \"%1\" of index \"%2\" is already on line %3")
                                      .arg(key.join(','), index.name).arg(*seen));
            firstLine.insert(key, row.line);
        }
    }
}

void WriteTextTable(const BuildContext& ctx, dao::Database& db, const TableDef& table) {
    // Read (and so check) the whole source before the table exists.
    const TsvTable source = ReadTsv(MainSourcePath(ctx, table.source), table.fields, table.noteColumns);
    CheckUniqueKeys(source, table);
    CreateTableFromDef(db, table);
    AppendRows(db, table.name, table.fields, source);
}

void WriteTips(const BuildContext& ctx, dao::Database& db) {
    const TableDef& table = TipsTable();
    const QString path = MainSourcePath(ctx, table.source);
    // The columns are read by their own list, not the table's fields: title and text are not
    // stored but drawn into the picture that goes into "photo".
    const TsvTable source = ReadTsv(path, {dao::FieldDef{"name"}, dao::FieldDef{"title"},
                                           dao::FieldDef{"text"}});
    CreateTableFromDef(db, table);
    auto rs = db.OpenRecordset(table.name, dao::dbOpenTable);
    QSet<QString> names;
    for (const auto& row : source.Rows()) {
        const QString name = source.Text(row, "name");
        if (name.isEmpty() || name.contains('.'))
            throw SourceError(path, row.line, "a tip name must be non-empty and hold no \".\"");
        if (names.contains(name)) throw SourceError(path, row.line, "tip \"" + name + "\" is named twice");
        names.insert(name);
        rs->AddNew();
        rs->Fields("name") = name;
        rs->Fields("photo") = DrawTipPicture(source.Text(row, "title"), source.Text(row, "text"));
        rs->Update();
    }
    rs->Close();
}

}  // namespace

void WriteMainTables(const BuildContext& ctx, dao::Database& db) {
    db.BeginBulk();
    for (const auto& table : ShippedTextTables()) WriteTextTable(ctx, db, table);
    WriteTips(ctx, db);
    // Created empty here; CarryUserTables may replace them later. Inside this namespace
    // UserTables() gives table definitions, while ::UserTables() further down gives table names.
    for (const auto& table : UserTables()) CreateTableFromDef(db, table);
    db.EndBulk();
}

int CountUserRows(const QString& path, const QString& password) {
    try {
        auto db = dao::OpenDatabase(path, true, true, ";pwd=" + password);
        int rows = 0;
        for (const QString& table : ::UserTables()) {
            if (!db->HasTable(table)) continue;
            auto rs = db->OpenRecordset(table, dao::dbOpenTable);
            rows += rs->RecordCount();
            rs->Close();
        }
        db->Close();
        return rows;
    } catch (const dao::DaoError&) {
        // Any database error, even halfway through the tables, gives -1 and not the count so far,
        // so a damaged file is not taken for one without user rows.
        return -1;
    }
}

QString FileStamp(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw dao::DaoError(path, "cannot read the built file: " + file.errorString());
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

void WriteStamp(dao::Database& db, const QString& stamp) {
    db.CreateTable(kStampTable, {{kStampField, dao::FieldType::Text}});
    auto rs = db.OpenRecordset(kStampTable, dao::dbOpenTable);
    rs->AddNew();
    rs->Fields(kStampField) = stamp;
    rs->Update();
    rs->Close();
}

// The user tables of the main database at `path`, rows and all, in place of
// the empty ones of the build.
void CarryUserTables(const QString& path, const QString& password, dao::Database& build) {
    auto old = dao::OpenDatabase(path, true, true, ";pwd=" + password);
    // All tables are carried or none: an error undoes the drops and copies before it is passed on.
    // A table the old file lacks stays as the build's empty one.
    build.BeginTrans();
    try {
        for (const QString& table : ::UserTables()) {
            if (!old->HasTable(table)) continue;
            if (build.HasTable(table)) build.DropTable(table);
            build.CopyTable(*old, table);
        }
        build.CommitTrans();
    } catch (...) {
        // Rolled back only while the transaction is open, as the error may come from CommitTrans
        // itself.
        if (build.InTrans()) build.Rollback();
        throw;
    }
    old->Close();
}

// The build, stamped, with the user rows of the existing main database.
void WriteBuild(const BuildContext& ctx, const QString& mainPassword, const QString& buildingPath,
                const QString& finalPath, int userRows, const std::function<void(dao::Database&)>& extra) {
    {
        // The inner scope closes and releases the database before its file is hashed.
        auto db = dao::CreateDatabase(buildingPath, mainPassword);
        WriteMainTables(ctx, *db);
        if (extra) extra(*db);
        db->Close();
    }
    // Taken before the stamp table and the user's rows go in, so it marks the built content alone
    // and is not the hash of the finished file.
    const QString stamp = FileStamp(buildingPath);
    auto db = dao::OpenDatabase(buildingPath, true, false, ";pwd=" + mainPassword);
    WriteStamp(*db, stamp);
    if (userRows > 0) CarryUserTables(finalPath, mainPassword, *db);
    db->Close();
}

}  // namespace

MainDbOutcome BuildMainDatabase(const BuildContext& ctx, const QString& mainPassword,
                                const std::function<void(dao::Database&)>& extra,
                                QTextStream& out) {
    const QDir dataDir(ctx.dataDir);
    const QString finalPath = dataDir.filePath(kMainDbName);
    const QString buildingPath = dataDir.filePath(kBuildingName);
    const bool existed = QFile::exists(finalPath);
    const int userRows = existed ? CountUserRows(finalPath, mainPassword) : 0;

    // A leftover of an interrupted build is ours to drop; it never holds user
    // rows. Nor does "vorla.idx.new", the build earlier builders left beside
    // a main database with user rows.
    QFile::remove(buildingPath);
    QFile::remove(dataDir.filePath("vorla.idx.new"));
    try {
        WriteBuild(ctx, mainPassword, buildingPath, finalPath, userRows, extra);
    } catch (...) {
        QFile::remove(buildingPath);  // no half-built file is left to be taken for a data set
        throw;
    }

    if (userRows < 0) {
        const QString aside = dataDir.filePath(kUnreadableName);
        // QFile::rename does not overwrite, so an older file set aside goes first; only the latest
        // one is kept.
        QFile::remove(aside);
        if (!QFile::rename(finalPath, aside)) throw dao::DaoError(finalPath, "cannot move it aside");
        out << "Moved " << finalPath << " to " << aside
            << ": it cannot be opened, so it may hold the user's data.\n";
    }
    // By now the user's rows, if any, are in the new build or the old file has been moved aside.
    // The old file has to go first because the rename fails on an existing target; after a move
    // aside there is nothing to remove.
    QFile::remove(finalPath);
    if (!QFile::rename(buildingPath, finalPath))
        throw dao::DaoError(finalPath, "cannot move the new build into place");
    // Asked first, because a missing file and one without user rows both have a count of 0. For an
    // existing file 0 gives Replaced, -1 KeptAside and, say, 12 CarriedUser.
    if (!existed) {
        out << "Created " << finalPath << "\n";
        return MainDbOutcome::Created;
    }
    if (userRows == 0) {
        out << "Replaced " << finalPath << " (it held no user rows)\n";
        return MainDbOutcome::Replaced;
    }
    if (userRows < 0) return MainDbOutcome::KeptAside;
    out << "Replaced " << finalPath << ", carrying its " << userRows
        << " rows of the user's bookmarks, colour marks, notes or search history: the program moves them into"
           " the user's data folder at its first start there.\n";
    return MainDbOutcome::CarriedUser;
}

}  // namespace databuilder
