#pragma once
// Building the bundled main database "vorla.idx" without ever losing the
// user's rows an older one holds.
#include "platform/Dao.h"
#include "startup/UserDatabase.h"
#include "tools/databuilder/BuildContext.h"

#include <QString>
#include <QTextStream>
#include <functional>

namespace databuilder {

using ::kMainDbName;  // the program's name of the file
// Where a build goes while it is written.
inline constexpr const char* kBuildingName = "vorla.idx.building";
// Where an existing main database that cannot be read is moved: it may hold
// the user's rows.
inline constexpr const char* kUnreadableName = "vorla.idx.unreadable";

// Writes the shipped tables (texts, signs, books, syllables, tips) and the
// empty user tables into `db`.
void WriteMainTables(const BuildContext& ctx, dao::Database& db);

// Rows in the user tables ("BookMark", "MarkColor", "NotePad", "find") of the
// main database at `path`; -1 when the file cannot be opened or read, so the
// caller cannot tell and must keep it.
int CountUserRows(const QString& path, const QString& password);

// The stamp of a built file: the SHA-256 of its bytes, in hex. The builder
// stores it (table "buildstamp") after the program's tables are written, so
// that the program sees when a user's copy holds other program tables.
QString FileStamp(const QString& path);

enum class MainDbOutcome {
    Created,       // there was no main database
    Replaced,      // the old one held no user rows
    CarriedUser,   // the old one holds user rows: they are in the new one too
                   // (the program takes them over into the user's data folder)
    KeptAside,     // the old one could not be read: moved to vorla.idx.unreadable
};

// Builds into a fresh file, runs `extra` on it (the Bible texts step), stamps
// it, carries the user rows of an existing main database into it, then puts
// it in place. Reports what it did on `out`. Throws on any failure; the
// existing main database is never touched then.
MainDbOutcome BuildMainDatabase(const BuildContext& ctx, const QString& mainPassword,
                                const std::function<void(dao::Database&)>& extra,
                                QTextStream& out);

}  // namespace databuilder
