// A table recordset that only seeks: one prepared statement finds the row of
// a key and reads it at once.
#include "platform/DaoInternal.h"

#include "platform/CodePage.h"

#include <string_view>
#include <vector>

namespace dao {
namespace {

// A seek costs about as much as reading this many rows in a pass over the
// table (measured on the verse data: an index descent and a row read per
// key against one sequential step per row).
constexpr qint64 kRowsPerSeek = 8;
constexpr size_t kNoKey = static_cast<size_t>(-1);

// A key as Seek binds it: text in Unicode, as UTF-8.
Cell KeyCell(const QString& key) {
    Cell cell;
    cell.kind = Cell::Text;
    cell.bytes = codepage::ToUnicode(key).toUtf8();
    return cell;
}

// The keys of a SeekEach by their bytes, in one open-addressed table (no
// allocation per key). Equal keys are chained, first to last.
class KeyTable {
public:
    explicit KeyTable(const std::vector<Cell>& keys) : keys_(keys), next_(keys.size(), kNoKey) {
        size_t size = 16;
        while (size < keys.size() * 2) size *= 2;
        slots_.assign(size, kNoKey);
        mask_ = size - 1;
        for (size_t k = keys.size(); k-- > 0;) {
            size_t& slot = Slot(View(k));
            if (slot == kNoKey) ++distinct_;
            else next_[k] = slot;
            slot = k;
        }
    }

    // The first key of these bytes, kNoKey when none.
    size_t Find(std::string_view bytes) const { return slots_[SlotOf(bytes)]; }
    size_t Next(size_t key) const { return next_[key]; }
    size_t Distinct() const { return distinct_; }

private:
    std::string_view View(size_t k) const {
        return {keys_[k].bytes.constData(), static_cast<size_t>(keys_[k].bytes.size())};
    }
    size_t SlotOf(std::string_view bytes) const {
        size_t at = std::hash<std::string_view>{}(bytes) & mask_;
        while (slots_[at] != kNoKey && View(slots_[at]) != bytes) at = (at + 1) & mask_;
        return at;
    }
    size_t& Slot(std::string_view bytes) { return slots_[SlotOf(bytes)]; }

    const std::vector<Cell>& keys_;
    std::vector<size_t> slots_;
    std::vector<size_t> next_;
    size_t mask_ = 0;
    size_t distinct_ = 0;
};

class LookupRecordset final : public RecordsetImpl {
public:
    LookupRecordset(std::shared_ptr<DatabaseImpl> db, const TableInfo& table, const IndexInfo& index)
        : RecordsetImpl(std::move(db)), tableName_(table.name), columns_(table.columns),
          keyColumn_(index.columns.front()),
          textKey_(static_cast<size_t>(keyColumn_) < table.textColumns.size() && table.textColumns[static_cast<size_t>(keyColumn_)]) {
        QStringList names;
        for (const QString& column : columns_) names << QuoteName(column);
        const QString key = QuoteName(columns_[index.columns.front()]);
        // The first row of the key in index order, as a table recordset's Seek
        // finds it; a unique key has only one.
        const QString first = index.unique ? QString() : QStringLiteral(" ORDER BY rowid LIMIT 1");
        stmt_ = db_->Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1%4")
                                 .arg(names.join(QLatin1Char(',')), QuoteName(tableName_), key, first),
                             true);
        row_.resize(static_cast<size_t>(columns_.size()));
    }

    void Seek(const QString& comparison, const QVariant& key) override {
        if (comparison.trimmed() != QLatin1String("="))
            Fail(QStringLiteral("Seek supports only \"=\", not \"%1\"").arg(comparison));
        key_ = CellFromVariant(key);
        sqlite3_stmt* stmt = stmt_.get();
        ResetAfterSeek reset{stmt};
        found_ = StepToKey(key_);
        if (found_) {
            for (int i = 0; i < static_cast<int>(row_.size()); ++i) row_[static_cast<size_t>(i)] = CellFromColumn(stmt, i);
        }
        sought_ = true;
    }

    QStringList SeekEach(const QStringList& keys, int column, std::vector<bool>* found) override {
        found_ = false;
        sought_ = true;
        std::vector<Cell> cells;
        cells.reserve(static_cast<size_t>(keys.size()));
        bool allText = true;
        for (const QString& key : keys) {
            cells.push_back(KeyCell(key));
            allText = allText && cells.back().kind == Cell::Text;
        }
        QStringList texts;
        std::vector<bool> hits(cells.size(), false);
        // One pass compares the stored text byte for byte, which is what the
        // index does with text keys on a text column.
        if (allText && textKey_ && static_cast<qint64>(cells.size()) * kRowsPerSeek > RowCount())
            texts = ReadInOnePass(cells, column, hits);
        else
            texts = SeekOneByOne(cells, column, hits);
        if (found) *found = std::move(hits);
        return texts;
    }

    bool NoMatch() const override { return sought_ && !found_; }
    bool Eof() const override { return !found_; }
    bool Bof() const override { return !found_; }
    void MoveFirst() override { RefuseMove(); }
    void MoveNext() override { RefuseMove(); }
    void MovePrevious() override { RefuseMove(); }
    void MoveLast() override { RefuseMove(); }
    int RecordCount() const override { Fail(QStringLiteral("a lookup of table \"%1\" does not count its rows").arg(tableName_)); }
    QStringList ColumnNames() const override { return columns_; }

    const Cell& Read(int column) override {
        if (!found_) Fail(QStringLiteral("no current row"));
        return row_[static_cast<size_t>(column)];
    }

protected:
    void ReleaseStatements() override {
        stmt_.Finalize();
        passStmt_.Finalize();
        countStmt_.Finalize();
    }

private:
    struct ResetAfterSeek {
        sqlite3_stmt* stmt;
        ~ResetAfterSeek() { sqlite3_reset(stmt); }
    };

    // Positions the lookup statement on the key's row; the caller resets it.
    // The key stays bound until the next step: bound in place, not copied.
    bool StepToKey(const Cell& key) {
        sqlite3_stmt* stmt = stmt_.get();
        if (key.kind == Cell::Text)
            sqlite3_bind_text(stmt, 1, key.bytes.constData(), static_cast<int>(key.bytes.size()), SQLITE_STATIC);
        else
            BindCell(stmt, 1, key);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) db_->FailSqlite(QStringLiteral("cannot seek in table \"%1\"").arg(tableName_));
        return false;
    }

    QStringList SeekOneByOne(const std::vector<Cell>& keys, int column, std::vector<bool>& hits) {
        QStringList texts;
        texts.reserve(static_cast<qsizetype>(keys.size()));
        for (size_t k = 0; k < keys.size(); ++k) {
            ResetAfterSeek reset{stmt_.get()};
            hits[k] = StepToKey(keys[k]);
            texts << (hits[k] ? CellText(BorrowedCellFromColumn(stmt_.get(), column)) : QString(QLatin1String("")));
        }
        return texts;
    }

    // Every row in rowid order: the first row of a key is the one the index
    // puts first (equal keys follow rowid order there too).
    QStringList ReadInOnePass(const std::vector<Cell>& keys, int column, std::vector<bool>& hits) {
        const KeyTable wanted(keys);
        QStringList texts(static_cast<qsizetype>(keys.size()), QString(QLatin1String("")));
        if (!passStmt_ || passColumn_ != column) {
            passStmt_ = db_->Prepare(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY rowid")
                                         .arg(QuoteName(columns_[keyColumn_]), QuoteName(columns_[column]), QuoteName(tableName_)),
                                     true);
            passColumn_ = column;
        }
        sqlite3_stmt* stmt = passStmt_.get();
        ResetAfterSeek reset{stmt};
        size_t left = wanted.Distinct();
        int rc = SQLITE_DONE;
        while (left > 0 && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;
            const std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
            const size_t first = wanted.Find(key);
            if (first == kNoKey || hits[first]) continue;
            const QString text = CellText(BorrowedCellFromColumn(stmt, 1));
            for (size_t k = first; k != kNoKey; k = wanted.Next(k)) {
                hits[k] = true;
                texts[static_cast<qsizetype>(k)] = text;
            }
            --left;
        }
        if (left > 0 && rc != SQLITE_DONE) db_->FailSqlite(QStringLiteral("cannot read table \"%1\"").arg(tableName_));
        return texts;
    }

    qint64 RowCount() {
        if (!countStmt_) countStmt_ = db_->Prepare(QStringLiteral("SELECT count(*) FROM %1").arg(QuoteName(tableName_)), true);
        ResetAfterSeek reset{countStmt_.get()};
        if (sqlite3_step(countStmt_.get()) != SQLITE_ROW)
            db_->FailSqlite(QStringLiteral("cannot count table \"%1\"").arg(tableName_));
        return sqlite3_column_int64(countStmt_.get(), 0);
    }

    [[noreturn]] void RefuseMove() const {
        Fail(QStringLiteral("a lookup of table \"%1\" reads rows by key only").arg(tableName_));
    }

    QString tableName_;
    QStringList columns_;
    int keyColumn_;
    bool textKey_;  // the key field holds text (text affinity)
    Statement stmt_;
    Statement passStmt_, countStmt_;
    int passColumn_ = -1;
    Cell key_;
    std::vector<Cell> row_;
    bool sought_ = false;
    bool found_ = false;
};

}  // namespace

std::unique_ptr<Recordset> Database::OpenLookup(const QString& tableName, const QString& indexName) {
    const TableInfo& table = impl_->RequireTable(tableName);
    const IndexInfo* index = table.FindIndex(indexName);
    if (!index) impl_->Fail(QStringLiteral("missing index \"%1\" on table \"%2\"").arg(indexName, table.name));
    return std::unique_ptr<Recordset>(new Recordset(std::make_unique<LookupRecordset>(impl_, table, *index)));
}

}  // namespace dao
