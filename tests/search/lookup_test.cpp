// The database layer's keyed lookup, which the search reads every candidate
// verse's marks with: it finds what a table recordset's Seek finds.
#include "platform/Dao.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Each test gets its own database in a temporary folder, with two tables: TagMark, whose keys are
// all different, and Plain, where the key "b" stands twice.
class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = dao::CreateDatabase(dir_.filePath("marks.dat"), "pw");
        db_->CreateTable("TagMark", {{"tagkey", dao::FieldType::Text}, {"content", dao::FieldType::Text}});
        db_->CreateIndex("TagMark", {"PrimaryKey", {"tagkey"}, true});
        db_->CreateTable("Plain", {{"k", dao::FieldType::Text}, {"v", dao::FieldType::Text}});
        db_->CreateIndex("Plain", {"ByKey", {"k"}, false});
        auto marks = db_->OpenRecordset("TagMark");
        // The keys are text, and "1:1:1", which a test looks for in vain, is the beginning of
        // "1:1:10". The empty content of "43:3:16" tells a found row without marks from a missing
        // row.
        for (const auto& [key, content] : std::vector<std::pair<QString, QString>>{
                 {"1:1:2", "55,3,INOTB"}, {"1:1:10", "23,4,INOTB"}, {"43:3:16", ""}}) {
            marks->AddNew();
            marks->Fields("tagkey") = key;
            marks->Fields("content") = content;
            marks->Update();
        }
        auto plain = db_->OpenRecordset("Plain");
        for (const auto& [key, value] : std::vector<std::pair<QString, QString>>{{"b", "first"}, {"a", "x"}, {"b", "second"}}) {
            plain->AddNew();
            plain->Fields("k") = key;
            plain->Fields("v") = value;
            plain->Update();
        }
    }
    // Declared before db_ so that it is destroyed after it: the database object goes first, then
    // the folder with its file.
    QTemporaryDir dir_;
    std::unique_ptr<dao::Database> db_;
};

TEST_F(Lookup, FindsTheRowsThatSeekFinds) {
    auto lookup = db_->OpenLookup("tagmark", "primarykey");
    auto table = db_->OpenRecordset("TagMark");
    table->SetIndex("PrimaryKey");
    // One reference, taken before the first Seek, serves for every key: it reads the row the
    // lookup stands on when Text() is called.
    dao::FieldRef content = lookup->Fields("content");
    for (const QString key : {"1:1:10", "43:3:16", "1:1:2", "1:1:1", "9:9:9"}) {
        lookup->Seek("=", key);
        table->Seek("=", key);
        ASSERT_EQ(lookup->NoMatch(), table->NoMatch()) << qPrintable(key);
        if (!table->NoMatch()) EXPECT_EQ(content.Text(), table->Fields("content").Text()) << qPrintable(key);
    }
    // After a miss the same reference must throw, not go on giving the row of an earlier hit.
    lookup->Seek("=", "1:1:1");
    EXPECT_TRUE(lookup->Eof());
    EXPECT_THROW(content.Text(), dao::DaoError);
}

// Of the two "b" rows the one added first is expected, though "a" was added between them.
TEST_F(Lookup, RepeatedKeyGivesTheFirstRowInIndexOrder) {
    auto lookup = db_->OpenLookup("Plain", "ByKey");
    lookup->Seek("=", "b");
    EXPECT_EQ(lookup->Fields("v").Text(), "first");
}

TEST_F(Lookup, ReadsByKeyOnly) {
    auto lookup = db_->OpenLookup("TagMark", "PrimaryKey");
    EXPECT_THROW(lookup->MoveNext(), dao::DaoError);
    EXPECT_THROW(lookup->AddNew(), dao::DaoError);
    EXPECT_THROW(db_->OpenLookup("TagMark", "NoSuchIndex"), dao::DaoError);
    EXPECT_THROW(db_->OpenLookup("NoSuchTable", "PrimaryKey"), dao::DaoError);
}

TEST_F(Lookup, ClosingTheDatabaseEndsTheLookup) {
    auto lookup = db_->OpenLookup("TagMark", "PrimaryKey");
    db_->Close();
    EXPECT_THROW(lookup->Seek("=", "1:1:2"), dao::DaoError);
}

}  // namespace
