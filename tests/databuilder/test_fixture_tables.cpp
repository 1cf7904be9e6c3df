// Tests of other modules build the main-database tables they need from a few
// inline rows, with the shipped fields and indexes.
#include "tools/databuilder/FixtureTables.h"
#include "tools/databuilder/TsvSource.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using databuilder::CreateMainTable;
using databuilder::SourceError;

namespace {

// Each test starts from an empty database file in its own temporary directory, has CreateMainTable
// build a table there from inline tab-separated text, and reads the result back through a
// recordset. The database is created only after the directory proves valid. Teardown closes it
// while the directory still exists, since the directory is removed when the fixture's members are
// destroyed.
class FixtureTables : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        db_ = dao::CreateDatabase(dir_.filePath("fixture.idx"), "pw");
    }
    void TearDown() override { db_->Close(); }
    QTemporaryDir dir_;
    std::unique_ptr<dao::Database> db_;
};

TEST_F(FixtureTables, WritesTheNamedFieldsWithTheShippedIndex) {
    // Id 2 is given before id 1, so Gen comes out first below only if the index orders the rows by
    // id.
    CreateMainTable(*db_, "volume", "id\ttablename\tchaptersum\n2\tExod\t40\n1\tGen\t50\n");
    auto rs = db_->OpenRecordset("volume");
    rs->SetIndex("Primarykey");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("tablename").Text(), "Gen");
    EXPECT_EQ(rs->Fields("chaptersum").Long(), 50);
    EXPECT_EQ(rs->Fields("gbname").Text(), "");  // not named: empty
    rs->Seek("=", 2);
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields("tablename").Text(), "Exod");
}

TEST_F(FixtureTables, UserTableComesEmptyWithItsIndexes) {
    CreateMainTable(*db_, "NotePad");
    // Created as "NotePad" and opened as "notepad": table names match without regard to case.
    auto rs = db_->OpenRecordset("notepad");
    EXPECT_TRUE(rs->Eof());
    EXPECT_NO_THROW(rs->SetIndex("Id"));
}

TEST_F(FixtureTables, RefusesWhatTheMainDatabaseDoesNotHave) {
    // Three separate refusals: an unknown table, an unknown column, and a word where "code" takes
    // a number.
    EXPECT_THROW(CreateMainTable(*db_, "nosuchtable"), SourceError);
    EXPECT_THROW(CreateMainTable(*db_, "string", "code\tcolour\n1\tred\n"), SourceError);
    EXPECT_THROW(CreateMainTable(*db_, "contentsign", "code\tgbstring\none\tx\n"), SourceError);
}

}  // namespace
