// A pane's fonts and the geometry of its frame: title strip, text area,
// scroll bar and lines per page.
#include "tests/panes_set/PaneFixture.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "platform/Gdi.h"
#include "startup/BibleBas.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"

#include <QFont>

namespace {

TEST(PaneFonts, SmallHeightIsTwoThirdsBelowTwentySixElseThreeQuartersRoundedHalfToEven) {
    // Below 26 the height is two thirds, so 25 gives 16.67 and then 17. From 26 on it is three
    // quarters, and the ties show the rounding: 19.5 goes up to 20 and 22.5 goes down to 22.
    // Rounding halves up would give 23 for the size 30.
    const std::pair<int, int> cases[] = {{18, 12}, {22, 15}, {16, 11}, {26, 20}, {30, 22}, {36, 27}, {25, 17}, {20, 13}};
    for (auto [size, small] : cases) EXPECT_EQ(SmallFontHeight(size), small) << size;
}

// The tests set a pane record through Pane, change what they need and call LayoutWindowFrame,
// which writes the frame back into the same record. The reference stays good across several
// layouts, so a test can alter one field, lay out again and compare.
class PaneFrame : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        Start("kjv,kjv,King James Version,kjv,0,0,0\ngnt,gnt,World English Bible,web,0,1,0\n");
    }
    WindowRec& Pane(int version, const char* kind, int width, int height) {
        // Two panes are shown because a pane that stands alone, with or without the outline, hides
        // its lock. Tests of the single pane change the count afterwards.
        ShowPanes(2, width, height);
        WindowRec& r = PaneAt(1);
        r.Version = version;
        r.Nature = kind;
        r.Volume = 1;
        r.Chapter = 2;
        // The width 99 is a marker no layout produces: 0 afterwards means the layout cleared the
        // rectangle, 99 means it left it alone.
        r.DropDownRect.W = 99;
        return r;
    }
};

TEST_F(PaneFrame, FontsFollowTheHeightAndAreMadeAgainWithoutLeaking) {
    ShowPanes(1);
    WindowRec& r = PaneAt(1);
    for (int size : {18, 22, 30}) {
        r.FontSize = size;
        // The count is taken just before the fonts are made again, so seven new handles must be
        // balanced by as many deleted ones. A handle that is overwritten without being deleted
        // makes the count grow.
        const int live = platform::LiveGdiObjectCount();
        CreateWindowFonts(1);
        EXPECT_EQ(platform::LiveGdiObjectCount(), live) << "the previous set is deleted first";
        for (platform::HFONT f : {r.FontArial, r.FontNormal, r.FontItalic, r.FontBoldItalic, r.FontBold, r.FontTitle, r.FontSmall})
            EXPECT_NE(f, 0) << size;
        EXPECT_EQ(r.FontPinyin, 0);
        EXPECT_EQ(r.FontZhuyin, 0);
        // The cell is the program's "I" measured in the normal font.
        const platform::HDC dc = MemSurface().MemDC;
        // The text extent is measured in whatever font the surface holds, so the normal font has
        // to be selected before the cell is compared.
        platform::SelectObject(dc, r.FontNormal);
        const platform::SIZE cell = platform::GetTextExtentPoint32A(dc, CurrentEdition().meChar);
        EXPECT_EQ(r.CellWidth, cell.cx);
        EXPECT_EQ(r.LineHeight, cell.cy);
        EXPECT_GT(r.LineHeight, 0);
    }
    // A taller font gives a taller line.
    r.FontSize = 18;
    CreateWindowFonts(1);
    const int small = r.LineHeight;
    r.FontSize = 36;
    // The line height is measured while the fonts are made, so a new size reaches it through this
    // call.
    CreateWindowFonts(1);
    EXPECT_GT(r.LineHeight, small);
}

// The font a description of `face` at `height` pixels gives.
QFont Reference(const QString& face, int height) {
    platform::LOGFONT lf;
    lf.lfFaceName = face;
    lf.lfHeight = height;
    const platform::HFONT font = platform::CreateFontIndirectA(lf);
    const QFont made = platform::FontFromHandle(font);
    // The QFont is a value of its own, so the handle can be deleted before returning and the
    // helper adds nothing to the live objects.
    platform::DeleteObject(font);
    return made;
}

TEST_F(PaneFrame, VerseNumbersAndCommentaryMarkersGetTheSmallAndArialHeights) {
    ShowPanes(1);
    WindowRec& r = PaneAt(1);
    r.FontName = "verdana";
    // The Arial height equals the small height except at size 18, where 12 is raised to 14. The
    // title stays at 16 whatever the pane's size.
    const struct { int size, small, arial; } cases[] = {{18, 12, 14}, {22, 15, 15}, {36, 27, 27}};
    for (const auto& c : cases) {
        r.FontSize = c.size;
        CreateWindowFonts(1);
        EXPECT_EQ(platform::FontFromHandle(r.FontSmall), Reference("verdana", c.small)) << c.size;
        EXPECT_EQ(platform::FontFromHandle(r.FontArial), Reference("Arial", c.arial)) << c.size;
        EXPECT_EQ(platform::FontFromHandle(r.FontTitle), Reference("verdana", 16)) << c.size;
        EXPECT_EQ(platform::FontFromHandle(r.FontNormal), Reference("verdana", c.size)) << c.size;
    }
}

TEST_F(PaneFrame, AWidePaneKeepsOneTitleRowAndNoDropDown) {
    WindowRec& r = Pane(1, "BIBLE", 300, 400);
    LayoutWindowFrame(1);
    EXPECT_EQ(r.TitleHeight, 27);
    // The text starts 15 pixels below the title strip, 27 + 15 = 42, and stops 15 above the pane's
    // bottom. For a pane 400 high that leaves 343.
    EXPECT_EQ(r.TextRect.Y, r.Top + 42);
    EXPECT_TRUE(r.DropDownState);
    EXPECT_EQ(r.DropDownRect.W, 0);
    EXPECT_EQ(r.LeftMargin, 20);
    EXPECT_EQ(r.TextRect.X, r.Left + 20);
    // The 11 pixels are the scroll arrows' 10 and the one by which the track stands further left;
    // the 40 are two margins of 20.
    EXPECT_EQ(r.TextRect.W, 300 - 11 - 40);
    EXPECT_EQ(r.TextRect.H, r.Top + r.Height - 15 - r.TextRect.Y);
    // Version, book and chapter items; kjv has one kind, so no kind item.
    EXPECT_EQ(r.TitleItems[1].Text, "KJV");
    EXPECT_EQ(r.TitleItems[2].Text, "Book 1");
    EXPECT_EQ(r.TitleItems[3].Text, "2");
    // An item without a choice keeps its index but gets a cell of no width, so the numbers of the
    // other items do not shift.
    EXPECT_EQ(r.TitleCells[4].right - r.TitleCells[4].left, 0);
    EXPECT_FALSE(r.TitleItems[4].Clickable);
    EXPECT_EQ(r.TitleArrows[7].W, 0);
    // Cells follow one another with 2 pixels between, arrows at their left.
    EXPECT_EQ(r.TitleCells[1].left, 20);
    // The cell is 21 wider than its text: the text begins 16 pixels in, which leaves room for the
    // arrows, and 5 remain at its right.
    EXPECT_EQ(r.TitleCells[1].right, 20 + r.TitleItems[1].Width + 21);
    EXPECT_EQ(r.TitleCells[2].left, r.TitleCells[1].right + 2);
    EXPECT_EQ(r.TitleCells[3].left, r.TitleCells[2].right + 2);
    EXPECT_EQ(r.TitleCells[2].bottom, r.TitleCells[2].top + 19);
    // Cells are measured from the pane's own left edge, while arrows and text items are in window
    // coordinates, hence the added pane position. Arrows 3 and 4 are the upper and lower one of
    // cell 2.
    EXPECT_EQ(r.TitleArrows[3].X, r.Left + r.TitleCells[2].left);
    EXPECT_EQ(r.TitleArrows[3].Y, r.Top + 4 + 3);
    EXPECT_EQ(r.TitleArrows[4].Y, r.Top + 4 + 11);
    EXPECT_EQ(r.TitleItems[2].X, r.Left + r.TitleCells[2].left + 16);
    EXPECT_EQ(r.TitleItems[2].Height, 19);
    // Release "1.0": no voice item, yet it stays clickable.
    EXPECT_EQ(r.TitleItems[5].Width, 0);
    EXPECT_TRUE(r.TitleItems[5].Clickable);
    // Scroll bar at the right edge.
    EXPECT_EQ(r.ArrowRects[1].left, r.Left + 300 - 10);
    EXPECT_EQ(r.ArrowRects[1].top, r.Top + 28);
    EXPECT_EQ(r.ArrowRects[2].top, r.Top + r.Height - 10);
    EXPECT_EQ(r.TrackRect.left, r.ArrowRects[1].left - 1);
    EXPECT_EQ(r.TrackRect.top, r.ArrowRects[1].bottom);
    EXPECT_EQ(r.TrackRect.bottom, r.ArrowRects[2].top);
    const int step = r.LineHeight + r.LineSpacing;
    // The last line needs no spacing below it. The two bounds together allow a single value: with
    // a line of 20, spacing of 5 and 343 pixels of text, 13 lines take 320 and 14 would take 345.
    EXPECT_LE((r.LinesPerPage - 1) * step + r.LineHeight, r.TextRect.H);
    EXPECT_GT(r.LinesPerPage * step + r.LineHeight, r.TextRect.H);
    EXPECT_TRUE(r.LockShown);
}

TEST_F(PaneFrame, ANarrowPaneWrapsItsTitleWhenDroppedDownElseShowsTheGlyph) {
    WindowRec& r = Pane(1, "BIBLE", 130, 400);
    r.DropDownFlag = -1;
    LayoutWindowFrame(1);
    // The second row adds 21 pixels, 27 + 21 = 48, and its cells move down by the same amount,
    // from 4 to 25, starting again at the left margin.
    EXPECT_EQ(r.TitleHeight, 48);
    EXPECT_FALSE(r.DropDownState);
    EXPECT_EQ(r.TitleCells[2].left, 20);
    EXPECT_EQ(r.TitleCells[2].top, 25);
    EXPECT_EQ(r.TextRect.Y, r.Top + 48 + 15);
    EXPECT_EQ(r.LeftMargin, 20);

    r.DropDownFlag = 0;
    LayoutWindowFrame(1);
    EXPECT_EQ(r.TitleHeight, 27);
    // The state tells whether the title fits in one row, not whether it is dropped down, so it
    // stays false with the flag cleared.
    EXPECT_FALSE(r.DropDownState);
    EXPECT_EQ(r.DropDownRect.W, 99) << "the glyph is the chrome's to place";
    EXPECT_EQ(r.TitleCells[2].top, 4);
}

TEST_F(PaneFrame, ChapterAndKindItemsShowOnlyWhenThereIsAChoice) {
    WindowRec& r = Pane(2, "BIBLE", 600, 400);
    LayoutWindowFrame(1);
    EXPECT_EQ(r.TitleItems[4].Text, "Bible") << "gnt offers two kinds";
    EXPECT_GT(r.TitleCells[4].right, r.TitleCells[4].left);
    // The kind has index 4 but is placed second, so positions must not be derived from the index
    // order.
    EXPECT_EQ(r.TitleCells[2].left, r.TitleCells[4].right + 2) << "the kind stands before the book";

    r.Nature = "INTRO";
    LayoutWindowFrame(1);
    EXPECT_EQ(r.TitleItems[4].Text, "Intro.");
    EXPECT_EQ(r.TitleCells[3].right - r.TitleCells[3].left, 0);
    EXPECT_EQ(r.TitleItems[3].Width, 0);
    EXPECT_EQ(r.TitleArrows[5].W, 0);
    EXPECT_EQ(r.TitleArrows[6].W, 0);

    r.Nature = "BIBLE";
    // The chapter count is read from the shared table by the pane's book, which is 1 here.
    BibleBas().VolChapterSum[1] = 1;
    LayoutWindowFrame(1);
    EXPECT_EQ(r.TitleCells[3].right - r.TitleCells[3].left, 0) << "a book of one chapter";
}

TEST_F(PaneFrame, AVeryShortPaneKeepsTheDownArrowBelowTheUpArrowAndMayHoldNoLine) {
    WindowRec& r = Pane(1, "BIBLE", 300, 30);
    LayoutWindowFrame(1);
    EXPECT_EQ(r.TitleHeight, 27);
    // The up arrow starts at 28, but 10 above the bottom of a pane 30 high would be 20. The down
    // arrow is therefore put at 28 + 7 = 35, below the pane's own edge.
    EXPECT_EQ(r.ArrowRects[2].top, r.ArrowRects[1].top + 7);
    // The text area would start at 42 and end at 15, a negative height, which must give no lines
    // and not a negative count.
    EXPECT_EQ(r.LinesPerPage, 0);
    r.Height = 10;
    LayoutWindowFrame(1);
    EXPECT_EQ(r.TitleHeight, 10);
    EXPECT_GE(r.ArrowRects[2].top, r.ArrowRects[1].top + 7);
    EXPECT_EQ(r.LinesPerPage, 0);
}

TEST_F(PaneFrame, MarginsNarrowWithThePane) {
    // Each pair of widths lies on both sides of a limit. At 101 the text gets 101 - 11 - 40 = 50
    // pixels, at 100 it gets 100 - 11 - 20 = 69, so the narrower pane has the wider text.
    const std::pair<int, int> cases[] = {{101, 20}, {100, 10}, {51, 10}, {50, 5}, {31, 5}, {30, 3}};
    for (auto [width, margin] : cases) {
        WindowRec& r = Pane(1, "BIBLE", width, 300);
        LayoutWindowFrame(1);
        EXPECT_EQ(r.LeftMargin, margin) << width;
        EXPECT_EQ(r.TextRect.W, width - 11 - 2 * margin) << width;
    }
}

TEST_F(PaneFrame, TheOnePaneBesideTheOutlineHidesItsLockAndCountsAsLinked) {
    WindowRec& r = Pane(1, "BIBLE", 300, 300);
    WindowBas().WinCount = 1;
    // First window 0 means the outline is shown beside the pane. The layout then sets the link
    // flag itself, since there is no lock to set it with.
    WindowBas().FirstWin = 0;
    r.LockFlag = 0;
    LayoutWindowFrame(1);
    EXPECT_FALSE(r.LockShown);
    EXPECT_EQ(r.LockRect.left, 0);
    EXPECT_EQ(r.LockRect.right, 0);
    EXPECT_TRUE(r.LockFlag);

    WindowBas().FirstWin = 1;
    r.LockFlag = 0;
    LayoutWindowFrame(1);
    EXPECT_FALSE(r.LockShown);
    EXPECT_FALSE(r.LockFlag) << "alone, the pane keeps its own link flag";
}

TEST_F(PaneFrame, ResultAndOutlinePanesHaveTheirOwnFrames) {
    WindowRec& r = Pane(1, "SEARCH", 300, 300);
    // Taking the steps also empties the record, so what is compared next comes from this layout
    // alone.
    TakeSteps();
    LayoutWindowFrame(1);
    EXPECT_EQ(TakeSteps(), QStringList{"LayoutResultWindowHead 1"});
    EXPECT_EQ(r.TitleHeight, 27) << "the results head: one strip of items, the query line beside them";
    EXPECT_EQ(r.TextRect.Y, r.Top + 27 + 15);
    r.Nature = "OUTLINE";
    LayoutWindowFrame(1);
    EXPECT_EQ(TakeSteps(), QStringList{"InitOutLineWindow 1"});
}

}  // namespace
