#include "tools/databuilder/MainDatabase.h"

#include "tools/databuilder/MainSchema.h"
#include "tools/databuilder/TipsPictures.h"
#include "tools/databuilder/TsvSource.h"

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
    return source.Text(row, field);
}

// A key given twice would fail in the database without a line to fix; name it here.
void CheckUniqueKeys(const TsvTable& source, const TableDef& table) {
    for (const auto& index : table.indexes) {
        if (!index.unique) continue;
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
    for (const auto& table : UserTables()) CreateTableFromDef(db, table);
    db.EndBulk();
}

int CountUserRows(const QString& path, const QString& password) {
    try {
        auto db = dao::OpenDatabase(path, true, true, ";pwd=" + password);
        int rows = 0;
        for (const auto& table : UserTables()) {
            if (!db->HasTable(table.name)) continue;
            auto rs = db->OpenRecordset(table.name, dao::dbOpenTable);
            rows += rs->RecordCount();
            rs->Close();
        }
        db->Close();
        return rows;
    } catch (const dao::DaoError&) {
        return -1;
    }
}

MainDbOutcome BuildMainDatabase(const BuildContext& ctx, const QString& mainPassword,
                                const std::function<void(dao::Database&)>& extra,
                                QTextStream& out) {
    const QDir dataDir(ctx.dataDir);
    const QString finalPath = dataDir.filePath(kMainDbName);
    const QString buildingPath = dataDir.filePath(kBuildingName);
    const QString keptBuildPath = dataDir.filePath(kKeptBuildName);

    // A leftover of an interrupted build is ours to drop; it never holds user rows.
    QFile::remove(buildingPath);
    try {
        auto db = dao::CreateDatabase(buildingPath, mainPassword);
        WriteMainTables(ctx, *db);
        if (extra) extra(*db);
        db->Close();
    } catch (...) {
        QFile::remove(buildingPath);  // no half-built file is left to be taken for a data set
        throw;
    }

    auto moveInto = [&](const QString& target) {
        QFile::remove(target);
        if (!QFile::rename(buildingPath, target))
            throw dao::DaoError(target, "cannot move the new build into place");
    };

    if (!QFile::exists(finalPath)) {
        moveInto(finalPath);
        out << "Created " << finalPath << "\n";
        return MainDbOutcome::Created;
    }
    const int userRows = CountUserRows(finalPath, mainPassword);
    if (userRows == 0) {
        moveInto(finalPath);
        out << "Replaced " << finalPath << " (it held no user rows)\n";
        return MainDbOutcome::Replaced;
    }
    moveInto(keptBuildPath);
    if (userRows < 0)
        out << "Kept " << finalPath << ": it cannot be opened, so it may hold the user's data.\n";
    else
        out << "Kept " << finalPath << ": it holds " << userRows
            << " rows of the user's bookmarks, colour marks, notes or search history.\n";
    out << "The new main database is " << keptBuildPath << "\n";
    return MainDbOutcome::KeptUser;
}

}  // namespace databuilder
