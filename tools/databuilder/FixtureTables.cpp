/*
 * Builds one main-database table from its real definition and fills it with rows given as text.
 * The table name is looked up among the shipped, user and tips definitions, and each header column
 * among that table's fields, ignoring case in both.
 */
#include "tools/databuilder/FixtureTables.h"

#include "tools/databuilder/MainSchema.h"
#include "tools/databuilder/TsvSource.h"

namespace databuilder {

namespace {

const TableDef& RequireTableDef(const QString& tableName) {
    auto matches = [&](const TableDef& table) { return table.name.compare(tableName, Qt::CaseInsensitive) == 0; };
    for (const auto* list : {&ShippedTextTables(), &UserTables()})
        for (const auto& table : *list)
            if (matches(table)) return table;
    if (matches(TipsTable())) return TipsTable();
    throw SourceError(tableName, 0, "the main database has no such table");
}

}  // namespace

void CreateMainTable(dao::Database& db, const QString& tableName, const QByteArray& tsv) {
    const TableDef& table = RequireTableDef(tableName);
    std::vector<dao::FieldDef> written;
    TsvTable rows;
    if (!tsv.isEmpty()) {
        rows = ParseTsv(tableName + " fixture", tsv);
        for (const QString& column : rows.Header()) {
            auto it = std::find_if(table.fields.begin(), table.fields.end(), [&](const dao::FieldDef& f) {
                return f.name.compare(column, Qt::CaseInsensitive) == 0;
            });
            if (it == table.fields.end())
                throw SourceError(tableName + " fixture", 0, "table has no field \"" + column + "\"");
            written.push_back(*it);
        }
    }
    // Comes after the header checks, so an unknown column leaves no table behind. The list of
    // written fields follows the header's order, not the table's; with empty text the table is
    // made without rows.
    CreateTableFromDef(db, table);
    if (!written.empty()) AppendRows(db, table.name, written, rows);
}

}  // namespace databuilder
