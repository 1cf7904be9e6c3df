/*
 * Offers database files as databases, recordsets, fields and queries, carried out by SQLite. The
 * public objects check that their target is open and pass the call on to implementation objects;
 * failures are thrown as DaoError. Recordsets and queries share one DatabaseImpl, which holds the
 * connection, the table descriptions and a set of its live recordsets, detached before the
 * connection closes. Values travel as cells whose text is UTF-8, with program text converted at
 * the edge. Changes to the structure run in savepoints and end with a reload of the schema, after
 * which earlier references to table descriptions no longer hold.
 */
#include "platform/Dao.h"

#include "platform/CodePage.h"
#include "platform/DaoInternal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

namespace dao {

// ---------------------------------------------------------------- errors

DaoError::DaoError(const QString& path, const QString& reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), path_(path), reason_(reason) {}

// ---------------------------------------------------------------- values

namespace {

// A column's value; text and blobs either copied or pointing into the
// statement's own buffer (valid until the statement steps or resets).
Cell ReadColumn(sqlite3_stmt* stmt, int column, bool borrow) {
    Cell cell;
    // The data pointer is fetched by the caller before the size is asked for here. SQLite wants
    // that order, since fetching the text may convert the value and change its length.
    auto bytesOf = [&](const char* data) {
        const int size = sqlite3_column_bytes(stmt, column);
        cell.borrowed = borrow;
        return borrow ? QByteArray::fromRawData(data, size) : QByteArray(data, size);
    };
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        cell.kind = Cell::Integer;
        cell.i = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        cell.kind = Cell::Real;
        cell.d = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT:
        cell.kind = Cell::Text;
        cell.bytes = bytesOf(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        break;
    case SQLITE_BLOB:
        cell.kind = Cell::Blob;
        cell.bytes = bytesOf(static_cast<const char*>(sqlite3_column_blob(stmt, column)));
        break;
    default:
        break;
    }
    return cell;
}

}  // namespace

Cell CellFromColumn(sqlite3_stmt* stmt, int column) { return ReadColumn(stmt, column, false); }

// The cell points into SQLite's buffer, so it must be used up before the statement steps, resets
// or is finalized. CopyRows keeps to this by binding each cell at once, which copies the bytes.
Cell BorrowedCellFromColumn(sqlite3_stmt* stmt, int column) { return ReadColumn(stmt, column, true); }

Cell CellFromVariant(const QVariant& value) {
    Cell cell;
    // An invalid or null variant is stored as NULL. An empty string is still a valid variant and
    // is stored as empty text.
    if (!value.isValid() || value.isNull()) return cell;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        cell.kind = Cell::Integer;
        cell.i = value.toLongLong();
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        cell.kind = Cell::Real;
        cell.d = value.toDouble();
        break;
    case QMetaType::QByteArray:
        cell.kind = Cell::Blob;
        cell.bytes = value.toByteArray();
        break;
    default:
        cell.kind = Cell::Text;
        // A string is taken to be program text and turned into Unicode first, so the file holds
        // UTF-8 whichever text form the program runs with. Bytes given as a QByteArray are stored
        // untouched as a blob.
        cell.bytes = codepage::ToUnicode(value.toString()).toUtf8();
        break;
    }
    return cell;
}

// Parameters count from 1, while the columns of a result count from 0. SQLITE_TRANSIENT makes
// SQLite take its own copy, needed because a cell may be borrowed or a temporary that is gone
// before the statement runs. The SQLite result code is returned, not thrown.
int BindCell(sqlite3_stmt* stmt, int index, const Cell& cell) {
    switch (cell.kind) {
    case Cell::Integer: return sqlite3_bind_int64(stmt, index, cell.i);
    case Cell::Real: return sqlite3_bind_double(stmt, index, cell.d);
    case Cell::Text:
        return sqlite3_bind_text(stmt, index, cell.bytes.constData(), static_cast<int>(cell.bytes.size()),
                                 SQLITE_TRANSIENT);
    case Cell::Blob:
        return sqlite3_bind_blob(stmt, index, cell.bytes.constData(), static_cast<int>(cell.bytes.size()),
                                 SQLITE_TRANSIENT);
    case Cell::Null: break;
    }
    return sqlite3_bind_null(stmt, index);
}

// Doubles the quotes inside the name, so that a name such as a"b becomes "a""b" and stays one
// identifier in the SQL.
QString QuoteName(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

QString FormatReal(double d) { return QString::number(d, 'g', 15); }

// A text value read as a number: blank is 0, anything else must be a number.
double TextAsNumber(const RecordsetImpl& rs, int column, const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8).trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    // Reads numbers in the C locale whatever the system's settings: "12.5" is a number, "12,5" and
    // "12a" fail.
    const double d = text.toDouble(&ok);
    if (!ok) rs.Fail(QStringLiteral("field \"%1\" holds text that is not a number").arg(rs.ColumnName(column)));
    return d;
}

double CellNumber(const RecordsetImpl& rs, int column, const Cell& cell) {
    switch (cell.kind) {
    case Cell::Integer: return static_cast<double>(cell.i);
    case Cell::Real: return cell.d;
    case Cell::Text: return TextAsNumber(rs, column, cell.bytes);
    // Fail throws, so this case does not run on into the next one. NULL, in contrast, counts as 0.
    case Cell::Blob: rs.Fail(QStringLiteral("field \"%1\" holds bytes, not a number").arg(rs.ColumnName(column)));
    case Cell::Null: break;
    }
    return 0;
}

// Stored text as the program's text. Text that is plain ASCII (identities,
// places, English verses) reads the same in every program text form and is
// widened directly: most fields read in bulk are, and decoding them as UTF-8
// costs more than the widening.
bool IsAscii(QByteArrayView stored) {
    const qsizetype n = stored.size();
    const char* bytes = stored.data();
    qsizetype i = 0;
    // Eight bytes are tested at a time: the mask picks the top bit of each, which is set in a
    // non-ASCII byte. memcpy is used because the data need not be aligned. A text of 11 bytes
    // takes one such step, and the loop below looks at the last 3.
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    unsigned char high = 0;
    for (; i < n; ++i) high |= static_cast<unsigned char>(bytes[i]);
    return high < 0x80;
}

QString ProgramTextOf(QByteArrayView stored) {
    if (!stored.isEmpty() && IsAscii(stored)) return QString::fromLatin1(stored);
    return codepage::ToProgramText(QString::fromUtf8(stored));
}

}  // namespace

// Blobs are read as UTF-8 text like text values. NULL gives an empty text too, so a caller that
// must tell the two apart has to ask IsNull.
QString CellText(const Cell& cell) {
    switch (cell.kind) {
    case Cell::Integer: return QString::number(cell.i);
    case Cell::Real: return FormatReal(cell.d);
    case Cell::Text:
    case Cell::Blob: return ProgramTextOf(cell.bytes);
    case Cell::Null: break;
    }
    return QString(QLatin1String(""));
}

// ---------------------------------------------------------------- FieldRef

namespace {

// The current row's `column` as SQLite holds it on a live row (until the row
// moves); null when the row is not live. One column call, then cheap value
// calls: the value is read on this thread only.
sqlite3_value* LiveValue(const RecordsetImpl& rs, int column) {
    sqlite3_stmt* stmt = rs.LiveRow();
    return stmt ? sqlite3_column_value(stmt, column) : nullptr;
}

// The stored text of the current row's `column` when SQLite holds it as text
// on a live row (borrowed from SQLite's buffer until the row moves); else none.
std::optional<QByteArrayView> LiveText(const RecordsetImpl& rs, int column) {
    sqlite3_value* value = LiveValue(rs, column);
    if (!value || sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QByteArrayView(data, sqlite3_value_bytes(value));
}

}  // namespace

// Text on a live row is converted straight from SQLite's buffer; numbers, blobs and rows that are
// not live go the longer way through Read and a cell.
QString FieldRef::Text() const {
    rs_->RequireOpen();
    if (const auto stored = LiveText(*rs_, column_)) return ProgramTextOf(*stored);
    return CellText(rs_->Read(column_));
}

// Saves the conversion when consecutive rows hold the same text: the stored bytes are compared
// with those of the last call. The result refers to the cache's own string, so the next call with
// the same cache may change it.
const QString& FieldRef::Text(TextCache& cache) const {
    rs_->RequireOpen();
    const auto stored = LiveText(*rs_, column_);
    if (stored && cache.valid && *stored == cache.stored) return cache.text;
    cache.text = stored ? ProgramTextOf(*stored) : CellText(rs_->Read(column_));
    // Only text from a live row can be compared next time. After a number or a cell from Read the
    // cache counts as invalid, and the next call converts afresh.
    cache.valid = bool(stored);
    // Copied, because the view dies as soon as the row moves, while the cache lives on.
    if (stored) cache.stored = stored->toByteArray();
    return cache.text;
}

// An integer is returned as stored. Other values go through CellNumber and are rounded: 2.5 gives
// 2, 3.5 gives 4, the text "7.5" gives 8, and NULL or blank text gives 0.
qint64 FieldRef::Long() const {
    rs_->RequireOpen();
    if (sqlite3_value* value = LiveValue(*rs_, column_); value && sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    const Cell& cell = rs_->Read(column_);
    if (cell.kind == Cell::Integer) return cell.i;
    // Whole numbers round half to even, as the program's numbers always did.
    const double rounded = std::nearbyint(CellNumber(*rs_, column_, cell));
    // Checked first: converting NaN or a value beyond 64 bits is undefined.
    if (!(rounded >= -0x1p63 && rounded < 0x1p63)) {
        // The limits are uneven on purpose: -2^63 still fits into 64 bits, while 2^63 is exact as
        // a double but one too large. NaN fails both comparisons, so the negated test catches it
        // as well.
        rs_->Fail(QStringLiteral("field \"%1\" holds a number outside the whole-number range").arg(rs_->ColumnName(column_)));
    }
    return static_cast<qint64>(rounded);
}

namespace {

// Reads at most nine digits, so the largest result is 999999999 and the int cannot overflow.
// "12:34" gives 12; a text that starts with a letter, a blank or a minus sign gives 0.
int LeadingDigits(QByteArrayView text) {
    int number = 0;
    for (qsizetype i = 0; i < text.size() && i < 9; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

// The length in bytes, which for ASCII is also the length in characters. -1 means unknown: the row
// is not live, the value is not text, or it has a non-ASCII character. An empty text gives 0.
qsizetype FieldRef::AsciiLength() const {
    rs_->RequireOpen();
    if (const auto stored = LiveText(*rs_, column_); stored && IsAscii(*stored)) return stored->size();
    return -1;
}

// Works on the stored bytes and so needs no conversion to program text. A number is read as its
// text: 12.7 gives 12, while -5 gives 0 because of its sign. NULL gives 0.
int FieldRef::LeadingNumber() const {
    rs_->RequireOpen();
    if (const auto stored = LiveText(*rs_, column_)) return LeadingDigits(*stored);
    const Cell& cell = rs_->Read(column_);
    // Text and bytes as stored; a number as its text.
    if (cell.kind == Cell::Text || cell.kind == Cell::Blob) return LeadingDigits(cell.bytes);
    return LeadingDigits(CellText(cell).toUtf8());
}

double FieldRef::Number() const {
    rs_->RequireOpen();
    return CellNumber(*rs_, column_, rs_->Read(column_));
}

// A borrowed cell is copied in full, since its buffer goes with the row; a cell that owns its
// bytes can simply share them. Numbers come back as their text and NULL as no bytes.
QByteArray FieldRef::Bytes() const {
    rs_->RequireOpen();
    const Cell& cell = rs_->Read(column_);
    switch (cell.kind) {
    case Cell::Integer: return QByteArray::number(cell.i);
    case Cell::Real: return FormatReal(cell.d).toLatin1();
    case Cell::Text:
    case Cell::Blob: return cell.borrowed ? QByteArray(cell.bytes.constData(), cell.bytes.size()) : cell.bytes;
    case Cell::Null: break;
    }
    return {};
}

bool FieldRef::IsNull() const {
    rs_->RequireOpen();
    return rs_->Read(column_).kind == Cell::Null;
}

// Text comes back as program text, unlike Bytes, which gives it as stored. The blob is copied out
// of a borrowed cell for the same reason as there.
QVariant FieldRef::Value() const {
    rs_->RequireOpen();
    const Cell& cell = rs_->Read(column_);
    switch (cell.kind) {
    case Cell::Integer: return QVariant(cell.i);
    case Cell::Real: return QVariant(cell.d);
    case Cell::Text: return QVariant(ProgramTextOf(cell.bytes));
    case Cell::Blob: return QVariant(cell.borrowed ? QByteArray(cell.bytes.constData(), cell.bytes.size()) : cell.bytes);
    case Cell::Null: break;
    }
    return {};
}

// Goes round program text for text and blobs, so characters that GBK lacks survive. Other values
// have only ASCII digits and signs and can take the usual way.
QString FieldRef::UnicodeText() const {
    rs_->RequireOpen();
    const Cell& cell = rs_->Read(column_);
    if (cell.kind == Cell::Text || cell.kind == Cell::Blob) return QString::fromUtf8(cell.bytes.constData(), cell.bytes.size());
    return codepage::ToUnicode(CellText(cell));
}

// The counterpart of UnicodeText: stores the string as UTF-8 directly, where Set would treat it as
// program text and decode it.
void FieldRef::SetUnicodeText(const QString& unicode) {
    rs_->RequireOpen();
    Cell cell;
    cell.kind = Cell::Text;
    cell.bytes = unicode.toUtf8();
    rs_->Write(column_, cell);
}

void FieldRef::Set(const QVariant& value) {
    rs_->RequireOpen();
    rs_->Write(column_, CellFromVariant(value));
}

// ---------------------------------------------------------------- RecordsetImpl

RecordsetImpl::RecordsetImpl(std::shared_ptr<DatabaseImpl> db) : db_(std::move(db)) {
    // Registered so that DatabaseImpl::Close can reach the recordset. The shared pointer keeps the
    // DatabaseImpl object alive for as long as the recordset, even after the database was closed.
    db_->recordsets.insert(this);
}

RecordsetImpl::~RecordsetImpl() { db_->recordsets.erase(this); }

void RecordsetImpl::Fail(const QString& reason) const { db_->Fail(reason); }

void RecordsetImpl::RequireOpen() const {
    // closed_ is set both when the recordset is closed and when its database is; the connection
    // pointer tells which message is right.
    if (closed_) Fail(db_->db ? QStringLiteral("the recordset is closed") : QStringLiteral("the database is closed"));
}

int RecordsetImpl::ColumnOf(const QString& fieldName) const {
    // The first name that matches without regard to case wins, and a missing one throws. Names are
    // searched on each call; a FieldRef keeps the number found, so holding on to it saves the
    // search.
    const QStringList names = ColumnNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    }
    Fail(QStringLiteral("missing field \"%1\"").arg(fieldName));
}

// From here to Delete are the answers of a kind of recordset that lacks the operation; a kind that
// has it must override them. CancelUpdate does nothing instead of failing, as there is never an
// edit to drop.
void RecordsetImpl::SetIndex(const QString&) { Fail(QStringLiteral("an index needs a table recordset")); }
void RecordsetImpl::Seek(const QString&, const QVariant&) { Fail(QStringLiteral("Seek needs a table recordset")); }
QStringList RecordsetImpl::SeekEach(const QStringList&, int, std::vector<bool>*) {
    Fail(QStringLiteral("SeekEach needs a lookup"));
}
void RecordsetImpl::Write(int, Cell) { Fail(QStringLiteral("a snapshot is read-only")); }
void RecordsetImpl::AddNew() { Fail(QStringLiteral("a snapshot is read-only")); }
void RecordsetImpl::Edit() { Fail(QStringLiteral("a snapshot is read-only")); }
void RecordsetImpl::Update() { Fail(QStringLiteral("a snapshot is read-only")); }
void RecordsetImpl::CancelUpdate() {}
void RecordsetImpl::Delete() { Fail(QStringLiteral("a snapshot is read-only")); }

void RecordsetImpl::Close() {
    if (closed_) return;
    ReleaseStatements();
    closed_ = true;
    db_->recordsets.erase(this);
}

// Close without the removal from the set: DatabaseImpl::Close calls this while it walks the
// recordsets and empties the set itself afterwards.
void RecordsetImpl::Detach() {
    ReleaseStatements();
    closed_ = true;
}

// ---------------------------------------------------------------- Recordset

Recordset::Recordset(std::unique_ptr<RecordsetImpl> impl) : impl_(std::move(impl)) {}
Recordset::~Recordset() = default;

// These wrappers check for an open recordset first, so the implementations may count on a live
// connection. Close alone skips the check and can be called twice.
void Recordset::SetIndex(const QString& indexName) { impl_->RequireOpen(); impl_->SetIndex(indexName); }
void Recordset::Seek(const QString& comparison, const QVariant& key) {
    impl_->RequireOpen();
    impl_->Seek(comparison, key);
}
bool Recordset::NoMatch() const { impl_->RequireOpen(); return impl_->NoMatch(); }
QStringList Recordset::SeekEach(const QStringList& keys, const QString& fieldName, std::vector<bool>* found) {
    impl_->RequireOpen();
    return impl_->SeekEach(keys, impl_->ColumnOf(fieldName), found);
}
bool Recordset::Eof() const { impl_->RequireOpen(); return impl_->Eof(); }
bool Recordset::Bof() const { impl_->RequireOpen(); return impl_->Bof(); }
void Recordset::MoveFirst() { impl_->RequireOpen(); impl_->MoveFirst(); }
void Recordset::MoveNext() { impl_->RequireOpen(); impl_->MoveNext(); }
void Recordset::MovePrevious() { impl_->RequireOpen(); impl_->MovePrevious(); }
void Recordset::MoveLast() { impl_->RequireOpen(); impl_->MoveLast(); }
int Recordset::RecordCount() const { impl_->RequireOpen(); return impl_->RecordCount(); }

FieldRef Recordset::Fields(const QString& fieldName) {
    impl_->RequireOpen();
    // The reference holds a plain pointer to the implementation and must not outlive this
    // Recordset.
    return FieldRef(impl_.get(), impl_->ColumnOf(fieldName));
}

QStringList Recordset::FieldNames() const { impl_->RequireOpen(); return impl_->ColumnNames(); }

void Recordset::AddNew() { impl_->RequireOpen(); impl_->AddNew(); }
void Recordset::Edit() { impl_->RequireOpen(); impl_->Edit(); }
void Recordset::Update() { impl_->RequireOpen(); impl_->Update(); }
void Recordset::CancelUpdate() { impl_->RequireOpen(); impl_->CancelUpdate(); }
void Recordset::Delete() { impl_->RequireOpen(); impl_->Delete(); }
void Recordset::Close() { impl_->Close(); }

// ---------------------------------------------------------------- QueryDef

QueryDef::QueryDef(std::shared_ptr<DatabaseImpl> db, QString sql) : db_(std::move(db)), sql_(std::move(sql)) {}
QueryDef::~QueryDef() = default;

std::unique_ptr<Recordset> QueryDef::OpenRecordset(int type) {
    // After Close the query no longer knows its database, so this error carries no path.
    if (!db_) throw DaoError(QString(), QStringLiteral("the query is closed"));
    db_->RequireOpen();
    if (type != dbOpenSnapshot && type != dbOpenForwardOnly)
        db_->Fail(QStringLiteral("a query opens only as a snapshot (type 4) or forward-only (type 8), not type %1").arg(type));
    // The SQL is kept as program text and translated at each opening, against the tables as they
    // are at that moment.
    const TranslatedQuery query = TranslateQuery(*db_, codepage::ToUnicode(sql_));
    if (type == dbOpenForwardOnly) return std::unique_ptr<Recordset>(new Recordset(MakeForwardOnly(db_, query.sql, query.params)));
    return std::unique_ptr<Recordset>(new Recordset(MakeSnapshot(db_, query.sql, query.params)));
}

// Gives up just the query's share of the database; recordsets opened from it hold their own and go
// on working.
void QueryDef::Close() { db_.reset(); }

// ---------------------------------------------------------------- DatabaseImpl

DatabaseImpl::~DatabaseImpl() { Close(); }

void DatabaseImpl::Fail(const QString& reason) const { throw DaoError(path, reason); }

// Turns the connection's last error into an exception and never returns, which callers rely on. It
// must be called before another SQLite call on the connection replaces that error.
void DatabaseImpl::FailSqlite(const QString& what) const {
    if (!db) Fail(what);
    // The mask strips SQLite's extended code: a write error, 778, becomes 10, which is
    // SQLITE_IOERR. A full disk has no system error of its own in SQLite, so ENOSPC stands in for
    // it; errors that do not come from the system clear the value.
    switch (sqlite3_errcode(db) & 0xff) {
    case SQLITE_FULL: lastSystemError = ENOSPC; break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: lastSystemError = sqlite3_system_errno(db); break;
    default: lastSystemError = 0; break;
    }
    switch (sqlite3_errcode(db) & 0xff) {
    // Damage gets its own exception type, so that SalvageTable can forgive it where other errors
    // must still stop the work.
    case SQLITE_NOTADB: throw FileDamagedError(path, QStringLiteral("not a database"));
    case SQLITE_CORRUPT:
        throw FileDamagedError(path, what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
    case SQLITE_BUSY:
    case SQLITE_LOCKED: Fail(QStringLiteral("the file is in use"));
    case SQLITE_READONLY: Fail(QStringLiteral("the database is open read-only"));
    default: break;
    }
    Fail(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

void DatabaseImpl::RequireOpen() const {
    if (!db) Fail(QStringLiteral("the database is closed"));
}

void DatabaseImpl::RequireWritable() const {
    RequireOpen();
    if (readOnly) Fail(QStringLiteral("the database is open read-only"));
    // SQLite checks this only when it makes a journal, which a connection
    // in exclusive locking mode keeps open: it would write on, unseen.
    if (!inTrans && bulkDepth == 0 && FileGone()) Fail(QLatin1String(kFileGoneReason));
}

// Asks SQLite whether the opened file has been moved, renamed or deleted since. Where the file
// layer cannot answer, the file counts as present.
bool DatabaseImpl::FileGone() const {
    int moved = 0;
    return db && sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// A statement with `keep` is held for the connection's life, and the flag tells SQLite to expect
// that. Such statements have to be finalized in Close. Only the first statement of the text is
// compiled, unlike Exec, which runs several in a row.
Statement DatabaseImpl::Prepare(const QString& sql, bool keep) const {
    RequireOpen();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()),
                                      keep ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        FailSqlite(QStringLiteral("cannot read the database"));
    }
    return Statement(stmt);
}

void DatabaseImpl::Exec(const QString& sql) const {
    RequireOpen();
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        FailSqlite(QStringLiteral("cannot change the database"));
}

namespace {

// SQLite's rule for a declared type: "INT" first, then "CHAR", "CLOB" or "TEXT".
bool HasTextAffinity(const char* declared) {
    // The order decides: CHARINT holds both words and counts as an integer type, VARCHAR(20) as
    // text. A column declared without a type may give null here and is not text.
    const QByteArray type = QByteArray(declared ? declared : "").toUpper();
    if (type.contains("INT")) return false;
    return type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT");
}

// The bookkeeping tables are left out of the table list by this, and CreateTable refuses their
// names.
bool IsInternalTable(const QString& name) {
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           name.compare(QLatin1String(kMetaTable), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String(kIndexTable), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Reads only the table names; fields and indexes follow when FindTable first needs them. The whole
// list is rebuilt, so pointers and references to a TableInfo taken before are dead afterwards.
void DatabaseImpl::LoadSchema() {
    tables_.clear();
    // Dropped by hand, because data_version does not move for changes made through this same
    // connection, and the kept list would go on looking current.
    indexList_.reset();
    tableByKey_.clear();
    Statement stmt = Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    ResetOnExit reset(stmt.get());
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
        if (IsInternalTable(name)) continue;
        // Entered before the push, while the size is still the index the new table is about to
        // get.
        tableByKey_.insert(name.toCaseFolded(), static_cast<int>(tables_.size()));
        TableInfo table;
        table.name = name;
        tables_.push_back(std::move(table));
    }
    if (rc != SQLITE_DONE) FailSqlite(QStringLiteral("cannot read the list of tables"));
}

namespace {

// `fields` as columns of `table`; false when one is missing (or none given).
bool ColumnsOf(const TableInfo& table, const QStringList& fields, std::vector<int>& columns) {
    // On failure `columns` may be left partly filled; a second try with other names starts clean
    // because of this line.
    columns.clear();
    for (const QString& field : fields) {
        const int column = table.FindColumn(field);
        if (column < 0) return false;
        columns.push_back(column);
    }
    return !columns.empty();
}

}  // namespace

// The fields come in key order, which seqno gives and a multi-field index depends on. An
// expression in an index has no name and comes out empty, so ColumnsOf then rejects the index. An
// unknown index gives an empty list.
QStringList DatabaseImpl::RealIndexFields(const TableInfo& table, const QString& sqlName) const {
    Statement stmt = Prepare(QStringLiteral("SELECT info.name FROM sqlite_master AS m, pragma_index_info(m.name) AS info "
                                            "WHERE m.type = 'index' AND m.name = ?1 AND m.tbl_name = ?2 ORDER BY info.seqno"));
    const QByteArray name = sqlName.toUtf8();
    const QByteArray tableName = table.name.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt.get(), 2, tableName.constData(), static_cast<int>(tableName.size()), SQLITE_TRANSIENT);
    QStringList fields;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        fields << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    if (rc != SQLITE_DONE) FailSqlite(QStringLiteral("cannot read the index \"%1\"").arg(sqlName));
    return fields;
}

void DatabaseImpl::LoadTable(TableInfo& table) const {
    const QByteArray name = table.name.toUtf8();
    {
        // Compiled once and used again for each table. The reset at the end of the block matters:
        // a statement left in mid-read would keep its read lock on the file.
        if (!fieldsStmt_) fieldsStmt_ = Prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"), true);
        sqlite3_stmt* stmt = fieldsStmt_.get();
        ResetOnExit reset(stmt);
        sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // Only an AutoNumber field is made a primary key here (see SqlType).
            if (sqlite3_column_int(stmt, 2) != 0) table.autoColumn = static_cast<int>(table.columns.size());
            table.columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            // Runs in step with the column names, so one column number serves both lists.
            table.textColumns.push_back(HasTextAffinity(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
        }
        if (rc != SQLITE_DONE) FailSqlite(QStringLiteral("cannot read the fields of \"%1\"").arg(table.name));
    }
    if (salvage) {
        LoadRealIndexes(table);
        return;
    }
    const IndexList& list = IndexListRows(table);
    const auto rows = list.constFind(table.name.toCaseFolded().toUtf8());
    if (rows != list.constEnd()) {
        for (const IndexRow& row : *rows) {
            IndexInfo index;
            index.name = row.name;
            index.sqlName = row.sqlName;
            index.unique = row.unique;
            // The list is the layer's own record and can be out of date (a
            // table dropped or changed from outside); where it names a field
            // the table lacks, the real index decides, and a row without one
            // is left out.
            const QStringList fields = row.fields.split(QLatin1Char('\t'));
            if (!ColumnsOf(table, fields, index.columns) &&
                !ColumnsOf(table, RealIndexFields(table, index.sqlName), index.columns))
                continue;
            table.indexes.push_back(index);
        }
    }
    table.loaded = true;
}

// SQLite changes this number when another connection commits to the file, and not for this
// connection's own commits.
qint64 DatabaseImpl::DataVersion() const {
    if (!dataVersionStmt_) dataVersionStmt_ = Prepare(QStringLiteral("PRAGMA data_version"), true);
    sqlite3_stmt* stmt = dataVersionStmt_.get();
    ResetOnExit reset(stmt);
    if (sqlite3_step(stmt) != SQLITE_ROW) FailSqlite(QStringLiteral("cannot read the database"));
    return sqlite3_column_int64(stmt, 0);
}

const DatabaseImpl::IndexList& DatabaseImpl::IndexListRows(const TableInfo& table) const {
    // Taken before the rows are read. If another connection commits in between, the list is filed
    // under the older number and read again next time, never kept as newer than it is.
    const qint64 version = DataVersion();
    if (indexList_ && indexListVersion_ == version) return *indexList_;
    // Dropped before the new read, so that a failure halfway leaves no list at all. The rows of
    // the whole file are read at once and grouped by table, which spares a query for each table.
    indexList_.reset();
    Statement stmt = Prepare(QStringLiteral("SELECT table_key, index_name, sql_name, fields, is_unique FROM %1 ORDER BY rowid")
                                 .arg(QLatin1String(kIndexTable)));
    IndexList list;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const auto text = [&](int column) { return reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), column)); };
        IndexRow row;
        const QByteArray key(text(0), sqlite3_column_bytes(stmt.get(), 0));
        row.name = QString::fromUtf8(text(1));
        row.sqlName = QString::fromUtf8(text(2));
        row.fields = QString::fromUtf8(text(3));
        row.unique = sqlite3_column_int(stmt.get(), 4) != 0;
        list[key].push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) FailSqlite(QStringLiteral("cannot read the indexes of \"%1\"").arg(table.name));
    indexList_ = std::move(list);
    indexListVersion_ = version;
    return *indexList_;
}

void DatabaseImpl::LoadRealIndexes(TableInfo& table) const {
    // CreateIndex names SQLite's index "<table>__<index>", both case-folded;
    // index names match without regard to case, so the folded name serves.
    Statement stmt = Prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                            "AND sql IS NOT NULL ORDER BY rowid"));
    const QByteArray tableName = table.name.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, tableName.constData(), static_cast<int>(tableName.size()), SQLITE_TRANSIENT);
    const QString prefix = table.name.toCaseFolded() + QStringLiteral("__");
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const QString sqlName = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
        const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)));
        // For table Books and index ByName the SQLite name is "books__byname": the prefix
        // "books__" is cut off and "byname" remains. An index with another kind of name was not
        // made by CreateIndex and is passed over.
        if (!sqlName.startsWith(prefix) || sqlName.size() == prefix.size()) continue;
        IndexInfo index;
        index.name = sqlName.mid(prefix.size());
        index.sqlName = sqlName;
        index.unique = sql.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
        if (!ColumnsOf(table, RealIndexFields(table, sqlName), index.columns)) continue;
        table.indexes.push_back(index);
    }
    if (rc != SQLITE_DONE) FailSqlite(QStringLiteral("cannot read the indexes of \"%1\"").arg(table.name));
    table.loaded = true;
}

// Loads the table's fields and indexes on first use, hence the change behind a const method. Null
// means there is no such table. The pointer holds until the next LoadSchema.
const TableInfo* DatabaseImpl::FindTable(const QString& name) const {
    RequireOpen();
    const auto it = tableByKey_.constFind(name.toCaseFolded());
    if (it == tableByKey_.constEnd()) return nullptr;
    TableInfo& table = tables_[static_cast<size_t>(*it)];
    if (!table.loaded) LoadTable(table);
    return &table;
}

const TableInfo& DatabaseImpl::RequireTable(const QString& name) const {
    const TableInfo* table = FindTable(name);
    if (!table) Fail(QStringLiteral("missing table \"%1\"").arg(name));
    return *table;
}

QStringList DatabaseImpl::TableNames() const {
    RequireOpen();
    QStringList names;
    for (const TableInfo& table : tables_) names << table.name;
    return names;
}

void DatabaseImpl::Close() {
    if (db) {
        // Walks a copy, so that the set itself may change meanwhile. The recordsets must let go of
        // their statements before the rollback and the closing below; the objects remain, but
        // report a closed database from then on.
        const std::set<RecordsetImpl*> open = recordsets;
        for (RecordsetImpl* rs : open) rs->Detach();
        recordsets.clear();
        fieldsStmt_.Finalize();
        dataVersionStmt_.Finalize();
        indexList_.reset();
        // A build that never reached EndBulk is incomplete: keep none of it.
        // So is a transaction that was never committed.
        if (bulkDepth > 0 || inTrans) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        bulkDepth = 0;
        inTrans = false;
        // close_v2 also accepts a statement that is still alive somewhere: SQLite then ends the
        // connection when the last one is finalized.
        sqlite3_close_v2(db);
        db = nullptr;
    }
    // The hold on the file goes after the connection, and outside the test above, so it is also
    // given up when the opening failed before there was a connection. A second Close finds both
    // gone and does nothing.
    if (!fileKey.isEmpty()) {
        ReleaseFile(fileKey);
        fileKey.clear();
    }
}

void DatabaseImpl::AllTablesChanged() {
    for (const TableInfo& table : tables_) TableChanged(table.name.toLower());
}

int TableInfo::FindColumn(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

const IndexInfo* TableInfo::FindIndex(const QString& name) const {
    for (const IndexInfo& index : indexes) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0) return &index;
    }
    return nullptr;
}

// ---------------------------------------------------------------- Database

Database::Database(std::shared_ptr<DatabaseImpl> impl) : impl_(std::move(impl)) {}
// Closes even while recordsets or queries still share the implementation; they fail with a closed
// database instead of keeping the file open.
Database::~Database() { impl_->Close(); }

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& tableName, int type) {
    const TableInfo& table = impl_->RequireTable(tableName);
    if (type == dbOpenTable) return std::unique_ptr<Recordset>(new Recordset(MakeTableRecordset(impl_, table)));
    if (type == dbOpenSnapshot) {
        // The columns are named one by one, so the snapshot numbers them as the table description
        // does. Rows come in rowid order.
        QStringList columns;
        for (const QString& column : table.columns) columns << QuoteName(column);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(QLatin1Char(',')),
                                                                                  QuoteName(table.name));
        return std::unique_ptr<Recordset>(new Recordset(MakeSnapshot(impl_, sql, {})));
    }
    impl_->Fail(QStringLiteral("unsupported recordset type %1").arg(type));
}

std::unique_ptr<QueryDef> Database::CreateQueryDef(const QString& name, const QString& sql) {
    impl_->RequireOpen();
    if (!name.isEmpty()) impl_->Fail(QStringLiteral("stored queries are not supported; give an empty name"));
    return std::unique_ptr<QueryDef>(new QueryDef(impl_, sql));
}

void Database::Close() { impl_->Close(); }
bool Database::IsOpen() const { return impl_->db != nullptr; }
const QString& Database::Path() const { return impl_->path; }

namespace {

bool IsUsableName(const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    for (QChar c : name) {
        // Control characters are refused, and with them the tab, which separates field names in
        // the index list.
        if (c.category() == QChar::Other_Control) return false;
    }
    return true;
}

// FieldTypeOf turns these words back into types when a table is copied, so the two must change
// together. Memo declares the same as Text and comes back as Text.
QString SqlType(FieldType type) {
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo: return QStringLiteral("TEXT");
    case FieldType::Long: return QStringLiteral("INTEGER");
    case FieldType::Double: return QStringLiteral("REAL");
    case FieldType::Binary: return QStringLiteral("BLOB");
    // The rowid itself: SQLite numbers rows that do not set it, and
    // AUTOINCREMENT keeps numbers of deleted rows from coming back.
    case FieldType::AutoNumber: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    return QStringLiteral("TEXT");
}

// Runs `change` as one unit, also inside a bulk build's transaction.
template <typename F>
void AsOneChange(DatabaseImpl& db, F change) {
    // Outside a transaction a savepoint opens one and its release commits; inside one it only
    // marks a place. Uses may nest under the one name, as when CopyTableWith calls CreateTable:
    // SQLite takes the innermost savepoint of that name.
    db.Exec(QStringLiteral("SAVEPOINT dao_change"));
    try {
        change();
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, so it has to be released as
        // well. The result is ignored in favour of the error that led here.
        sqlite3_exec(db.db, "ROLLBACK TO dao_change; RELEASE dao_change", nullptr, nullptr, nullptr);
        throw;
    }
    db.Exec(QStringLiteral("RELEASE dao_change"));
}

// Removes the index list's rows of table `tableName`.
void ForgetIndexes(const DatabaseImpl& db, const QString& tableName) {
    Statement stmt = db.Prepare(QStringLiteral("DELETE FROM %1 WHERE table_key = ?1").arg(QLatin1String(kIndexTable)));
    const QByteArray key = tableName.toCaseFolded().toUtf8();
    sqlite3_bind_text(stmt.get(), 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) db.FailSqlite(QStringLiteral("cannot forget the indexes"));
}

}  // namespace

void Database::CreateTable(const QString& tableName, const std::vector<FieldDef>& fields) {
    impl_->RequireWritable();
    if (!IsUsableName(tableName) || IsInternalTable(tableName))
        impl_->Fail(QStringLiteral("\"%1\" cannot name a table").arg(tableName));
    if (impl_->FindTable(tableName)) impl_->Fail(QStringLiteral("table \"%1\" already exists").arg(tableName));
    if (fields.empty()) impl_->Fail(QStringLiteral("table \"%1\" needs at least one field").arg(tableName));
    QStringList columns;
    QStringList seen;
    // An AutoNumber field is declared as the primary key, and SQLite allows a table just one.
    if (std::count_if(fields.begin(), fields.end(), [](const FieldDef& f) { return f.type == FieldType::AutoNumber; }) > 1)
        impl_->Fail(QStringLiteral("table \"%1\" can have only one AutoNumber field").arg(tableName));
    for (const FieldDef& field : fields) {
        // A field with one of these names would hide SQLite's own row number, which the queries
        // here sort by.
        static const QStringList reserved{QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")};
        if (!IsUsableName(field.name) || reserved.contains(field.name, Qt::CaseInsensitive))
            impl_->Fail(QStringLiteral("\"%1\" cannot name a field").arg(field.name));
        if (seen.contains(field.name, Qt::CaseInsensitive))
            impl_->Fail(QStringLiteral("field \"%1\" appears twice").arg(field.name));
        seen << field.name;
        columns << QuoteName(field.name) + QLatin1Char(' ') + SqlType(field.type);
    }
    // Index rows left under this name (its table dropped from outside) are
    // stale: the new table starts without indexes.
    AsOneChange(*impl_, [&] {
        impl_->Exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteName(tableName), columns.join(QStringLiteral(", "))));
        ForgetIndexes(*impl_, tableName);
    });
    impl_->LoadSchema();
}

void Database::CreateIndex(const QString& tableName, const IndexDef& index) {
    impl_->RequireWritable();
    // A copy, not a reference, because LoadSchema at the end rebuilds the list. The same goes for
    // DropTable and CopyTableWith, which need the description after a reload.
    const TableInfo table = impl_->RequireTable(tableName);
    if (!IsUsableName(index.name)) impl_->Fail(QStringLiteral("\"%1\" cannot name an index").arg(index.name));
    if (table.FindIndex(index.name))
        impl_->Fail(QStringLiteral("index \"%1\" already exists on table \"%2\"").arg(index.name, table.name));
    if (index.fields.isEmpty()) impl_->Fail(QStringLiteral("index \"%1\" needs at least one field").arg(index.name));
    QStringList quoted;
    QStringList stored;
    for (const QString& field : index.fields) {
        const int column = table.FindColumn(field);
        if (column < 0) impl_->Fail(QStringLiteral("missing field \"%1\" in table \"%2\"").arg(field, table.name));
        // The table's own spelling is used, not the caller's, in the SQL and in the recorded list.
        quoted << QuoteName(table.columns[column]);
        stored << table.columns[column];
    }
    // SQLite index names are global to the file; each table has its own names.
    const QString sqlName = table.name.toCaseFolded() + QStringLiteral("__") + index.name.toCaseFolded();
    // The index and its row in the list are made together or not at all, since LoadTable learns of
    // indexes from the list. An index ByName on Title and Year of Books is recorded with the key
    // "books", the name "ByName", the SQLite name "books__byname" and both fields joined by a tab.
    AsOneChange(*impl_, [&] {
        impl_->Exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), QuoteName(sqlName),
                             QuoteName(table.name), quoted.join(QLatin1Char(','))));
        Statement stmt = impl_->Prepare(QStringLiteral("INSERT INTO %1 (table_key, index_name, sql_name, fields, is_unique) "
                                                       "VALUES (?1, ?2, ?3, ?4, ?5)").arg(QLatin1String(kIndexTable)));
        ResetOnExit reset(stmt.get());
        const QByteArray values[] = {table.name.toCaseFolded().toUtf8(), index.name.toUtf8(), sqlName.toUtf8(),
                                     stored.join(QLatin1Char('\t')).toUtf8()};
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(stmt.get(), i + 1, values[i].constData(), static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt.get(), 5, index.unique ? 1 : 0);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE) impl_->FailSqlite(QStringLiteral("cannot record the index"));
    });
    impl_->LoadSchema();
}

bool Database::HasTable(const QString& tableName) const { return impl_->FindTable(tableName) != nullptr; }
QStringList Database::TableNames() const { return impl_->TableNames(); }

namespace {

// A field as CreateTable declared it (Text and Memo declare the same).
FieldType FieldTypeOf(const DatabaseImpl& db, const TableInfo& table, const QString& field, const QByteArray& declared,
                      bool primaryKey) {
    // SqlType makes a primary key for AutoNumber and for no other type, so the flag settles it;
    // the declared word alone would say Long. The other comparisons are exact, and a type such as
    // VARCHAR(20) is refused.
    if (primaryKey) return FieldType::AutoNumber;
    const QByteArray type = declared.toUpper();
    if (type == "TEXT") return FieldType::Text;
    if (type == "INTEGER") return FieldType::Long;
    if (type == "REAL") return FieldType::Double;
    if (type == "BLOB") return FieldType::Binary;
    db.Fail(QStringLiteral("field \"%1\" of table \"%2\" has a type this layer does not make (%3)")
                .arg(field, table.name, QString::fromUtf8(declared)));
}

std::vector<FieldDef> FieldDefsOf(const DatabaseImpl& db, const TableInfo& table) {
    Statement stmt = db.Prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
    const QByteArray name = table.name.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    std::vector<FieldDef> fields;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        const QString field = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
        const QByteArray declared(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)));
        fields.push_back({field, FieldTypeOf(db, table, field, declared, sqlite3_column_int(stmt.get(), 2) != 0)});
    }
    if (rc != SQLITE_DONE) db.FailSqlite(QStringLiteral("cannot read the fields of \"%1\"").arg(table.name));
    return fields;
}

void CopyRows(const DatabaseImpl& from, DatabaseImpl& to, const TableInfo& table) {
    // Both tables have their fields in the same order, so values go across by position. In a table
    // without an AutoNumber field the rows are numbered afresh in the old order: rowids 1, 3 and 7
    // become 1, 2 and 3.
    Statement read = from.Prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QuoteName(table.name)));
    QStringList params;
    for (int i = 1; i <= table.columns.size(); ++i) params << QStringLiteral("?%1").arg(i);
    Statement write = to.Prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                     .arg(QuoteName(table.name), params.join(QLatin1Char(','))));
    const int columns = static_cast<int>(table.columns.size());
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        // SQLite refuses new values for a statement that has run and was not reset, so the reset
        // has to happen in each round.
        ResetOnExit reset(write.get());
        for (int c = 0; c < columns; ++c) BindCell(write.get(), c + 1, BorrowedCellFromColumn(read.get(), c));
        if (sqlite3_step(write.get()) != SQLITE_DONE)
            to.FailSqlite(QStringLiteral("cannot copy the rows of \"%1\"").arg(table.name));
    }
    if (rc != SQLITE_DONE) from.FailSqlite(QStringLiteral("cannot read the rows of \"%1\"").arg(table.name));
}

// An AutoNumber field goes on from where the source's stopped, so that a
// number given and deleted there is not given again here.
void CopyAutoNumberSequence(const DatabaseImpl& from, DatabaseImpl& to, const TableInfo& table) {
    const QByteArray name = table.name.toUtf8();
    Statement read = from.Prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?1"));
    sqlite3_bind_text(read.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(read.get());
    // SQLite writes the counter's row with the first insert, so a table that never had a row has
    // nothing to carry over.
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) from.FailSqlite(QStringLiteral("cannot read the numbering of \"%1\"").arg(table.name));
    const qint64 seq = sqlite3_column_int64(read.get(), 0);
    // Two steps cover both cases. With a counter of 10 in the source and 7 as the highest row
    // copied, the first raises 7 to 10, and the next number is 11. If no rows were copied there is
    // no counter to raise, and the second adds one with 10.
    for (const char* sql : {"UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1",
                            "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 "
                            "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?1)"}) {
        Statement write = to.Prepare(QString::fromLatin1(sql));
        sqlite3_bind_text(write.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write.get(), 2, seq);
        if (sqlite3_step(write.get()) != SQLITE_DONE)
            to.FailSqlite(QStringLiteral("cannot copy the numbering of \"%1\"").arg(table.name));
    }
}

}  // namespace

void Database::DropTable(const QString& tableName) {
    impl_->RequireWritable();
    const TableInfo table = impl_->RequireTable(tableName);
    try {
        AsOneChange(*impl_, [&] {
            impl_->Exec(QStringLiteral("DROP TABLE %1").arg(QuoteName(table.name)));
            ForgetIndexes(*impl_, table.name);
        });
    } catch (...) {
        impl_->LoadSchema();
        throw;
    }
    impl_->LoadSchema();
    impl_->TableChanged(table.name.toLower());
}

// Without rows only the fields and indexes are made, and the numbering starts from the beginning.
void Database::CopyTable(const Database& source, const QString& tableName, bool withRows) {
    CopyTableWith(source, tableName, [&](const TableInfo& table) {
        if (!withRows) return;
        CopyRows(*source.impl_, *impl_, table);
        if (table.autoColumn >= 0) CopyAutoNumberSequence(*source.impl_, *impl_, table);
    });
}

SalvagedRows Database::SalvageTable(const Database& source, const QString& tableName) {
    SalvagedRows salvaged;
    CopyTableWith(source, tableName, [&](const TableInfo& table) {
        salvaged = SalvageRows(*source.impl_, *impl_, table);
        if (table.autoColumn < 0) return;
        // Just damage is forgiven here; another error goes on to CopyTableWith and undoes the
        // whole copy.
        try {
            CopyAutoNumberSequence(*source.impl_, *impl_, table);
        } catch (const FileDamagedError&) {
            // The numbering goes on from the highest number carried over.
        }
    });
    return salvaged;
}

void Database::CopyTableWith(const Database& source, const QString& tableName,
                             const std::function<void(const TableInfo&)>& copyRows) {
    impl_->RequireWritable();
    const TableInfo table = source.impl_->RequireTable(tableName);
    if (impl_->FindTable(table.name)) impl_->Fail(QStringLiteral("table \"%1\" already exists").arg(table.name));
    // Read before the change begins, so a source whose field types cannot be matched fails with
    // nothing made in the target.
    const std::vector<FieldDef> fields = FieldDefsOf(*source.impl_, table);
    try {
        // CreateTable and CreateIndex open savepoints of their own inside this one, so a failure
        // while copying rows takes the finished table and indexes back too. The indexes exist
        // before the rows arrive, and a unique one checks each row as it is inserted.
        AsOneChange(*impl_, [&] {
            CreateTable(table.name, fields);
            for (const IndexInfo& index : table.indexes) {
                QStringList keyFields;
                for (int column : index.columns) keyFields << table.columns[column];
                CreateIndex(table.name, {index.name, keyFields, index.unique});
            }
            copyRows(table);
        });
    } catch (...) {
        impl_->LoadSchema();  // the table made inside the change is gone again
        throw;
    }
    impl_->TableChanged(table.name.toLower());
}

bool Database::FileGone() const { return impl_->FileGone(); }

// Reading the value clears it, so an old system error is not taken for the cause of a later
// failure. 0 means there was none.
int Database::TakeLastSystemError() {
    const int error = impl_->lastSystemError;
    impl_->lastSystemError = 0;
    return error;
}

// quick_check stops at the first problem because of the 1, and it does not compare indexes with
// their tables. An empty result means nothing was found.
QString Database::IntegrityProblem() const {
    Statement stmt = impl_->Prepare(QStringLiteral("PRAGMA quick_check(1)"));
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return QStringLiteral("cannot check the file");
    const QString result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    return result == QLatin1String("ok") ? QString() : result;
}

void Database::BeginTrans() {
    impl_->RequireWritable();
    if (impl_->inTrans || impl_->bulkDepth > 0) impl_->Fail(QStringLiteral("a transaction is already open"));
    // IMMEDIATE takes the write lock at once, so a file in use elsewhere fails here and not
    // halfway through the changes. The flag is set only after that has worked.
    impl_->Exec(QStringLiteral("BEGIN IMMEDIATE"));
    impl_->inTrans = true;
}

void Database::CommitTrans() {
    impl_->RequireOpen();
    if (!impl_->inTrans) impl_->Fail(QStringLiteral("CommitTrans without BeginTrans"));
    // If this throws, inTrans stays true, and the caller can and should still call Rollback.
    impl_->Exec(QStringLiteral("COMMIT"));
    impl_->inTrans = false;
}

void Database::Rollback() {
    impl_->RequireOpen();
    if (!impl_->inTrans) impl_->Fail(QStringLiteral("Rollback without BeginTrans"));
    impl_->inTrans = false;
    // A failed COMMIT may already have ended the transaction; nothing is left to undo then.
    if (!sqlite3_get_autocommit(impl_->db)) sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    impl_->LoadSchema();  // tables made or dropped in the transaction are undone too
    // Which tables the transaction touched is not recorded, so each one is reported as changed.
    impl_->AllTablesChanged();
}

bool Database::InTrans() const { return impl_->inTrans; }

void Database::BeginBulk() {
    impl_->RequireWritable();
    if (impl_->inTrans) impl_->Fail(QStringLiteral("a transaction is already open"));
    // Only the outermost call opens the transaction; inner ones just count. With two nested builds
    // the depth goes 1, 2, 1, 0, and the commit comes with the last step.
    if (impl_->bulkDepth == 0) impl_->Exec(QStringLiteral("BEGIN"));
    ++impl_->bulkDepth;
}

void Database::EndBulk() {
    impl_->RequireOpen();
    if (impl_->bulkDepth == 0) impl_->Fail(QStringLiteral("EndBulk without BeginBulk"));
    // The commit comes before the count goes down: if it fails, the depth stays 1 and Close rolls
    // the build back.
    if (impl_->bulkDepth == 1) impl_->Exec(QStringLiteral("COMMIT"));
    --impl_->bulkDepth;
}

// ---------------------------------------------------------------- opening and creating

namespace {

const char* const kSaltKey = "pwd_salt";
const char* const kCheckKey = "pwd_check";

// The password of a connect string such as ";pwd=secret".
QString PasswordOf(const QString& connect) {
    // ";pwd=secret" splits into an empty part and "pwd=secret", and four characters are cut off. A
    // semicolon ends the password, so it cannot contain one. Without such a part the password is
    // empty.
    for (const QString& part : connect.split(QLatin1Char(';'))) {
        if (part.startsWith(QLatin1String("pwd="), Qt::CaseInsensitive)) return part.mid(4);
    }
    return {};
}

// Used both for storing and for checking. A change to the order, the hash or the UTF-8 form would
// shut out files already made.
QByteArray PasswordCheck(const QByteArray& salt, const QString& password) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Goes through all the bytes even after a difference, so the time taken does not depend on
    // where the two values part.
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Prepares by hand instead of through Prepare, to tell two failures apart: a plain SQL error means
// that the table is missing, so this is a database of some other program, while a damaged or busy
// file goes to FailSqlite.
QByteArray ReadMeta(DatabaseImpl& db, const char* key) {
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql = QStringLiteral("SELECT value FROM %1 WHERE key = ?1").arg(QLatin1String(kMetaTable)).toUtf8();
    if (sqlite3_prepare_v2(db.db, sql.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        const int code = sqlite3_errcode(db.db);
        if (code == SQLITE_ERROR) db.Fail(QStringLiteral("not a data file of this program (no password check)"));
        db.FailSqlite(QStringLiteral("cannot open"));
    }
    Statement stmt(raw);
    // SQLITE_STATIC spares the copy; it is right here because the keys are constants that outlive
    // the statement.
    sqlite3_bind_text(raw, 1, key, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) return CellFromColumn(raw, 0).bytes;
    if (rc != SQLITE_DONE) db.FailSqlite(QStringLiteral("cannot open"));
    db.Fail(QStringLiteral("not a data file of this program (no password check)"));
}

void CheckPassword(DatabaseImpl& db, const QString& password) {
    const QByteArray salt = ReadMeta(db, kSaltKey);
    const QByteArray check = ReadMeta(db, kCheckKey);
    if (!SameBytes(check, PasswordCheck(salt, password))) db.Fail(QStringLiteral("wrong password"));
}

void StorePassword(DatabaseImpl& db, const QString& password) {
    // The salt comes from the file's name, so that building the same data twice
    // gives the same bytes; it still differs from file to file.
    const QByteArray salt = QCryptographicHash::hash(
        "lumora-salt:" + QFileInfo(db.path).fileName().toUtf8(), QCryptographicHash::Sha256).left(16);
    // The salt is stored beside the check and read back from there, so renaming the file later
    // does not upset the password.
    const QByteArray check = PasswordCheck(salt, password);
    Statement stmt = db.Prepare(QStringLiteral("INSERT INTO %1 (key, value) VALUES (?1, ?2)").arg(QLatin1String(kMetaTable)));
    for (const auto& [key, value] : {std::pair{kSaltKey, salt}, std::pair{kCheckKey, check}}) {
        ResetOnExit reset(stmt.get());
        sqlite3_bind_text(stmt.get(), 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_blob(stmt.get(), 2, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE) db.FailSqlite(QStringLiteral("cannot store the password check"));
    }
}

bool HasTableNamed(const DatabaseImpl& db, const char* name) {
    Statement stmt = db.Prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    sqlite3_bind_text(stmt.get(), 1, name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) db.FailSqlite(QStringLiteral("cannot read the list of tables"));
    return rc == SQLITE_ROW;
}

// SQLite's own file access without its locks, for a file only read on a
// filesystem that locks nothing.
constexpr const char* kNoLocksVfs = "unix-none";

void Connect(DatabaseImpl& db, int flags) {
    // Tested first for a message that gives the lengths; SQLite itself would only say that it
    // cannot open the file.
    if (PathTooLong(db.path))
        db.Fail(QStringLiteral("the path is %1 bytes long, longer than the %2 bytes the database engine opens")
                    .arg(QFile::encodeName(QFileInfo(db.path).absoluteFilePath()).size())
                    .arg(MaxPathBytes()));
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at
    // the same time. Even a failed open usually leaves a handle, from which FailSqlite reads the
    // message and which goes with the DatabaseImpl.
    const int rc = sqlite3_open_v2(QFile::encodeName(db.path).constData(), &db.db, flags | SQLITE_OPEN_NOMUTEX,
                                   db.unlocked ? kNoLocksVfs : nullptr);
    if (rc != SQLITE_OK) db.FailSqlite(QStringLiteral("cannot open"));
    // Functions belong to one connection in SQLite, so this is done at each opening, before
    // queries can run.
    if (RegisterLikeFunction(db.db) != SQLITE_OK) db.FailSqlite(QStringLiteral("cannot set up the connection"));
}

}  // namespace

int MaxPathBytes() {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs ? vfs->mxPathname : 512;
}

bool PathTooLong(const QString& path) {
    // Counts the bytes of the full path, not its characters: in UTF-8 a Chinese character takes
    // three. A short relative path can be too long once its folder is added.
    return QFile::encodeName(QFileInfo(path).absoluteFilePath()).size() > MaxPathBytes();
}

namespace {

// The connection of an opening, before SQLite opens the file: `path` is a
// file, held for this opening (see DaoFileLock).
std::shared_ptr<DatabaseImpl> HeldConnection(const QString& path, bool exclusive, bool readOnly) {
    const QFileInfo info(path);
    if (!info.exists()) throw DaoError(path, QStringLiteral("file not found"));
    if (!info.isFile()) throw DaoError(path, QStringLiteral("not a database (not a file)"));
    auto impl = std::make_shared<DatabaseImpl>();
    impl->path = path;
    impl->readOnly = readOnly;
    const FileHold hold = HoldFile(path, exclusive, !readOnly);
    // Stored at once, so that a later failure gives the file back when the DatabaseImpl is
    // destroyed. `unlocked` decides in Connect which file layer SQLite uses.
    impl->fileKey = hold.key;
    impl->unlocked = hold.unlocked;
    return impl;
}

}  // namespace

std::unique_ptr<Database> OpenDatabase(const QString& path, bool exclusive, bool readOnly, const QString& connect) {
    auto impl = HeldConnection(path, exclusive, readOnly);
    // From here on, a failure closes the connection and lets go of the file
    // when `impl` goes.
    Connect(*impl, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (exclusive) impl->Exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    CheckPassword(*impl, PasswordOf(connect));
    impl->LoadSchema();
    return std::unique_ptr<Database>(new Database(impl));
}

std::unique_ptr<Database> OpenToSalvage(const QString& path) {
    // Held for this opening alone, yet opened for reading only, so salvaging leaves the damaged
    // file as it is.
    auto impl = HeldConnection(path, true, true);
    Connect(*impl, SQLITE_OPEN_READONLY);
    // The layer's index list where it is there; SQLite's own indexes else.
    impl->salvage = !HasTableNamed(*impl, kIndexTable);
    impl->LoadSchema();
    return std::unique_ptr<Database>(new Database(impl));
}

std::unique_ptr<Database> CreateDatabase(const QString& path, const QString& password) {
    auto impl = std::make_shared<DatabaseImpl>();
    impl->path = path;
    // Stands outside the try block: if creating the file fails, the clean-up below does not run
    // and removes nothing.
    impl->fileKey = CreateAndHoldFile(path);
    try {
        Connect(*impl, SQLITE_OPEN_READWRITE);
        impl->Exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        // Both bookkeeping tables and the password check are written as one change. OpenDatabase
        // needs the check, and LoadTable needs the index list.
        AsOneChange(*impl, [&] {
            impl->Exec(QStringLiteral("CREATE TABLE %1 (key TEXT PRIMARY KEY, value BLOB)").arg(QLatin1String(kMetaTable)));
            impl->Exec(QStringLiteral("CREATE TABLE %1 (table_key TEXT NOT NULL, index_name TEXT NOT NULL, "
                                      "sql_name TEXT NOT NULL, fields TEXT NOT NULL, is_unique INTEGER NOT NULL)")
                           .arg(QLatin1String(kIndexTable)));
            StorePassword(*impl, password);
        });
        impl->LoadSchema();
    } catch (const DaoError&) {
        // The file is ours (just created): leave no half-made data file behind.
        impl->Close();
        // Comes after Close, which ends the connection and gives up the hold on the file.
        QFile::remove(path);
        throw;
    }
    return std::unique_ptr<Database>(new Database(impl));
}

}  // namespace dao
