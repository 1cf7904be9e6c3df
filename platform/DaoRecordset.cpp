// The two kinds of recordset: a table (keyed and sequential reads, every
// write) and a snapshot (the rows of a query, kept in memory).
#include "platform/DaoInternal.h"

#include <algorithm>
#include <map>
#include <string>

namespace dao {
namespace {

// A table in rowid order, or in the order of one of its indexes. Rows are
// reached by rowid through statements prepared once per recordset; the full
// order (a list of rowids) is read only when moving on from a Seek or a
// MovePrevious needs it, and again after the table changed.
class TableRecordset final : public RecordsetImpl {
public:
    // table is copied into table_, so the column numbers used in statements and masks keep naming
    // the same fields for the recordset's life. Ends positioned on the first row in rowid order,
    // or at Eof when the table is empty.
    TableRecordset(std::shared_ptr<DatabaseImpl> db, const TableInfo& table)
        : RecordsetImpl(std::move(db)), table_(table), key_(table.name.toLower()) {
        QStringList columns;
        for (const QString& column : table_.columns) columns << QuoteName(column);
        // Columns are selected in definition order, so result column i is field i and LoadRow can
        // fill row_ by position.
        rowStmt_ = Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(columns.join(QLatin1Char(',')), Table()));
        UseOrder(nullptr);
    }

    // A missing index fails before anything changes, so the old order and position stay. A found
    // one drops a pending AddNew or Edit and moves to the first row of the new order.
    void SetIndex(const QString& indexName) override {
        const IndexInfo* index = table_.FindIndex(indexName);
        if (!index) Fail(QStringLiteral("missing index \"%1\" on table \"%2\"").arg(indexName, table_.name));
        UseOrder(index);
    }

    // Compares the first column of the index alone and takes the first match in index order: with
    // an index on (a, b) and rows (5, 2) and (5, 1), seeking 5 lands on (5, 1). A miss leaves no
    // current row.
    void Seek(const QString& comparison, const QVariant& key) override {
        if (comparison.trimmed() != QLatin1String("="))
            Fail(QStringLiteral("Seek supports only \"=\", not \"%1\"").arg(comparison));
        if (!seekStmt_) Fail(QStringLiteral("Seek needs an index on table \"%1\" (SetIndex first)").arg(table_.name));
        // Abandons a pending AddNew or Edit. Its values may stay in pending_, but Read ignores
        // them while the mode is None.
        mode_ = Mode::None;
        sqlite3_stmt* stmt = seekStmt_.get();
        ResetOnExit reset(stmt);
        BindCell(stmt, 1, CellFromVariant(key));
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            // The place in the order is left unknown (-1), so a Seek that is followed by reads
            // alone does not cost reading the whole order; Locate finds the place when a move
            // needs it.
            SetRow(sqlite3_column_int64(stmt, 0), -1);
            noMatch_ = false;
        } else if (rc == SQLITE_DONE) {
            at_ = At::Lost;
            noMatch_ = true;
        } else {
            db_->FailSqlite(QStringLiteral("cannot seek in table \"%1\"").arg(table_.name));
        }
    }

    // Tells how the last Seek ended. Moves leave it as it is; choosing another order clears it.
    bool NoMatch() const override { return noMatch_; }

    // A missed Seek counts as the end. A deleted row is at neither end, even when it was the last
    // one: Eof turns true with the MoveNext after it. On an empty table Eof and Bof both hold.
    bool Eof() const override {
        if (at_ == At::Eof || at_ == At::Lost) return true;
        return at_ == At::Bof && IsEmpty();
    }

    bool Bof() const override {
        if (at_ == At::Bof) return true;
        return (at_ == At::Eof || at_ == At::Lost) && IsEmpty();
    }

    void MoveFirst() override { MoveToEnd(firstStmt_); }
    void MoveLast() override { MoveToEnd(lastStmt_); }

    // Works on the list of rowids: with order 10, 20, 30 and the current row 20 at place 1, this
    // goes to 30 at place 2, and once more to place 3, which is Eof.
    void MoveNext() override {
        mode_ = Mode::None;
        switch (at_) {
        case At::Row:
            Locate();
            MoveToPosition(pos_ + 1);
            break;
        case At::Bof:
            MoveFirst();
            break;
        case At::Deleted:
            // The list has closed up over the deleted row, so the row after it now has the deleted
            // row's old place.
            if (afterDelete_) SetRow(*afterDelete_, deletedPos_);
            else at_ = At::Eof;
            break;
        case At::Eof:
        case At::Lost:
            Fail(QStringLiteral("no current row"));
        }
    }

    void MovePrevious() override {
        mode_ = Mode::None;
        switch (at_) {
        case At::Row:
            Locate();
            MoveToPosition(pos_ - 1);
            break;
        case At::Eof:
            MoveLast();
            break;
        case At::Deleted:
            // The row before the deleted one did not shift, so its place is one less than the
            // deleted row's.
            if (beforeDelete_) SetRow(*beforeDelete_, deletedPos_ - 1);
            else at_ = At::Bof;
            break;
        case At::Bof:
        case At::Lost:
            Fail(QStringLiteral("no current row"));
        }
    }

    // Uses the length of the order when that is up to date and otherwise lets SQLite count, as
    // reading all rowids just to count them would cost more.
    int RecordCount() const override {
        if (OrderIsCurrent()) return static_cast<int>(order_.size());
        sqlite3_stmt* stmt = countStmt_.get();
        ResetOnExit reset(stmt);
        if (sqlite3_step(stmt) != SQLITE_ROW) db_->FailSqlite(QStringLiteral("cannot count table \"%1\"").arg(table_.name));
        return sqlite3_column_int(stmt, 0);
    }

    QStringList ColumnNames() const override { return table_.columns; }

    // A value set since AddNew or Edit wins. In a new row the other fields read as null, apart
    // from the AutoNumber field; in an edited row they come from the stored row.
    const Cell& Read(int column) override {
        // The mode is tested first because pending_ can be empty outside AddNew and Edit, where
        // indexing it would run past its end.
        if (mode_ != Mode::None && pending_[column]) return *pending_[column];
        if (mode_ == Mode::Add && column == table_.autoColumn) {
            // The new row's number, held so that Update stores exactly this one.
            pending_[column] = NextAutoNumber();
            return *pending_[column];
        }
        if (mode_ == Mode::Add) return nullCell_;
        RequireRow();
        LoadRow();
        return row_[column];
    }

    // Nothing reaches SQLite here: values collect in pending_ until Update, and a move, Seek or
    // CancelUpdate before that discards them. Writing the same field twice keeps the later value.
    void Write(int column, Cell value) override {
        if (mode_ == Mode::None) Fail(QStringLiteral("field \"%1\" written outside AddNew or Edit").arg(table_.columns[column]));
        pending_[column] = std::move(value);
    }

    // Needs no current row and does not disturb the one there is: after Update the position is
    // still on the old row, not on the new one.
    void AddNew() override {
        db_->RequireWritable();
        mode_ = Mode::Add;
        pending_.assign(table_.columns.size(), std::nullopt);
    }

    void Edit() override {
        db_->RequireWritable();
        RequireRow();
        mode_ = Mode::Edit;
        pending_.assign(table_.columns.size(), std::nullopt);
    }

    // Writes just the fields that were set. If the write fails, the mode and the pending values
    // stay as they were, so the caller can correct a field and call Update again, or cancel.
    void Update() override {
        if (mode_ == Mode::None) Fail(QStringLiteral("Update without AddNew or Edit"));
        db_->RequireWritable();
        std::string mask;
        // One character per field, "1" when a value was set: writing the second of three fields
        // gives "010". The mask picks the prepared statement and tells whether a key field was
        // written.
        for (const auto& value : pending_) mask += value ? '1' : '0';
        // Asked before the write is counted, since TableChanged below makes every order read
        // earlier look out of date, this one included.
        const bool orderWasCurrent = OrderIsCurrent();
        if (mode_ == Mode::Add) {
            // An edit that set no field skips the statement, because an UPDATE with an empty SET
            // list is not valid SQL.
            Insert(mask);
        } else if (mask.find('1') != std::string::npos) {
            Change(mask);
        }
        // A new row changes the list of rowids, an edit does so when it writes a field of the
        // index in use. In these cases orderVersion_ stays behind the counter and the next move
        // reads the order again.
        const bool keysChanged = mode_ == Mode::Add || TouchesOrder(mask);
        mode_ = Mode::None;
        pending_.clear();
        db_->TableChanged(key_);
        // A change that leaves our order as it was need not cost a re-read.
        if (orderWasCurrent && !keysChanged) orderVersion_ = db_->TableVersion(key_);
    }

    void CancelUpdate() override {
        mode_ = Mode::None;
        pending_.clear();
    }

    // Remembers both neighbours before the row goes, so that a move in either direction can go on
    // from the gap. With order 10, 20, 30, deleting 20 keeps 10 and 30 as neighbours and leaves
    // the order 10, 30 with the gap at place 1.
    void Delete() override {
        db_->RequireWritable();
        RequireRow();
        mode_ = Mode::None;
        // Must come before the DELETE: the neighbours are taken from the order, and a list read
        // afterwards would no longer hold this row.
        Locate();
        const qsizetype at = pos_;
        afterDelete_ = at + 1 < static_cast<qsizetype>(order_.size()) ? std::optional(order_[at + 1]) : std::nullopt;
        beforeDelete_ = at > 0 ? std::optional(order_[at - 1]) : std::nullopt;
        if (!deleteStmt_) deleteStmt_ = Prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(Table()));
        {
            ResetOnExit reset(deleteStmt_.get());
            sqlite3_bind_int64(deleteStmt_.get(), 1, rowid_);
            if (sqlite3_step(deleteStmt_.get()) != SQLITE_DONE)
                db_->FailSqlite(QStringLiteral("cannot delete from table \"%1\"").arg(table_.name));
        }
        db_->TableChanged(key_);
        // Taking the rowid out by hand and adopting the new version keeps the list usable, so a
        // loop of Delete and MoveNext does not read the order again for every row.
        order_.erase(order_.begin() + at);
        orderVersion_ = db_->TableVersion(key_);
        deletedPos_ = at;
        // rowid_ still holds the number of the deleted row; this state is what makes RequireRow
        // refuse to read, edit or delete it again.
        at_ = At::Deleted;
    }

protected:
    // SQLite does not fully close a connection while prepared statements on it remain, so each one
    // is finalized here; clearing the two maps finalizes theirs through their destructors.
    void ReleaseStatements() override {
        rowStmt_.Finalize();
        firstStmt_.Finalize();
        lastStmt_.Finalize();
        seekStmt_.Finalize();
        orderStmt_.Finalize();
        countStmt_.Finalize();
        deleteStmt_.Finalize();
        nextAutoStmt_.Finalize();
        insertStmts_.clear();
        changeStmts_.clear();
    }

private:
    // rowid_ names a usable row in state Row alone. Deleted is the gap a row left, with its
    // neighbours remembered.
    enum class At { Row, Bof, Eof, Lost, Deleted };  // Lost: after a missed Seek
    enum class Mode { None, Add, Edit };

    QString Table() const { return QuoteName(table_.name); }
    Statement Prepare(const QString& sql) const { return db_->Prepare(sql, true); }

    // Runs in `index`'s ascending order (rowid breaks ties), or in rowid order.
    void UseOrder(const IndexInfo* index) {
        QStringList ascending;
        QStringList descending;
        // Each column is reversed in the descending list, rowid included, so that its first row is
        // exactly the last row of the ascending one. For columns a and b the lists are a, b, rowid
        // and a DESC, b DESC, rowid DESC.
        if (index) {
            for (int column : index->columns) {
                ascending << QuoteName(table_.columns[column]);
                descending << QuoteName(table_.columns[column]) + QStringLiteral(" DESC");
            }
        }
        ascending << QStringLiteral("rowid");
        descending << QStringLiteral("rowid DESC");
        const QString asc = ascending.join(QLatin1Char(','));
        firstStmt_ = Prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2 LIMIT 1").arg(Table(), asc));
        lastStmt_ = Prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2 LIMIT 1").arg(Table(), descending.join(QLatin1Char(','))));
        orderStmt_ = Prepare(QStringLiteral("SELECT rowid FROM %1 ORDER BY %2").arg(Table(), asc));
        // The count does not depend on the order, so this statement survives a change of index.
        if (!countStmt_) countStmt_ = Prepare(QStringLiteral("SELECT count(*) FROM %1").arg(Table()));
        // Without an index the statement stays empty, which is how Seek knows that it has to
        // refuse.
        seekStmt_ = index ? Prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?1 ORDER BY %3 LIMIT 1")
                                        .arg(Table(), QuoteName(table_.columns[index->columns.front()]), asc))
                          : Statement();
        indexColumns_ = index ? index->columns : std::vector<int>{};
        order_.clear();
        // The table's version has not changed with the index, so without this the list in the old
        // order would still pass as current.
        orderBuilt_ = false;
        noMatch_ = false;
        mode_ = Mode::None;
        MoveFirst();
    }

    // In rowid order there are no index columns, so the answer is no. With an index on fields 0
    // and 2, mask "010" gives no and "001" gives yes.
    bool TouchesOrder(const std::string& mask) const {
        return std::any_of(indexColumns_.begin(), indexColumns_.end(),
                           [&](int column) { return mask[static_cast<size_t>(column)] == '1'; });
    }

    // The counter belongs to the connection, so a write through another recordset on the same
    // table also makes this list out of date.
    bool OrderIsCurrent() const { return orderBuilt_ && orderVersion_ == db_->TableVersion(key_); }

    void EnsureOrder() {
        if (OrderIsCurrent()) return;
        sqlite3_stmt* stmt = orderStmt_.get();
        ResetOnExit reset(stmt);
        order_.clear();
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) order_.push_back(sqlite3_column_int64(stmt, 0));
        if (rc != SQLITE_DONE) db_->FailSqlite(QStringLiteral("cannot read table \"%1\"").arg(table_.name));
        // Set after the last row has been read: a read that fails halfway leaves the list marked
        // as not current, and the next use starts over.
        orderBuilt_ = true;
        orderVersion_ = db_->TableVersion(key_);
        // A place in the old list may hold another row in the new one.
        pos_ = -1;
    }

    // Finds the current row in the order, trusting pos_ when it still fits.
    void Locate() {
        EnsureOrder();
        const auto size = static_cast<qsizetype>(order_.size());
        // Makes stepping row by row cheap: the hint fits and no search is needed. After a Seek,
        // MoveFirst or MoveLast the hint is -1 and the list is searched from its start.
        if (pos_ >= 0 && pos_ < size && order_[static_cast<size_t>(pos_)] == rowid_) return;
        const auto it = std::find(order_.begin(), order_.end(), rowid_);
        if (it == order_.end()) Fail(QStringLiteral("the current row no longer exists"));
        pos_ = it - order_.begin();
    }

    // Asks for one row instead of a count, so the cost does not grow with a full count of the
    // table.
    bool IsEmpty() const {
        if (OrderIsCurrent()) return order_.empty();
        sqlite3_stmt* stmt = firstStmt_.get();
        ResetOnExit reset(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) db_->FailSqlite(QStringLiteral("cannot read table \"%1\"").arg(table_.name));
        return rc == SQLITE_DONE;
    }

    // Reaches the first or last row by its own query, without reading the order; the place stays
    // unknown until a later move needs it.
    void MoveToEnd(const Statement& statement) {
        mode_ = Mode::None;
        sqlite3_stmt* stmt = statement.get();
        ResetOnExit reset(stmt);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            SetRow(sqlite3_column_int64(stmt, 0), -1);
        } else if (rc == SQLITE_DONE) {
            at_ = At::Eof;  // empty: Bof() holds as well
        } else {
            db_->FailSqlite(QStringLiteral("cannot read table \"%1\"").arg(table_.name));
        }
    }

    // Expects the order to be current, which callers ensure through Locate. Place -1 becomes Bof
    // and a place equal to the size becomes Eof.
    void MoveToPosition(qsizetype position) {
        if (position < 0) {
            at_ = At::Bof;
        } else if (position >= static_cast<qsizetype>(order_.size())) {
            at_ = At::Eof;
        } else {
            SetRow(order_[static_cast<size_t>(position)], position);
        }
    }

    // Reads nothing from the table: the values are fetched by LoadRow at the first Read. The hint
    // may be -1 or outdated, as Locate checks it against the rowid before use.
    void SetRow(qint64 rowid, qsizetype positionHint) {
        at_ = At::Row;
        rowid_ = rowid;
        pos_ = positionHint;
    }

    void RequireRow() const {
        if (at_ != At::Row) Fail(QStringLiteral("no current row"));
    }

    void LoadRow() {
        const quint64 version = db_->TableVersion(key_);
        // Reading several fields of a row costs one query. A write to any row of the table raises
        // the version, so the values are then fetched again.
        if (rowLoaded_ && rowFor_ == rowid_ && rowVersion_ == version) return;
        sqlite3_stmt* stmt = rowStmt_.get();
        ResetOnExit reset(stmt);
        sqlite3_bind_int64(stmt, 1, rowid_);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) Fail(QStringLiteral("the current row no longer exists"));
        if (rc != SQLITE_ROW) db_->FailSqlite(QStringLiteral("cannot read table \"%1\"").arg(table_.name));
        row_.resize(table_.columns.size());
        // The values must be copies, because the reset at the end of this method invalidates
        // SQLite's own buffers.
        for (int i = 0; i < static_cast<int>(row_.size()); ++i) row_[static_cast<size_t>(i)] = CellFromColumn(stmt, i);
        rowLoaded_ = true;
        rowFor_ = rowid_;
        rowVersion_ = version;
    }

    void Insert(const std::string& mask) {
        // The first use of a mask creates an empty entry, which is then prepared; later rows that
        // set the same fields reuse it. Mask "101" on fields a, b, c gives (a, c) VALUES (?1, ?2),
        // and b takes its default.
        Statement& stmt = insertStmts_[mask];
        if (!stmt) {
            QStringList names;
            QStringList marks;
            for (size_t i = 0; i < mask.size(); ++i) {
                if (mask[i] != '1') continue;
                names << QuoteName(table_.columns[static_cast<int>(i)]);
                marks << QStringLiteral("?%1").arg(marks.size() + 1);
            }
            // SQL does not allow an empty column list, so a row with no field set needs this form.
            stmt = names.isEmpty() ? Prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Table()))
                                   : Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(Table(), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        }
        RunWrite(stmt.get(), QStringLiteral("cannot add a row to table \"%1\"").arg(table_.name));
    }

    // What SQLite gives the next appended row of an AUTOINCREMENT table.
    Cell NextAutoNumber() {
        // The larger of the last number recorded and the highest rowid present, plus one. If 12
        // was recorded and the rows now end at 9, the result is 13, so deleted numbers do not
        // return; with neither, it is 1.
        if (!nextAutoStmt_)
            nextAutoStmt_ = Prepare(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0), "
                                                   "coalesce((SELECT max(rowid) FROM %1), 0)) + 1").arg(Table()));
        sqlite3_stmt* stmt = nextAutoStmt_.get();
        ResetOnExit reset(stmt);
        const QByteArray name = table_.name.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_ROW) db_->FailSqlite(QStringLiteral("cannot number a new row of \"%1\"").arg(table_.name));
        return CellFromColumn(stmt, 0);
    }

    // The mask must hold at least one "1", which Update checks. Mask "101" on fields a, b, c gives
    // SET a = ?1, c = ?2 WHERE rowid = ?3.
    void Change(const std::string& mask) {
        Statement& stmt = changeStmts_[mask];
        if (!stmt) {
            QStringList sets;
            for (size_t i = 0; i < mask.size(); ++i) {
                if (mask[i] == '1')
                    sets << QStringLiteral("%1 = ?%2").arg(QuoteName(table_.columns[static_cast<int>(i)])).arg(sets.size() + 1);
            }
            stmt = Prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(Table(), sets.join(QLatin1Char(','))).arg(sets.size() + 1));
        }
        // The rowid is the highest numbered parameter, so the parameter count is its index. It
        // stays bound while RunWrite fills in the lower ones.
        sqlite3_bind_int64(stmt.get(), sqlite3_bind_parameter_count(stmt.get()), rowid_);
        RunWrite(stmt.get(), QStringLiteral("cannot change a row of table \"%1\"").arg(table_.name));
    }

    // Binds the pending values in field order and runs the statement.
    void RunWrite(sqlite3_stmt* stmt, const QString& failure) {
        ResetOnExit reset(stmt);
        int parameter = 1;
        for (const auto& value : pending_) {
            // The number advances for set fields alone, matching how Insert and Change numbered
            // their marks.
            if (value) BindCell(stmt, parameter++, *value);
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) db_->FailSqlite(failure);
    }

    TableInfo table_;
    QString key_;
    std::vector<int> indexColumns_;

    Statement rowStmt_, firstStmt_, lastStmt_, seekStmt_, orderStmt_, countStmt_, deleteStmt_, nextAutoStmt_;
    std::map<std::string, Statement> insertStmts_, changeStmts_;  // by the fields written

    std::vector<qint64> order_;  // rowids in order, when built
    bool orderBuilt_ = false;
    // The table version order_ agrees with: the one it was read at, or a later one when our own
    // write left it valid.
    quint64 orderVersion_ = 0;

    At at_ = At::Bof;
    qint64 rowid_ = 0;
    qsizetype pos_ = -1;  // rowid_'s place in order_, -1 when not known
    bool noMatch_ = false;
    // Empty when the deleted row had no neighbour on that side; the move then ends at Eof or Bof.
    std::optional<qint64> afterDelete_, beforeDelete_;
    qsizetype deletedPos_ = 0;

    std::vector<Cell> row_;
    // Needed beside rowFor_ and rowVersion_, whose starting value 0 could match a real row.
    bool rowLoaded_ = false;
    qint64 rowFor_ = 0;
    quint64 rowVersion_ = 0;

    Mode mode_ = Mode::None;
    // An entry without a value means the field was not set; a Null cell is a value and is stored
    // as NULL.
    std::vector<std::optional<Cell>> pending_;
    // Read returns a reference, so the null it hands out must outlive the call.
    Cell nullCell_;
};

// The rows of a query, read in full when opened: later writes to the tables
// do not change them.
class SnapshotRecordset final : public RecordsetImpl {
public:
    SnapshotRecordset(std::shared_ptr<DatabaseImpl> db, const QString& sql, const std::vector<Cell>& params)
        : RecordsetImpl(std::move(db)) {
        Statement statement = db_->Prepare(sql);
        sqlite3_stmt* stmt = statement.get();
        // Declared after the statement and so destroyed before it: the reset has to happen while
        // the statement still exists.
        ResetOnExit reset(stmt);
        for (size_t i = 0; i < params.size(); ++i) BindCell(stmt, static_cast<int>(i) + 1, params[i]);
        const int count = sqlite3_column_count(stmt);
        // Taken before the first step, so a query that returns no rows still has its column names.
        for (int i = 0; i < count; ++i) columns_ << QString::fromUtf8(sqlite3_column_name(stmt, i));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<Cell> row(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) row[static_cast<size_t>(i)] = CellFromColumn(stmt, i);
            rows_.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) db_->FailSqlite(QStringLiteral("cannot run the query"));
    }

    // pos_ runs from -1 (Bof) to the number of rows (Eof): with three rows, 0 to 2 are rows and 3
    // is the end. With no rows, position 0 is already the end and Bof holds too.
    bool Eof() const override { return pos_ >= Size(); }
    bool Bof() const override { return pos_ < 0 || rows_.empty(); }
    void MoveFirst() override { pos_ = 0; }
    void MoveLast() override { pos_ = rows_.empty() ? 0 : Size() - 1; }
    void MoveNext() override {
        if (pos_ >= Size()) Fail(QStringLiteral("no current row"));
        ++pos_;
    }
    void MovePrevious() override {
        if (pos_ < 0) Fail(QStringLiteral("no current row"));
        --pos_;
    }
    int RecordCount() const override { return static_cast<int>(rows_.size()); }
    QStringList ColumnNames() const override { return columns_; }

    // The reference stays good while the recordset lives, as rows_ does not change after
    // construction.
    const Cell& Read(int column) override {
        if (pos_ < 0 || pos_ >= Size()) Fail(QStringLiteral("no current row"));
        return rows_[static_cast<size_t>(pos_)][static_cast<size_t>(column)];
    }

protected:
    void ReleaseStatements() override {}

private:
    qsizetype Size() const { return static_cast<qsizetype>(rows_.size()); }

    QStringList columns_;
    std::vector<std::vector<Cell>> rows_;
    qsizetype pos_ = 0;
};

// The rows of a query read as the caller moves on: nothing is copied until a
// field is read, and a row's text is converted only when asked for.
class ForwardOnlyRecordset final : public RecordsetImpl {
public:
    // Steps once on opening, so the first row is current without a MoveFirst. The statement is
    // prepared through db_, since the parameter has already been moved into the base.
    ForwardOnlyRecordset(std::shared_ptr<DatabaseImpl> db, const QString& sql, const std::vector<Cell>& params)
        : RecordsetImpl(std::move(db)), stmt_(db_->Prepare(sql)) {
        sqlite3_stmt* stmt = stmt_.get();
        for (size_t i = 0; i < params.size(); ++i) BindCell(stmt, static_cast<int>(i) + 1, params[i]);
        const int count = sqlite3_column_count(stmt);
        for (int i = 0; i < count; ++i) columns_ << QString::fromUtf8(sqlite3_column_name(stmt, i));
        row_.resize(static_cast<size_t>(count));
        read_.assign(static_cast<size_t>(count), false);
        Step();
        // Fixed after the first step: Bof tells whether the result was empty, not where the
        // reading stands.
        empty_ = eof_;
    }

    bool Eof() const override { return eof_; }
    bool Bof() const override { return empty_; }
    void MoveNext() override {
        if (eof_) Fail(QStringLiteral("no current row"));
        Step();
    }
    void MoveFirst() override { RefuseGoingBack(); }
    void MovePrevious() override { RefuseGoingBack(); }
    void MoveLast() override { RefuseGoingBack(); }
    int RecordCount() const override { Fail(QStringLiteral("a forward-only recordset does not count its rows")); }
    QStringList ColumnNames() const override { return columns_; }

    const Cell& Read(int column) override {
        if (eof_) Fail(QStringLiteral("no current row"));
        const auto at = static_cast<size_t>(column);
        if (!read_[at]) {
            // Borrowed text and bytes lie in SQLite's row buffer and hold until the next MoveNext;
            // a caller that needs them longer must copy them.
            row_[at] = BorrowedCellFromColumn(stmt_.get(), column);
            read_[at] = true;
        }
        return row_[at];
    }
    sqlite3_stmt* LiveRow() const override { return eof_ ? nullptr : stmt_.get(); }

protected:
    void ReleaseStatements() override {
        stmt_.Finalize();
        // Keeps Read, MoveNext and LiveRow away from the statement that is gone.
        eof_ = true;
    }

private:
    [[noreturn]] void RefuseGoingBack() const { Fail(QStringLiteral("a forward-only recordset only moves on")); }

    void Step() {
        // The step invalidates the borrowed bytes in row_, so no cell of the previous row may
        // count as read.
        std::fill(read_.begin(), read_.end(), false);
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) return;
        // Set before the result is checked, so after a failed step the recordset stands at its end
        // and does not step again.
        eof_ = true;
        if (rc != SQLITE_DONE) db_->FailSqlite(QStringLiteral("cannot run the query"));
        // Ends the read at once rather than when the recordset goes.
        sqlite3_reset(stmt_.get());
    }

    // Stays active between moves, unlike a table recordset's statements, so the read remains open
    // until the last row is passed or the recordset goes.
    Statement stmt_;
    QStringList columns_;
    std::vector<Cell> row_;
    std::vector<bool> read_;  // per column: row_ holds the current row's value
    bool eof_ = false;
    bool empty_ = false;
};

}  // namespace

// Just the first row has been fetched on return, so an error in a later row appears at the
// MoveNext that reaches it.
std::unique_ptr<RecordsetImpl> MakeForwardOnly(std::shared_ptr<DatabaseImpl> db, const QString& sql,
                                               const std::vector<Cell>& params) {
    return std::make_unique<ForwardOnlyRecordset>(std::move(db), sql, params);
}

// Starts in rowid order, so Seek fails until SetIndex has chosen an index.
std::unique_ptr<RecordsetImpl> MakeTableRecordset(std::shared_ptr<DatabaseImpl> db, const TableInfo& table) {
    return std::make_unique<TableRecordset>(std::move(db), table);
}

// The query has run to its end on return: its errors appear here, and all its rows are in memory.
std::unique_ptr<RecordsetImpl> MakeSnapshot(std::shared_ptr<DatabaseImpl> db, const QString& sql,
                                            const std::vector<Cell>& params) {
    return std::make_unique<SnapshotRecordset>(std::move(db), sql, params);
}

}  // namespace dao
