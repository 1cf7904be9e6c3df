#pragma once
// Access to the data set that the build wrote (${LUMORA_BUILD_DIR}/data), for
// the checks of the Bible texts on the real data.
#include "platform/Dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace builtdata {

struct VersionEntry {
    QStringList fields;  // the seven fields of its "version.txt" line, trimmed
    QString Id() const { return fields[0].toLower(); }
    bool Chinese() const { return fields[4].trimmed() == "1"; }
};

// The data folder of the build; empty when it was not built.
QString DataDir();

// The lines of "version.txt" split at ",".
std::vector<VersionEntry> ReadVersionList();

// The path of a version's database the way the program makes it; Chinese
// versions in "general/" (traditional) or "chinese/" (simplified).
QString VersionDbPath(const VersionEntry& v, bool simplified = false);

std::unique_ptr<dao::Database> OpenVersionDb(const QString& path);
std::unique_ptr<dao::Database> OpenMainDb();

// The verse table names of the 66 books, from table "volume".
std::array<QString, 67> BookTables(dao::Database& mainDb);

// Every value of a field, in the table's stored order.
QStringList Column(dao::Database& db, const QString& table, const QString& field);

}  // namespace builtdata
