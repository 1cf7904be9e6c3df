// The search history in table "find": appending, updating, reading in date
// order, and failures of the database.
#include "platform/Dao.h"
#include "search/FindBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"
#include "tests/search/SearchFixture.h"

#include <gtest/gtest.h>

using namespace searchfixture;

namespace {

struct Row {
    qint64 id;
    QString condition, selfind, version, from, to, date;
};

// Reads the table itself rather than the copy in memory, so a test can check the two separately.
// The primary key puts the rows in id order, whatever their dates.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    auto rs = MainBas().MainDb->OpenRecordset("find", dao::dbOpenTable);
    rs->SetIndex("PrimaryKey");
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back({rs->Fields("id").Long(), rs->Fields("condition").Text(), rs->Fields("selfind").Text(),
                        rs->Fields("version").Text(), rs->Fields("from").Text(), rs->Fields("to").Text(),
                        rs->Fields("date").Text()});
    return rows;
}

// Writes a row past SaveFindRecord, which lets a test choose id and date. The list in memory
// learns nothing of it.
void AddRow(qint64 id, const QString& condition, const QString& date) {
    auto rs = MainBas().MainDb->OpenRecordset("find", dao::dbOpenTable);
    rs->AddNew();
    rs->Fields("id") = id;
    rs->Fields("condition") = condition;
    rs->Fields("selfind") = "1111111111111";
    rs->Fields("version") = "kjv";
    rs->Fields("from") = "";
    rs->Fields("to") = "";
    rs->Fields("date") = date;
    rs->Update();
}

class History : public ::testing::Test {
protected:
    void SetUp() override { data_.OpenMainDb(); }
    SearchData data_;
};

// Changes the scope, the range and the version between two saves of "love". The second save must
// carry all three into row 1, leave the row of "grace" as it was, and bring the list in memory
// into line with the table.
TEST_F(History, NewTextsAppendAndATextTypedAgainUpdatesItsRow) {
    LoadFindHistory();
    EXPECT_EQ(SaveFindRecord("love"), 1);
    EXPECT_EQ(SaveFindRecord("grace"), 2);

    FindBasState& s = FindBas();
    s.SelFind[2].Ticked = 0;
    s.FromBook = 43, s.FromChapter = 3;
    for (int i = 1; i <= VersionBas().VersionCount; ++i) VersionBas().VersionTable[i].FindChecked = i == kChinese ? -1 : 0;
    EXPECT_EQ(SaveFindRecord("love"), 1);

    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].condition, "love");
    EXPECT_EQ(rows[0].selfind, "1011111111111");
    EXPECT_EQ(rows[0].version, "cunpshen");
    EXPECT_EQ(rows[0].from, "43:3");
    // An unset range end is stored as empty text, not as "0:0".
    EXPECT_EQ(rows[0].to, "");
    EXPECT_EQ(rows[1].id, 2);
    EXPECT_EQ(rows[1].version, "kjv");
    EXPECT_EQ(rows[1].from, "");
    ASSERT_EQ(s.FindHistoryCount, 2);
    // The list in memory counts from 0, while SaveFindRecord returns the place counted from 1:
    // entry 0 here is the one it reported as 1.
    EXPECT_EQ(s.FindHistory[0].SelFind, "1011111111111");
    EXPECT_EQ(s.FindHistory[0].From, "43:3");
    EXPECT_EQ(s.FindHistory[1].Condition, "grace");
    EXPECT_TRUE(s.FindReport.isEmpty());
}

// Texts are matched exactly as typed, so even a blank before a tag makes a new entry.
TEST_F(History, TextsDifferingInCaseOrBlanksAreTwoEntries) {
    LoadFindHistory();
    EXPECT_EQ(SaveFindRecord("Love"), 1);
    EXPECT_EQ(SaveFindRecord("love"), 2);
    EXPECT_EQ(SaveFindRecord("love <AND>God"), 3);
    EXPECT_EQ(SaveFindRecord("love<AND>God"), 4);
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(History, ReadOnceInDateOrderAndTheDateMovesOnAnUpdate) {
    AddRow(1, "first", "2020-05-01 10:00:00");
    AddRow(2, "second", "2019-01-01 10:00:00");
    AddRow(3, "third", "2021-01-01 10:00:00");
    LoadFindHistory();
    const FindBasState& s = FindBas();
    ASSERT_EQ(s.FindHistoryCount, 3);
    // By date the ids run 2, 1, 3, so the list order cannot have come from the key.
    EXPECT_EQ(s.FindHistory[0].Condition, "second");
    EXPECT_EQ(s.FindHistory[1].Condition, "first");
    EXPECT_EQ(s.FindHistory[2].Id, 3);
    EXPECT_EQ(s.CurFindRec, 0);

    // The result is the place in the list, here 1, not the row's id, which is 2.
    EXPECT_EQ(SaveFindRecord("second"), 1);
    // Rows come in id order, so index 1 is the row with id 2. Dates compare correctly as text
    // because they are written year first with fixed widths.
    EXPECT_GT(Rows()[1].date, "2021-01-01 10:00:00");
    AddRow(9, "added behind its back", "2022-01-01 10:00:00");
    LoadFindHistory();  // once per run: not read again
    EXPECT_EQ(FindBas().FindHistoryCount, 3);
}

// The list in memory is empty, so the new entry takes place 1, while its row gets 7 + 1 = 8.
TEST_F(History, NewIdFollowsTheLargestInTheTable) {
    AddRow(7, "old", "2020-01-01 10:00:00");
    // The memory copy was never read: the table still decides the id.
    EXPECT_EQ(SaveFindRecord("new"), 1);
    EXPECT_EQ(Rows().back().id, 8);
}

// Deleting row 5 leaves 3 as the largest id, so the row written anew gets 4. The entry keeps place
// 2 and takes over the new id, which is why the next save updates that row instead of adding a
// third.
TEST_F(History, EntryWhoseRowIsGoneGetsANewRowAndStaysListedOnce) {
    AddRow(3, "kept", "2020-01-01 10:00:00");
    AddRow(5, "gone", "2020-02-01 10:00:00");
    LoadFindHistory();
    {
        // The inner block releases the recordset before the save that follows.
        auto rs = MainBas().MainDb->OpenRecordset("find", dao::dbOpenTable);
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", 5);
        rs->Delete();
    }
    EXPECT_EQ(SaveFindRecord("gone"), 2);
    EXPECT_EQ(FindBas().FindHistoryCount, 2);
    EXPECT_EQ(FindBas().FindHistory[1].Id, 4);
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[1].condition, "gone");
    EXPECT_EQ(SaveFindRecord("gone"), 2);
    EXPECT_EQ(Rows().size(), 2u);
}

TEST(HistoryFailure, MissingTableIsReportedAndLosesNoResults) {
    SearchData data;
    data.OpenMainDb(false);
    FindBasState& s = FindBas();
    // The added hit is read back at index 1 below, as the list already holds an unused slot 0.
    s.KeptFindHits.push_back(FindHit{1, "1:1", "text", 1, "0,4,SEARCH"});
    s.KeptFindHitCount = 1;

    EXPECT_NO_THROW(LoadFindHistory());
    EXPECT_EQ(s.FindHistoryCount, 0);
    EXPECT_EQ(s.LastFindStatus, FindStatus::DatabaseFailed);
    EXPECT_FALSE(s.FindReport.isEmpty());

    // Cleared so that the next check proves the save itself wrote a report.
    s.FindReport.clear();
    EXPECT_EQ(SaveFindRecord("love"), 0);
    EXPECT_FALSE(s.FindReport.isEmpty());
    EXPECT_EQ(s.FindHistoryCount, 0);
    EXPECT_EQ(s.KeptFindHitCount, 1);
    EXPECT_EQ(s.KeptFindHits[1].Tags, "0,4,SEARCH");
}

// Two different states: a database object that has been closed, and no object at all. Both must
// give 0, the result for a failed save, rather than a crash.
TEST(HistoryFailure, ClosedMainDatabaseIsReported) {
    SearchData data;
    data.OpenMainDb();
    MainBas().MainDb->Close();
    EXPECT_EQ(SaveFindRecord("love"), 0);
    EXPECT_FALSE(FindBas().FindReport.isEmpty());
    MainBas().MainDb.reset();
    EXPECT_EQ(SaveFindRecord("love"), 0);
}

}  // namespace
