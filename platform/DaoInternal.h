#pragma once
// Internals shared by the Dao*.cpp files: the open connection, the cached
// schema, stored values and the two kinds of recordset. Not for callers.
#include "platform/Dao.h"

#include <sqlite3.h>

#include <QHash>

#include <optional>
#include <set>
#include <vector>

namespace dao {

// Tables the layer keeps for itself in every data file.
inline constexpr const char* kMetaTable = "__dao_meta";    // password check
inline constexpr const char* kIndexTable = "__dao_index";  // named indexes per table

// One stored value as SQLite hands it out; text stays UTF-8 (Unicode) until a
// caller reads it, so rows that are never read cost no conversion.
struct Cell {
    enum Kind : unsigned char { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;  // UTF-8 text or blob bytes
    // `bytes` lies in SQLite's row buffer (valid until the statement moves):
    // whoever keeps the bytes copies them.
    bool borrowed = false;
};

Cell CellFromColumn(sqlite3_stmt* stmt, int column);
// The same without copying text or bytes (Cell::borrowed).
Cell BorrowedCellFromColumn(sqlite3_stmt* stmt, int column);
// A value as FieldRef::Text reads it.
QString CellText(const Cell& cell);
// A caller's value; text goes through codepage::ToUnicode.
Cell CellFromVariant(const QVariant& value);
int BindCell(sqlite3_stmt* stmt, int index, const Cell& cell);

// Copies the rows of `table` of `from` that can be read into the same table
// of `to` (DaoSalvage.cpp).
SalvagedRows SalvageRows(const DatabaseImpl& from, DatabaseImpl& to, const TableInfo& table);

// SQL identifier in double quotes.
QString QuoteName(const QString& name);

// Owns one prepared statement.
class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement() { Finalize(); }
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept {
        if (this != &other) { Finalize(); stmt_ = other.stmt_; other.stmt_ = nullptr; }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    void Finalize() { if (stmt_) { sqlite3_finalize(stmt_); stmt_ = nullptr; } }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement (and drops its bindings) when a step leaves the scope,
// also when it leaves by an exception, so no read stays open.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() { sqlite3_reset(stmt_); sqlite3_clear_bindings(stmt_); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

struct IndexInfo {
    QString name;            // as created, e.g. "PrimaryKey"
    QString sqlName;         // the SQLite index (names are global per file)
    std::vector<int> columns;
    bool unique = false;
};

struct TableInfo {
    QString name;            // as stored
    QStringList columns;     // in definition order
    std::vector<bool> textColumns;  // per column: declared with text affinity
    std::vector<IndexInfo> indexes;
    bool loaded = false;     // columns and indexes read (on first use)
    int autoColumn = -1;     // the AutoNumber field, -1 when none

    int FindColumn(const QString& name) const;          // -1 when absent
    const IndexInfo* FindIndex(const QString& name) const;
};

class RecordsetImpl;

class DatabaseImpl {
public:
    QString path;
    sqlite3* db = nullptr;
    bool readOnly = false;
    // Opened only to read a damaged file's rows back (OpenToSalvage) whose
    // index list is gone: the indexes come from SQLite's own schema.
    bool salvage = false;
    QString fileKey;  // this connection's hold on the file (see DaoFileLock)
    // The file's filesystem locks nothing: SQLite takes no locks of its own
    // on it either (each would fail there as the hold's did).
    bool unlocked = false;
    int bulkDepth = 0;
    bool inTrans = false;  // between BeginTrans and CommitTrans/Rollback
    std::set<RecordsetImpl*> recordsets;
    // The system's error number behind the last failure of a call into
    // SQLite (a full disk: ENOSPC); 0 when it told none.
    mutable int lastSystemError = 0;

    ~DatabaseImpl();

    [[noreturn]] void Fail(const QString& reason) const;
    // Fails with `what` and SQLite's own explanation of the last error.
    [[noreturn]] void FailSqlite(const QString& what) const;
    void RequireOpen() const;
    // Also refuses a change of a file that is gone (FileGone), checked where
    // a change begins: one inside a transaction or bulk build was checked
    // when that began.
    void RequireWritable() const;
    bool FileGone() const;

    Statement Prepare(const QString& sql, bool keep = false) const;
    void Exec(const QString& sql) const;

    // Schema, loaded at open and after every change of it.
    void LoadSchema();
    const TableInfo* FindTable(const QString& name) const;
    const TableInfo& RequireTable(const QString& name) const;
    QStringList TableNames() const;

    // Every write to a table bumps its counter, so recordsets know when the
    // order or row they hold is out of date. `key` is the name in lower case.
    quint64 TableVersion(const QString& key) const { return tableVersions_.value(key); }
    void TableChanged(const QString& key) { ++tableVersions_[key]; }
    // After a rollback any table may hold other rows than a recordset saw.
    void AllTablesChanged();

    void Close();

private:
    void LoadTable(TableInfo& table) const;
    // The fields of SQLite's index `sqlName` on `table` in key order; none
    // when there is no such index on that table.
    QStringList RealIndexFields(const TableInfo& table, const QString& sqlName) const;
    // The indexes the layer made on `table`, read from SQLite's schema.
    void LoadRealIndexes(TableInfo& table) const;
    // One row of the index list as stored.
    struct IndexRow {
        QString name, sqlName, fields;
        bool unique = false;
    };
    using IndexList = QHash<QByteArray, std::vector<IndexRow>>;  // table_key -> its rows in stored order
    // The whole index list, read in one pass when a table's indexes are first
    // wanted (the list has no index of its own: each table looked up alone
    // would scan it all). Forgotten with the schema (every change this
    // connection makes to the list reloads the schema) and read again when
    // another connection has changed the file since.
    const IndexList& IndexListRows(const TableInfo& table) const;
    qint64 DataVersion() const;
    // Prepared once per connection: a search touches dozens of tables.
    mutable Statement fieldsStmt_, dataVersionStmt_;
    mutable std::optional<IndexList> indexList_;
    mutable qint64 indexListVersion_ = 0;  // DataVersion() when indexList_ was read
    mutable std::vector<TableInfo> tables_;
    QHash<QString, int> tableByKey_;  // case-folded name -> tables_ entry
    QHash<QString, quint64> tableVersions_;
};

// What a Recordset forwards to. The defaults refuse: a snapshot overrides
// only reading and moving.
class RecordsetImpl {
public:
    explicit RecordsetImpl(std::shared_ptr<DatabaseImpl> db);
    virtual ~RecordsetImpl();
    RecordsetImpl(const RecordsetImpl&) = delete;
    RecordsetImpl& operator=(const RecordsetImpl&) = delete;

    virtual void SetIndex(const QString& indexName);
    virtual void Seek(const QString& comparison, const QVariant& key);
    virtual bool NoMatch() const { return false; }
    virtual QStringList SeekEach(const QStringList& keys, int column, std::vector<bool>* found);

    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual void MoveLast() = 0;
    virtual int RecordCount() const = 0;

    virtual QStringList ColumnNames() const = 0;
    int ColumnOf(const QString& fieldName) const;  // fails on a missing field
    QString ColumnName(int column) const { return ColumnNames().value(column); }
    // The current row's value; between AddNew/Edit and Update, the value set.
    virtual const Cell& Read(int column) = 0;
    // The statement positioned on the current row when the row's values are
    // SQLite's own (a forward-only read on a row): fields are then read
    // straight from it, with no cell. nullptr otherwise.
    virtual sqlite3_stmt* LiveRow() const { return nullptr; }
    virtual void Write(int column, Cell value);

    virtual void AddNew();
    virtual void Edit();
    virtual void Update();
    virtual void CancelUpdate();
    virtual void Delete();

    void Close();
    // The database is closing: drop every statement; later use fails.
    void Detach();

    [[noreturn]] void Fail(const QString& reason) const;
    void RequireOpen() const;

protected:
    virtual void ReleaseStatements() = 0;
    std::shared_ptr<DatabaseImpl> db_;
    bool closed_ = false;
};

std::unique_ptr<RecordsetImpl> MakeTableRecordset(std::shared_ptr<DatabaseImpl> db, const TableInfo& table);
// Runs `sql` (SQLite text with ?N parameters) and keeps every row it returns.
std::unique_ptr<RecordsetImpl> MakeSnapshot(std::shared_ptr<DatabaseImpl> db, const QString& sql,
                                            const std::vector<Cell>& params);
// Runs `sql` the same way and hands its rows out one at a time.
std::unique_ptr<RecordsetImpl> MakeForwardOnly(std::shared_ptr<DatabaseImpl> db, const QString& sql,
                                               const std::vector<Cell>& params);

// The query forms callers write, turned into SQLite text with bound values.
struct TranslatedQuery {
    QString sql;
    std::vector<Cell> params;
};
TranslatedQuery TranslateQuery(const DatabaseImpl& db, const QString& querySql);

// Registers dao_like(pattern, value): "*" is any run of characters, every
// other character itself, compared after Unicode case folding.
int RegisterLikeFunction(sqlite3* db);  // SQLite result code
// The same match on Unicode text, for callers that already hold the value.
bool LikeMatch(const QString& pattern, const QString& value);

// Hold on a data file for one connection. In this process exclusive holds
// are alone and shared ones sit together; across processes only a writer's
// exclusive hold is alone, every reader's hold is shared (a writer of a file
// it cannot write only reads it, and shares). Where the filesystem cannot
// lock at all, a reader goes on unlocked. Throws FileInUseError when the
// file is held, DaoError on other failures, and then holds nothing.
struct FileHold {
    QString key;            // to release
    bool unlocked = false;  // read without a lock: its filesystem locks nothing
};
FileHold HoldFile(const QString& path, bool exclusive, bool writer);
// Creates `path` (failing when it exists) and holds it exclusively.
QString CreateAndHoldFile(const QString& path);
void ReleaseFile(const QString& key);

}  // namespace dao
