// The arrangement of the panes in the four display modes, with the outline
// slot and the splitters.
#include "tests/panes_set/PaneFixture.h"

#include "mainwindow/MainFrm.h"
#include "navigation/OutLineBas.h"
#include "panes/WindowBas.h"
#include "startup/SettingsBas.h"

namespace {

using platform::RECT;

// Panes are compared as left, top, width and height, while zones and splitters are edge
// rectangles: a pane at left 551 with width 471 has its right edge at 1022.
struct Rect4 {
    qint32 left, top, width, height;
};

Rect4 RectOf(const WindowRec& r) { return {r.Left, r.Top, r.Width, r.Height}; }

void ExpectRect(const WindowRec& r, Rect4 want, const char* what) {
    const Rect4 got = RectOf(r);
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
}

void ExpectZone(const RECT& got, RECT want, const char* what) {
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
}

// An unused zone is marked by a right edge left of its left edge. The comparison is strict, so a
// rectangle of zero width, such as one left all zero, does not count as empty here.
bool Empty(const RECT& zone) { return zone.right < zone.left; }

// Each test sets the split rates, calls Arrange and then reads two results: the pane records,
// which ArrangePanes fills in place, and the returned zones and splitters. The rates must be set
// before the call, since the sizes are worked out during it.
class Arrangement : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        // Version 1 has an outline, version 2 has none.
        Start("kjv,kjv,King James Version,kjv,0,0,1\ngnt,gnt,World English Bible,web,0,1,0\n");
        // The outline test depends on the kind of the shown pane, so records 1 to 4 start as Bible
        // panes. Record 0 is the outline's slot and is left alone.
        for (int n = 1; n <= 4; ++n) WindowBas().WinRec[n].Nature = "BIBLE";
    }
    // The mode is the number of shown panes: records up to it are opened, the rest closed with -1.
    // The order is compacted before the arrangement, because panes are placed by display position
    // and not by record number. The last two arguments keep 75 pixels free at the left and 25 at
    // the bottom.
    MainFrm::PaneArrangement Arrange(int mode, int w = 1024, int h = 768) {
        WindowBasState& s = WindowBas();
        s.WinCount = mode;
        for (int n = 1; n <= 4; ++n) s.WinRec[n].WinClosed = n <= mode ? 0 : -1;
        CompactWindowOrder();
        return MainFrm::ArrangePanes(w, h, 75, 25);
    }
};

TEST_F(Arrangement, TwoPanesSplitTheUsableWidthByTheRate) {
    SettingsBas().WinRate1 = 0.5;
    // The 7 pixels taken from the width are the 5 of the splitter and 2 at the right edge, so pane
    // 2 ends at 551 + 471 = 1022. The zone reaches past the splitter by 3 pixels at its left and 4
    // at its right.
    const auto a = Arrange(2);
    // U = 1024 - 75 - 7 = 942, w = 471.
    ExpectRect(PaneAt(1), {75, 4, 471, 739}, "P1");
    ExpectRect(PaneAt(2), {551, 4, 471, 739}, "P2");
    ExpectZone(a.zone9, {543, 0, 555, 768}, "zone 9");
    EXPECT_TRUE(Empty(a.zone10));
    EXPECT_TRUE(Empty(a.zone11));
    ASSERT_EQ(a.splitters.size(), 1u);
    ExpectZone(a.splitters[0], {546, 3, 551, 743}, "splitter");
    EXPECT_EQ(WindowBas().FirstWin, 1);
}

TEST_F(Arrangement, RatesAreKeptTwentyPixelsFromEitherEnd) {
    // The usable width is 942. A rate of 0.01 gives 9.42 and is raised to 20; 0.999 gives about
    // 941 and is lowered to 942 - 20 = 922; 0.25 gives 235.5, which rounds to 236.
    const struct { double rate; qint32 width; } cases[] = {{0.0, 20}, {0.01, 20}, {1.0, 922}, {0.999, 922}, {0.25, 236}};
    for (const auto& c : cases) {
        SettingsBas().WinRate1 = c.rate;
        Arrange(2);
        EXPECT_EQ(PaneAt(1).Width, c.width) << c.rate;
        EXPECT_EQ(PaneAt(2).Left, 75 + c.width + 5) << c.rate;
    }
    // Heights keep 40 pixels from either end.
    SettingsBas().WinRate1 = 0.5;
    // The usable height is 768 - 25 - 9 = 734, so the limits for the upper row are 40 and 694.
    SettingsBas().WinRate2 = 0.0;
    Arrange(4);
    EXPECT_EQ(PaneAt(1).Height, 40);
    SettingsBas().WinRate2 = 1.0;
    Arrange(4);
    EXPECT_EQ(PaneAt(1).Height, 734 - 40);
}

TEST_F(Arrangement, OnePaneShowsTheOutlineOnlyForABibleVersionWithOneAndTheSwitchOn) {
    OutLineBas().OutLineShown = -1;
    // Window 0 is a valid active window while the outline is shown, so the arrangement must leave
    // it at 0. The cases below start from the same 0 and must end at 1.
    WindowBas().ActiveWin = 0;
    auto a = Arrange(1);
    EXPECT_EQ(OutLineBas().OutLineVisible, -1);
    EXPECT_EQ(WindowBas().FirstWin, 0);
    EXPECT_EQ(WindowBas().ActiveWin, 0);
    // 942 x 0.25 = 235.5, rounded to the even 236.
    ExpectRect(WindowBas().WinRec[0], {75, 4, 236, 739}, "outline");
    // The pane starts after the outline and the splitter, 75 + 236 + 5 = 316, and takes what is
    // left up to the 2 pixel edge.
    ExpectRect(PaneAt(1), {316, 4, 1024 - 2 - 316, 739}, "P1");
    ExpectZone(a.zone9, {308, 0, 320, 768}, "zone 9");
    ASSERT_EQ(a.splitters.size(), 1u);
    ExpectZone(a.splitters[0], {311, 3, 316, 743}, "splitter");

    // Each case breaks one of the conditions for the outline and keeps the others, so a condition
    // that is no longer tested shows up under its own name.
    const struct { const char* why; int version; const char* kind; int shown; } none[] = {
        {"switch off", 1, "BIBLE", 0},
        {"version without outline", 2, "BIBLE", -1},
        {"an introduction", 1, "INTRO", -1},
        {"search results", 1, "SEARCH", -1},
    };
    for (const auto& c : none) {
        OutLineBas().OutLineShown = c.shown;
        PaneAt(1).Version = c.version;
        PaneAt(1).Nature = c.kind;
        WindowBas().ActiveWin = 0;
        a = Arrange(1);
        EXPECT_EQ(OutLineBas().OutLineVisible, 0) << c.why;
        EXPECT_EQ(WindowBas().FirstWin, 1) << c.why;
        EXPECT_EQ(WindowBas().ActiveWin, 1) << c.why;
        ExpectRect(PaneAt(1), {75, 4, 1024 - 2 - 75, 739}, c.why);
        EXPECT_TRUE(Empty(a.zone9)) << c.why;
        EXPECT_TRUE(a.splitters.empty()) << c.why;
    }
}

TEST_F(Arrangement, TheActivePaneIsKeptWithinTheShownOnes) {
    WindowBas().ActiveWin = 4;
    Arrange(4);
    EXPECT_EQ(WindowBas().ActiveWin, 4);
    Arrange(2);
    // An active window beyond the last shown one goes back to the first, not to the nearest: 4
    // with two panes gives 1, not 2.
    EXPECT_EQ(WindowBas().ActiveWin, 1);
    WindowBas().ActiveWin = 0;
    Arrange(3);
    EXPECT_EQ(WindowBas().ActiveWin, 1);
}

TEST_F(Arrangement, ThreePanesStopTheVerticalSplitterAtTheThirdPane) {
    SettingsBas().WinRate1 = 0.5;
    SettingsBas().WinRate2 = 0.5;
    const auto a = Arrange(3);
    // V = 768 - 25 - 9 = 734, h = 367.
    ExpectRect(PaneAt(1), {75, 4, 471, 367}, "P1");
    ExpectRect(PaneAt(2), {551, 4, 471, 367}, "P2");
    // The third pane spans both columns, 471 + 5 + 471 = 947, so the vertical splitter and its
    // zone end at its top edge, 376.
    ExpectRect(PaneAt(3), {75, 376, 1022 - 75, 743 - 376}, "P3");
    ExpectZone(a.zone9, {543, 0, 555, 376}, "zone 9");
    ExpectZone(a.zone10, {75, 366, 546, 381}, "zone 10");
    // With three panes this zone is exactly the splitter's strip, while zone 10 reaches 5 pixels
    // above and below it. With four panes both zones have the wider reach.
    ExpectZone(a.zone11, {551, 371, 1022, 376}, "zone 11");
    ASSERT_EQ(a.splitters.size(), 2u);
    ExpectZone(a.splitters[0], {546, 3, 551, 376}, "vertical splitter");
    ExpectZone(a.splitters[1], {75, 371, 1022, 376}, "horizontal splitter");
}

TEST_F(Arrangement, FourPanesOnAWideScreen) {
    SettingsBas().WinRate1 = 0.5;
    SettingsBas().WinRate2 = 0.5;
    const auto a = Arrange(4, 2560, 1400);
    // U = 2478, w = 1239; V = 1366, h = 683.
    ExpectRect(PaneAt(1), {75, 4, 1239, 683}, "P1");
    ExpectRect(PaneAt(2), {1319, 4, 1239, 683}, "P2");
    ExpectRect(PaneAt(3), {75, 692, 1239, 1375 - 692}, "P3");
    ExpectRect(PaneAt(4), {1319, 692, 1239, 1375 - 692}, "P4");
    EXPECT_EQ(PaneAt(2).Left + PaneAt(2).Width, 2558);
    ExpectZone(a.zone9, {1311, 0, 1323, 1400}, "zone 9");
    ExpectZone(a.zone10, {75, 682, 1314, 697}, "zone 10");
    ExpectZone(a.zone11, {1319, 682, 2558, 697}, "zone 11");
    ASSERT_EQ(a.splitters.size(), 2u);
    ExpectZone(a.splitters[0], {1314, 3, 1319, 1375}, "vertical splitter");
    ExpectZone(a.splitters[1], {75, 687, 2558, 692}, "horizontal splitter");
}

TEST_F(Arrangement, PanesFollowTheDisplayOrder) {
    WindowBasState& s = WindowBas();
    // Entry n names the record shown in window n. Records 3 and 1 are open and already lead the
    // order, so compacting must keep 3 before 1 and not sort them by number.
    s.WinRecIdx = {0, 3, 1, 2, 4};
    for (int n = 1; n <= 4; ++n) s.WinRec[n].WinClosed = (n == 3 || n == 1) ? 0 : -1;
    s.WinCount = 2;
    CompactWindowOrder();
    SettingsBas().WinRate1 = 0.5;
    MainFrm::ArrangePanes(1024, 768, 75, 25);
    // Window 1 shows record 3, window 2 record 1.
    EXPECT_EQ(s.WinRec[3].Left, 75);
    EXPECT_EQ(s.WinRec[1].Left, 551);
}

}  // namespace
