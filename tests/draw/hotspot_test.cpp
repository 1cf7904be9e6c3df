// Hit tests of a drawn pane's hot spots: strictly inside on all four sides, so
// the edge two neighbours share belongs to neither, and only what the last
// drawing made can be hit.
#include "DrawFixture.h"

#include "panes/WindowDraw.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace {

class HotSpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpPane();
        // Two cross references side by side (sharing x = left + 40), a raised
        // commentary marker, and plain text that makes no hot spot.
        AddLine({{0, "see", "T43:3:16", 40}, {40, "also", "T1:1:1", 40}, {90, "(a)", "CA-7", 20},
                 {120, "text", "", 40}});
        CloseRow("3:16");
        DrawWindowText(1, false);
    }
    void TearDown() override { TearDownPane(); }
};

TEST_F(HotSpotTest, APointOnAnyEdgeIsOutsideAndTheSharedEdgeBelongsToNeither) {
    const WindowRec& r = Pane();
    ASSERT_EQ(r.HotSpotCount, 3);
    const int left = r.TextRect.X;
    const int top = r.TextRect.Y;
    const int bottom = top + r.LineHeight;
    const int raised = top - 5;  // the marker is raised by 5 with spacing 8
    struct Case {
        const char* what;
        int x, y;
        int want;
    } cases[] = {
        {"inside the first", left + 20, top + 10, 1},
        {"just inside the left edge", left + 1, top + 1, 1},
        {"on the left edge", left, top + 10, 0},
        {"on the top edge", left + 20, top, 0},
        {"on the bottom edge", left + 20, bottom, 0},
        {"just above the bottom edge", left + 20, bottom - 1, 1},
        {"on the edge the two references share", left + 40, top + 10, 0},
        {"just right of the shared edge", left + 41, top + 10, 2},
        {"just left of the shared edge", left + 39, top + 10, 1},
        {"on the second's right edge", left + 80, top + 10, 0},
        {"in the gap before the marker", left + 85, top + 10, 0},
        {"inside the raised marker, above the line", left + 100, raised + 2, 3},
        {"on the raised marker's top edge", left + 100, raised, 0},
        {"on the raised marker's bottom edge", left + 100, raised + r.LineHeight, 0},
        {"plain text", left + 140, top + 10, 0},
        {"outside the pane", 5, 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HotSpotAt(1, c.x, c.y), c.want) << c.what;
}

TEST_F(HotSpotTest, OnlyTheLastDrawingCounts) {
    const WindowRec& r = Pane();
    const int x = r.TextRect.X + 20;
    const int y = r.TextRect.Y + 10;
    ASSERT_EQ(HotSpotAt(1, x, y), 1);
    // Scrolled off the page: the next drawing makes no spot there.
    AddLine({{0, "plain", "", 40}});
    for (int i = 0; i < 8; ++i) AddLine({{0, "more", "", 40}});
    CloseRow("3:17");
    Pane().Scroll.Value = 2;
    DrawWindowText(1, false);
    EXPECT_EQ(HotSpotAt(1, x, y), 0);
    // A pane that was never drawn has no spot at all.
    EXPECT_EQ(HotSpotAt(2, x, y), 0);
}

}  // namespace
