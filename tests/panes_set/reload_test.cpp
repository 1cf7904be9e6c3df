// A pane laid out anew: after a font change it keeps its reading place and
// the selection; after a resize it re-wraps at its new width.
#include "tests/panes_set/PaneFixture.h"

#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

namespace {

// The tests share one loaded pane, 300 wide, with a font of size 18 and each verse in its own row.
// The paragraph flag, Code and FontSize are set before LoadWindowContent because the load lays the
// text out from them.
class Relayout : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        Start("kjv,kjv,King James Version,kjv,0,1,0\n");
        WriteDb("kjv");
        VersionBas().VersionTable[1].ParaghFlag[1] = 0;  // verse by verse
        ShowPanes(1, 300, 500);
        WindowRec& r = PaneAt(1);
        r.Code = "1:2:1";
        r.FontSize = 18;
        LoadWindowContent(1);
    }
    // Characters (string positions) of the words on lines `from`..`to`.
    static qsizetype CharsOn(const WindowRec& r, qint32 from, qint32 to) {
        // Both ends are included. When `to` is less than `from` the sum is 0, which happens below
        // when the top line is the first line of its row.
        qsizetype n = 0;
        for (qint32 line = from; line <= to; ++line) {
            for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) n += r.Words[w].Text.size();
        }
        return n;
    }
};

TEST_F(Relayout, AfterAFontChangeTheTopLineHoldsTheCharacterThatWasAtTheTop) {
    WindowRec& r = PaneAt(1);
    ASSERT_TRUE(r.HasScroll);
    const int row = 3;
    ASSERT_GE(r.Rows[row].LastLine - r.Rows[row].FirstLine, 3) << "the verse wraps";
    // Puts the third line of the row at the top, so `before` counts the characters on the two
    // lines above it.
    r.Scroll.Value = r.Rows[row].FirstLine + 2;
    const qsizetype before = CharsOn(r, r.Rows[row].FirstLine, r.Scroll.Value - 1);
    const qint32 oldLines = r.LineCount;

    // `before` is measured once for both sizes, so the second reload must still find the original
    // character; a place that drifted a little with each reload would fail at 16.
    for (int size : {30, 16}) {
        r.FirstDrawnLine = r.Scroll.Value;  // as the drawing of the page leaves it
        MainBas().SelectingFont = -1;       // as while the font dialog runs
        r.FontSize = size;
        WindowBas().ActiveWin = 1;
        TakeSteps();
        ReloadActiveWindow();
        MainBas().SelectingFont = 0;
        EXPECT_EQ(r.FontSize, size);
        EXPECT_NE(r.LineCount, oldLines) << size;
        const qint32 top = r.Scroll.Value;
        ASSERT_EQ(GetVerseEntryOfLine(1, top), row) << size;
        const qsizetype above = CharsOn(r, r.Rows[row].FirstLine, top - 1);
        // The old top character must lie on the new top line. With 40 characters before it, a top
        // line that has 30 above it and holds 15 passes, since 30 <= 40 < 45.
        EXPECT_LE(above, before) << size;
        EXPECT_GT(above + CharsOn(r, top, top), before) << size;
        EXPECT_EQ(r.Code, "1:2:3");
        EXPECT_EQ(r.FirstDrawnLine, top) << "drawn again at the new top line";
        EXPECT_EQ(WindowBas().KeepSelection, 0);
    }
}

TEST_F(Relayout, AFontChangeKeepsASelectionInThePaneAndDropsOneInAResultPane) {
    WindowBasState& s = WindowBas();
    s.ActiveWin = 1;
    // A selection of five characters of row 3, placed in the present layout.
    s.CurSelection = RangeToSelection(1, "3:4-5");
    s.CurSelection.Win = 1;
    // Makes sure the range was found in the layout; otherwise the comparisons below could pass
    // without a placed selection.
    ASSERT_GT(s.CurSelection.AnchorLine, 0);
    ReloadActiveWindow();
    EXPECT_EQ(s.CurSelection.Win, 1);
    EXPECT_EQ(s.CurSelection.RangeText, "3:4-5");
    // RangeText alone could just be the old text carried over. Converting the line positions back
    // shows that they were worked out anew.
    EXPECT_EQ(SelectionToRange(s.CurSelection), "3:4-5") << "the same characters are selected again";

    PaneAt(1).Nature = "SEARCH";
    ReloadActiveWindow();
    EXPECT_EQ(s.CurSelection.Win, s.FirstWin - 1);
}

TEST_F(Relayout, AfterAResizeThePaneReWrapsAtItsNewWidthAndPlacesItsMarksAgain) {
    WindowRec& r = PaneAt(1);
    const qint32 wide = r.LineCount;
    r.Width = 180;
    TakeSteps();
    RelayoutWindow(1);
    EXPECT_EQ(r.TextRect.W, 180 - 11 - 40);
    EXPECT_EQ(r.LayoutWidth, r.TextRect.W);
    EXPECT_GT(r.LineCount, wide);
    EXPECT_EQ(r.Rows[1].FirstLine, 1);
    for (int i = 2; i <= r.RowCount; ++i) EXPECT_EQ(r.Rows[i].FirstLine, r.Rows[i - 1].LastLine + 1) << i;
    EXPECT_EQ(r.Rows[r.RowCount].LastLine, r.LineCount);
    EXPECT_TRUE(TakeSteps().contains("LocateWindowMarkColor 1"));
    EXPECT_EQ(WindowBas().CurDrawWin, 1);
}

TEST_F(Relayout, AResizedResultPaneOfTheSameWidthOnlyRenewsItsScrollRange) {
    WindowRec& r = PaneAt(1);
    r.Nature = "SEARCH";
    LayoutWindowFrame(1);
    // Equal widths are what tell RelayoutWindow that the tree still fits. The width is taken after
    // LayoutWindowFrame, so that it matches the frame of a result pane.
    r.LayoutWidth = r.TextRect.W;
    r.LineCount = r.LinesPerPage + 10;
    r.Scroll.Value = 50;
    TakeSteps();
    RelayoutWindow(1);
    EXPECT_TRUE(r.HasScroll);
    // The last top line is LineCount - LinesPerPage + 1, here 10 + 1 = 11, and the position 50 is
    // pulled back to it.
    EXPECT_EQ(r.Scroll.Max, 11);
    EXPECT_EQ(r.Scroll.Value, 11);
    EXPECT_EQ(r.Scroll.Page, r.LinesPerPage);
    EXPECT_FALSE(TakeSteps().join('|').contains("LayoutResultTree"));

    r.LineCount = 2;
    RelayoutWindow(1);
    EXPECT_FALSE(r.HasScroll);
    EXPECT_EQ(r.Scroll.Value, 1);

    r.LayoutWidth = r.TextRect.W + 40;  // laid out at another width
    RelayoutWindow(1);
    EXPECT_TRUE(TakeSteps().contains("LayoutResultTree 1 0 1")) << "a new width lays the tree out again";
}

}  // namespace
