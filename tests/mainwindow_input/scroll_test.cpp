// Line and page steps: the verse pointer at the ends, blank lines, the
// single step of a short click, the track repeat turning into a thumb drag,
// linked panes following.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "startup/SettingsBas.h"
#include "mainwindow/MainFrmState.h"
#include "startup/MainBas.h"

namespace {

using fixture::InputTest;

// Drives the scroll bar code of a pane in a real main window and compares the pane's record with
// values worked out from its own step, page and thumb sizes. Show writes the settings and then
// opens the window, so a test calls it before touching a pane. Some tests call the step functions
// of MainFrm directly; others send mouse presses and fire the repeat timer by hand instead of
// waiting for it. The two ways meet in the shared press state, the timer and BusyFlag, which a
// test has to put back after setting them itself.
class PaneScroll : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // A database already at this path is removed first, so the pane loads the one written
        // next. With {3, 40, 30} the pane gets a scroll bar; the last test writes {3, 2, 3} to get
        // one without.
        QFile::remove(folder.Data() + "kjv.idx");
        fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    }
    // The settings are written before the window opens, because the panes are built from them.
    // Extra panes are marked as not closed, while the lock flag goes to all four positions however
    // many are shown.
    void Show(int panes = 1, bool linked = false) {
        WriteSetting("DisplayMode", QString::number(panes));
        for (int n = 2; n <= panes; ++n) WriteSetting(QString("WinClosed%1").arg(n), "False");
        for (int n = 1; n <= 4; ++n) WriteSetting(QString("LockFlag%1").arg(n), linked ? "True" : "False");
        WriteSetting("Code1", "1:1:1");
        ShowAndActivate();
    }
    // Both word indexes are inclusive. A blank line whose LastWord lies before its FirstWord skips
    // the loop and so counts as no verse line.
    static bool VerseLine(const WindowRec& r, qint32 line) {
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w)
            if (r.Words[w].Tags.contains("VERSE")) return true;
        return false;
    }
    // PageScrollValue does nothing while TrackPressFlag is 0, so the flag is raised just for the
    // call. Code 400 pages down and 300 pages up; the code stays set afterwards.
    static void PageStep(int position, int code) {
        MainFrm::ScrollState().TrackPressFlag = -1;
        MainFrm::ScrollState().ScrollCode = code;
        MainFrm::PageScrollValue(position);
        MainFrm::ScrollState().TrackPressFlag = 0;
    }
};

TEST_F(PaneScroll, AtTheTopTheUpArrowMovesThePointerUpOneVerse) {
    Show();
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.HasScroll, -1);
    ASSERT_EQ(r.Scroll.Value, 1);
    // Put the pointer on the third verse start on screen.
    qint32 third = 0;
    int found = 0;
    // The counter goes up just on lines where VerseLine holds, since && stops before the increment
    // otherwise. The loop ends as soon as the third one is found.
    for (qint32 l = 1; l <= r.LastDrawnLine && found < 3; ++l)
        if (VerseLine(r, l) && ++found == 3) third = l;
    ASSERT_GT(third, 0);
    r.CurVerseLine = third;
    MainFrm::ArrowScrollValue(1, 1);
    EXPECT_EQ(r.Scroll.Value, 1) << "the text cannot move";
    EXPECT_LT(r.CurVerseLine, third);
    EXPECT_TRUE(VerseLine(r, r.CurVerseLine));
    MainFrm::ArrowScrollValue(1, 1);
    MainFrm::ArrowScrollValue(1, 1);
    EXPECT_EQ(r.CurVerseLine, 1) << "it stays at the first verse on screen";
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(PaneScroll, ALineStepDownKeepsThePointerOnScreenAndStopsAtTheEnd) {
    Show();
    WindowRec& r = PaneAt(1);
    r.CurVerseLine = 1;
    MainFrm::ArrowScrollValue(1, 2);
    EXPECT_EQ(r.Scroll.Value, 1 + r.Scroll.Step);
    EXPECT_GE(r.CurVerseLine, r.Scroll.Value);
    EXPECT_TRUE(VerseLine(r, r.CurVerseLine));
    r.Scroll.Value = r.Scroll.Max;
    r.CurVerseLine = r.Scroll.Max;
    // No mouse press has started the repeat here, so the timer is switched on by hand; otherwise
    // the check that the end stops it would pass without any effect.
    MainFrm::State().ArrowTimer.SetEnabled(true);
    MainFrm::ArrowScrollValue(1, 2);
    EXPECT_EQ(r.Scroll.Value, r.Scroll.Max);
    EXPECT_FALSE(MainFrm::State().ArrowTimer.Enabled()) << "the end stops the repeat";
}

TEST_F(PaneScroll, StepsOutsideTheShownPanesOrWhileBusyDoNothing) {
    Show();
    WindowRec& r = PaneAt(1);
    const qint32 top = r.Scroll.Value;
    // In order: a pane that is not shown, position 0, two directions that are neither 1 (up) nor 2
    // (down), and a valid step while the program is busy.
    struct Case { int position, direction, busy; } cases[] = {{2, 2, 0}, {0, 2, 0}, {1, 3, 0}, {1, 0, 0}, {1, 2, -1}};
    for (const Case& c : cases) {
        MainBas().BusyFlag = c.busy;
        MainFrm::ArrowScrollValue(c.position, c.direction);
        EXPECT_EQ(r.Scroll.Value, top) << c.position << " " << c.direction;
    }
    // Cleared before the page step, so that the cause tested there is the missing track press and
    // not the busy flag left by the last case.
    MainBas().BusyFlag = 0;
    MainFrm::ScrollState().ScrollCode = 400;
    MainFrm::PageScrollValue(1);  // TrackPressFlag 0: nothing
    EXPECT_EQ(r.Scroll.Value, top);
}

TEST_F(PaneScroll, PageStepsPutThePointerOnTheFirstOrLastVerseOnScreen) {
    Show();
    WindowRec& r = PaneAt(1);
    // Copied now because the page step redraws the pane and LastDrawnLine then describes the new
    // page.
    const qint32 lastDrawn = r.LastDrawnLine;
    PageStep(1, 400);
    EXPECT_EQ(r.Scroll.Value, lastDrawn + 1) << "the line after the last drawn becomes the top";
    const qint32 top = r.Scroll.Value;
    qint32 firstVerse = 0;
    // The search covers just the new page. If no verse starts on it, firstVerse stays 0 and the
    // pointer is expected on the top line instead.
    for (qint32 l = top; l <= top + r.LinesPerPage - 1 && firstVerse == 0; ++l)
        if (VerseLine(r, l)) firstVerse = l;
    EXPECT_EQ(r.CurVerseLine, firstVerse ? firstVerse : top);
    PageStep(1, 300);
    // Paging up is held at Min: with a top of 15, a page of 20 and a Min of 1 the result is 1, not
    // -5.
    EXPECT_EQ(r.Scroll.Value, std::max<qint32>(top - r.Scroll.Page, r.Scroll.Min));
    EXPECT_TRUE(VerseLine(r, r.CurVerseLine));
    EXPECT_LE(r.CurVerseLine, r.Scroll.Value + r.LinesPerPage - 1);
}

TEST_F(PaneScroll, AShortClickOnAnArrowGivesExactlyOneStepAHeldOneRepeats) {
    Show();
    WindowRec& r = PaneAt(1);
    const QPoint lower = Centre(r.ArrowRects[2]);
    Press(lower);
    EXPECT_EQ(r.Scroll.Value, 1) << "no step at the press";
    EXPECT_TRUE(MainFrm::State().ArrowTimer.Enabled());
    // The first wait is 500 ms, so a click released sooner sees no tick; after the first tick the
    // interval drops to 100 ms.
    EXPECT_EQ(MainFrm::State().ArrowTimer.Interval(), 500);
    Release(lower);
    EXPECT_EQ(r.Scroll.Value, 1 + r.Scroll.Step) << "one step at the release";
    EXPECT_FALSE(MainFrm::State().ArrowTimer.Enabled());

    Press(lower);
    ASSERT_TRUE(MainFrm::State().ArrowTimer.FireForTests());
    EXPECT_EQ(MainFrm::State().ArrowTimer.Interval(), 100);
    ASSERT_TRUE(MainFrm::State().ArrowTimer.FireForTests());
    EXPECT_EQ(r.Scroll.Value, 1 + 3 * r.Scroll.Step);
    Release(lower);
    EXPECT_EQ(r.Scroll.Value, 1 + 3 * r.Scroll.Step) << "a held press gives no extra step";
}

// A tick stops the repeat only with no pane under the press or a line repeat
// without an arrow; any other mode leaves it running (the release stops it).
TEST_F(PaneScroll, TheRepeatStopsItselfOnlyWhereNothingCanRepeat) {
    Show();
    WindowRec& r = PaneAt(1);
    struct Case {
        int mouseWin, mode, dir;
        bool runs;
        qint32 steps;
    };
    // Mode 100 is the line repeat. Of these rows just pane 1 with mode 100 and arrow 2 moves the
    // text, by one step; the others leave the value at 1, whether or not the timer keeps running.
    const Case cases[] = {
        {0, 100, 2, false, 0}, {0, 200, 2, false, 0}, {1, 100, -1, false, 0},
        {1, 100, 2, true, 1},  {1, 0, 2, true, 0},    {1, 150, 2, true, 0}, {1, 300, -1, true, 0},
    };
    MainFrm::MainFrmState& s = MainFrm::State();
    for (const Case& c : cases) {
        r.Scroll.Value = 1;
        MainFrm::ScrollPressState& sp = MainFrm::ScrollState();
        sp.MouseWin = c.mouseWin;
        sp.RepeatMode = c.mode;
        sp.ArrowDir = c.dir;
        s.ArrowTimer.SetInterval(500);
        s.ArrowTimer.SetEnabled(true);
        ASSERT_TRUE(s.ArrowTimer.FireForTests());
        const QString context = QString("pane %1 mode %2 arrow %3").arg(c.mouseWin).arg(c.mode).arg(c.dir);
        EXPECT_EQ(s.ArrowTimer.Enabled(), c.runs) << context.toStdString();
        // The tick shortens the interval even in the cases where it also switches the timer off.
        EXPECT_EQ(s.ArrowTimer.Interval(), 100) << context.toStdString();
        EXPECT_EQ(r.Scroll.Value, 1 + c.steps * r.Scroll.Step) << context.toStdString();
        s.ArrowTimer.SetEnabled(false);
    }
    // Pane, mode and arrow were set without a real press, so the whole press state goes back to
    // its defaults.
    MainFrm::ScrollState() = MainFrm::ScrollPressState();
}

TEST_F(PaneScroll, HoldingOnTheTrackPagesUntilTheThumbPassesThenDragsIt) {
    Show();
    WindowRec& r = PaneAt(1);
    ASSERT_NE(r.ThumbShown, 0);
    const int y = r.TrackRect.bottom - 10;  // near the end of the track
    const QPoint p((r.TrackRect.left + r.TrackRect.right) / 2, y);
    Press(p);
    EXPECT_EQ(MainFrm::ScrollState().ScrollCode, 400);
    int ticks = 0;
    // Each call runs one tick. The loop ends when FireForTests returns false, and the limit of
    // 1000 keeps a repeat that never stops from hanging the test.
    while (MainFrm::State().ArrowTimer.FireForTests() && ++ticks < 1000) {}
    EXPECT_EQ(MainFrm::ScrollState().ThumbDragging, -1) << "the paging turned into a thumb drag";
    const qint32 L = r.TrackRect.bottom - r.TrackRect.top, T = r.ThumbSize;
    // C is the thumb's offset in the track once it is centred on the pointer. With a track of 200
    // and a thumb of 40 the pointer is at 190, so C is 170; over a free length of 160 that gives
    // more than Max, which is why the expected value is capped.
    const qint32 C = qint32(std::nearbyint((y - r.TrackRect.top) - T / 2.0));
    EXPECT_EQ(r.Scroll.Value, std::min<qint32>(qint32(std::nearbyint(double(C) * r.Scroll.Max / (L - T))), r.Scroll.Max));
    EXPECT_EQ(MainFrm::ScrollState().ThumbGrabOffset, 8);
    Release(p);
    EXPECT_EQ(MainFrm::ScrollState().ThumbDragging, 0);
}

TEST_F(PaneScroll, ALinkedPaneFollowsTheVerseAtTheTop) {
    Show(2, true);
    WindowRec& r = PaneAt(1);
    // Pane 1 alone is stepped; pane 2 gets its place through the link.
    for (int i = 0; i < 6; ++i) MainFrm::ArrowScrollValue(1, 2);
    EXPECT_EQ(PaneAt(2).Chapter, r.Chapter);
    EXPECT_EQ(GetTopVerse(2), GetTopVerse(1));
}

TEST_F(PaneScroll, APaneWithoutScrollBarIgnoresTheArrowsOfTheKeysButStaysPut) {
    // The shorter text has to be in place before Show, since the scroll bar depends on what the
    // pane loads.
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 2, 3}, "");
    Show();
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.HasScroll, 0);
    const QPoint p(r.Left + r.Width - 5, r.Top + r.Height - 5);
    Click(p);
    EXPECT_EQ(r.Scroll.Value, 1);
    EXPECT_FALSE(MainFrm::State().ArrowTimer.Enabled());
}

}  // namespace
