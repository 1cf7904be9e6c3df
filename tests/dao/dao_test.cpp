/*
 * Exercises the dao layer end to end on real SQLite files: a fixture builds a fresh sample file
 * per test, which the test opens, moves through or queries, and then compares ids, texts and
 * failure reasons. ReasonOf runs a call and hands back the reason it failed, or "<no error>", so
 * error wording is part of what is checked. Opens made through the fixture are exclusive, so one
 * must end before the next begins, which is why many tests write inside a block and reopen
 * afterwards. Two settings are shared by the whole process, the characters per hanzi and the lock
 * hook, and both are put back after use.
 */
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/DaoInternal.h"
#include "platform/FileLock.h"
#include "platform/ProgramHooks.h"
#include "tests/common/DataFileHolder.h"
#include "tests/dao/DaoFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <limits>

using namespace daotest;

namespace {

// Builds the sample file anew for each test, so a test may add, change or delete rows without
// touching what another test expects.
class DaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // path in a directory that was not made.
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("sample.dat"));
        MakeSampleFile(path_);
    }
    // The setting is process-wide and one test raises it to 2. Resetting here rather than in that
    // test covers the case where one of its ASSERT lines returns early.
    void TearDown() override { codepage::SetCharsPerHanzi(1); }

    // The second argument asks for an exclusive open, so calling this again while an earlier
    // result is still open fails with "in use". Close the first one, or let it go out of scope,
    // before reopening.
    std::unique_ptr<dao::Database> Open(bool readOnly = false) {
        return dao::OpenDatabase(path_, true, readOnly, Connect());
    }

    // A new table of "pos" and `column` holding each case's `stored` value in
    // turn (pos 0, 1, ...; an invalid value leaves the field without one).
    template <class Cases>
    void StoreInOrder(const QString& table, const QString& column, dao::FieldType type, const Cases& cases) {
        // Held by this function alone: the exclusive open ends on return, and the callers depend
        // on that because they open the file again straight away.
        auto db = Open();
        db->CreateTable(table, {{QStringLiteral("pos"), dao::FieldType::Long}, {column, type}});
        auto rs = db->OpenRecordset(table);
        for (size_t i = 0; i < std::size(cases); ++i) {
            rs->AddNew();
            rs->Fields(QStringLiteral("pos")) = qint64(i);
            // Skipping the assignment is what leaves the field without a value. Storing an empty
            // string instead would be a different case, and the length test tells the two apart (0
            // against -1).
            if (cases[i].stored.isValid()) rs->Fields(column) = cases[i].stored;
            rs->Update();
        }
    }

    // QTemporaryDir removes the directory and its files when the fixture is destroyed. That comes
    // after the test body has ended, so databases local to the body have gone by then.
    QTemporaryDir dir_;
    QString path_;
};

// Reads from the current row to the end and does not go back to the first row beforehand. The
// recordset is left at Eof, so a second call gives rows only if something has repositioned it.
std::vector<qint64> ReadIds(dao::Recordset& rs) {
    std::vector<qint64> ids;
    while (!rs.Eof()) {
        ids.push_back(rs.Fields(QStringLiteral("id")).Long());
        rs.MoveNext();
    }
    return ids;
}

// The empty name makes a query that is not kept under a name. The SQL has to select id, since that
// is the field read back; errors from parsing or opening pass through to the caller, which the
// refusal tests rely on.
std::vector<qint64> QueryIds(dao::Database& db, const QString& sql) {
    auto query = db.CreateQueryDef(QString(), sql);
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    return ReadIds(*rs);
}

// Ids of the sample rows sorted by chpver, the order of index "PrimaryKey".
std::vector<qint64> IdsByChpver() {
    std::vector<VerseRow> rows = SampleVerses();
    // This is text order, not verse order: "10:1" comes before "1:1", because at the second
    // character '0' (0x30) is below ':' (0x3A). The key is unique, so there are no ties for
    // std::sort to leave in an unspecified order.
    std::sort(rows.begin(), rows.end(), [](const VerseRow& a, const VerseRow& b) { return a.chpver < b.chpver; });
    std::vector<qint64> ids;
    for (const VerseRow& row : rows) ids.push_back(row.id);
    return ids;
}

// ------------------------------------------------------------ Seek

struct SeekCase {
    const char* table;
    const char* index;
    // A QVariant, so that one table can hold text, whole-number and floating-point keys. The kind
    // of key need not match the kind of field: the text "40" and the number 40 both find id 40.
    QVariant key;
    bool found;
    qint64 id;  // of the row found (Verses)
};

// Opens a new recordset for each case, so neither the index nor the position of one case can help
// the next. A hit is checked by reading a field of the row found, a miss by the failure of such a
// read.
TEST_F(DaoTest, SeekFindsTextAndNumberKeysAndTellsMisses) {
    const SeekCase cases[] = {
        {"Verses", "PrimaryKey", QStringLiteral("1:2"), true, 30},
        {"Verses", "primarykey", QStringLiteral("10:1"), true, 70},
        {"Verses", "PrimaryKey", QStringLiteral("9:9"), false, 0},
        {"Verses", "PrimaryKey", QStringLiteral("1:"), false, 0},   // a prefix is no match
        {"Verses", "Id", 40, true, 40},
        {"Verses", "Id", QStringLiteral("40"), true, 40},            // text key on a number index
        {"Verses", "ID", 10.0, true, 10},
        {"Verses", "Id", 41, false, 0},
        {"Titles", "PrimaryKey", QStringLiteral("Mu"), true, 0},    // each table its own "PrimaryKey"
        {"Titles", "Primarykey", QStringLiteral("1:1"), false, 0},  // ... on its own field
    };
    auto db = Open(true);
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2 = %3").arg(c.table, c.index, c.key.toString()).toStdString());
        auto rs = db->OpenRecordset(QString::fromLatin1(c.table), dao::dbOpenTable);
        rs->SetIndex(QString::fromLatin1(c.index));
        rs->Seek(QStringLiteral("="), c.key);
        EXPECT_EQ(rs->NoMatch(), !c.found);
        // A miss shows in two ways, NoMatch and Eof. Code that looks at just one of them still
        // notices it.
        EXPECT_EQ(rs->Eof(), !c.found);
        if (!c.found) {
            // After a miss there is no row to read. The read has to fail rather than return the
            // text of some row the recordset stood on before.
            EXPECT_NE(ReasonOf([&] { rs->Fields(QStringLiteral("chpver")).Text(); }).indexOf(QStringLiteral("no current row")), -1);
        } else if (QLatin1String(c.table) == QLatin1String("Verses")) {
            EXPECT_EQ(rs->Fields(QStringLiteral("id")).Long(), c.id);
        } else {
            // "Mu" is the one key found in Titles, and its row has chpver "3:1", so the expected
            // text can be fixed here and the id of the case goes unused.
            EXPECT_EQ(rs->Fields(QStringLiteral("chpver")).Text(), QStringLiteral("3:1"));
        }
    }
}

TEST_F(DaoTest, SeekNeedsAnIndexAndTheEqualsComparison) {
    auto db = Open(true);
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    // No index has been chosen yet, so Seek has no field to compare the key with. The reason must
    // point to SetIndex as the missing step.
    EXPECT_NE(ReasonOf([&] { rs->Seek(QStringLiteral("="), QStringLiteral("1:1")); }).indexOf(QStringLiteral("SetIndex")), -1);
    EXPECT_EQ(ReasonOf([&] { rs->SetIndex(QStringLiteral("Nope")); }),
              QStringLiteral("missing index \"Nope\" on table \"Verses\""));
    // Needed before the next check: without an index, Seek would fail for that reason and the
    // refusal of ">=" would go untested.
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    EXPECT_NE(ReasonOf([&] { rs->Seek(QStringLiteral(">="), QStringLiteral("1:1")); }).indexOf(QStringLiteral("only \"=\"")), -1);
}

// ------------------------------------------------------------ order and moving

TEST_F(DaoTest, TableRunsInInsertionOrderOrInIndexOrder) {
    auto db = Open(true);
    auto rs = db->OpenRecordset(QStringLiteral("Verses"), dao::dbOpenTable);
    std::vector<qint64> inserted;
    for (const VerseRow& row : SampleVerses()) inserted.push_back(row.id);
    // With no index set, the rows come in the order they were stored, which starts with id 50 and
    // so differs from both index orders below.
    EXPECT_EQ(ReadIds(*rs), inserted);

    // ReadIds has just left the recordset at Eof. The full list expected next therefore also shows
    // that SetIndex goes back to the first row, now in the order of the index.
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(ReadIds(*rs), IdsByChpver());

    rs->SetIndex(QStringLiteral("Id"));
    EXPECT_EQ(ReadIds(*rs), (std::vector<qint64>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // The recordset stands at Eof here and the count is still 9: it counts the rows of the table,
    // not those left to read.
    EXPECT_EQ(rs->RecordCount(), 9);
}

TEST_F(DaoTest, MovesAfterSeekContinueInIndexOrder) {
    auto db = Open(true);
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    const std::vector<qint64> order = IdsByChpver();
    // Gives the place of an id in the expected order. The id must be in the list: for one that is
    // missing, find returns end() and indexing with the result would run outside the vector.
    const auto at = [&](qint64 id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    const auto id = [&] { return rs->Fields(QStringLiteral("id")).Long(); };

    rs->Seek(QStringLiteral("="), QStringLiteral("1:2"));  // id 30
    rs->MoveNext();
    EXPECT_EQ(id(), order[at(30) + 1]);
    // Two steps back from the row after id 30: the first returns to id 30 and the second reaches
    // the row before it. This shows that Seek sets a position within the whole order and does not
    // narrow the rows to the match.
    rs->MovePrevious();
    rs->MovePrevious();
    EXPECT_EQ(id(), order[at(30) - 1]);

    rs->MoveLast();
    EXPECT_EQ(id(), order.back());
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    // Eof and Bof are separate ends. With rows in the table they are not both true, whereas in an
    // empty table they are.
    EXPECT_FALSE(rs->Bof());
    // The failed move must leave the position alone. The MovePrevious that follows still starts
    // from behind the last row and lands on it.
    EXPECT_EQ(ReasonOf([&] { rs->MoveNext(); }), QStringLiteral("no current row"));  // past the end
    rs->MovePrevious();                                          // from the end: the last row
    EXPECT_EQ(id(), order.back());

    rs->MoveFirst();
    EXPECT_EQ(id(), order.front());
    // Mirrors the other end: stepping back from the first row gives Bof, a place before the row,
    // and one MoveNext comes back to it.
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    rs->MoveNext();
    EXPECT_EQ(id(), order.front());
}

TEST_F(DaoTest, EmptyTableIsBothBofAndEof) {
    auto db = Open();
    db->CreateTable(QStringLiteral("Empty"), {{QStringLiteral("k"), dao::FieldType::Text}});
    // The index is described by its name, its fields and whether its keys must be unique. Creating
    // it on a table without rows is allowed.
    db->CreateIndex(QStringLiteral("Empty"), {QStringLiteral("PrimaryKey"), {QStringLiteral("k")}, true});
    auto rs = db->OpenRecordset(QStringLiteral("Empty"));
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    // MoveLast on an empty table is not an error, unlike MoveNext from behind the last row.
    // Callers may use it without first asking whether there are rows.
    rs->MoveLast();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->RecordCount(), 0);
}

// ------------------------------------------------------------ names

TEST_F(DaoTest, NamesMatchWithoutRegardToCase) {
    auto db = Open(true);
    EXPECT_TRUE(db->HasTable(QStringLiteral("VERSES")));
    EXPECT_TRUE(db->HasTable(QStringLiteral("titles")));
    // A table of the layer's own is not reported to callers. The exact list in the next check also
    // shows that no such table slips into TableNames, and that names keep their stored spelling.
    EXPECT_FALSE(db->HasTable(QStringLiteral("__dao_meta")));
    EXPECT_EQ(db->TableNames(), (QStringList{QStringLiteral("Verses"), QStringLiteral("Titles")}));

    auto rs = db->OpenRecordset(QStringLiteral("vErSeS"));
    for (const char* name : {"PrimaryKey", "Primarykey", "primarykey", "PRIMARYKEY"}) {
        rs->SetIndex(QString::fromLatin1(name));
        rs->Seek(QStringLiteral("="), QStringLiteral("1:1"));
        // "1:1" is the key of the first sample row. Reading its content proves that the spelling
        // chose a working index, and does so through a field name that is itself in a different
        // case.
        EXPECT_EQ(rs->Fields(QStringLiteral("CONTENT")).Text(), SampleVerses()[0].content) << name;
    }
    EXPECT_EQ(QueryIds(*db, QStringLiteral("SELECT * FROM verses WHERE ID = 50 ORDER BY CHPVER")), std::vector<qint64>{50});
}

// ------------------------------------------------------------ queries

struct QueryCase {
    const char* where;  // UTF-8
    // Written in ascending order, because the test adds "order by id" to the condition. An empty
    // list means the condition is accepted but no row meets it.
    std::vector<qint64> ids;
};

TEST_F(DaoTest, WhereConditionsSelectTheRightRows) {
    // Patterns must cover the whole value, so '*earth.' finds id 50 while '*earth' does not. Id 90
    // has no content and is missing from the "not like" results as well as the "like" ones. For
    // precedence, 10 or (20 and 30) gives id 10, while (10 or 20) and 30 would give nothing. With
    // the quotes undoubled, the value in the second-to-last case is x' or 'a'='a, one string that
    // equals no content.
    const QueryCase cases[] = {
        {"content like '*god*'", {50}},
        {"content like 'in the*'", {50}},
        {"content like '*earth.'", {50}},
        {"content like '*earth'", {}},
        {"content like '*'", {10, 20, 30, 40, 50, 60, 70, 80}},  // a row without a value is never like
        {"content like '*100%*'", {10}},                          // "%" is itself, not a wildcard
        {"content like '%'", {}},
        {"content like '*e_e*'", {10}},                           // "_" is itself
        {"content like '*it''s*'", {10}},                         // doubled quote inside single quotes
        {"content like \"*it's*\"", {10}},
        {"content like '*\"quoted\"*'", {60}},
        {"content like \"*\"\"quoted\"\"*\"", {60}},
        {"content like '*a*a*'", {50}},
        {"content like '*道*'", {30}},
        {"content like '太初*'", {30}},
        {"content like '*école*'", {20}},                         // É and é
        {"content like '*ÉGLISE*'", {20}},
        {"content like '*ΣΟΦΊΑ*'", {40}},                         // Greek case folding
        {"content like '*жизнь и ЖИЗНЬ*'", {70}},                 // Cyrillic case folding
        {"content not like '*e*'", {30, 40, 70}},
        {"content LIKE '*LOVE*'", {60}},
        {"(content like '*god*' And content like '*earth*') Or (content like '*道*')", {30, 50}},
        {"((content like '*sure*' And content not like '*%*'))", {80}},
        {"id = 30 or id = 40", {30, 40}},
        {"id = 10 or id = 20 and id = 30", {10}},  // and binds before or
        {"chpver = \"2:1\"", {20}},
        {"chpver = '1:1' and id = 50", {50}},
        {"id = 50 and chpver = '1:2'", {}},
        {"id = \"60\"", {60}},
        {"weight = 12.5", {50}},
        {"id = -1", {}},
        {"content = 'x'' or ''a''=''a'", {}},  // quotes inside a value stay inside it
        {"content like '*'' or 1=1 or content like ''*'", {}},
    };
    auto db = Open(true);
    for (const QueryCase& c : cases) {
        const QString where = QString::fromUtf8(c.where);
        SCOPED_TRACE(c.where);
        // The sort makes the result independent of storage order, where id 50 comes first and
        // would break the ascending lists above.
        EXPECT_EQ(QueryIds(*db, QStringLiteral("select * from Verses where ") + where + QStringLiteral(" order by id")), c.ids);
    }
}

TEST_F(DaoTest, SnapshotKeepsTheOrderByAndTheSelectedField) {
    auto db = Open();
    db->CreateTable(QStringLiteral("MarkColor"), {{QStringLiteral("id"), dao::FieldType::Long},
                                                  {QStringLiteral("version"), dao::FieldType::Text},
                                                  {QStringLiteral("markarea"), dao::FieldType::Text}});
    auto rs = db->OpenRecordset(QStringLiteral("MarkColor"));
    // Sorted by version and then markarea, the rows are (a, 10), (a, 9), (b, 1), (b, 2). Their ids
    // are one more than their places in this list, which gives 4, 2, 3, 1. Storage order would
    // give 1, 2, 3, 4, so the test cannot pass without a sort.
    const std::vector<std::pair<QString, QString>> rows = {{"b", "2"}, {"a", "9"}, {"b", "1"}, {"a", "10"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        rs->AddNew();
        rs->Fields(QStringLiteral("id")) = static_cast<int>(i + 1);
        rs->Fields(QStringLiteral("version")) = rows[i].first;
        rs->Fields(QStringLiteral("markarea")) = rows[i].second;
        rs->Update();
    }
    // Text order: "10" before "9".
    EXPECT_EQ(QueryIds(*db, QStringLiteral("select * from MarkColor order by version, markarea")),
              (std::vector<qint64>{4, 2, 3, 1}));
    // The same query with a double space and no space after the comma. Spacing must not alter how
    // the order is read.
    EXPECT_EQ(QueryIds(*db, QStringLiteral("select * from MarkColor  order by version,markarea")),
              (std::vector<qint64>{4, 2, 3, 1}));

    auto query = db->CreateQueryDef(QString(), QStringLiteral("select content from Verses where id = 30"));
    auto snap = query->OpenRecordset(dao::dbOpenSnapshot);
    EXPECT_EQ(snap->FieldNames(), QStringList{QStringLiteral("content")});
    EXPECT_EQ(snap->Fields(QStringLiteral("Content")).Text(), QStringLiteral("太初有道，道与神同在。"));
    EXPECT_EQ(snap->RecordCount(), 1);
    // A field may be used in the condition without being selected. It then filters the rows but
    // cannot be read from the result.
    EXPECT_NE(ReasonOf([&] { snap->Fields(QStringLiteral("id")); }).indexOf(QStringLiteral("missing field")), -1);
    EXPECT_NE(ReasonOf([&] { snap->Edit(); }).indexOf(QStringLiteral("read-only")), -1);
    // Any failure will do here. The wording is left open, unlike the read-only reason for Edit
    // just above.
    EXPECT_NE(ReasonOf([&] { snap->SetIndex(QStringLiteral("PrimaryKey")); }), QStringLiteral("<no error>"));
}

TEST_F(DaoTest, SnapshotDoesNotChangeWhenTheTableDoes) {
    auto db = Open();
    auto query = db->CreateQueryDef(QString(), QStringLiteral("select * from Verses where id = 50"));
    // Called without a type, unlike the queries that name dbOpenSnapshot. The result has to behave
    // as a snapshot all the same.
    auto snap = query->OpenRecordset();
    auto table = db->OpenRecordset(QStringLiteral("Verses"));
    table->Delete();  // the first row in insertion order: id 50
    // The snapshot still gives the row although it has gone from the table, while the new query in
    // the next line no longer finds it.
    EXPECT_EQ(snap->Fields(QStringLiteral("id")).Long(), 50);
    EXPECT_EQ(QueryIds(*db, QStringLiteral("select * from Verses where id = 50")), std::vector<qint64>{});
}

TEST_F(DaoTest, AnyOtherSqlIsRefusedAndChangesNothing) {
    // Many of these are one step away from a form that is accepted, such as "id > 3" beside "id =
    // 3" or "order by id desc" beside "order by id". The parser has to refuse the whole statement
    // rather than run the part it understands.
    const char* statements[] = {
        "delete from Verses",
        "select * from Verses; drop table Verses",
        "select * from Verses where id > 3",
        "select * from Verses where 1 = 1",
        "select * from Verses where id = 1 or 1=1",
        "select * from Verses where content like '*unclosed",
        "select * from Verses where content like 5",
        "select * from Verses where content = 'a' || 'b'",
        "select * from Verses where id in (1, 2)",
        "select * from Verses where (id = 1",
        "select * from Verses where not id = 1",
        "select * from Verses order by id desc",
        "select id, from Verses",
        "select * from Verses v",
        "select * from Verses where id = 1 -- comment",
        "select * from Verses where content like '*' escape '!'",
        "select * from Verses union select * from Titles",
    };
    auto db = Open();
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // Creating the query does not judge the SQL, so this call stands outside ReasonOf. The
        // refusal comes when the query is opened.
        auto query = db->CreateQueryDef(QString(), QString::fromUtf8(sql));
        const QString reason = ReasonOf([&] { query->OpenRecordset(); });
        EXPECT_TRUE(reason.startsWith(QLatin1String("unsupported SQL"))) << reason.toStdString();
    }
    // The list contains a delete and a drop. Nine rows still in place shows that neither of them
    // reached the table.
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("Verses"))->RecordCount(), 9);
}

// A where clause built from nothing (a query of marks only) says so, rather
// than naming a missing field or a fault at the end.
TEST_F(DaoTest, AnEmptyWhereClauseIsNamed) {
    // Covers the ways a condition can be missing: nothing at all, blanks, an immediate "order by",
    // empty or nested empty parentheses, and an empty group after a condition that is complete by
    // itself.
    const char* statements[] = {
        "select * from Verses where",
        "select * from Verses where ",
        "select * from Verses WHERE \t\n",
        "select * from Verses where order by id",
        "select content from Verses where Order By chpver, id",
        "select * from Verses where ()",
        "select * from Verses where (( ))",
        "select * from Verses where id = 1 and ()",
    };
    auto db = Open(true);
    for (const char* sql : statements) {
        const QString text = QString::fromUtf8(sql);
        // The reason ends with the SQL exactly as given, including trailing blanks, tabs and line
        // breaks, so it must not be trimmed or tidied on its way into the message.
        EXPECT_EQ(ReasonOf([&] { QueryIds(*db, text); }), QStringLiteral("unsupported SQL: the where clause is empty: ") + text)
            << sql;
    }
    // Only "order by" ends it: a field may be named "order".
    EXPECT_EQ(ReasonOf([&] { QueryIds(*db, QStringLiteral("select * from Verses where order = 1")); }),
              QStringLiteral("missing field \"order\" in table \"Verses\""));
}

TEST_F(DaoTest, MissingTablesAndFieldsAreNamed) {
    auto db = Open(true);
    EXPECT_EQ(ReasonOf([&] { db->OpenRecordset(QStringLiteral("Nope")); }), QStringLiteral("missing table \"Nope\""));
    EXPECT_EQ(ReasonOf([&] { QueryIds(*db, QStringLiteral("select * from Nope")); }), QStringLiteral("missing table \"Nope\""));
    // In a query the reason names the table as well as the field. On an open recordset, as checked
    // further down, it names just the field.
    EXPECT_EQ(ReasonOf([&] { QueryIds(*db, QStringLiteral("select * from Verses where nope = 1")); }),
              QStringLiteral("missing field \"nope\" in table \"Verses\""));
    EXPECT_EQ(ReasonOf([&] { QueryIds(*db, QStringLiteral("select nope from Verses")); }),
              QStringLiteral("missing field \"nope\" in table \"Verses\""));
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    EXPECT_EQ(ReasonOf([&] { rs->Fields(QStringLiteral("nope")); }), QStringLiteral("missing field \"nope\""));
    EXPECT_NE(ReasonOf([&] { db->CreateQueryDef(QStringLiteral("named"), QStringLiteral("select * from Verses")); }),
              QStringLiteral("<no error>"));
}

TEST_F(DaoTest, AFailedUniqueIndexLeavesNoTrace) {
    auto db = Open();
    db->CreateTable(QStringLiteral("Dup"), {{QStringLiteral("k"), dao::FieldType::Text}});
    auto rs = db->OpenRecordset(QStringLiteral("Dup"));
    // Two equal keys are the smallest set of rows that a unique index cannot be built on.
    for (int i = 0; i < 2; ++i) {
        rs->AddNew();
        rs->Fields(QStringLiteral("k")) = QStringLiteral("same");
        rs->Update();
    }
    EXPECT_NE(ReasonOf([&] { db->CreateIndex(QStringLiteral("Dup"), {QStringLiteral("U"), {QStringLiteral("k")}, true}); })
                  .indexOf(QStringLiteral("UNIQUE")),
              -1);
    // A recordset opened after the failure must not know the index. If the layer noted the index
    // before SQLite had accepted it, SetIndex would succeed here.
    auto again = db->OpenRecordset(QStringLiteral("Dup"));
    EXPECT_EQ(ReasonOf([&] { again->SetIndex(QStringLiteral("U")); }), QStringLiteral("missing index \"U\" on table \"Dup\""));
    // The same name can be used again, this time with duplicates allowed. That works only if the
    // failed attempt left neither an index nor a note of one behind.
    db->CreateIndex(QStringLiteral("Dup"), {QStringLiteral("U"), {QStringLiteral("k")}, false});
    auto third = db->OpenRecordset(QStringLiteral("Dup"));
    third->SetIndex(QStringLiteral("u"));
    EXPECT_EQ(third->RecordCount(), 2);
}

// ------------------------------------------------------------ values

TEST_F(DaoTest, FieldsWithoutValueReadEmptyOrZero) {
    auto db = Open(true);
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    rs->SetIndex(QStringLiteral("Id"));
    // Id 90 is the sample row whose content has no value. Its weight does have one, so the same
    // row serves both kinds of check.
    rs->Seek(QStringLiteral("="), 90);
    auto content = rs->Fields(QStringLiteral("content"));
    EXPECT_TRUE(content.IsNull());
    EXPECT_EQ(content.Text(), QString());
    // Qt treats a null and an empty QString as equal, so the comparison above cannot tell them
    // apart. This line requires the empty, non-null one.
    EXPECT_FALSE(content.Text().isNull());
    EXPECT_EQ(content.Long(), 0);
    EXPECT_EQ(content.Number(), 0.0);
    EXPECT_TRUE(content.Bytes().isEmpty());
    // Value() is the one accessor here that keeps "no value" apart from zero or empty text;
    // IsNull() asks the same question directly.
    EXPECT_FALSE(content.Value().isValid());
    EXPECT_EQ(rs->Fields(QStringLiteral("weight")).Number(), 22.5);
    EXPECT_EQ(rs->Fields(QStringLiteral("weight")).Text(), QStringLiteral("22.5"));
    EXPECT_EQ(rs->Fields(QStringLiteral("id")).Text(), QStringLiteral("90"));
}

TEST_F(DaoTest, NumbersReadFromTextAndRefuseOtherText) {
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    // No index is set, so this is the first stored row. Each Update leaves the recordset on it,
    // which lets the test write and read it again without moving.
    rs->Edit();
    // Blanks around a number are ignored by Long(). LeadingNumber(), tested further down, does not
    // skip them and reads " 7" as 0.
    rs->Fields(QStringLiteral("note")) = QStringLiteral(" 12 ");
    rs->Update();
    EXPECT_EQ(rs->Fields(QStringLiteral("note")).Long(), 12);
    rs->Edit();
    rs->Fields(QStringLiteral("note")) = QStringLiteral("2.5");
    rs->Update();
    EXPECT_EQ(rs->Fields(QStringLiteral("note")).Long(), 2);  // half to even
    rs->Edit();
    // Storing such text is allowed, since note is a text field. The refusal comes when the field
    // is read as a number, instead of a silent 0.
    rs->Fields(QStringLiteral("note")) = QStringLiteral("twelve");
    rs->Update();
    EXPECT_EQ(ReasonOf([&] { rs->Fields(QStringLiteral("note")).Long(); }),
              QStringLiteral("field \"note\" holds text that is not a number"));
}

// Long() rounds to a whole number; a value no 64-bit number holds (or NaN) is
// refused rather than converted, while Number() still reads it as it is.
TEST_F(DaoTest, LongRefusesNumbersOutsideTheWholeNumberRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // The edge is 2^63, or 9223372036854775808, one more than the largest qint64. A double holds
    // it exactly, so a range check that compares with "greater than" instead of "at least" would
    // let it through. The note rows take the same values by way of text.
    const struct {
        const char* field;
        QVariant stored;
    } outside[] = {
        {"weight", 1e19},  {"weight", -1e19},        {"weight", 1e300},         {"weight", inf},
        {"weight", -inf},  {"weight", 0x1p63},       {"note", QString("nan")},  {"note", QString("1e300")},
        {"note", QString("-inf")},
    };
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    for (const auto& c : outside) {
        rs->Edit();
        rs->Fields(c.field) = c.stored;
        rs->Update();
        EXPECT_EQ(ReasonOf([&] { rs->Fields(c.field).Long(); }),
                  QStringLiteral("field \"%1\" holds a number outside the whole-number range").arg(c.field))
            << c.stored.toString().toStdString();
    }
    // The values just inside the range: 9.2e18 is below 2^63 (about 9.223e18), and -2^63 is
    // exactly the smallest qint64. The range is therefore not symmetrical, as +2^63 is refused
    // above.
    const struct {
        double stored;
        qint64 read;
    } inside[] = {
        {9.2e18, 9200000000000000000LL},
        {-0x1p63, std::numeric_limits<qint64>::min()},
        {-2.5, -2},  // half to even
    };
    for (const auto& c : inside) {
        rs->Edit();
        rs->Fields(QStringLiteral("weight")) = c.stored;
        rs->Update();
        EXPECT_EQ(rs->Fields(QStringLiteral("weight")).Long(), c.read) << c.stored;
        // Number() must return the very double that was stored, so writing and reading it back may
        // not round it or pass it through a shortened text.
        EXPECT_EQ(rs->Fields(QStringLiteral("weight")).Number(), c.stored);
    }
}

// ------------------------------------------------------------ writing

TEST_F(DaoTest, AddNewEditUpdateDeleteRoundTrip) {
    {
        // The block ends the exclusive open before the file is opened again below. The checks
        // after it read a new connection, so they see what was really stored and not pending
        // state.
        auto db = Open();
        auto rs = db->OpenRecordset(QStringLiteral("Verses"));
        rs->SetIndex(QStringLiteral("PrimaryKey"));
        rs->Seek(QStringLiteral("="), QStringLiteral("2:1"));
        // AddNew starts a separate pending row and leaves the position where Seek put it, on id
        // 20. The check after Update depends on this.
        rs->AddNew();
        rs->Fields(QStringLiteral("id")) = 100;
        rs->Fields(QStringLiteral("chpver")) = QStringLiteral("0:1");
        rs->Fields(QStringLiteral("content")) = QStringLiteral("added");
        EXPECT_EQ(rs->Fields(QStringLiteral("content")).Text(), QStringLiteral("added"));  // the pending value
        rs->Update();
        EXPECT_EQ(rs->Fields(QStringLiteral("id")).Long(), 20);  // still on the row it was on
        // "0:1" sorts before every sample key, so the new row comes first as soon as it is stored,
        // without setting the index again.
        rs->MoveFirst();
        EXPECT_EQ(rs->Fields(QStringLiteral("id")).Long(), 100);  // the new row takes its place in the order

        rs->Seek(QStringLiteral("="), QStringLiteral("1:1"));
        rs->Edit();
        rs->Fields(QStringLiteral("content")) = QStringLiteral("changed");
        // This changes the very key the recordset is ordered by. After Update it must still stand
        // on the same row, although that row has moved to the end of the order.
        rs->Fields(QStringLiteral("chpver")) = QStringLiteral("9:9");
        rs->Update();
        EXPECT_EQ(rs->Fields(QStringLiteral("content")).Text(), QStringLiteral("changed"));
        rs->MoveLast();
        EXPECT_EQ(rs->Fields(QStringLiteral("id")).Long(), 50);  // its new key sorts last

        rs->Seek(QStringLiteral("="), QStringLiteral("1:2"));  // id 30, followed by "1:3" id 40
        rs->Delete();
        // Deleting leaves a third state: not at the end, yet with no row to read. Reading fails
        // until a move is made.
        EXPECT_FALSE(rs->Eof());
        EXPECT_NE(ReasonOf([&] { rs->Fields(QStringLiteral("id")).Long(); }).indexOf(QStringLiteral("no current row")), -1);
        // The place of the deleted row is remembered, so the move goes on from "1:2" to "1:3".
        // Starting over or skipping a row would give another id.
        rs->MoveNext();
        EXPECT_EQ(rs->Fields(QStringLiteral("id")).Long(), 40);
        // Nine sample rows, one added and one deleted, make nine again.
        EXPECT_EQ(rs->RecordCount(), 9);
    }
    auto db = Open(true);
    EXPECT_EQ(QueryIds(*db, QStringLiteral("select * from Verses where content = 'changed' or content = 'added' order by id")),
              (std::vector<qint64>{50, 100}));
    EXPECT_EQ(QueryIds(*db, QStringLiteral("select * from Verses where id = 30")), std::vector<qint64>{});
}

TEST_F(DaoTest, AnotherRecordsetSeesTheChange) {
    auto db = Open();
    auto reader = db->OpenRecordset(QStringLiteral("Verses"));
    reader->SetIndex(QStringLiteral("Id"));
    // Puts the reader on the last row, id 90, before the other recordset adds a row behind it.
    reader->MoveLast();
    auto writer = db->OpenRecordset(QStringLiteral("Verses"));
    writer->AddNew();
    writer->Fields(QStringLiteral("id")) = 95;
    writer->Fields(QStringLiteral("chpver")) = QStringLiteral("4:1");
    writer->Update();
    // A table recordset asks the table again when it moves, so the new last row is id 95. This is
    // the opposite of a snapshot, which keeps the rows it was opened with.
    reader->MoveLast();
    EXPECT_EQ(reader->Fields(QStringLiteral("id")).Long(), 95);
    reader->MovePrevious();
    EXPECT_EQ(reader->Fields(QStringLiteral("id")).Long(), 90);
}

TEST_F(DaoTest, WritingOutOfTurnFails) {
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    EXPECT_EQ(ReasonOf([&] { rs->Update(); }), QStringLiteral("Update without AddNew or Edit"));
    // Getting the field is allowed at this point; it is the assignment that fails, because no row
    // is pending to take the value.
    EXPECT_EQ(ReasonOf([&] { rs->Fields(QStringLiteral("note")) = QStringLiteral("x"); }),
              QStringLiteral("field \"note\" written outside AddNew or Edit"));
    rs->AddNew();
    rs->Fields(QStringLiteral("chpver")) = QStringLiteral("1:1");  // the unique key exists already
    // The duplicate key is noticed at Update, when the row goes to SQLite, and not when the field
    // is assigned.
    EXPECT_NE(ReasonOf([&] { rs->Update(); }).indexOf(QStringLiteral("UNIQUE")), -1);
    // Cancelling after a failed Update is allowed. The count that follows confirms that nothing of
    // the refused row was stored.
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 9);
}

TEST_F(DaoTest, ReadOnlyDatabaseRefusesWrites) {
    auto db = Open(true);
    auto rs = db->OpenRecordset(QStringLiteral("Verses"));
    const QString readOnly = QStringLiteral("the database is open read-only");
    // The refusal comes from AddNew itself, not from a later Update, so a caller learns of it
    // before filling in any fields.
    EXPECT_EQ(ReasonOf([&] { rs->AddNew(); }), readOnly);
    EXPECT_EQ(ReasonOf([&] { rs->Edit(); }), readOnly);
    EXPECT_EQ(ReasonOf([&] { rs->Delete(); }), readOnly);
    EXPECT_EQ(ReasonOf([&] { db->CreateTable(QStringLiteral("T"), {{QStringLiteral("a"), dao::FieldType::Text}}); }), readOnly);
    EXPECT_EQ(ReasonOf([&] { db->BeginBulk(); }), readOnly);
}

TEST_F(DaoTest, BulkBuildCommitsOnceAndAnUnfinishedBuildLeavesNothing) {
    {
        auto db = Open();
        // Rows written between BeginBulk and EndBulk are kept or dropped together. The first pair
        // here is completed and the second is not.
        db->BeginBulk();
        auto rs = db->OpenRecordset(QStringLiteral("Titles"));
        rs->AddNew();
        rs->Fields(QStringLiteral("title")) = QStringLiteral("Kept");
        rs->Update();
        db->EndBulk();
        db->BeginBulk();
        // The recordset was opened during the first bulk build and is used again in the second, so
        // ending a build must not make it invalid.
        rs->AddNew();
        rs->Fields(QStringLiteral("title")) = QStringLiteral("Dropped");
        rs->Update();
        db->Close();  // without EndBulk
        // The recordset outlives the database it came from. It must report that the database is
        // closed instead of using a connection that has ended.
        EXPECT_NE(ReasonOf([&] { rs->MoveFirst(); }).indexOf(QStringLiteral("closed")), -1);
    }
    auto db = Open(true);
    auto rs = db->OpenRecordset(QStringLiteral("Titles"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), QStringLiteral("Kept"));
    EXPECT_FALSE(rs->NoMatch());
    rs->Seek(QStringLiteral("="), QStringLiteral("Dropped"));
    EXPECT_TRUE(rs->NoMatch());
    // The pairing is checked on each connection: the unfinished build above belonged to the
    // earlier one and does not count here.
    EXPECT_EQ(ReasonOf([&] { db->EndBulk(); }), QStringLiteral("EndBulk without BeginBulk"));
}

// ------------------------------------------------------------ opening

TEST_F(DaoTest, OpeningFailsClearlyWithoutRevealingThePassword) {
    const QString textFile = dir_.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(textFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 43 bytes repeated 200 times give 8600 bytes, well over the 100-byte header of an SQLite
        // file, so the file is refused for its content and not for being short.
        file.write(QByteArray("This is a plain text file, not a database.\n").repeated(200));
    }
    const QString foreign = dir_.filePath(QStringLiteral("foreign.db"));
    {
        // A valid SQLite file made without the layer. It gets past the "not a database" check and
        // fails at the next one, which tells the two reasons apart.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE t (a TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    const QString wrong = QStringLiteral("Wr0ng!Secret");
    // Each case fails at a different step, from a path that does not exist to a password that does
    // not fit. Leaving the password out gives the same reason as a wrong one, and a directory has
    // a reason of its own.
    struct Case {
        QString path;
        QString connect;
        QString reason;
    } cases[] = {
        {dir_.filePath(QStringLiteral("missing.dat")), Connect(), QStringLiteral("file not found")},
        {textFile, Connect(), QStringLiteral("not a database")},
        {foreign, Connect(), QStringLiteral("not a data file of this program (no password check)")},
        {path_, QStringLiteral(";pwd=") + wrong, QStringLiteral("wrong password")},
        {path_, QString(), QStringLiteral("wrong password")},
        {dir_.path(), Connect(), QStringLiteral("not a database (not a file)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        try {
            dao::OpenDatabase(c.path, true, true, c.connect);
            // Reached only if the open succeeds. Without it, a case that wrongly opened would pass
            // in silence, because the checks are all in the handler.
            ADD_FAILURE() << "opened";
        } catch (const dao::DaoError& e) {
            EXPECT_EQ(e.Path(), c.path);
            EXPECT_EQ(e.Reason(), c.reason);
            const QString message = QString::fromStdString(e.what());
            EXPECT_TRUE(message.contains(c.path));
            // The message may name the file but neither password. Several cases pass the right
            // password and fail for another reason, so the check on kPassword matters there too.
            EXPECT_FALSE(message.contains(wrong));
            EXPECT_FALSE(message.contains(kPassword));
        }
    }
    // A failed open holds nothing: the right password opens at once.
    EXPECT_TRUE(Open()->IsOpen());
}

// Whether another open file description can lock the file now, as the
// program's data locks do (a writer's lock on a descriptor open for writing):
// they conflict between descriptions as they do between processes.
bool OtherHolderGets(const QString& path, bool exclusive) {
    // The descriptor is opened in the mode the lock needs. Asking for an exclusive lock through a
    // read-only descriptor could fail for that reason and look as if another held the file.
    const int fd = ::open(path.toUtf8().constData(), exclusive ? O_RDWR : O_RDONLY);
    // A file that cannot be opened gives the same answer as a lock that is refused, so a caller
    // expecting false should be sure the path is right.
    if (fd < 0) return false;
    // Zero means the lock was taken. Closing the descriptor then gives it up, so a successful
    // probe does not keep later opens out.
    const bool got = platform::TryLockByte(fd, platform::LockByte::Data, exclusive) == 0;
    ::close(fd);
    return got;
}

// An exclusive open is alone in this process. Across processes a writer keeps
// everybody out, while a reader lets other readers in and only writers not.
TEST_F(DaoTest, ExclusiveOpenKeepsEveryOtherOpenerOfThisProcessOutAndOtherProcessesReadersOnlyForAReader) {
    struct Case {
        bool readOnly;
        bool otherReaderGetsIn;
    };
    // Both kinds are exclusive within the process. They differ in what another holder may do: a
    // reader is let in beside a reader, and nobody is let in beside a writer.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.readOnly ? "read-only" : "read-write");
        auto db = Open(c.readOnly);
        // The second opener is tried both as exclusive and as shared, always read-only. Even the
        // mildest request must be refused while the first is open.
        for (bool exclusive : {true, false}) {
            try {
                dao::OpenDatabase(path_, exclusive, true, Connect());
                ADD_FAILURE() << "a second opener in this process got the file";
            } catch (const dao::FileInUseError& e) {
                EXPECT_EQ(e.Reason(), QStringLiteral("the file is in use (open elsewhere)"));
            }
        }
        EXPECT_EQ(OtherHolderGets(path_, false), c.otherReaderGetsIn);
        EXPECT_FALSE(OtherHolderGets(path_, true)) << "a writer elsewhere is kept out";
        db->Close();
        // Probes with the stronger lock, which is refused if any lock is left, shared or
        // exclusive.
        EXPECT_TRUE(OtherHolderGets(path_, true)) << "closing lets go";
    }
    EXPECT_TRUE(Open(true)->IsOpen());
}

// A process that holds the file (as a writer does) turns an open away; the
// refused open leaves nothing behind, so once the holder ends the next open
// of the same file gets it, in every kind of open.
TEST_F(DaoTest, AnOpenRefusedByAnotherProcessIsTriedAgainAndSucceedsOnceTheHolderEnds) {
    struct Case {
        bool exclusive;
        bool readOnly;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(QString("exclusive %1, read-only %2").arg(c.exclusive).arg(c.readOnly).toStdString());
        QProcess holder;
        fixture::StartDataFileHolder(holder, path_);
        // The holder writes its line once it has the lock. Without waiting for it, the opens below
        // could run first and succeed.
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << "the holder took the lock";
        ASSERT_TRUE(holder.readAllStandardOutput().contains("held"));
        // Trying twice shows that the first refusal changes nothing for the second. The open after
        // the holder has ended then shows that no trace of either is left in this process.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(dao::OpenDatabase(path_, c.exclusive, c.readOnly, Connect()), dao::FileInUseError)
                << "attempt " << attempt;
        }
        // Closing the holder's input is the signal for it to end. Waiting for it to finish is
        // needed because its lock lasts as long as it runs.
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(10000));
        std::unique_ptr<dao::Database> db;
        ASSERT_NO_THROW(db = dao::OpenDatabase(path_, c.exclusive, c.readOnly, Connect()));
        EXPECT_EQ(db->OpenRecordset(QStringLiteral("Verses"))->RecordCount(), 9);
        db->Close();
    }
}

// Sets the lock call for one test and takes it away again.
class LockCallGuard {
public:
    // The hook is process-wide and takes the place of the real lock call. It receives the
    // descriptor and whether the lock is exclusive, and returns 0 or an errno value.
    explicit LockCallGuard(std::function<int(int, bool)> call) { platform::Hooks().lockCall = std::move(call); }
    // Clears the hook instead of restoring an earlier one, so guards cannot be nested. As a
    // destructor it also runs when an assertion returns early or an exception passes through.
    ~LockCallGuard() { platform::Hooks().lockCall = nullptr; }
};

// On a network filesystem an exclusive lock needs a descriptor open for
// writing and a shared one a descriptor open for reading: each open locks
// through the kind of descriptor its lock needs.
TEST_F(DaoTest, AWritersLockIsTakenOnADescriptorOpenForWritingAReadersOnOneOpenForReading) {
    struct Case {
        bool exclusive;
        bool readOnly;
        bool lockExclusive;
        int accessMode;
    };
    // Of these opens, just the writing one takes an exclusive lock. An exclusive open for reading
    // takes a shared lock, so keeping out other openers in this process cannot come from the file
    // lock.
    const Case cases[] = {{true, false, true, O_RDWR}, {true, true, false, O_RDONLY}, {false, true, false, O_RDONLY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("exclusive %1, read-only %2").arg(c.exclusive).arg(c.readOnly).toStdString());
        std::vector<std::pair<int, bool>> calls;  // access mode, exclusive
        {
            LockCallGuard guard([&calls](int fd, bool exclusive) {
                // F_GETFL returns the access mode together with other flags. O_ACCMODE cuts it
                // down to the mode, so a flag such as close-on-exec or append cannot spoil the
                // comparison.
                calls.emplace_back(::fcntl(fd, F_GETFL) & O_ACCMODE, exclusive);
                // Reports the lock as taken without taking one, so that the open runs through to
                // the end.
                return 0;
            });
            dao::OpenDatabase(path_, c.exclusive, c.readOnly, Connect())->Close();
        }
        // An ASSERT, since the lines below read calls[0]. It also fixes the number of lock calls
        // at one for each open.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, c.accessMode);
        EXPECT_EQ(calls[0].second, c.lockExclusive);
    }
}

// Only "another holds it" means the file is in use. Where the filesystem
// cannot lock at all (no lock service, a descriptor it will not lock), a file
// only read is read all the same, and a writer is refused with the system's
// reason. A refused open leaves nothing behind.
TEST_F(DaoTest, OnlyALockHeldElsewhereMeansInUseOtherLockErrorsRefuseWritersWithTheReason) {
    const QString inUse = QStringLiteral("the file is in use (open elsewhere)");
    // strerror gives text in the encoding of the locale, hence fromLocal8Bit. Building the
    // expected text from the same call keeps the test independent of language and system.
    const auto cannotLock = [](int error) {
        return QStringLiteral("cannot lock the file: ") + QString::fromLocal8Bit(strerror(error));
    };
    struct Case {
        int error;
        bool readOnly;
        QString reason;  // "" when the open succeeds
    };
    // EAGAIN is the code that means another holds the lock, and it stops even a reader. ENOLCK and
    // EBADF let a reader go on without a lock. A writer is stopped by ENOLCK, EINVAL and EACCES
    // alike, each with its own reason.
    const Case cases[] = {
        {ENOLCK, true, QString()},        {EBADF, true, QString()},
        {ENOLCK, false, cannotLock(ENOLCK)}, {EINVAL, false, cannotLock(EINVAL)},
        {EAGAIN, true, inUse},            {EACCES, false, cannotLock(EACCES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1, read-only %2").arg(strerror(c.error)).arg(c.readOnly).toStdString());
        {
            LockCallGuard guard([&c](int, bool) { return c.error; });
            if (c.reason.isEmpty()) {
                auto db = Open(c.readOnly);
                EXPECT_EQ(db->OpenRecordset(QStringLiteral("Verses"))->RecordCount(), 9);
                db->Close();
            } else {
                EXPECT_EQ(ReasonOf([&] { Open(c.readOnly); }), c.reason);
            }
        }
        // The guard has gone by now, so this open uses the real lock. It is for writing, the
        // stricter kind, and would fail if the attempt above had left anything held.
        auto db = Open();
        EXPECT_TRUE(db->IsOpen()) << "nothing is left behind";
        db->Close();
    }
}

TEST_F(DaoTest, SharedOpensSitTogetherButNotWithAnExclusiveOne) {
    auto first = dao::OpenDatabase(path_, false, true, Connect());
    auto second = dao::OpenDatabase(path_, false, true, Connect());
    EXPECT_EQ(second->OpenRecordset(QStringLiteral("Verses"))->RecordCount(), 9);
    // Open(true) is read-only but still exclusive, so it is refused beside openers that only read.
    EXPECT_NE(ReasonOf([&] { Open(true); }).indexOf(QStringLiteral("in use")), -1);
    // Both have to close, as either one alone would still keep an exclusive open out.
    first->Close();
    second->Close();
    EXPECT_TRUE(Open(true)->IsOpen());
}

TEST_F(DaoTest, CreatingOverAnExistingFileFails) {
    EXPECT_EQ(ReasonOf([&] { dao::CreateDatabase(path_, kPassword); }), QStringLiteral("the file already exists"));
    // The refusal must come before the file is touched. It still opens with its password and has
    // all its rows.
    EXPECT_EQ(Open(true)->OpenRecordset(QStringLiteral("Verses"))->RecordCount(), 9);
}

// ------------------------------------------------------------ the Palvo text form

TEST_F(DaoTest, BytePairTextRoundTripsAndFindsRows) {
    // Switches the program text to two characters per hanzi. Texts that go in or come out of the
    // layer from here on are in that form, so literals have to pass through ToProgramText first.
    codepage::SetCharsPerHanzi(2);
    const QString title = QStringLiteral("创世记");
    const QString titlePairs = codepage::ToProgramText(title);
    // Three hanzi give six characters. If the conversion did nothing, the rest of the test would
    // pass without testing the byte-pair form.
    ASSERT_EQ(titlePairs.size(), 6);  // two characters per hanzi
    {
        auto db = Open();
        auto rs = db->OpenRecordset(QStringLiteral("Titles"));
        rs->AddNew();
        rs->Fields(QStringLiteral("chpver")) = QStringLiteral("4:1");
        rs->Fields(QStringLiteral("title")) = titlePairs;
        rs->Update();

        rs->SetIndex(QStringLiteral("PrimaryKey"));
        rs->Seek(QStringLiteral("="), titlePairs);
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->Fields(QStringLiteral("title")).Text(), titlePairs);

        // The stars are added after the conversion and stay single characters. The pattern then
        // mixes wildcards with byte pairs, as a caller in this setting would write it.
        const QString pattern = QStringLiteral("*") + codepage::ToProgramText(QStringLiteral("道")) + QStringLiteral("*");
        auto query = db->CreateQueryDef(QString(), QStringLiteral("select * from Verses where content like '") + pattern + "'");
        auto snap = query->OpenRecordset();
        ASSERT_FALSE(snap->Eof());
        EXPECT_EQ(snap->Fields(QStringLiteral("content")).Text(), codepage::ToProgramText(QStringLiteral("太初有道，道与神同在。")));
        snap->MoveNext();
        EXPECT_TRUE(snap->Eof());
    }
    // Stored as Unicode: the other edition reads the same title.
    codepage::SetCharsPerHanzi(1);
    auto db = Open(true);
    auto rs = db->OpenRecordset(QStringLiteral("Titles"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), title);
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields(QStringLiteral("title")).Text(), title);
}

// ------------------------------------------------------------ values that are not UTF-8

// Files written by other tools may hold raw GBK bytes in a text field. LIKE
// must read them (each bad byte folds to U+FFFD, three bytes for one) without
// writing past its buffer, and still see the well-formed text after them.
TEST_F(DaoTest, LikeReadsTextThatIsNotUtf8) {
    // Neither byte of the pair is valid UTF-8 where it stands, so all 400 bytes of the run count
    // as bad and fold to 1200.
    const std::string gbkRun = [] {
        std::string run;
        for (int i = 0; i < 200; ++i) run += "\xC9\xF1";  // GBK for one hanzi
        return run;
    }();
    // The lengths are chosen for growth. Row 101 has 300 bad bytes and 4 good ones: 304 bytes as
    // stored, but 300 x 3 + 4 = 904 once folded, so a buffer sized from the stored length would be
    // too small.
    const struct {
        qint64 id;
        std::string bytes;
    } rows[] = {
        {101, std::string(300, '\xB5') + "Amen"},
        {102, gbkRun + " the end"},
        {103, "abc\xE4"},  // a lead byte cut short at the end
    };
    {
        sqlite3* raw = nullptr;
        // Goes to SQLite directly, because the layer takes Unicode text and could not be made to
        // store these bytes unchanged.
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "INSERT INTO \"Verses\" (id, chpver, content) VALUES (?1, ?2, ?3)", -1, &insert,
                                     nullptr),
                  SQLITE_OK);
        for (const auto& row : rows) {
            // Gives keys such as "9:101", distinct from each other and from the sample rows, as
            // the unique index on chpver requires.
            const std::string chpver = "9:" + std::to_string(row.id);
            sqlite3_bind_int64(insert, 1, row.id);
            sqlite3_bind_text(insert, 2, chpver.c_str(), -1, SQLITE_TRANSIENT);
            // The length is passed explicitly, so the bytes go in as they are. SQLITE_TRANSIENT
            // makes SQLite copy them before the call returns.
            sqlite3_bind_text(insert, 3, row.bytes.data(), static_cast<int>(row.bytes.size()), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            // A statement has to be reset before it can be bound and run again for the next row.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(raw);
    }
    // Row 103 folds to "abc" and one U+FFFD, so 'abc*' matches it and 'abc' does not. A pattern
    // that starts with U+FFFD finds rows 101 and 102, which begin with a bad byte, but not 103,
    // where it comes last.
    const struct {
        const char* where;
        std::vector<qint64> ids;
    } cases[] = {
        {"content like '*amen'", {101}},
        {"content like '*the end'", {102}},
        {"content like 'abc*'", {103}},
        {"content like 'abc'", {}},                      // the cut byte is not nothing
        {"content like '\xEF\xBF\xBD*'", {101, 102}},  // U+FFFD matches a bad byte
        {"content like '*\xE7\xA5\x9E*'", {30}},       // only the stored hanzi, not its GBK bytes
    };
    auto db = Open(true);
    for (const auto& c : cases) {
        EXPECT_EQ(QueryIds(*db, QStringLiteral("select * from Verses where ") + QString::fromUtf8(c.where)), c.ids)
            << c.where;
    }
}

// A field's leading number is read from the text as stored, the same on a
// row read straight from SQLite (forward-only) as on a kept one (snapshot).
TEST_F(DaoTest, ALeadingNumberIsTheStoredTextsLeadingDigits) {
    // Reading stops at the first character that is not a digit and gives 0 if that is the first
    // one, so a blank or a minus sign is not skipped. With at most nine digits the largest result
    // is 999999999, which fits an int.
    const struct {
        QVariant stored;
        int number;
    } cases[] = {
        {QStringLiteral("3:16"), 3},
        {QStringLiteral("003:001"), 3},
        {QStringLiteral("150"), 150},
        {QStringLiteral("12abc"), 12},
        {QStringLiteral(""), 0},
        {QStringLiteral(":5"), 0},
        {QStringLiteral(" 7"), 0},
        {QStringLiteral("-4"), 0},
        {QStringLiteral("\u8A69:1"), 0},
        {QStringLiteral("1234567890:1"), 123456789},  // at most 9 digits
        {QVariant(), 0},
    };
    StoreInOrder(QStringLiteral("Places"), QStringLiteral("place"), dao::FieldType::Text, cases);
    auto db = Open(true);
    for (const int type : {dao::dbOpenForwardOnly, dao::dbOpenSnapshot}) {
        auto query = db->CreateQueryDef(QString(), QStringLiteral("select pos, place from Places order by pos"));
        auto rs = query->OpenRecordset(type);
        // Taken once, before the loop: the reference follows the recordset and reads whichever row
        // is current, so it need not be fetched again after each move.
        const dao::FieldRef place = rs->Fields(QStringLiteral("place"));
        size_t i = 0;
        // The rows come back by pos and so line up with the cases. The bound on i keeps a surplus
        // row from reading past the array, and the check after the loop catches rows that are
        // missing.
        for (; !rs->Eof() && i < std::size(cases); rs->MoveNext(), ++i)
            EXPECT_EQ(place.LeadingNumber(), cases[i].number) << cases[i].stored.toString().toStdString() << " type " << type;
        EXPECT_EQ(i, std::size(cases));
    }
}

// A plain ASCII text's length is read in place on a row read straight from
// SQLite; text with other characters, no value, or a kept row (snapshot) give
// -1. The text itself reads as stored either way.
TEST_F(DaoTest, APlainAsciiTextsLengthIsReadInPlace) {
    // Empty text has length 0 and a missing value -1, so the two can be told apart. "In the
    // beginning" is 2 + 1 + 3 + 1 + 9 = 16 characters.
    const struct {
        QVariant stored;
        qsizetype length;
    } cases[] = {
        {QStringLiteral("In the beginning"), 16},
        {QStringLiteral("3:16"), 4},
        {QStringLiteral(""), 0},
        {QStringLiteral("caf\u00e9"), -1},
        {QStringLiteral("abcdefghij\u00e9kl"), -1},  // past the first eight bytes
        {QStringLiteral("\u8A69"), -1},
        {QVariant(), -1},
    };
    StoreInOrder(QStringLiteral("Texts"), QStringLiteral("content"), dao::FieldType::Memo, cases);
    auto db = Open(true);
    for (const int type : {dao::dbOpenForwardOnly, dao::dbOpenSnapshot}) {
        auto query = db->CreateQueryDef(QString(), QStringLiteral("select pos, content from Texts order by pos"));
        auto rs = query->OpenRecordset(type);
        const dao::FieldRef content = rs->Fields(QStringLiteral("content")), pos = rs->Fields(QStringLiteral("pos"));
        size_t i = 0;
        for (; !rs->Eof() && i < std::size(cases); rs->MoveNext(), ++i) {
            const std::string what = cases[i].stored.toString().toStdString() + " type " + std::to_string(type);
            // On a snapshot the answer is -1 even for plain ASCII text. So -1 means "not known
            // this way", not "not ASCII", and a caller has to fall back on Text().
            EXPECT_EQ(content.AsciiLength(), type == dao::dbOpenForwardOnly ? cases[i].length : -1) << what;
            EXPECT_EQ(content.Text(), cases[i].stored.toString()) << what;
            EXPECT_EQ(pos.AsciiLength(), -1) << what;  // a number is no text
        }
        EXPECT_EQ(i, std::size(cases));
    }
}

// A table's fields are those SQLite holds for it: of a table the layer made,
// of one defined in a form the layer does not write, and of one another
// connection changed after this one read the list of tables.
TEST_F(DaoTest, ATablesFieldsAreThoseSQLiteHoldsForItWhateverMadeOrChangedIt) {
    // Works through a connection of its own and closes it again, so the layer's connection has no
    // part in the change and has to find it in the file.
    auto change = [&](const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    };
    // Forms that a parser of the stored SQL could trip over: lower-case types, a quoted name
    // beside plain ones, a missing space after a comma, and further words after the type.
    change("CREATE TABLE Plain (word text, \"Count\" integer,n INTEGER PRIMARY KEY AUTOINCREMENT); "
           "CREATE TABLE \"Odd\" (\"a\" TEXT COLLATE NOCASE, \"b\" INTEGER)");
    auto db = dao::OpenDatabase(path_, false, true, Connect());
    // Comes after the layer has opened the file, so a field list gathered while opening would lack
    // "page".
    change("ALTER TABLE Titles ADD COLUMN page INTEGER");
    const struct {
        const char* table;
        QStringList fields;
    } cases[] = {
        {"Verses", {"id", "chpver", "content", "weight", "note"}},
        {"Plain", {"word", "Count", "n"}},
        {"Odd", {"a", "b"}},
        {"Titles", {"chpver", "title", "page"}},
    };
    for (const auto& c : cases) {
        auto rs = db->OpenRecordset(QString::fromLatin1(c.table));
        // Fields are listed in the order of their declaration and in their own spelling, with an
        // added column last.
        EXPECT_EQ(rs->FieldNames(), c.fields) << c.table;
    }
}

// The layer reads the file's index list once for the tables it looks at; a
// table first looked at after another connection has added an index to it
// still has that index.
TEST_F(DaoTest, AnIndexAnotherConnectionAddsIsFoundOnATableLookedAtLater) {
    auto db = dao::OpenDatabase(path_, false, true, Connect());
    // Choosing an index on Verses makes the layer read its index list now, before the new index
    // exists. Without this step the test would not cover a list that is out of date.
    db->OpenRecordset(QStringLiteral("Verses"))->SetIndex(QStringLiteral("Id"));
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        // Two things are needed: the SQLite index itself, and the row in __dao_index that ties the
        // name "ByPlace" to it.
        EXPECT_EQ(sqlite3_exec(raw,
                               "CREATE INDEX titles__byplace ON Titles (chpver); "
                               "INSERT INTO __dao_index VALUES ('titles', 'ByPlace', 'titles__byplace', 'chpver', 0);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    auto titles = db->OpenRecordset(QStringLiteral("Titles"));
    // Both calls run inside one ReasonOf, so whichever fails shows its reason in the test output.
    // The Seek proves that the index can be used as well as named.
    EXPECT_EQ(ReasonOf([&] {
                  titles->SetIndex(QStringLiteral("ByPlace"));
                  titles->Seek(QStringLiteral("="), QStringLiteral("2:1"));
              }),
              QStringLiteral("<no error>"));
    ASSERT_FALSE(titles->NoMatch());
    EXPECT_EQ(titles->Fields(QStringLiteral("title")).Text(), QStringLiteral("Alpha"));
}

// ------------------------------------------------------------ the pattern match itself

TEST(DaoLike, StarIsTheOnlyWildcard) {
    // Between stars, the parts must follow one another without overlap: "a*a" needs two letters
    // and so fails on "a", and "*ab*ab*" fails on "aab", which has one "ab". "?", "#" and brackets
    // stand for themselves. "[a]" matches "[A]" just because case is ignored, which also makes the
    // title-case and lower-case forms of one letter equal.
    struct Case {
        const char* pattern;
        const char* value;
        bool match;
    } cases[] = {
        {"", "", true},        {"", "a", false},         {"*", "", true},          {"**", "abc", true},
        {"a*a", "a", false},   {"a*a", "aa", true},      {"a*b*c", "axbxc", true}, {"a*b*c", "acb", false},
        {"*ab*ab*", "abab", true}, {"*ab*ab*", "aab", false}, {"?", "x", false},    {"#", "1", false},
        {"[a]", "a", false},   {"[a]", "[A]", true},     {"ǅ*", "ǆx", true},
    };
    for (const Case& c : cases) {
        // Calls the matcher directly with the pattern first and the value second, with no SQL or
        // database in between, so a failure here points to the matching itself.
        EXPECT_EQ(dao::LikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)), c.match)
            << c.pattern << " ~ " << c.value;
    }
}

}  // namespace
