// The pane records: preparation, the display order, closing, freeing, colours
// and the release at exit.
#include "tests/panes_set/PaneFixture.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

namespace {

// Each test starts from a program whose version list holds only the King James entry. No database
// file is written here, so the records under test are filled by hand. PaneTest::SetUp must run
// before Start, which builds on the fixture it prepares.
class PaneRecord : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        Start("kjv,kjv,King James Version,kjv,0,0,0\n");
    }
};

// One stored window order and the result expected after CompactWindowOrder. The arrays have five
// elements because windows and records count from 1; element 0 is a filler that must stay 0.
struct OrderCase {
    const char* name;
    int winCount;
    std::array<int, 5> recordOf;   // WinRecIdx
    std::array<int, 5> closed;     // WinClosed of records 1..4
    int wantCount;
    std::vector<int> wantSlots;    // WinSlot 1..wantCount
    int wantOpenRecord;            // a record that must be open afterwards
};

// The stored count is believed only if it equals the number of open records. In "consistent"
// records 2 and 3 are open and the count is 2; they belong to windows 3 and 1, so the slots become
// 1 and 3. In "three stored, two open" 3 does not match 2, so one pane is left: window 1, whose
// record is opened if it was closed, as record 4 is in the last case.
TEST_F(PaneRecord, CompactWindowOrderFollowsTheOpenPanesOrFallsBackToOnePane) {
    const OrderCase cases[] = {
        {"consistent", 2, {0, 3, 1, 2, 4}, {0, -1, 0, 0, -1}, 2, {1, 3}, 3},
        {"all four", 4, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0}, 4, {1, 2, 3, 4}, 1},
        {"three stored, two open", 3, {0, 1, 2, 3, 4}, {0, 0, 0, -1, -1}, 1, {1}, 1},
        {"none open", 1, {0, 1, 2, 3, 4}, {0, -1, -1, -1, -1}, 1, {1}, 1},
        {"first window's record was closed", 2, {0, 4, 1, 2, 3}, {0, 0, -1, -1, -1}, 1, {1}, 4},
    };
    for (const OrderCase& c : cases) {
        WindowBasState& w = WindowBas();
        w.WinCount = c.winCount;
        w.WinRecIdx = c.recordOf;
        for (int n = 1; n <= 4; ++n) w.WinRec[n].WinClosed = c.closed[n];
        CompactWindowOrder();
        EXPECT_EQ(w.WinCount, c.wantCount) << c.name;
        // WinSlot counts from 1 but wantSlots from 0, hence k - 1.
        for (int k = 1; k <= c.wantCount; ++k) EXPECT_EQ(w.WinSlot[k], c.wantSlots[k - 1]) << c.name << " " << k;
        EXPECT_EQ(w.WinRec[c.wantOpenRecord].WinClosed, 0) << c.name;
        EXPECT_EQ(w.WinSlot[0], 0);
        EXPECT_EQ(w.WinRecIdx[0], 0);
    }
}

TEST_F(PaneRecord, InitWindowPreparesOnceAndRepairsTheBackgroundNumber) {
    WindowRec& r = PaneAt(1);
    // 9 lies outside the background numbers 1 to 4, so it falls back to 1, and the colour -1 is
    // replaced by white. The text colour is a real colour and must survive the preparation.
    r.BkgColorId = 9;
    r.BkgColor = -1;
    r.TextColor = 0x123456;  // chosen with the colour tool
    InitWindow(1);
    EXPECT_TRUE(r.Inited);
    EXPECT_TRUE(r.NeedReload);
    EXPECT_EQ(r.BkgColorId, 1);
    EXPECT_EQ(r.BkgColor, qint32(platform::RGB(255, 255, 255)));
    EXPECT_EQ(r.TextColor, 0x123456);
    EXPECT_NE(r.Brush, 0);
    EXPECT_NE(r.FontNormal, 0);
    EXPECT_EQ(r.TitleItemCount, 5);
    EXPECT_EQ(r.HoverColor, platform::RGB(255, 142, 80));
    EXPECT_EQ(r.VerseNumColor, platform::RGB(150, 0, 35));

    // Counted after the first preparation. The same brush handle together with an unchanged count
    // shows that the second call neither replaced a handle nor made an extra one.
    const int live = platform::LiveGdiObjectCount();
    const platform::HBRUSH brush = r.Brush;
    InitWindow(1);
    EXPECT_EQ(r.Brush, brush);
    EXPECT_EQ(platform::LiveGdiObjectCount(), live) << "a second preparation makes nothing";
}

TEST_F(PaneRecord, ClosingAClosedOrUnpreparedPaneChangesNothing) {
    WindowRec& r = PaneAt(1);
    r.Code = "43:3:16";
    CloseWindow(1);  // never prepared
    EXPECT_EQ(r.Code, "43:3:16");
    EXPECT_EQ(r.WinClosed, 0);

    // Prepared this time, so that WinClosed alone has to stop the second close. With Volume now 5,
    // a close that went through would rewrite Code.
    InitWindow(1);
    r.WinClosed = -1;
    r.Volume = 5;
    CloseWindow(1);
    EXPECT_EQ(r.Code, "43:3:16");
}

TEST_F(PaneRecord, ClosingAnIntroductionStoresItsBookAndChapterWithVerseOneAndDropsTheSelection) {
    ShowPanes(2);
    WindowRec& r = PaneAt(2);
    r.Nature = "INTRO";
    r.Volume = 5;
    r.Chapter = 2;
    // A stale position on purpose: the stored text must come from Volume 5 and Chapter 2, with the
    // verse set to 1, which gives "5:2:1".
    r.Code = "9:9:9";
    r.RowCount = 1;
    r.Rows.push_back(VerseEntry());
    WindowBas().CurSelection.Win = 2;
    CloseWindow(2);
    EXPECT_EQ(r.Code, "5:2:1");
    EXPECT_TRUE(r.WinClosed);
    EXPECT_EQ(r.RowCount, 0);
    // The element at index 0 stays, since rows count from 1; an emptied list therefore has size 1,
    // not 0.
    EXPECT_EQ(r.Rows.size(), 1u);
    // FirstWin - 1 is no pane's number and so stands for no selection.
    EXPECT_EQ(WindowBas().CurSelection.Win, WindowBas().FirstWin - 1);
}

TEST_F(PaneRecord, FreeingTheContentStoresTheNoteOpenInTheEditorAndClosesIt) {
    ShowPanes(1);
    WindowRec& r = PaneAt(1);
    r.Notes.push_back(NoteRec());
    r.NoteCount = 1;
    r.Words.resize(5);
    r.WordCount = 4;
    NotePadFrm::Show();
    NotePadBas().NotePadPane = 1;
    NotePadBas().NotePadIndex = 1;
    NotePadBas().EditorText = "my note";
    // Reading the steps also empties the list, so the check below sees only what FreeWindowContent
    // does.
    TakeSteps();

    FreeWindowContent(1);
    // The text has to be stored while the pane still holds its notes; once NoteCount is 0 there
    // would be no note to store it into.
    EXPECT_TRUE(TakeSteps().contains("SaveNoteContent my note"));
    EXPECT_FALSE(NotePadFrm::IsLoaded());
    EXPECT_EQ(NotePadBas().NotePadPane, 0);
    EXPECT_EQ(NotePadBas().NotePadIndex, 0);
    EXPECT_EQ(r.NoteCount, 0);
    EXPECT_EQ(r.WordCount, 0);
    EXPECT_EQ(r.Words.size(), 1u);
    EXPECT_TRUE(r.NeedReload);

    // The editor on another pane's note is left alone.
    NotePadFrm::Show();
    NotePadBas().NotePadPane = 2;
    NotePadBas().NotePadIndex = 1;
    FreeWindowContent(1);
    EXPECT_TRUE(NotePadFrm::IsLoaded());
    EXPECT_FALSE(TakeSteps().join('|').contains("SaveNoteContent"));
    NotePadFrm::Unload();
}

TEST_F(PaneRecord, ColoursStepOneToFourAndRoundAndReplaceACustomColour) {
    ShowPanes(1);
    WindowRec& r = PaneAt(1);
    const auto& s = WindowBas();
    // Number 4 is the last, so the next step wraps round to 1. The colour 0x010203 belongs to no
    // number, and the first step must overwrite it with the colour of number 1.
    r.BkgColorId = 4;
    r.BkgColor = 0x010203;
    r.FontColorId = 4;
    const int live = platform::LiveGdiObjectCount();
    NextBackColor(1);
    EXPECT_EQ(r.BkgColorId, 1);
    EXPECT_EQ(r.BkgColor, qint32(s.BackColors[1]));
    EXPECT_NE(r.Brush, 0);
    EXPECT_EQ(platform::LiveGdiObjectCount(), live) << "the old brush is deleted";
    NextBackColor(1);
    EXPECT_EQ(r.BkgColorId, 2);
    EXPECT_EQ(r.BkgColor, qint32(platform::RGB(250, 251, 230)));
    NextTextColor(1);
    EXPECT_EQ(r.FontColorId, 1);
    EXPECT_EQ(r.TextColor, qint32(platform::RGB(0, 65, 115)));
    NextTextColor(1);
    EXPECT_EQ(r.TextColor, qint32(platform::RGB(17, 71, 22)));
}

TEST_F(PaneRecord, ReleaseAllWindowsFreesEveryHandleOfThePreparedRecords) {
    // Taken before ShowPanes prepares any record, so objects the fixture already holds do not
    // count as left over.
    const int before = platform::LiveGdiObjectCount();
    ShowPanes(3);
    EXPECT_GT(platform::LiveGdiObjectCount(), before);
    ReleaseAllWindows();
    // The last font measured goes once the surface lets it go (as at unload).
    platform::SelectObject(MemSurface().MemDC, platform::GetStockObject(platform::DEFAULT_GUI_FONT));
    EXPECT_EQ(platform::LiveGdiObjectCount(), before);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(PaneAt(k).FontNormal, 0);
        EXPECT_EQ(PaneAt(k).Brush, 0);
    }
}

TEST_F(PaneRecord, TheRowOfALineIsTheFirstRowWhoseLinesHoldIt) {
    WindowRec& r = PaneAt(1);
    for (auto [first, last] : {std::pair{1, 2}, std::pair{3, 3}, std::pair{4, 7}}) {
        VerseEntry row;
        row.FirstLine = first;
        row.LastLine = last;
        r.Rows.push_back(row);
        ++r.RowCount;
    }
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 3}, {7, 3}, {8, 0}, {0, 0}};
    for (auto [line, row] : cases) EXPECT_EQ(GetVerseEntryOfLine(1, line), row) << line;
}

TEST_F(PaneRecord, OtherKindsThanTheBiblesStandAtVerseOneAndLineOne) {
    WindowRec& r = PaneAt(1);
    for (const char* kind : {"INTRO", "SEARCH", "OUTLINE"}) {
        r.Nature = kind;
        EXPECT_EQ(GetTopVerse(1), 1) << kind;
        EXPECT_EQ(GetLineOfVerse(1, 9), 1) << kind;
    }
    r.Nature = "BIBLE";
    EXPECT_EQ(GetLineOfVerse(1, 1), 1);
}

// Only the first reference of a list counts, and a verse ends at the first character that is no
// digit: "40:5:3-12,41:1:1" gives 40, 5, 3. A missing verse becomes 1. A book out of range, such
// as 70 or 0, resets all three values to 1 and not just the book. A chapter too large is held at
// 32767, the largest signed 16-bit number.
TEST_F(PaneRecord, PositionTextsAreReadToBookChapterAndVerse) {
    struct Case {
        const char* code;
        int volume, chapter, verse;
    };
    const Case cases[] = {
        {"43:3:16", 43, 3, 16},
        {"40:5:3-12,41:1:1", 40, 5, 3},
        {"19:23", 19, 23, 1},
        {"70:1:1", 1, 1, 1},
        {"0:4:4", 1, 1, 1},
        {"17", 1, 1, 1},          // no ":": the first verse of the Bible
        {"", 1, 1, 1},
        {" 2: 7:x", 2, 7, 0},     // leading blanks skipped; no digits read as 0
        {"1:99999:3", 1, 32767, 3},
    };
    for (const Case& c : cases) {
        // Starting from -1, which no case expects, shows that all three values are written even
        // for an empty text.
        int volume = -1, chapter = -1, verse = -1;
        ReadPositionText(c.code, volume, chapter, verse);
        EXPECT_EQ(volume, c.volume) << c.code;
        EXPECT_EQ(chapter, c.chapter) << c.code;
        EXPECT_EQ(verse, c.verse) << c.code;
    }
}

}  // namespace
