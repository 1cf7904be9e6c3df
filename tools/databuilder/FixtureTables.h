#pragma once
// Main-database tables for tests: the real fields and named indexes of a
// table, filled with the few rows a test needs, written as tab-separated text.
//
//   CreateMainTable(db, "volume", "id\ttablename\tchaptersum\n1\tGen\t50\n");
//
// The header may name any of the table's fields; the others stay empty.
#include "platform/Dao.h"

#include <QByteArray>
#include <QString>

namespace databuilder {

// Throws SourceError for a table the main database does not have, a header
// field the table lacks, or a malformed row.
void CreateMainTable(dao::Database& db, const QString& tableName, const QByteArray& tsv = {});

}  // namespace databuilder
