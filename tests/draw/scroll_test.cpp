// Text positions of words and of the top line, scrolling to a span, scrolling
// by dragging the text, and linked panes following the pane that moved.
#include "DrawFixture.h"

#include "panes/WindowScroll.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace {

// Builds small panes out of hand-made lines and rows, then checks how places in the text turn into
// "row:offset-length" strings and back into scroll values. Dragging and linked panes are checked
// on the same shared pane records, which the tests set directly and read back after the call.
class ScrollTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpPane(); }
    void TearDown() override {
        // The count is global and one test sets it to 2; resetting it here also covers a test that
        // stops at a failed ASSERT.
        codepage::SetCharsPerHanzi(1);
        TearDownPane();
    }
    // Twelve one-line verse rows "1".."12", each "N" + " text".
    static void TwelveVerses() {
        // One line to a row keeps line and row numbers equal, so a scroll value of 5 means row 5
        // is on top.
        for (int v = 1; v <= 12; ++v) {
            AddLine({{0, QString::number(v), "VERSE", 20}, {30, "text", "", 40}});
            CloseRow(QString("1:%1").arg(v));
        }
    }
};

TEST_F(ScrollTest, HotSpotPositionCountsTheRowsEarlierLines) {
    AddLine({{0, "abc ", "", 40}, {40, "def ", "", 40}});
    AddLine({{0, "ghi ", "", 40}, {40, "jk", "T1:1:1", 20}});
    CloseRow();
    // Words are numbered on through the row, so word 4 is "jk": 8 characters on the first line
    // plus 4 of "ghi " give offset 12, length 2.
    EXPECT_EQ(GetHotSpotPos(1, 2, 4), "1:12-2");
    EXPECT_EQ(GetHotSpotPos(1, 1, 2), "1:4-4");
}

TEST_F(ScrollTest, HotSpotPositionCountsAByteHeldCharacterOnce) {
    codepage::SetCharsPerHanzi(2);
    const QString god = codepage::ToProgramText(QString::fromUtf8("神"));
    ASSERT_EQ(god.size(), 2);
    AddLine({{0, god + god, "", 40}, {40, "ab", "T2", 20}});
    CloseRow();
    // The first word holds four units but two characters, hence offset 2 and not 4.
    EXPECT_EQ(GetHotSpotPos(1, 1, 2), "1:2-2");
}

TEST_F(ScrollTest, TopTextPositionOfALineStartingARow) {
    TwelveVerses();
    Pane().FirstDrawnLine = 3;
    EXPECT_EQ(GetTopTextPos(1), "3:0-1");
    Pane().FirstDrawnLine = 0;
    EXPECT_EQ(GetTopTextPos(1), "");
}

TEST_F(ScrollTest, GotoTextPosScrollsOnlyWhenTheSpanIsOffThePage) {
    TwelveVerses();  // 12 lines, 8 a page: Max 5
    WindowRec& r = Pane();
    r.Scroll.Value = 1;
    GotoTextPos(1, "4:0-3");
    EXPECT_EQ(r.Scroll.Value, 1) << "already on the page";
    GotoTextPos(1, "10:1-4");
    // Max is 12 - 8 + 1 = 5, so row 10 cannot become the top line.
    EXPECT_EQ(r.Scroll.Value, 5) << "the start line, limited to Max";
    r.Scroll.Value = 5;
    GotoTextPos(1, "2:0-1");
    EXPECT_EQ(r.Scroll.Value, 2);
    GotoTextPos(1, "11:99-1");
    EXPECT_EQ(r.Scroll.Value, 2) << "an offset beyond the row leaves the page alone";
    GotoTextPos(1, "garbage");
    EXPECT_EQ(r.Scroll.Value, 2);
}

TEST_F(ScrollTest, DragMovesByWholeLinesWithinTheRange) {
    TwelveVerses();
    WindowRec& r = Pane();
    r.LockFlag = 0;
    struct Case {
        float mouseY;
        int want;
    } cases[] = {{109.f, 1}, {111.f, 2}, {100.f + 20 * 3, 4}, {100.f + 20 * 40, 5}, {100.f - 20 * 40, 1}};
    for (const Case& c : cases) {
        r.Scroll.Value = 1;
        DragScrollValue(1, 1, c.mouseY, 100);
        EXPECT_EQ(r.Scroll.Value, c.want) << c.mouseY;
    }
}

TEST_F(ScrollTest, VersePointerStaysOnThePageAfterADrag) {
    TwelveVerses();
    WindowRec& r = Pane();
    r.LockFlag = 0;
    r.Scroll.Value = 1;
    r.CurVerseLine = 1;
    DragScrollValue(1, 1, 100 + 20 * 4, 100);  // down to top line 5
    EXPECT_EQ(r.CurVerseLine, 5) << "first verse line of the page";
    r.CurVerseLine = 12;
    r.Scroll.Value = 5;
    DragScrollValue(1, 5, 100 - 20 * 3, 100);  // up to top line 2
    EXPECT_EQ(r.CurVerseLine, 9) << "last verse line of the page";
}

TEST_F(ScrollTest, LinkedPanesTakeThePositionAndWaitForReloading) {
    WindowBasState& s = WindowBas();
    s.WinCount = 4;
    for (int k = 1; k <= 4; ++k) {
        WindowRec& r = PaneAt(k);
        r.Inited = -1;
        r.Nature = "BIBLE";
        r.LockFlag = -1;
        r.Code = "1:1:1";
        r.NeedReload = 0;
    }
    PaneAt(1).Code = "43:3:16";
    PaneAt(2).LockFlag = 0;
    PaneAt(4).Nature = "INTRO";
    PaneAt(4).Volume = 1;
    PaneAt(1).Volume = 43;
    // The last argument names a pane to leave out; -1 leaves out none.
    SyncLinkedWindows(1, false, -1);
    EXPECT_EQ(PaneAt(2).Code, "1:1:1") << "not linked";
    EXPECT_EQ(PaneAt(2).NeedReload, 0);
    EXPECT_EQ(PaneAt(3).Code, "43:3:16");
    EXPECT_EQ(PaneAt(3).NeedReload, -1);
    EXPECT_EQ(PaneAt(4).Volume, 43) << "an introduction follows the book";
    EXPECT_EQ(PaneAt(4).NeedReload, -1);

    PaneAt(3).Code = "1:1:1";
    PaneAt(3).NeedReload = 0;
    SyncLinkedWindows(1, false, 3);
    EXPECT_EQ(PaneAt(3).Code, "1:1:1") << "the skipped pane stays";

    PaneAt(1).Nature = "SEARCH";
    // Pane 3 is linked and not skipped here, so only the leader's Nature holds it back.
    SyncLinkedWindows(1, false, -1);
    EXPECT_EQ(PaneAt(3).Code, "1:1:1") << "results never lead";
}

}  // namespace
