// A table recordset that only seeks: one prepared statement finds the row of
// a key and reads it at once.
#include "platform/DaoInternal.h"

namespace dao {
namespace {

class LookupRecordset final : public RecordsetImpl {
public:
    LookupRecordset(std::shared_ptr<DatabaseImpl> db, const TableInfo& table, const IndexInfo& index)
        : RecordsetImpl(std::move(db)), tableName_(table.name), columns_(table.columns) {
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
        sqlite3_stmt* stmt = stmt_.get();
        // The key stays bound until the next Seek: bound in place, not copied
        // (the statement is reset at once, so no read stays open).
        key_ = CellFromVariant(key);
        struct Reset {
            sqlite3_stmt* stmt;
            ~Reset() { sqlite3_reset(stmt); }
        } reset{stmt};
        if (key_.kind == Cell::Text)
            sqlite3_bind_text(stmt, 1, key_.bytes.constData(), static_cast<int>(key_.bytes.size()), SQLITE_STATIC);
        else
            BindCell(stmt, 1, key_);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < static_cast<int>(row_.size()); ++i) row_[static_cast<size_t>(i)] = CellFromColumn(stmt, i);
            found_ = true;
        } else if (rc == SQLITE_DONE) {
            found_ = false;
        } else {
            db_->FailSqlite(QStringLiteral("cannot seek in table \"%1\"").arg(tableName_));
        }
        sought_ = true;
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
    void ReleaseStatements() override { stmt_.Finalize(); }

private:
    [[noreturn]] void RefuseMove() const {
        Fail(QStringLiteral("a lookup of table \"%1\" reads rows by key only").arg(tableName_));
    }

    QString tableName_;
    QStringList columns_;
    Statement stmt_;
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
