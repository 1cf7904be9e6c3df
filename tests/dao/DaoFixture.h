#pragma once
// Small data files for the database layer's tests and benchmark.
#include "platform/Dao.h"

#include <QString>

#include <functional>
#include <memory>

namespace daotest {

inline const QString kPassword = QStringLiteral("Fixture#Pw9");
inline QString Connect() { return QStringLiteral(";pwd=") + kPassword; }

// One sample verse row.
struct VerseRow {
    qint64 id;
    QString chpver;
    QString content;
};

// The rows of MakeSampleFile, in the order they were added (not key order).
const std::vector<VerseRow>& SampleVerses();

// Creates `path` with table "Verses" (id Long, chpver Text, content Memo,
// weight Double, note Text) holding SampleVerses(), index "PrimaryKey" on
// chpver (unique) and "Id" on id; and table "Titles" (chpver, title) with its
// own "PrimaryKey" on title. Left closed.
void MakeSampleFile(const QString& path);

// Creates `path` with table "Bible" of `rows` verse rows (id, chpver
// "chapter:verse", content of about 100 characters) and index "PrimaryKey"
// on chpver. Left closed.
void MakeVerseFile(const QString& path, int rows);

// The reason of the database error `action` throws; "<no error>" when it
// throws none.
QString ReasonOf(const std::function<void()>& action);

}  // namespace daotest
