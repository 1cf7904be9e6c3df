// Fields the database numbers on append ("id" of the bookmark and colour mark
// tables).
#include "platform/Dao.h"
#include "tests/dao/DaoFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace daotest;

namespace {

// Gives each test a new file with an empty "Marks" table, so numbering starts afresh and the tests
// can expect literal ids. The file is closed after creation, and each test reaches it through
// Open().
class DaoAutoNumberTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion here also keeps the test body from running, so no test works on a path
        // without a folder.
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("marks.dat"));
        auto db = dao::CreateDatabase(path_, kPassword);
        db->CreateTable(QStringLiteral("Marks"), {{QStringLiteral("id"), dao::FieldType::AutoNumber},
                                                  {QStringLiteral("title"), dao::FieldType::Text}});
        db->CreateIndex(QStringLiteral("Marks"), {QStringLiteral("PrimaryKey"), {QStringLiteral("id")}, true});
        db->Close();
    }

    // The connect string carries kPassword, the password SetUp created the file with.
    std::unique_ptr<dao::Database> Open() { return dao::OpenDatabase(path_, true, false, Connect()); }

    // Appends a row that leaves "id" to the database; returns the id it got,
    // read back from the stored row.
    static qint64 Append(dao::Recordset& rs, const QString& title) {
        rs.AddNew();
        rs.Fields(QStringLiteral("title")) = title;
        // Read while the new row is still pending: the number is already known before Update, and
        // the Seek below checks that the row was stored under it.
        const qint64 promised = rs.Fields(QStringLiteral("id")).Long();
        rs.Update();
        // Seek needs an index chosen. The choice and the position outlast the call: the recordset
        // is left on the appended row, in id order, and callers make use of both.
        rs.SetIndex(QStringLiteral("PrimaryKey"));
        rs.Seek(QStringLiteral("="), promised);
        EXPECT_FALSE(rs.NoMatch()) << "no row holds the number " << promised;
        EXPECT_EQ(rs.Fields(QStringLiteral("title")).Text(), title);
        return promised;
    }


    // Destroyed after the test body's own databases and recordsets, so the folder is removed once
    // they are gone.
    QTemporaryDir dir_;
    QString path_;
};

TEST_F(DaoAutoNumberTest, AppendedRowsAreNumberedInIncreasingOrder) {
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Marks"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(Append(*rs, QStringLiteral("a")), 1);
    EXPECT_EQ(Append(*rs, QStringLiteral("b")), 2);
    EXPECT_EQ(Append(*rs, QStringLiteral("c")), 3);
    // Reads the row on which the last Append left the recordset.
    EXPECT_EQ(rs->Fields(QStringLiteral("title")).Text(), QStringLiteral("c"));

    rs->Seek(QStringLiteral("="), 2);
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields(QStringLiteral("title")).Text(), QStringLiteral("b"));
}

TEST_F(DaoAutoNumberTest, NumberReadBeforeUpdateIsTheOneStored) {
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Marks"));
    Append(*rs, QStringLiteral("first"));
    // Makes "first" the current row explicitly, so the check after Update can tell it from the row
    // just added.
    rs->MoveFirst();
    rs->AddNew();
    rs->Fields(QStringLiteral("title")) = QStringLiteral("second");
    const qint64 promised = rs->Fields(QStringLiteral("id")).Long();
    EXPECT_EQ(promised, 2);
    rs->Update();
    // The current row is still the one current before AddNew.
    EXPECT_EQ(rs->Fields(QStringLiteral("title")).Text(), QStringLiteral("first"));
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    rs->Seek(QStringLiteral("="), promised);
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields(QStringLiteral("title")).Text(), QStringLiteral("second"));
}

// Deleting a row uses its number up, even across a close and reopen, but cancelling an append does
// not: with 1 and 2 given and 2 deleted, the pending row shows 3, and after CancelUpdate the next
// append gets 3 again.
TEST_F(DaoAutoNumberTest, NumbersOfDeletedRowsAreNotGivenAgainAfterReopening) {
    {
        auto db = Open();
        auto rs = db->OpenRecordset(QStringLiteral("Marks"));
        Append(*rs, QStringLiteral("a"));
        Append(*rs, QStringLiteral("b"));
        // Append left PrimaryKey as the index, so the last row is the one with the highest id.
        rs->MoveLast();
        rs->Delete();  // the highest number: 2
        db->Close();
    }
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Marks"));
    rs->AddNew();
    EXPECT_EQ(rs->Fields(QStringLiteral("id")).Long(), 3);
    rs->CancelUpdate();
    EXPECT_EQ(Append(*rs, QStringLiteral("c")), 3);
}

TEST_F(DaoAutoNumberTest, AnIdSetByTheWriterIsKeptAndNumberingGoesOnAfterIt) {
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Marks"));
    rs->AddNew();
    rs->Fields(QStringLiteral("id")) = 40;
    rs->Fields(QStringLiteral("title")) = QStringLiteral("set");
    rs->Update();
    // Numbering goes on from the highest id, not from the count of rows: after a lone row with 40
    // comes 41.
    EXPECT_EQ(Append(*rs, QStringLiteral("next")), 41);
    rs->AddNew();
    rs->Fields(QStringLiteral("id")) = 41;  // taken
    // The unique PrimaryKey refuses the second 41. Any database error passes, as its wording is
    // not checked.
    EXPECT_NE(ReasonOf([&] { rs->Update(); }), QStringLiteral("<no error>"));
}

TEST_F(DaoAutoNumberTest, QueriesSeeTheNumberedField) {
    auto db = Open();
    auto rs = db->OpenRecordset(QStringLiteral("Marks"));
    Append(*rs, QStringLiteral("a"));
    Append(*rs, QStringLiteral("b"));
    auto query = db->CreateQueryDef(QString(), QStringLiteral("select * from Marks where title = \"b\""));
    auto snap = query->OpenRecordset(dao::dbOpenSnapshot);
    ASSERT_EQ(snap->RecordCount(), 1);
    // The field was created as "id"; asking for "ID" also checks that names are matched without
    // regard to case.
    EXPECT_EQ(snap->Fields(QStringLiteral("ID")).Long(), 2);
}

TEST_F(DaoAutoNumberTest, ATableTakesOneNumberedFieldAtMost) {
    auto db = Open();
    // Looks for part of the message, so the test also fails when nothing is thrown: "<no error>"
    // does not contain it.
    EXPECT_NE(ReasonOf([&] {
                  db->CreateTable(QStringLiteral("Two"), {{QStringLiteral("a"), dao::FieldType::AutoNumber},
                                                          {QStringLiteral("b"), dao::FieldType::AutoNumber}});
              }).indexOf(QStringLiteral("only one AutoNumber")),
              -1);
    // The refusal must leave no half-made table behind.
    EXPECT_FALSE(db->HasTable(QStringLiteral("Two")));
}

}  // namespace
