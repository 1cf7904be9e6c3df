#pragma once
// Tab-separated data sources: one table a file, reviewed in diffs.
//
// Format:
//  - UTF-8 text (a leading byte-order mark is ignored), LF or CR LF line ends;
//  - lines starting with "#" and blank lines are skipped;
//  - the first other line is the header: the field names, tab-separated;
//  - every further line is one row with exactly as many tab-separated values;
//  - text values may write a tab as \t, a line break as \n and a backslash
//    as \\ (any other backslash stays as it is).
//
// A malformed row (wrong number of values, a number field that is not a
// number) is refused with SourceError naming the file and line, so a bad
// edit never turns into a quietly wrong data file.
#include "platform/Dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace databuilder {

class SourceError : public std::runtime_error {
public:
    SourceError(const QString& file, int line, const QString& reason);
    const QString& File() const { return file_; }
    int Line() const { return line_; }  // 0 when the fault is not on one line
    const QString& Reason() const { return reason_; }

private:
    QString file_;
    int line_;
    QString reason_;
};

struct TsvRow {
    int line = 0;              // line number in the source file, from 1
    QStringList values;        // unescaped, in header order
};

class TsvTable {
public:
    const QString& File() const { return file_; }
    const QStringList& Header() const { return header_; }
    const std::vector<TsvRow>& Rows() const { return rows_; }

    // Column index of a header field (any case); SourceError when absent.
    int Column(const QString& field) const;
    QString Text(const TsvRow& row, const QString& field) const;
    // SourceError naming the row's line when the value is not a whole number.
    qint64 Long(const TsvRow& row, const QString& field) const;
    double Number(const TsvRow& row, const QString& field) const;
    // The value typed as the field kind says (Long/Double parsed, text as is).
    QVariant Value(const TsvRow& row, const dao::FieldDef& field) const;

private:
    friend TsvTable ParseTsv(const QString&, const QByteArray&, const std::vector<dao::FieldDef>&,
                             const QStringList&);
    QString file_;
    QStringList header_;
    std::vector<TsvRow> rows_;
};

// Parses `content` (named `file` in messages). With `fields` given, the
// header must name exactly those fields plus the `noteColumns` (free text
// for reviewers, never written to a table), in any order, and every number
// field of every row must hold a number. Throws SourceError.
TsvTable ParseTsv(const QString& file, const QByteArray& content,
                  const std::vector<dao::FieldDef>& fields = {},
                  const QStringList& noteColumns = {});

// Reads and parses the file at `path`; a missing file is a SourceError too.
TsvTable ReadTsv(const QString& path, const std::vector<dao::FieldDef>& fields = {},
                 const QStringList& noteColumns = {});

// Appends every row of `source` to the open table recordset of `tableName`,
// writing the given fields (the table must already exist).
void AppendRows(dao::Database& db, const QString& tableName,
                const std::vector<dao::FieldDef>& fields, const TsvTable& source);

}  // namespace databuilder
