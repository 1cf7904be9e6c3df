/*
 * Reads tab-separated UTF-8 text into a TsvTable and writes its rows to a database table. Blank
 * lines and lines starting with "#" are skipped, and the first line left is the header. ParseTsv
 * checks the header, the width of each row and the number fields, so such mistakes surface as a
 * SourceError before AppendRows opens a recordset. Values stay text in the table and are converted
 * by field type each time they are asked for.
 */
#include "tools/databuilder/TsvSource.h"

#include <QFile>

namespace databuilder {

namespace {

QString Describe(const QString& file, int line, const QString& reason) {
    if (line > 0) return QString("%1:%2: %3").arg(file).arg(line).arg(reason);
    return QString("%1: %2").arg(file, reason);
}

// Works from left to right and consumes both characters of an escape, so an escaped backslash
// followed by "t" gives a backslash and a "t", not a tab. Unknown escapes and a backslash at the
// end stay as they are.
QString Unescape(const QString& raw) {
    if (!raw.contains('\\')) return raw;
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == '\\' && i + 1 < raw.size()) {
            const QChar next = raw[i + 1];
            if (next == 't') { out += '\t'; ++i; continue; }
            if (next == 'n') { out += '\n'; ++i; continue; }
            if (next == '\\') { out += '\\'; ++i; continue; }
        }
        out += c;
    }
    return out;
}

bool IsNumberField(const dao::FieldDef& field) {
    return field.type == dao::FieldType::Long || field.type == dao::FieldType::Double;
}

// Compares names without regard to case or order. Note columns are required like fields, though
// AppendRows does not write them.
void CheckHeader(const TsvTable& table, int headerLine, const std::vector<dao::FieldDef>& fields,
                 const QStringList& noteColumns) {
    QStringList expected;
    for (const auto& f : fields) expected << f.name.toLower();
    for (const auto& n : noteColumns) expected << n.toLower();
    QStringList actual;
    for (const auto& h : table.Header()) actual << h.toLower();
    for (const auto& name : expected) {
        // The count is 0 for a missing name and 2 or more for a repeated one; both are refused,
        // since Column would only find the first.
        if (actual.count(name) != 1)
            throw SourceError(table.File(), headerLine,
                              QString("header must name the field \"%1\" once").arg(name));
    }
    for (const auto& name : actual) {
        if (!expected.contains(name))
            throw SourceError(table.File(), headerLine,
                              QString("header names an unknown field \"%1\"").arg(name));
    }
}

}  // namespace

SourceError::SourceError(const QString& file, int line, const QString& reason)
    : std::runtime_error(Describe(file, line, reason).toStdString()),
      file_(file), line_(line), reason_(reason) {}

int TsvTable::Column(const QString& field) const {
    for (int i = 0; i < header_.size(); ++i)
        if (header_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    throw SourceError(file_, 0, QString("no field \"%1\" in the header").arg(field));
}

QString TsvTable::Text(const TsvRow& row, const QString& field) const {
    // The index fits because ParseTsv refuses rows whose width differs from the header's.
    return row.values[Column(field)];
}

qint64 TsvTable::Long(const TsvRow& row, const QString& field) const {
    bool ok = false;
    const QString text = Text(row, field);
    // Blanks around the number are allowed, but an empty field fails the conversion, so number
    // fields can't be left empty.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw SourceError(file_, row.line,
                          QString("field \"%1\" must be a whole number, not \"%2\"").arg(field, text));
    return value;
}

double TsvTable::Number(const TsvRow& row, const QString& field) const {
    bool ok = false;
    const QString text = Text(row, field);
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        throw SourceError(file_, row.line,
                          QString("field \"%1\" must be a number, not \"%2\"").arg(field, text));
    return value;
}

QVariant TsvTable::Value(const TsvRow& row, const dao::FieldDef& field) const {
    switch (field.type) {
        case dao::FieldType::Long: return QVariant(Long(row, field.name));
        case dao::FieldType::Double: return QVariant(Number(row, field.name));
        case dao::FieldType::Binary:
            throw SourceError(file_, row.line, "picture fields cannot come from a text source");
        default: return QVariant(Text(row, field.name));
    }
}

TsvTable ParseTsv(const QString& file, const QByteArray& content,
                  const std::vector<dao::FieldDef>& fields, const QStringList& noteColumns) {
    TsvTable table;
    table.file_ = file;
    QString text = QString::fromUtf8(content);
    // A byte order mark left in place would become part of the first line, changing the first
    // field's name or hiding a leading "#".
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QStringList lines = text.split('\n');
    int headerLine = 0;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        // Skipped lines count too, so the number in an error matches the line in the file.
        const int lineNo = i + 1;
        // Tabs are blanks as well: a row whose fields are all empty is skipped, not stored.
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        const QStringList raw = line.split('\t');
        if (headerLine == 0) {
            headerLine = lineNo;
            for (const auto& name : raw) table.header_ << name.trimmed();
            // With no `fields` given, neither the header names nor the numbers are checked, and
            // any columns are accepted.
            if (!fields.empty()) CheckHeader(table, headerLine, fields, noteColumns);
            continue;
        }
        if (raw.size() != table.header_.size())
            throw SourceError(file, lineNo,
                              QString("row has %1 fields, the header names %2")
                                  .arg(raw.size()).arg(table.header_.size()));
        TsvRow row;
        row.line = lineNo;
        // Unescaping comes after the split at tabs, so an escaped tab becomes part of a value
        // instead of starting a new field.
        for (const auto& value : raw) row.values << Unescape(value);
        table.rows_.push_back(row);
        // The value is thrown away; the call is made for the error it throws on a bad number,
        // while the line is known.
        for (const auto& f : fields)
            if (IsNumberField(f)) table.Value(table.rows_.back(), f);
    }
    if (headerLine == 0) throw SourceError(file, 0, "no header line");
    return table;
}

TsvTable ReadTsv(const QString& path, const std::vector<dao::FieldDef>& fields,
                 const QStringList& noteColumns) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw SourceError(path, 0, "cannot read: " + f.errorString());
    return ParseTsv(path, f.readAll(), fields, noteColumns);
}

void AppendRows(dao::Database& db, const QString& tableName,
                const std::vector<dao::FieldDef>& fields, const TsvTable& source) {
    auto rs = db.OpenRecordset(tableName, dao::dbOpenTable);
    for (const auto& row : source.Rows()) {
        rs->AddNew();
        // Fields are set by name, so the column order of the source doesn't matter. They must be
        // set between AddNew and Update, which stores the new record.
        for (const auto& f : fields) rs->Fields(f.name) = source.Value(row, f);
        rs->Update();
    }
    rs->Close();
}

}  // namespace databuilder
