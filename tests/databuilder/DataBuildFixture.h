#pragma once
// Shared by the builder's tests: a Qt application for the tip pictures, the
// repository's sources, and a main database built once into a temporary folder.
#include "platform/Dao.h"
#include "tools/databuilder/BuildContext.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace databuilder_test {

inline const char* kTestPassword = "Test#Main#Pw";

// Makes sure a QGuiApplication exists (tip pictures need fonts).
void EnsureGuiApp();
// tools/databuilder/sources of this repository.
QString SourcesDir();
// A build context writing into `dataDir` from the repository's sources.
databuilder::BuildContext ContextFor(const QString& dataDir);
// The main database tables, written once per test run into a temporary
// folder, opened read-only.
dao::Database& BuiltMainDb();
// Every table of `db` as text, row by row in table order, for comparisons.
QString DumpTables(dao::Database& db);

}  // namespace databuilder_test
