#pragma once
// Building the main database "vorla.idx" without ever losing the user's rows.
#include "platform/Dao.h"
#include "tools/databuilder/BuildContext.h"

#include <QString>
#include <QTextStream>
#include <functional>

namespace databuilder {

inline constexpr const char* kMainDbName = "vorla.idx";
// Where a build goes while it is written, and where it stays when the
// existing main database must be kept.
inline constexpr const char* kBuildingName = "vorla.idx.building";
inline constexpr const char* kKeptBuildName = "vorla.idx.new";

// Writes the shipped tables (texts, signs, books, syllables, tips) and the
// empty user tables into `db`.
void WriteMainTables(const BuildContext& ctx, dao::Database& db);

// Rows in the user tables ("BookMark", "MarkColor", "NotePad", "find") of the
// main database at `path`; -1 when the file cannot be opened or read, so the
// caller cannot tell and must keep it.
int CountUserRows(const QString& path, const QString& password);

enum class MainDbOutcome {
    Created,   // there was no main database
    Replaced,  // the old one held no user rows
    KeptUser,  // the old one holds user rows (or could not be read): kept,
               // the new build is beside it as vorla.idx.new
};

// Builds into a fresh file, runs `extra` on it (the Bible texts step), then
// puts it in place unless the existing main database holds user rows.
// Reports what it did on `out`. Throws on any failure; the existing main
// database is never touched then.
MainDbOutcome BuildMainDatabase(const BuildContext& ctx, const QString& mainPassword,
                                const std::function<void(dao::Database&)>& extra,
                                QTextStream& out);

}  // namespace databuilder
