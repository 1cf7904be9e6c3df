// Marks across the verse and the paragraph layout, keyed stores, and marks
// that cannot be placed or mapped: never lost, never moved.
#include "tests/marks/MarksFixture.h"

#include "annotations/ColorBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <ostream>

namespace {

using fixture::CharColours;
using fixture::CharSpan;

// Checks that marks survive a change between the verse layout (Load with 0) and the paragraph
// layout (Load with -1). A test loads a chapter into pane 1 and marks spans with Apply, which also
// stores them. It then reads the rows back by status or loads the other layout and compares marked
// characters. Both layouts work on the same pane, so whatever a later comparison needs has to be
// copied out before the next Load. Further tests make a store fail or feed it ranges it cannot
// place, and the parameterised suites pin down how a paragraph mark is cut up and how ranges are
// ordered.
class Layouts : public fixture::MarksTest {
protected:
    // Where the paragraph layout shows character `offset` of verse `verse`.
    std::pair<int, int> ParaghPlaceOf(int verse, int offset) const {
        for (const auto& [at, place] : ParaghToVerse())
            if (place == std::make_pair(verse, offset)) return at;
        ADD_FAILURE() << "verse " << verse << " is not shown";
        return {0, 0};
    }
};

TEST_F(Layouts, VerseToParagraphToVerseGivesBackTheSameMarkedCharacters) {
    Load(kKjv, 0);
    Apply({1, 5, 1, 20}, 4);
    Apply({2, 30, 4, 10}, 3);   // three verses of one paragraph
    Apply({5, 50, 8, 20}, 6);   // across the paragraph break before verse 7
    Apply({12, 0, 12, 30}, 2);  // from the verse number on
    // The snapshot is keyed by row and character offset and holds the colour, so later comparisons
    // are made character by character and do not depend on how a range is written.
    const CharColours verses = MarkedChars();
    ASSERT_EQ(PaneAt(1).ColorMarkCount, 4);

    Load(kKjv, -1);
    EXPECT_EQ(ParaghMarksInVerses(), verses);
    EXPECT_EQ(MarkedChars().count({4, 0}), 1u) << "a mark across the break colours the heading between";

    // This store rewrites the verse rows from the paragraph layout. Without it the load below
    // would read the rows Apply wrote verse by verse, and the way back would go untested.
    SaveWindowMarkColor(1);
    EXPECT_FALSE(Stored(kTitlePieceStatus).empty()) << "the heading's piece is kept for the paragraph layout";
    Load(kKjv, 0);
    EXPECT_EQ(MarkedChars(), verses);
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 4);
}

// The verse layout has no row for a heading, so a store made there has to carry the heading's mark
// along unseen.
TEST_F(Layouts, AHeadingMarkedByParagraphStaysMarkedAfterChangesVerseByVerse) {
    Load(kKjv, -1);
    Apply({4, 0, 4, 9}, 5);
    Apply({2, 10, 2, 20}, 4);
    const CharColours before = MarkedChars();

    Load(kKjv, 0);
    Apply({10, 3, 10, 9}, 2);
    const CharColours verses = MarkedChars();

    Load(kKjv, -1);
    const CharColours after = MarkedChars();
    // The later mark on verse 10 adds characters, so the earlier ones are looked up one by one
    // instead of comparing the two maps as equal.
    for (const auto& [at, colour] : before) {
        const auto it = after.find(at);
        ASSERT_NE(it, after.end()) << at.first << ":" << at.second;
        EXPECT_EQ(it->second, colour);
    }
    // Heading characters belong to no verse and drop out of this comparison; the loop above covers
    // them.
    EXPECT_EQ(ParaghMarksInVerses(), verses);
}

TEST_F(Layouts, AStoreThatFailsHalfWayLeavesTheChapterRowsAsTheyWere) {
    Load(kKjv, 0);
    Apply({1, 3, 1, 10}, 4);
    const auto verseRows = Stored(kVerseLayoutStatus);
    const auto paraghRows = Stored(kParaghLayoutStatus);
    // One row of each kind must exist first, or the comparisons after the failed store could pass
    // on empty lists.
    ASSERT_EQ(verseRows.size(), 1u);
    ASSERT_EQ(paraghRows.size(), 1u);

    // The paragraph rows are rebuilt from the version database, after the
    // chapter's rows were deleted and the verse rows written again.
    CloseAllBibleDatabases();
    Apply({2, 3, 2, 10}, 3);
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 1) << "the pane shows only what is stored";
    EXPECT_EQ(fixture::Messages().size(), 1u) << "and the user is told once";
    EXPECT_EQ(Stored(kVerseLayoutStatus), verseRows);
    EXPECT_EQ(Stored(kParaghLayoutStatus), paraghRows);
    // SQLite does not nest transactions, so one left open by the failed store would stand in the
    // way of the next BEGIN.
    EXPECT_FALSE(MainBas().MainDb->InTrans());
}

// Runs SQL on a data file that no connection holds.
void ChangeFileBehindTheProgram(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    // Without the create flag a wrong path fails here instead of producing a new empty database. A
    // failed ASSERT leaves this helper only; the calling test runs on.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // The message is allocated by SQLite and has to be released by it; after a success the pointer
    // is null, which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST_F(Layouts, AStoreRefusedHalfWayByTheDatabaseLeavesTheChapterRowsAsTheyWere) {
    Load(kKjv, 0);
    Apply({1, 3, 1, 10}, 4);
    const auto verseRows = Stored(kVerseLayoutStatus);
    const auto paraghRows = Stored(kParaghLayoutStatus);
    const QString mainDb = folder.Data() + "vorla.idx";
    // The helper needs a file that no connection holds, so the main database is closed here and
    // opened again once the trigger is in place.
    MainBas().MainDb->Close();
    // Every write of a paragraph row fails: it comes after the deletes and the verse rows.
    ChangeFileBehindTheProgram(mainDb, "CREATE TRIGGER refuse BEFORE INSERT ON MarkColor WHEN NEW.status = 2 "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    fixture::OpenMainDb(mainDb);
    // RAISE(ABORT) undoes just the refused insert and leaves the transaction open, so the deletes
    // and verse rows before it come back only if the store itself rolls back.
    Apply({2, 3, 2, 10}, 3);
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 1) << "the pane shows only what is stored";
    EXPECT_EQ(fixture::Messages().size(), 1u) << "and the user is told once";
    EXPECT_EQ(Stored(kVerseLayoutStatus), verseRows);
    EXPECT_EQ(Stored(kParaghLayoutStatus), paraghRows);
    EXPECT_FALSE(MainBas().MainDb->InTrans());
}

// Unlike a closed version database, which makes the whole store fail, a missing paragraph table
// counts as a version without paragraphs: the verse rows are written and no paragraph rows.
TEST_F(Layouts, AVersionListedWithParagraphsWhoseFileHasNoneStoresItsVerseMarks) {
    CloseAllBibleDatabases();
    ChangeFileBehindTheProgram(folder.Data() + "kjv.idx", "DROP TABLE P_book1");
    Load(kKjv, 0);
    Apply({1, 3, 2, 10}, 4);
    EXPECT_EQ(Stored(kVerseLayoutStatus), PaneMarks());
    EXPECT_TRUE(Stored(kParaghLayoutStatus).empty());
    // Loading again shows that the mark comes from the database and not from what the pane still
    // held.
    Load(kKjv, 0);
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 1);
}

TEST_F(Layouts, AVersionWithoutParagraphsStoresVerseRowsOnly) {
    Load(kAbc, 0);
    Apply({1, 3, 2, 10}, 4);
    EXPECT_EQ(Stored(kVerseLayoutStatus), PaneMarks());
    EXPECT_TRUE(Stored(kParaghLayoutStatus).empty());
    EXPECT_TRUE(Stored(kTitlePieceStatus).empty());
}

TEST_F(Layouts, AnIntroductionKeepsItsMarksWhateverChapterThePaneHad) {
    Load(kGnt, 0, "INTRO", "1:1:1");
    ASSERT_GT(PaneAt(1).RowCount, 1);
    Apply({1, 2, 2, 5}, 4);
    const CharColours marked = MarkedChars();
    // The pane was loaded with 0, yet an introduction's marks are stored under the paragraph
    // status.
    EXPECT_EQ(Stored(kParaghLayoutStatus), PaneMarks());
    EXPECT_TRUE(Stored(kVerseLayoutStatus).empty());

    // The same introduction opened from chapter 2 must find the rows stored from chapter 1.
    Load(kGnt, 0, "INTRO", "1:2:1");
    EXPECT_EQ(MarkedChars(), marked);
    Load(kGnt, 0, "BIBLE", "1:1:1");
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 0) << "the Bible text of the same chapter has marks of its own";
}

TEST_F(Layouts, AStoredRangeBeyondTheChapterIsSkippedWhenPlacedAndNeverLost) {
    const platform::COLORREF colour = Palette(6);
    InsertRow("40:0-5", colour, kVerseLayoutStatus);
    WindowRec& r = Load(kKjv, 0);
    ASSERT_EQ(r.ColorMarkCount, 1);
    // A start line of 0 stands for a mark without a place: the chapter has 12 verses and the range
    // names row 40.
    EXPECT_EQ(r.ColorMarks[1].StartLine, 0) << "never painted";

    Apply({1, 3, 1, 10}, 4);
    // Colour 1 removes marks. Both calls rewrite the chapter's rows, and after the second the
    // range that cannot be placed is the one row left.
    Apply({1, 0, 1, 40}, 1);
    EXPECT_EQ(Stored(kVerseLayoutStatus), (std::vector<fixture::StoredMark>{{"40:0-5", colour}}));

    Load(kKjv, -1);
    Apply({2, 3, 2, 10}, 4);
    const auto verseRows = Stored(kVerseLayoutStatus);
    EXPECT_NE(std::find(verseRows.begin(), verseRows.end(), fixture::StoredMark{"40:0-5", colour}), verseRows.end())
        << "a store from the paragraph layout keeps the verse mark it cannot show";
}

TEST_F(Layouts, AMarkOnAVerseTheVerseTableLacksIsNotMovedToTheFirstVerse) {
    const WindowRec& r = Load(kGap, -1);
    // The missing verse shows its number only, right before the next verse's number.
    int at = -1, chars = 0;
    // Adds up word lengths until the verse number's word is reached, which gives its offset in the
    // row. Matching the first digit is enough because this paragraph holds verses 1 to 6.
    for (qint32 line = r.Rows[2].FirstLine; line <= r.Rows[2].LastLine && at < 0; ++line) {
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord && at < 0; ++w) {
            if (r.Words[w].Tags.contains("VERSE") && r.Words[w].Text.startsWith(QString::number(kGapVerse))) at = chars;
            chars += r.Words[w].Text.size();
        }
    }
    ASSERT_GE(at, 0);
    Apply({2, at, 2, at + 12}, 4);
    const CharColours marked = MarkedChars();
    EXPECT_TRUE(Stored(kVerseLayoutStatus).empty()) << "no verse row stands for it";

    Load(kGap, 0);
    for (int i = 1; i <= PaneAt(1).ColorMarkCount; ++i) EXPECT_NE(PaneAt(1).ColorMarks[i].StartLine, 1);
    Apply({5, 3, 5, 9}, 2);  // verse 6, the fifth row without verse 4
    CharColours verses = MarkedChars();

    Load(kGap, -1);
    const CharColours after = MarkedChars();
    for (const auto& [at, colour] : marked) EXPECT_EQ(after.count(at), 1u) << at.first << ":" << at.second;
    // The verse marked verse by verse lands on its own characters, after the missing verse's number.
    CharColours seen;
    for (const auto& [at, place] : ParaghToVerse()) {
        const auto it = after.find(at);
        // ParaghToVerse names verses by number while the verse layout's map is keyed by row, so
        // verse 6 is entered as row 5 (rows 1 to 5 are verses 1, 2, 3, 5 and 6).
        if (it != after.end() && place.first == 6) seen[{5, place.second}] = it->second;
    }
    EXPECT_EQ(seen, verses);
}

TEST_F(Layouts, AVerseThatTwoParagraphsShareCarriesItsMarksBothWays) {
    // Verse layout rows: verses 1-3 and 5-12 (the gap version lacks verse 4).
    Load(kGap, 0);
    // The missing verse 4 moves each later verse up one row, so the row is the verse number less
    // one.
    const int splitRow = kSplitVerse - 1;
    Apply({splitRow, 3, splitRow, 40}, 4);          // over the cut inside the verse
    Apply({splitRow - 1, 50, splitRow + 1, 10}, 6);  // from the verse before to the verse after
    const CharColours verses = MarkedChars();

    const WindowRec& r = Load(kGap, -1);
    size_t inParagraphs = 0;
    // The second mark also runs over the heading between the two parts of the verse. Its
    // characters have no counterpart by verse, so only rows whose id starts with P are counted.
    for (const auto& [at, colour] : MarkedChars())
        if (r.Rows[at.first].RowId.startsWith('P')) ++inParagraphs;
    EXPECT_EQ(inParagraphs, verses.size()) << "every marked character shows by paragraph";

    SaveWindowMarkColor(1);
    Load(kGap, 0);
    EXPECT_EQ(MarkedChars(), verses);
}

TEST_F(Layouts, AMarkByParagraphOnTheSecondPartOfASharedVerseShowsOnThatVerse) {
    const WindowRec& r = Load(kGap, -1);
    int row = 0;
    for (int i = 1; i <= r.RowCount && !row; ++i)
        if (r.Rows[i].RowId.startsWith('P') && r.Rows[i - 1].Text == "Heading mid") row = i;
    ASSERT_GT(row, 0);
    Apply({row, 2, row, 12}, 3);  // no verse number before it in its row
    Load(kGap, 0);
    const int numberChars = QString::number(kSplitVerse).size();
    CharColours expected;
    // The second part starts at kSplitAt in the verse's text and has no number in front, while the
    // verse row begins with the number. Offset k therefore becomes numberChars + kSplitAt + k. The
    // span's end is exclusive: 2 to 12 colours the ten characters 2 to 11.
    for (int k = 2; k < 12; ++k) expected[{kSplitVerse - 1, numberChars + kSplitAt + k}] = Palette(3);
    EXPECT_EQ(MarkedChars(), expected);
}

TEST_F(Layouts, APsalmHeadingOfTheChineseSampleCarriesMarksBothWays) {
    const QString built = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("data/general/cunpshen.idx");
    if (!QFile::exists(built)) GTEST_SKIP() << "the data set was not built";
    // The version file is replaced below, so no connection may still hold it.
    CloseAllBibleDatabases();
    const QString mine = folder.Data() + "general/cunp.idx";
    ASSERT_TRUE(QFile::remove(mine));
    ASSERT_TRUE(QFile::copy(built, mine));
    // The copy can take over read-only permissions from the built file.
    QFile::setPermissions(mine, QFile::ReadOwner | QFile::WriteOwner);
    BibleBas().VolTableName[19] = "Ps";  // Psalm 23: verse 1 is a heading part and the rest of the verse

    const WindowRec& r = Load(kCunp, 0, "BIBLE", "19:23:1");
    ASSERT_GE(r.RowCount, 4);
    Apply({1, 2, 1, 5}, 4);   // inside the heading
    Apply({1, 8, 2, 4}, 3);   // from the rest of verse 1 into verse 2
    Apply({3, 0, 4, 3}, 6);
    // The marked text is compared instead of positions, because the heading part of verse 1 sits
    // in different rows in the two layouts.
    const QString verses = MarkedText();
    ASSERT_FALSE(verses.isEmpty());

    Load(kCunp, -1, "BIBLE", "19:23:1");
    EXPECT_EQ(MarkedText(), verses);
    SaveWindowMarkColor(1);
    Load(kCunp, 0, "BIBLE", "19:23:1");
    EXPECT_EQ(MarkedText(), verses);
}

TEST_F(Layouts, RowLengthsCountedFromTheDatabaseMatchTheParagraphLayoutShown) {
    for (int version : {int(kKjv), int(kGap), int(kCunp)}) {
        const WindowRec& r = Load(version, -1);
        // Rows count from 1, so index 0 holds a filler that ParaghLineLen has too. The lengths are
        // gathered now because the next Load replaces the paragraph layout in the pane.
        std::vector<int> shown{0};
        for (int row = 1; row <= r.RowCount; ++row) shown.push_back(RowChars(row));
        Load(version, 0);
        ReadChapterParagh(1);
        const WindowRec& verses = PaneAt(1);
        EXPECT_EQ(verses.ParaghLineCount, int(shown.size()) - 1) << version;
        EXPECT_EQ(verses.ParaghLineLen, shown) << version;
    }
}

TEST_F(Layouts, MarksThatCannotBePlacedKeepTheOrderOfTheirRangesAsNumbers) {
    const platform::COLORREF colour = Palette(3);
    for (const char* range : {"100:0-2", "40:0-2", "10:0-3", "9:0-3"}) InsertRow(range, colour, kVerseLayoutStatus);
    const WindowRec& r = Load(kKjv, 0);
    ASSERT_EQ(r.ColorMarkCount, 4);
    QStringList order;
    for (int i = 1; i <= 4; ++i) order << r.ColorMarks[i].MarkArea;
    // Rows 40 and 100 do not exist in the chapter, and marks without a place come first. Within
    // each group numbers decide: as text, 100 would precede 40 and 10 would precede 9.
    EXPECT_EQ(order, (QStringList{"40:0-2", "100:0-2", "9:0-3", "10:0-3"}));
}

TEST_F(Layouts, ALongParagraphOfManyVersesCarriesMarksPastItsFortiethItemAndPast32767Characters) {
    CloseAllBibleDatabases();
    ASSERT_TRUE(QFile::remove(folder.Data() + "kjv.idx"));
    WriteDb("kjv", false, {1, 50, 100});  // verses 7 to 50 form one paragraph of 44 items
    Load(kKjv, 0);
    // Verse 7 is the paragraph's first item, so verse 48 is its 42nd and verse 50 its 44th.
    Apply({48, 900, 50, 40}, 4);
    Apply({12, 5, 12, 60}, 2);
    const CharColours verses = MarkedChars();

    const WindowRec& r = Load(kKjv, -1);
    ASSERT_EQ(r.RowCount, 5);
    EXPECT_GT(RowChars(5), 40000);
    EXPECT_EQ(ParaghMarksInVerses(), verses);
    const CharColours paragraphs = MarkedChars();
    ASSERT_FALSE(paragraphs.empty());
    // The map is ordered by row and then offset, so its last key is the furthest marked character
    // of row 5. An offset above 32767 does not fit a signed 16-bit number.
    EXPECT_GT(paragraphs.rbegin()->first.second, 32767);

    SaveWindowMarkColor(1);
    Load(kKjv, 0);
    EXPECT_EQ(MarkedChars(), verses);
}

// What a store from the paragraph layout writes besides the pane's own rows.
// Rows: 1 "Heading 1" (9 characters), 2 verses 1-6, 3 the empty row,
// 4 "Heading 7", 5 verses 7-12.
struct ParaghStoreCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    CharSpan span;
    QStringList titlePieces;  // status 3 ranges
    int verseRows;            // status 1 rows
};

// Lets a failure message show the case's name; googletest would otherwise print the struct as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ParaghStoreCase& c) { return os << c.name; }

class ParaghStore : public fixture::MarksTest, public ::testing::WithParamInterface<ParaghStoreCase> {};

TEST_P(ParaghStore, CutsTheMarkIntoTitlePiecesAndAVerseRow) {
    Load(kKjv, -1);
    Apply(GetParam().span, 4);
    QStringList pieces;
    for (const fixture::StoredMark& m : Stored(kTitlePieceStatus)) pieces << m.range;
    // A range reads row, offset and length, while a span gives an exclusive end. Marking 2 to 7 in
    // row 4 yields 4:2-5, and a mark from character 3 of the nine in Heading 1 yields 1:3-6.
    EXPECT_EQ(pieces, GetParam().titlePieces);
    EXPECT_EQ(int(Stored(kVerseLayoutStatus).size()), GetParam().verseRows);
    EXPECT_EQ(Stored(kParaghLayoutStatus), PaneMarks());
}

// The empty row 3 yields no piece, and a mark over two paragraphs still makes a single verse row,
// since verses 6 and 7 follow each other directly in the verse layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParaghStore,
    ::testing::Values(ParaghStoreCase{"InsideOneVerse", {2, 300, 2, 320}, {}, 1},
                      ParaghStoreCase{"OnlyOnAHeading", {4, 2, 4, 7}, {"4:2-5"}, 0},
                      ParaghStoreCase{"FromAHeadingIntoItsParagraph", {1, 3, 2, 40}, {"1:3-6"}, 1},
                      ParaghStoreCase{"OverTwoHeadingBlocksAndTheParagraphBetween", {1, 0, 4, 9}, {"1:0-9", "4:0-9"}, 1},
                      ParaghStoreCase{"AcrossParagraphsOverAHeading", {2, 600, 5, 30}, {"4:0-9"}, 1}),
    [](const ::testing::TestParamInfo<ParaghStoreCase>& info) { return std::string(info.param.name); });

TEST_F(Layouts, EmptyingTheVerseLayoutKeepsTheHeadingPiecesAndRebuildsTheParagraphRowsFromThem) {
    Load(kKjv, -1);
    Apply({4, 0, 4, 9}, 5);
    Load(kKjv, 0);
    Apply({2, 3, 2, 10}, 4);
    // Colour 1 over characters 0 to 20 takes in the whole mark at 3 to 10, so the chapter has no
    // verse marks left while the heading's piece must stay.
    Apply({2, 0, 2, 20}, 1);
    EXPECT_EQ(PaneAt(1).ColorMarkCount, 0);
    EXPECT_TRUE(Stored(kVerseLayoutStatus).empty());
    EXPECT_EQ(Stored(kTitlePieceStatus), (std::vector<fixture::StoredMark>{{"4:0-9", Palette(5)}}));
    EXPECT_EQ(Stored(kParaghLayoutStatus), (std::vector<fixture::StoredMark>{{"4:0-9", Palette(5)}}));
}

struct CompareCase {
    const char* a;
    const char* b;
    // Also true for equal ranges.
    bool atOrBefore;
};

class CompareMarkAreas : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareMarkAreas, ComparesRowsThenOffsetsAsNumbers) {
    EXPECT_EQ(CompareMarkArea(GetParam().a, GetParam().b), GetParam().atOrBefore)
        << GetParam().a << " vs " << GetParam().b;
}

// The lengths in 3:11-1 and 3:10-9 must not outweigh the offsets, a list is placed by its first
// range, and the last case uses numbers beyond 16 bits.
INSTANTIATE_TEST_SUITE_P(Cases, CompareMarkAreas,
                         ::testing::Values(CompareCase{"3:10-5", "3:10-8", true}, CompareCase{"2:40-1", "3:0-4", true},
                                           CompareCase{"3:11-1", "3:10-9", false},
                                           CompareCase{"3:10-5", "3:10-5", true}, CompareCase{"9:0-1", "10:0-1", true},
                                           CompareCase{"10:0-1", "9:0-1", false},
                                           CompareCase{"3:9-1", "3:10-1", true},
                                           CompareCase{"3:10-1", "3:9-1", false},
                                           CompareCase{"3:10-5,4:0-2", "3:11-1", true},
                                           CompareCase{"40000:70000-1", "40000:9-1", false}));

}  // namespace
