// The chooser's list model: testament ranges, abbreviated rows, verse counts
// from the right table, scroll ranges and the wrapping of version names.
#include "mainwindow/MainFrm.h"
#include "navigation/SelBibleBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/chooser/ChooserFixture.h"

#include <gtest/gtest.h>

namespace {

using chooser_fixture::ChooserState;

class ChooserLists : public ChooserState {
protected:
    // No window is opened in these tests, so the page size, line height and text widths that a
    // layout would supply are set by hand, after the base class has reset the program state.
    void SetUp() override {
        ChooserState::SetUp();
        for (int k = 1; k <= 4; ++k) {
            SelList(k).ItemsPerPage = 10;
            SelList(k).LineHeight = 16;
        }
        SelList(1).TextWidth = 120;
        SelList(2).TextWidth = 160;
    }
};

struct RangeCase {
    int area;
    int rows;
    int firstBook;
    int lastBook;
};

TEST_F(ChooserLists, BookListHoldsTheTestamentsBooks) {
    // Rows are numbered from 1 within the range, whatever book it starts at: row 1 of area 2 is
    // book 40 and its row 27 is book 66. A row turns into a book as first book + row - 1.
    for (const RangeCase c : {RangeCase{1, 39, 1, 39}, RangeCase{2, 27, 40, 66}, RangeCase{3, 66, 1, 66}}) {
        SelBibleBas().SelBibleAreaId = c.area;
        SetTestamentRange();
        BuildBookList(true);
        const ListArea& books = SelList(2);
        EXPECT_EQ(books.ItemCount, c.rows) << "area " << c.area;
        EXPECT_EQ(SelBibleBas().SelFirstBook, c.firstBook);
        EXPECT_EQ(SelBibleBas().SelLastBook, c.lastBook);
        EXPECT_EQ(books.Words[books.Items[1].FirstWord].Text, BibleBas().VolGbName[c.firstBook]);
        EXPECT_EQ(books.Words[books.Items[c.rows].FirstWord].Text, BibleBas().VolGbName[c.lastBook]);
    }
    SelBibleBas().SelBibleAreaId = 7;  // not a choice: the range stays
    SetTestamentRange();
    // The loop ended with area 3, so a range left untouched is still 1 to 66.
    EXPECT_EQ(SelBibleBas().SelFirstBook, 1);
    EXPECT_EQ(SelBibleBas().SelLastBook, 66);
}

TEST_F(ChooserLists, AbbreviatedRowsNameTheirOwnBooksCountAndUnit) {
    SelBibleBas().SelBibleAreaId = 2;
    SetTestamentRange();
    SelList(2).ShortNames = -1;
    BuildBookList(true);
    const ListArea& books = SelList(2);
    // An abbreviated row takes exactly five words, so 27 rows give 135. Within a row the word at
    // FirstWord + 1 is the unit and the one at FirstWord + 4 is the chapter count.
    ASSERT_EQ(books.WordCount, 5 * 27);
    // Row 1 of the New Testament is book 40 and shows book 40's count.
    EXPECT_EQ(books.Words[books.Items[1].FirstWord + 4].Text, "28");
    const QString unitBeforeEnd = books.Words[books.Items[1].FirstWord + 1].Text;
    EXPECT_EQ(unitBeforeEnd, UiString(34));

    SelBibleBas().SelBibleAreaId = 3;
    SetTestamentRange();
    BuildBookList(true);
    // With the whole Bible chosen, row and book number are equal. Book 19 alone takes text 35 as
    // its unit, and its neighbours on both sides prove that the exception covers one row.
    for (int row : {18, 19, 20}) {
        const WordEntry& unit = SelList(2).Words[SelList(2).Items[row].FirstWord + 1];
        EXPECT_EQ(unit.Text, UiString(row == 19 ? 35 : 34)) << "book " << row;
        // The unit is right-aligned, so its X depends on its measured width. Measuring with the
        // same device context gives the same width; with TextWidth 160 the right edge lies at 164.
        const int width = platform::GetTextExtentPoint32(MemSurface().MemDC, unit.Text).cx;
        EXPECT_EQ(unit.X + width, SelList(2).TextWidth + 4) << "the unit ends at TextWidth + 4";
    }
    EXPECT_EQ(SelList(2).Words[SelList(2).Items[19].FirstWord + 4].Text, "150");
}

// Every lookup that yields no usable count must still leave a list of one verse: a missing row, a
// missing table, an unknown version, a zero or a number too large.
TEST_F(ChooserLists, VerseCountsComeFromTheVersionsTableOrOneVerse) {
    AddVerseSum("VerseSum_kjv", 40, 5, 48);
    AddVerseSum("VerseSum_cunp", 19, 119, 176);
    // A version whose identifier names no table of the main database.
    VersionRec nrsv;
    nrsv.Id = "nrsv";
    VersionBas().VersionTable.push_back(nrsv);
    // A version whose table holds a count no chapter can have.
    VersionRec broken;
    broken.Id = "broken";
    VersionBas().VersionTable.push_back(broken);
    VersionBas().VersionCount = 5;
    MainBas().MainDb->CreateTable("VerseSum_broken", {{"chpkey", dao::FieldType::Text}, {"versesum", dao::FieldType::Double}});
    MainBas().MainDb->CreateIndex("VerseSum_broken", {"primarykey", {"chpkey"}, true});
    // The column is a Double and stores 70000 as it stands; the value exceeds the 32767 of a
    // signed 16-bit number only when the verse list takes it over.
    AddVerseSum("VerseSum_broken", 1, 1, 70000);
    AddVerseSum("VerseSum_broken", 1, 2, 0);

    struct Case {
        int version, book, chapter, verses;
        const char* why;
    } cases[] = {
        {1, 1, 1, 18, "cunpshen reads VerseSum_cunp"},
        {3, 1, 1, 18, "cunpgod reads VerseSum_cunp"},
        {3, 19, 119, 176, "cunpgod, Psalm 119"},
        {2, 1, 1, 31, "kjv reads its own table"},
        {2, 40, 5, 48, "key 40005"},
        {2, 1, 2, 1, "a chapter without a row"},
        {4, 1, 1, 1, "no such table"},
        {5, 1, 1, 1, "a count beyond 16 bits"},
        {5, 1, 2, 1, "a count of 0"},
        {9, 1, 1, 1, "no such version"},
    };
    for (const Case& c : cases) {
        // With the range starting at book 1, row and book numbers coincide, so the case's book can
        // be passed unchanged.
        SelBibleBas().SelFirstBook = 1;
        BuildVerseList(c.version, c.book, c.chapter);
        EXPECT_EQ(SelList(4).ItemCount, c.verses) << c.why;
        // Each verse is one word, so the word at index ItemCount belongs to the last row and shows
        // the highest verse number.
        EXPECT_EQ(SelList(4).Words[SelList(4).ItemCount].Text, QString::number(c.verses)) << c.why;
    }
}

// The argument is a row, not a book: in the New Testament row 1 becomes 40 + 1 - 1 = 40, which has
// 28 chapters.
TEST_F(ChooserLists, ChapterListCountsTheBookOfTheRowInTheRange) {
    SelBibleBas().SelBibleAreaId = 2;
    SetTestamentRange();
    BuildChapterList(1);
    EXPECT_EQ(SelList(3).ItemCount, 28) << "row 1 of the New Testament is book 40";
    SelBibleBas().SelBibleAreaId = 3;
    SetTestamentRange();
    BuildChapterList(19);
    EXPECT_EQ(SelList(3).ItemCount, 150);
}

struct ScrollCase {
    int items, perPage, selected;
    int hasScroll, value, max;
};

// The highest first item is items - page + 1, here 30 - 10 + 1 = 21, and the start value is the
// selection held between 1 and that maximum. Selection 25 therefore starts at 21, selection 5 at 5
// and selection 0 at 1.
TEST_F(ChooserLists, ScrollRangeShowsTheSelectionFirstWhereTheListAllows) {
    const ScrollCase cases[] = {
        {10, 10, 7, 0, 1, 0},    // exactly a page: no bar, from item 1
        {30, 10, 25, -1, 21, 21},
        {30, 10, 5, -1, 5, 21},
        {30, 10, 21, -1, 21, 21},
        {30, 10, 0, -1, 1, 21},  // a pane at verse 0: never above item 1
        {11, 10, 11, -1, 2, 2},
    };
    for (const ScrollCase& c : cases) {
        ListArea& list = SelList(3);
        list.ItemCount = c.items;
        list.ItemsPerPage = c.perPage;
        list.SelItem = c.selected;
        // A fresh range keeps one case's values from passing for the result of the next.
        list.Scroll = ScrollRange();
        SetListScrollRange(3);
        EXPECT_EQ(list.HasScroll, c.hasScroll) << c.items << "/" << c.selected;
        EXPECT_EQ(list.Scroll.Value, c.value) << c.items << "/" << c.selected;
        // Flags are -1 for true and 0 for false. Without a bar the range fields are not compared,
        // so the 0 given as maximum in the first case is a filler.
        if (c.hasScroll) {
            EXPECT_EQ(list.Scroll.Max, c.max);
            EXPECT_EQ(list.Scroll.Min, 1);
            EXPECT_EQ(list.Scroll.Step, 1);
            EXPECT_EQ(list.Scroll.Page, c.perPage);
        }
    }
}

// The list spans x 100 to 190 and y 52 to 202. The arrows start 9 pixels from the right edge and
// keep 2 pixels from top and bottom; the track starts 10 pixels from the right and keeps 8 pixels
// free at either end for the arrows.
TEST_F(ChooserLists, ScrollBarRectanglesSitAtTheListsRightEdge) {
    ListArea& list = SelList(2);
    list.Left = 100;
    list.Top = 52;
    list.Width = 90;
    list.Height = 150;
    SetListScrollRect(2);
    EXPECT_EQ(list.ArrowRects[1].left, 181);
    EXPECT_EQ(list.ArrowRects[1].top, 54);
    EXPECT_EQ(list.ArrowRects[2].bottom, 200);
    EXPECT_EQ(list.TrackRect.left, 180);
    EXPECT_EQ(list.TrackRect.top, 60);
    EXPECT_EQ(list.TrackRect.bottom, 194);
}

// ---- Version names -------------------------------------------------------------------

int TenEach(const QString& text) { return 10 * int(text.size()); }

struct WrapCase {
    const char* name;
    int width;
    QStringList rows;
};

// At ten pixels a character, "King " takes 50 of 80 pixels and keeps its space, but "King James"
// needs 100, so "James" moves down. At width 100 it fits exactly, and the space after it falls at
// the break and is dropped.
TEST_F(ChooserLists, EnglishNamesWrapByWordAndAlwaysEnd) {
    const WrapCase cases[] = {
        // The word that does not fit moves whole to the next row.
        {"King James Version", 80, {"King ", "James ", "Version"}},
        {"King James Version", 100, {"King James", "Version"}},
        // The space at the break is dropped, not drawn at the next row's start.
        {"Ab Cd", 20, {"Ab", "Cd"}},
        {"Ab   Cd", 20, {"Ab", "Cd"}},
        // Ending in spaces at the break adds no empty row.
        {"Ab   ", 20, {"Ab"}},
        // A word wider than the list is placed anyway, cut where it overflows.
        {"Revised Standard", 50, {"Revis", "ed ", "Stand", "ard"}},
        {"W", 5, {"W"}},
        {"A-B", 20, {"A-", "B"}},
    };
    for (const WrapCase& c : cases)
        EXPECT_EQ(WrapVersionName(c.name, false, c.width, TenEach), c.rows) << c.name;
}

TEST_F(ChooserLists, ChineseNamesBreakBetweenCharactersNeverInsideABytePair) {
    const QString unicode = QString::fromUtf8("和合本神版");
    EXPECT_EQ(WrapVersionName(unicode, true, 30, TenEach), (QStringList{"和合本", "神版"}));

    // From here a Chinese character takes two string units, so five characters make ten units. The
    // base TearDown sets the value back to 1 for the tests that follow.
    codepage::SetCharsPerHanzi(2);
    const QString pairs = codepage::ToProgramText(unicode);
    ASSERT_EQ(pairs.size(), 10);
    // A pair is one character of width 16: three fit in 50 pixels.
    auto measure = [](const QString& t) { return t.size() == 2 ? 16 : 8; };
    // Three pairs take 48 of the 50 pixels and a fourth would need 64. A break inside a pair would
    // leave halves that no longer convert back to the characters checked below.
    const QStringList rows = WrapVersionName(pairs, true, 50, measure);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(codepage::ToUnicode(rows[0]), QString::fromUtf8("和合本"));
    EXPECT_EQ(codepage::ToUnicode(rows[1]), QString::fromUtf8("神版"));
    // A character wider than the list goes on its own row; the wrap ends.
    EXPECT_EQ(WrapVersionName(pairs, true, 10, measure).size(), 5);
}

TEST_F(ChooserLists, VersionListRowsAndTheHeightThatAbbreviationLeavesAlone) {
    SelList(1).TextWidth = 60;
    SelList(1).ShortNames = 0;
    BuildVersionList(true);
    const ListArea& list = SelList(1);
    ASSERT_EQ(list.ItemCount, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_LE(list.Items[i].FirstWord, list.Items[i].LastWord);
        for (int w = list.Items[i].FirstWord; w <= list.Items[i].LastWord; ++w) EXPECT_EQ(list.Words[w].X, 12);
    }
    EXPECT_GT(list.Items[2].LastWord - list.Items[2].FirstWord, 0) << "King James Version wraps in 60 pixels";
    const int height = GetVersionListHeight();
    int rows = 0;
    for (int i = 1; i <= 3; ++i) rows += list.Items[i].LastWord - list.Items[i].FirstWord + 1;
    // Each version costs a line height plus 5, each further row of a wrapped name a line height
    // less 2, and 5 are added once. With two extra rows this is 5 + 2 * 14 + 3 * 21 = 96.
    EXPECT_EQ(height, 5 + (rows - 3) * (16 - 2) + 3 * (16 + 5));

    SelList(1).ShortNames = -1;
    BuildVersionList(false);
    EXPECT_EQ(SelList(1).Words[SelList(1).Items[2].FirstWord].Text, "KJV");
    // The short names need fewer rows, yet the height must stay that of the full names, so
    // switching the option does not resize the list.
    EXPECT_EQ(GetVersionListHeight(), height);
}

}  // namespace
