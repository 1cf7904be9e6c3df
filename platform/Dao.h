#pragma once
// A small DAO-like layer over SQLite: the few database operations the program
// uses (open, table recordsets with named indexes and Seek, navigation, field
// reads and writes, unnamed queries opened as snapshots) and nothing else.
//
// Rules every caller may rely on:
//  - table, field and index names match without regard to case;
//  - a field holding no value reads as "" (text) or 0 (number);
//  - no value ever becomes SQL text: query values are bound as parameters and
//    table names are checked against the database's own list of tables;
//  - every failure throws DaoError carrying the file path and the reason;
//    nothing is swallowed here;
//  - text crosses this boundary in the program's own text form (see CodePage.h).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dao {

// Recordset types, numbered as callers pass them.
constexpr int dbOpenTable = 1;
constexpr int dbOpenSnapshot = 4;
// A query's rows read one by one as the caller moves on, for a single pass
// from the first row to Eof: MoveNext only (MoveFirst, MovePrevious,
// MoveLast and RecordCount fail). The rows are those a snapshot of the same
// query holds, as long as nothing writes to the database before the last
// row is read.
constexpr int dbOpenForwardOnly = 8;

class DaoError : public std::runtime_error {
public:
    DaoError(const QString& path, const QString& reason);
    const QString& Path() const { return path_; }
    const QString& Reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// The file is held by another opener (in this process or another one), so it
// could not be opened now; it may be free later.
class FileInUseError : public DaoError {
public:
    using DaoError::DaoError;
};

// SQLite finds that the file is not a database, or that its contents are
// damaged: trying again will not help.
class FileDamagedError : public DaoError {
public:
    using DaoError::DaoError;
};

class RecordsetImpl;
class DatabaseImpl;
struct TableInfo;

// The last text a field gave and the stored bytes it came from, kept by a
// caller that reads one field over many rows (see FieldRef::Text).
struct TextCache {
    QByteArray stored;
    QString text;
    bool valid = false;
};

// One field of the current row, read or (between AddNew/Edit and Update) written.
class FieldRef {
public:
    QString Text() const;       // "" when the field holds no value
    // The same text; when the stored text is the one `cache` last converted,
    // its string again (shared, no conversion): a field of few distinct values
    // read over many rows costs one conversion a value.
    const QString& Text(TextCache& cache) const;
    qint64 Long() const;        // 0 when no value; fails on NaN or beyond 64 bits
    // The whole number the field's text starts with (3 of "3:16" and of
    // "003:001"): its leading digits 0-9, at most 9 of them; 0 when it starts
    // with none or holds no value. A stored text is read in place, with no
    // string made, for callers that look at one number of many rows.
    int LeadingNumber() const;
    // The stored text's length when it is plain ASCII text, which reads the
    // same in every program text form, one character a byte: read in place,
    // for callers that need a length and not the text. -1 otherwise (other
    // characters, no text value, or a row whose values are not read in place).
    qsizetype AsciiLength() const;
    double Number() const;      // 0 when the field holds no value
    QByteArray Bytes() const;   // stored pictures; empty when no value
    bool IsNull() const;
    QVariant Value() const;
    void Set(const QVariant& value);  // only between AddNew/Edit and Update
    // Text as stored, whatever the edition's program text form: for text that
    // the program text form may not hold whole (a character GBK lacks).
    QString UnicodeText() const;        // "" when the field holds no value
    void SetUnicodeText(const QString& unicode);  // only between AddNew/Edit and Update
    FieldRef& operator=(const QVariant& value) { Set(value); return *this; }

private:
    friend class Recordset;
    FieldRef(RecordsetImpl* rs, int column) : rs_(rs), column_(column) {}
    RecordsetImpl* rs_;
    int column_;
};

class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Table recordsets only: run in the named index's ascending order, from
    // its first row. The name matches without regard to case.
    void SetIndex(const QString& indexName);
    // Table recordsets only: position on the row whose (first) index key
    // equals `key` (the first such row in index order; text compares exactly).
    // `comparison` must be "=". NoMatch() tells a miss; after a miss there is
    // no current row and Eof() is true. MoveNext/MovePrevious after a hit go on
    // in index order.
    void Seek(const QString& comparison, const QVariant& key);
    bool NoMatch() const;
    // Lookups only (Database::OpenLookup): for every key in turn, the text of
    // `fieldName` in the row that Seek("=", key) finds, "" for a key without
    // a row; `found` (when given) gets one flag per key. Many keys are read in
    // one pass over the table, far cheaper than a seek each. Afterwards there
    // is no current row (Eof() is true).
    QStringList SeekEach(const QStringList& keys, const QString& fieldName, std::vector<bool>* found = nullptr);

    // Both are true on an empty recordset. MoveNext at Eof and MovePrevious
    // at Bof fail (no current row); MovePrevious at Eof goes to the last row.
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    int RecordCount() const;

    FieldRef Fields(const QString& fieldName);
    QStringList FieldNames() const;

    // Writing (table recordsets of a database opened read-write). After
    // AddNew ... Update the current row stays the one current before AddNew;
    // after Delete there is no current row until a move (MoveNext goes to the
    // row that followed the deleted one).
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

    void Close();

private:
    friend class Database;
    friend class QueryDef;
    explicit Recordset(std::unique_ptr<RecordsetImpl> impl);
    std::unique_ptr<RecordsetImpl> impl_;
};

// An unnamed query: "select * from T" or "select content from T", with an
// optional where of `=`, `like`, `not like` joined by and/or, grouped by
// parentheses if need be (values in single or double quotes, or bare
// numbers; "*" in a pattern is any run of characters) and an optional
// order by. A where with no condition (nothing, or "()") fails and says so.
class QueryDef {
public:
    ~QueryDef();
    // dbOpenSnapshot or dbOpenForwardOnly.
    std::unique_ptr<Recordset> OpenRecordset(int type = dbOpenSnapshot);
    void Close();

private:
    friend class Database;
    QueryDef(std::shared_ptr<DatabaseImpl> db, QString sql);
    std::shared_ptr<DatabaseImpl> db_;
    QString sql_;
};

// What Database::SalvageTable could not carry over.
struct SalvagedRows {
    // Some of the table's pages could not be read: rows on them are missing.
    bool passedOver = false;
    // Rows the table's indexes name that could not be read (all of those
    // missing, as long as one of its indexes reads whole).
    int unreadable = 0;
};

// Kinds of field a data file can hold.
// AutoNumber: a whole number the database gives each appended row that does
// not set it, increasing and never given twice in one table (at most one such
// field a table). Between AddNew and Update it reads as the number the row
// will get.
enum class FieldType { Text, Memo, Long, Double, Binary, AutoNumber };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
};

struct IndexDef {
    QString name;            // e.g. "PrimaryKey"; unique per table, any case
    QStringList fields;      // key fields, in order
    bool unique = false;
};

// The reason of a change refused because its file is gone (Database::FileGone).
inline constexpr char kFileGoneReason[] = "the file was removed or moved while it was open";

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::unique_ptr<Recordset> OpenRecordset(const QString& tableName, int type = dbOpenTable);
    std::unique_ptr<QueryDef> CreateQueryDef(const QString& name, const QString& sql);
    // A read-only table recordset for reading rows by key only: Seek "=" on
    // the named index's first field finds the same row as a table recordset's
    // Seek, in one step, for callers that look up many rows one by one. Its
    // fields read the row found; moves, RecordCount and writes fail.
    std::unique_ptr<Recordset> OpenLookup(const QString& tableName, const QString& indexName);
    void Close();
    bool IsOpen() const;
    const QString& Path() const;

    // Building data files (data tools and test fixtures only).
    void CreateTable(const QString& tableName, const std::vector<FieldDef>& fields);
    void CreateIndex(const QString& tableName, const IndexDef& index);
    bool HasTable(const QString& tableName) const;
    QStringList TableNames() const;
    // Making a table of this file like another file's (the program's own
    // tables of the user's main database brought up to date). Both run as
    // one change: a failure leaves the file as it was; inside a transaction
    // they last or go with it.
    // DropTable: the table goes with its indexes and rows; fails when missing.
    void DropTable(const QString& tableName);
    // CopyTable: makes table `tableName` of `source` here, with its fields,
    // named indexes and, when `withRows`, every row value for value (an
    // AutoNumber field keeps its numbers and goes on from where it stopped
    // there); fails when it is missing there or exists here.
    void CopyTable(const Database& source, const QString& tableName, bool withRows = true);
    // SalvageTable: CopyTable with its rows, from a `source` with damaged
    // pages: every row SQLite can still read is copied, value for value; the
    // rows on pages it cannot read are passed over and counted. Fails as
    // CopyTable does on any other failure.
    SalvagedRows SalvageTable(const Database& source, const QString& tableName);
    // Whether the file this connection has open is no longer the one its
    // path names: removed or moved away while open (its folder removed, a
    // new file made in its place). Every change is then refused, failing
    // with kFileGoneReason: what it wrote would go into a file no one sees
    // again.
    bool FileGone() const;
    // The system's error number behind this file's last failed call, such as
    // ENOSPC for a write refused on a full disk; 0 when it told none. Taken
    // once: the next call gives 0 until another call fails.
    int TakeLastSystemError();
    // What SQLite's own check of the whole file finds wrong; "" when it is sound.
    QString IntegrityProblem() const;
    // One unit of change of a database opened read-write: every write between
    // BeginTrans and CommitTrans lasts together, or none does. Rollback, a
    // failing CommitTrans followed by Rollback, closing the database first, or
    // the process ending at any moment before CommitTrans returns leaves the
    // file as it was at BeginTrans. Transactions do not nest, nor run inside a
    // bulk build. After Rollback open recordsets see the rows as they were,
    // and the list of tables is the one of BeginTrans again.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    bool InTrans() const;
    // Groups many AddNew/Update calls of a build into one commit (calls nest).
    // Closing the database before the matching EndBulk discards the build.
    void BeginBulk();
    void EndBulk();

private:
    friend std::unique_ptr<Database> OpenDatabase(const QString&, bool, bool, const QString&);
    friend std::unique_ptr<Database> OpenToSalvage(const QString&);
    friend std::unique_ptr<Database> CreateDatabase(const QString&, const QString&);
    // CopyTable's and SalvageTable's making of the table, `copyRows` inside the same change.
    void CopyTableWith(const Database& source, const QString& tableName,
                       const std::function<void(const TableInfo&)>& copyRows);
    explicit Database(std::shared_ptr<DatabaseImpl> impl);
    std::shared_ptr<DatabaseImpl> impl_;
};

// The longest path in bytes the database engine opens; a longer one fails
// to open with a reason saying so (PathTooLong).
int MaxPathBytes();
bool PathTooLong(const QString& path);

// Opens a data file. `connect` is ";pwd=" followed by the password; a wrong or
// missing password fails like a missing file. Throws DaoError.
// `exclusive`: no other opener in this process gets the file until Close
// (read-only ones included). Across processes an exclusive read-write open
// keeps every other opener out, while read-only opens (exclusive or not) share
// the file with other processes' readers: data the program only reads is
// never locked against other programs. Non-exclusive opens share the file
// with each other only. A file held against this open throws FileInUseError;
// a failed open holds nothing, so a later open tries again. Where the file's
// filesystem cannot lock at all, a read-only open reads it unlocked and a
// read-write one fails with the system's reason.
std::unique_ptr<Database> OpenDatabase(const QString& path, bool exclusive, bool readOnly,
                                       const QString& connect);

// Opens a damaged data file of this layer only to read its tables back
// (its password check or index list gone, say): read-only and held as an
// exclusive open, without the password check; a table's named indexes are
// those of the file's index list, or where that is gone, those SQLite itself
// holds for it (named in lower case). Throws DaoError (FileInUseError as above)
// when even SQLite cannot read the file.
std::unique_ptr<Database> OpenToSalvage(const QString& path);

// Creates a new, empty data file (failing if `path` exists) whose password check
// matches `password`; it is open read-write and held exclusively. The file
// stores a salted SHA-256 check of the password, not the password; it does
// not hide the data. A failure leaves no file behind.
std::unique_ptr<Database> CreateDatabase(const QString& path, const QString& password);

}  // namespace dao
