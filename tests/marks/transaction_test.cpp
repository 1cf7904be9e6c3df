// The database layer's transactions: all writes between BeginTrans and
// CommitTrans last together or not at all.
#include "platform/Dao.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks that a transaction's writes survive closing and reopening the database file together or
// not at all. The fixture creates a table of three rows, and Change makes a delete and an append
// inside whatever transaction the test has opened. The parameterized test ends that transaction in
// different ways and reads the rows back through a fresh connection; the others cover a recordset
// held open across a rollback and calls made in the wrong state.
const QString kPassword = "Trans#Pw42";
QString Connect() { return ";pwd=" + kPassword; }

class Transactions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/t.idx";
        auto db = dao::CreateDatabase(path, kPassword);
        db->CreateTable("T", {{"id", dao::FieldType::AutoNumber}, {"v", dao::FieldType::Text}});
        db->CreateIndex("T", {"Id", {"id"}, true});
        auto t = db->OpenRecordset("T");
        // The automatic ids follow the order of appending, so "a" is the row with id 1 that Change
        // seeks.
        for (const char* v : {"a", "b", "c"}) {
            t->AddNew();
            t->Fields("v") = QString(v);
            t->Update();
        }
        t->Close();
        db->Close();
        // The creating handle is released before the member of the same name opens the file.
        db = nullptr;
        this->db = dao::OpenDatabase(path, true, false, Connect());
    }
    // Reading through index "Id" fixes the order, so the lists can be compared element by element.
    static QStringList Values(dao::Database& db) {
        QStringList values;
        auto t = db.OpenRecordset("T");
        t->SetIndex("Id");
        for (; !t->Eof(); t->MoveNext()) values << t->Fields("v").Text();
        return values;
    }
    // Closing first discards whatever lives only in the connection, so the result is what the file
    // really holds.
    QStringList ValuesAfterReopen() {
        db->Close();
        db = dao::OpenDatabase(path, true, false, Connect());
        return Values(*db);
    }
    // Deletes "a" and appends "d": a change of two writes.
    void Change() {
        auto t = db->OpenRecordset("T");
        t->SetIndex("Id");
        t->Seek("=", 1);
        t->Delete();
        t->AddNew();
        t->Fields("v") = QString("d");
        t->Update();
        t->Close();
    }
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<dao::Database> db;
};

enum class End { Commit, Rollback, CloseFirst };

// `kept` lists the values expected after reopening, in id order.
struct EndCase {
    const char* name;
    End end;
    QStringList kept;
};

class TransactionEnds : public Transactions, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TransactionEnds, KeepEveryWriteOrNone) {
    db->BeginTrans();
    EXPECT_TRUE(db->InTrans());
    Change();
    EXPECT_EQ(Values(*db), (QStringList{"b", "c", "d"})) << "the transaction sees its own writes";
    switch (GetParam().end) {
    case End::Commit: db->CommitTrans(); break;
    case End::Rollback: db->Rollback(); break;
    // The transaction stays open here, and ValuesAfterReopen closes the database over it; the old
    // rows must remain.
    case End::CloseFirst: break;
    }
    if (GetParam().end != End::CloseFirst) EXPECT_FALSE(db->InTrans());
    EXPECT_EQ(ValuesAfterReopen(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, TransactionEnds,
                         ::testing::Values(EndCase{"Commit", End::Commit, {"b", "c", "d"}},
                                           EndCase{"Rollback", End::Rollback, {"a", "b", "c"}},
                                           EndCase{"CloseBeforeCommit", End::CloseFirst, {"a", "b", "c"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transactions, AnOpenRecordsetSeesTheOldRowsAfterARollback) {
    // Opened before the transaction and separate from the recordset Change uses, so it has to
    // follow both the change and its undoing.
    auto t = db->OpenRecordset("T");
    t->SetIndex("Id");
    db->BeginTrans();
    Change();
    t->Seek("=", 1);
    EXPECT_TRUE(t->NoMatch());
    db->Rollback();
    t->Seek("=", 1);
    ASSERT_FALSE(t->NoMatch());
    EXPECT_EQ(t->Fields("v").Text(), "a");
    // From "a" three moves pass "b" and "c" and reach the end; had "d" stayed, the third would
    // stop on it.
    t->MoveNext();
    t->MoveNext();
    t->MoveNext();
    EXPECT_TRUE(t->Eof()) << "the appended row is gone";
}

TEST_F(Transactions, MisuseFailsAndLeavesNoTransactionOpen) {
    EXPECT_THROW(db->CommitTrans(), dao::DaoError);
    EXPECT_THROW(db->Rollback(), dao::DaoError);
    db->BeginTrans();
    EXPECT_THROW(db->BeginTrans(), dao::DaoError) << "transactions do not nest";
    EXPECT_THROW(db->BeginBulk(), dao::DaoError);
    // The refused calls above must leave the first transaction usable, so this commit has to
    // succeed.
    db->CommitTrans();
    // Bulk mode and transactions exclude each other in both directions; this is the other one.
    db->BeginBulk();
    EXPECT_THROW(db->BeginTrans(), dao::DaoError);
    db->EndBulk();
    EXPECT_FALSE(db->InTrans());

    db->Close();
    // The third argument opens the file read-only, where even beginning a transaction is refused.
    auto readOnly = dao::OpenDatabase(path, false, true, Connect());
    EXPECT_THROW(readOnly->BeginTrans(), dao::DaoError);
}

}  // namespace
