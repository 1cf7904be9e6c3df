// Reading back the rows of a table some of whose pages SQLite cannot read.
// A read in rowid order stops at the first page it cannot read; the pages
// after it are reached again by seeking past the damaged ones, and the rows
// the table's indexes name (each index is a tree of its own) are tried one by
// one, so that a row is passed over only where its own page is damaged.
#include "platform/DaoInternal.h"

#include <limits>
#include <set>

namespace dao {
namespace {

constexpr qint64 kFirstRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kLastRowid = std::numeric_limits<qint64>::max();

// Only a damaged page is passed over; any other failure is the caller's.
bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }

class TableSalvage {
public:
    TableSalvage(const DatabaseImpl& from, DatabaseImpl& to, const TableInfo& table)
        : from_(from), to_(to), table_(table), columns_(static_cast<int>(table.columns.size())) {
        const QString name = QuoteName(table.name);
        scan_ = from.Prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ?1 ORDER BY rowid").arg(name));
        probe_ = from.Prepare(
            QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1").arg(name));
        one_ = from.Prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?1").arg(name));
        QStringList params;
        for (int i = 1; i <= columns_; ++i) params << QStringLiteral("?%1").arg(i);
        write_ = to.Prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(name, params.join(QLatin1Char(','))));
    }

    SalvagedRows Run() {
        CopyInRowidOrder();
        if (result_.passedOver) CopyRowsTheIndexesName();
        return result_;
    }

private:
    enum class Probe { Row, End, Damaged };

    // The table read in rowid order; past a page that cannot be read, the
    // read goes on from the first rowid after it that can be reached.
    void CopyInRowidOrder() {
        qint64 from = kFirstRowid;
        for (;;) {
            ResetOnExit reset(scan_.get());
            sqlite3_bind_int64(scan_.get(), 1, from);
            int rc;
            while ((rc = sqlite3_step(scan_.get())) == SQLITE_ROW) {
                const qint64 rowid = sqlite3_column_int64(scan_.get(), 0);
                Copy(scan_.get(), rowid);
                if (rowid == kLastRowid) return;
                from = rowid + 1;
            }
            if (rc == SQLITE_DONE) return;
            if (!IsDamage(rc)) from_.FailSqlite(QStringLiteral("cannot read the rows of \"%1\"").arg(table_.name));
            result_.passedOver = true;
            const std::optional<qint64> next = FirstReachableFrom(from);
            if (!next) return;
            from = *next;
        }
    }

    // The smallest rowid from which a read in rowid order no longer meets
    // the damaged page that a read from `from` meets: found by doubling the
    // step past `from`, then halving back. None when the damage runs to the end.
    std::optional<qint64> FirstReachableFrom(qint64 from) {
        qint64 damaged = from;  // a read from here meets the damage
        qint64 reachable = 0;
        for (qint64 step = 1;; step = step > kLastRowid / 2 ? kLastRowid : step * 2) {
            const qint64 at = damaged > kLastRowid - step ? kLastRowid : damaged + step;
            const Probe probe = ProbeFrom(at);
            if (probe != Probe::Damaged) {
                reachable = at;
                break;
            }
            if (at == kLastRowid) return std::nullopt;
            damaged = at;
        }
        while (reachable - damaged > 1) {
            const qint64 middle = damaged + (reachable - damaged) / 2;
            (ProbeFrom(middle) == Probe::Damaged ? damaged : reachable) = middle;
        }
        return reachable;
    }

    Probe ProbeFrom(qint64 from) {
        ResetOnExit reset(probe_.get());
        sqlite3_bind_int64(probe_.get(), 1, from);
        const int rc = sqlite3_step(probe_.get());
        if (rc == SQLITE_ROW) return Probe::Row;
        if (rc == SQLITE_DONE) return Probe::End;
        if (!IsDamage(rc)) from_.FailSqlite(QStringLiteral("cannot read the rows of \"%1\"").arg(table_.name));
        return Probe::Damaged;
    }

    // Rows the indexes name that the read in rowid order did not reach
    // (between two damaged pages, say) are read one by one; those that
    // cannot be read are counted.
    void CopyRowsTheIndexesName() {
        std::set<qint64> named;
        for (const QString& index : IndexesOfTable()) ReadRowidsThrough(index, named);
        for (const qint64 rowid : named) {
            if (copied_.count(rowid)) continue;
            ResetOnExit reset(one_.get());
            sqlite3_bind_int64(one_.get(), 1, rowid);
            const int rc = sqlite3_step(one_.get());
            if (rc == SQLITE_ROW) {
                Copy(one_.get(), rowid);
            } else if (IsDamage(rc)) {
                ++result_.unreadable;
            } else if (rc != SQLITE_DONE) {
                from_.FailSqlite(QStringLiteral("cannot read the rows of \"%1\"").arg(table_.name));
            }
        }
    }

    QStringList IndexesOfTable() const {
        Statement list = from_.Prepare(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE"));
        const QByteArray name = table_.name.toUtf8();
        sqlite3_bind_text(list.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        QStringList indexes;
        while (sqlite3_step(list.get()) == SQLITE_ROW)
            indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
        return indexes;
    }

    // The rowids index `index` holds, as far as its own pages can be read.
    void ReadRowidsThrough(const QString& index, std::set<qint64>& rowids) const {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql =
            QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(QuoteName(table_.name), QuoteName(index)).toUtf8();
        if (sqlite3_prepare_v2(from_.db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return;  // an index SQLite cannot use so names no rows
        }
        const Statement owned(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) rowids.insert(sqlite3_column_int64(stmt, 0));
    }

    void Copy(sqlite3_stmt* read, qint64 rowid) {
        ResetOnExit reset(write_.get());
        for (int c = 0; c < columns_; ++c) BindCell(write_.get(), c + 1, BorrowedCellFromColumn(read, c + 1));
        if (sqlite3_step(write_.get()) != SQLITE_DONE)
            to_.FailSqlite(QStringLiteral("cannot copy the rows of \"%1\"").arg(table_.name));
        copied_.insert(rowid);
    }

    const DatabaseImpl& from_;
    DatabaseImpl& to_;
    const TableInfo& table_;
    const int columns_;
    Statement scan_, probe_, one_, write_;
    std::set<qint64> copied_;
    SalvagedRows result_;
};

}  // namespace

SalvagedRows SalvageRows(const DatabaseImpl& from, DatabaseImpl& to, const TableInfo& table) {
    return TableSalvage(from, to, table).Run();
}

}  // namespace dao
