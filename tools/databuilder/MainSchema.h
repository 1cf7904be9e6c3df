#pragma once
// The tables of the main database "vorla.idx": their fields and named indexes
// as the program reads them, and where the shipped ones come from.
#include "platform/Dao.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace databuilder {

struct TableDef {
    QString name;
    std::vector<dao::FieldDef> fields;
    std::vector<dao::IndexDef> indexes;
    QString source;           // file under sources/main/; empty for user tables
    QStringList noteColumns;  // reviewer columns of the source, not written
};

// Shipped tables filled from text sources, in build order.
const std::vector<TableDef>& ShippedTextTables();
// "tips": pictures drawn by the builder from sources/main/tips.tsv.
const TableDef& TipsTable();
// The user's own tables, shipped empty.
const std::vector<TableDef>& UserTables();

// Creates the table and its indexes in `db`.
void CreateTableFromDef(dao::Database& db, const TableDef& table);

}  // namespace databuilder
