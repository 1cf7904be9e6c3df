// Press and release on the real window: the active pane, cross references,
// number boxes, locks, the verse pointer and the selection, the scroll bar.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "startup/SettingsBas.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowDraw.h"
#include "startup/MainBas.h"

namespace {

using fixture::InputTest;

class MousePress : public InputTest {
protected:
    // Everything is stored before the window is shown, and the small book table is put in
    // afterwards. Pane 1 starts at 1:1, the chapter that carries the cross reference on its second
    // verse.
    void ShowPanes(int count) {
        WriteSetting("DisplayMode", QString::number(count));
        for (int n = 2; n <= count; ++n) WriteSetting(QString("WinClosed%1").arg(n), "False");
        for (int n = 1; n <= 4; ++n) WriteSetting(QString("LockFlag%1").arg(n), "False");
        WriteSetting("Code1", "1:1:1");
        ShowAndActivate();
        UseSmallBookTable();
    }
    // The hot spot of the pane whose tag begins with `prefix`; 0 none.
    static int FindHotSpot(int position, const QString& prefix) {
        // Hot spots are numbered from 1, which leaves 0 free to mean none; callers assert a result
        // above 0 before they use it as an index.
        const WindowRec& r = PaneAt(position);
        for (int i = 1; i <= r.HotSpotCount; ++i)
            if (r.HotSpots[i].Tag.startsWith(prefix)) return i;
        return 0;
    }
    // The hover marks the hot spot under the pointer; until the hover
    // handler is built the test marks it.
    static QPoint HoverHotSpot(int position, int index) {
        // Index and tag are set together, since both describe the spot under the pointer. The
        // returned point is the middle of the spot's rectangle.
        WindowRec& r = PaneAt(position);
        r.HotSpotIndex = index;
        r.HotTag = r.HotSpots[index].Tag;
        const HotSpot& s = r.HotSpots[index];
        return QPoint((s.X1 + s.X2) / 2, (s.Y1 + s.Y2) / 2);
    }
};

// Takes a View before the click and another after the reference has opened a pane, then undoes
// twice. The first undo takes back the chapter step from 2 to 3, the second removes the added
// pane. Comparing whole View lists also covers record numbers and top lines, not just chapters.
TEST_F(MousePress, FollowACrossReferenceStepAChapterAndUndoBoth) {
    ShowPanes(1);
    const QStringList start = View();
    const int spot = FindHotSpot(1, "T");
    ASSERT_GT(spot, 0) << "the cross reference is drawn as a hot spot";
    const QPoint p = HoverHotSpot(1, spot);
    Click(p);
    // The test set the hover marks itself, so it also clears them before the pointer moves on to
    // the title arrow.
    PaneAt(1).HotTag.clear();
    PaneAt(1).HotSpotIndex = 0;
    ASSERT_EQ(WindowBas().WinCount, 2) << "a pane is added for the reference";
    EXPECT_EQ(PaneAt(2).Volume, 1);
    EXPECT_EQ(PaneAt(2).Chapter, 2);
    EXPECT_EQ(PaneAt(2).Version, PaneAt(1).Version);
    EXPECT_GT(PaneAt(2).RowCount, 0);
    EXPECT_EQ(PaneAt(2).MarkedPos, "") << "the verse is marked for one drawing only";
    EXPECT_EQ(WindowBas().ActiveWin, 1);
    const QStringList afterReference = View();

    ClickTitleArrow(2, 6);
    EXPECT_EQ(PaneAt(2).Chapter, 3);
    EXPECT_EQ(WindowBas().ActiveWin, 2) << "the press made the pane active";

    MainFrm::ImgButnClick(5);  // the undo button takes its clicks as an image control
    EXPECT_EQ(View(), afterReference);
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), start);
    EXPECT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(MousePress, ACrossReferenceToAShownVersionLoadsInThatPane) {
    ShowPanes(2);
    // Moves pane 2 away from the target first, so that finding chapter 2 afterwards proves a load.
    // The mark "T1:2:3" becomes Code "1:2:3".
    PaneAt(2).Chapter = 3;
    const int spot = FindHotSpot(1, "T");
    ASSERT_GT(spot, 0);
    Click(HoverHotSpot(1, spot));
    EXPECT_EQ(WindowBas().WinCount, 2) << "no pane added";
    EXPECT_EQ(PaneAt(2).Code, "1:2:3");
    EXPECT_EQ(PaneAt(2).Chapter, 2);
    EXPECT_EQ(UndoBas().UndoTop, 0);
}

TEST_F(MousePress, APressMakesThePaneActiveAlsoWithTheRightButton) {
    ShowPanes(2);
    ASSERT_EQ(WindowBas().ActiveWin, 1);
    const WindowRec& r = PaneAt(2);
    // The active pane is checked between press and release, which ties the change to the press.
    // MenuPane is checked after the release.
    Press(QPoint(r.Left + r.Width / 2, r.Top + r.Height / 2), Qt::RightButton);
    EXPECT_EQ(WindowBas().ActiveWin, 2);
    Release(QPoint(r.Left + r.Width / 2, r.Top + r.Height / 2), Qt::RightButton);
    EXPECT_EQ(MainFrm::MouseState().MenuPane, 2);
}

// SwapWin holds the position of the picked box, 0 for none. The clicks on boxes 1, 1, 1 and 2 take
// it through 1, 0 and 1 back to 0, and the last one exchanges the panes.
TEST_F(MousePress, NumberBoxesPickDropAndExchange) {
    ShowPanes(2);
    const int record1 = RecordIndexAt(1), record2 = RecordIndexAt(2);
    Click(Centre(PaneAt(1).IdRect));
    EXPECT_EQ(WindowBas().SwapWin, 1);
    Click(Centre(PaneAt(1).IdRect));
    EXPECT_EQ(WindowBas().SwapWin, 0) << "a second click on the same box drops the pick";
    Click(Centre(PaneAt(1).IdRect));
    Click(Centre(PaneAt(2).IdRect));
    EXPECT_EQ(WindowBas().SwapWin, 0);
    EXPECT_EQ(RecordIndexAt(1), record2);
    EXPECT_EQ(RecordIndexAt(2), record1);
    // Index 0 is the first entry: the exchange is recorded, picking and dropping are not.
    EXPECT_EQ(UndoBas().UndoTop, 0);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// With two panes a lock on one alone would link nothing, so the flags move as a pair: a click on
// lock 1 sets both to -1, a click on lock 2 clears both.
TEST_F(MousePress, TheLockOfOneOfTwoPanesTogglesBoth) {
    ShowPanes(2);
    Click(Centre(PaneAt(1).LockRect));
    EXPECT_EQ(PaneAt(1).LockFlag, -1);
    EXPECT_EQ(PaneAt(2).LockFlag, -1);
    Click(Centre(PaneAt(2).LockRect));
    EXPECT_EQ(PaneAt(1).LockFlag, 0);
    EXPECT_EQ(PaneAt(2).LockFlag, 0);
}

TEST_F(MousePress, WithThreePanesEachLockIsIndependent) {
    ShowPanes(3);
    Click(Centre(PaneAt(2).LockRect));
    EXPECT_EQ(PaneAt(2).LockFlag, -1);
    EXPECT_EQ(PaneAt(1).LockFlag, 0);
    EXPECT_EQ(PaneAt(3).LockFlag, 0);
}

TEST_F(MousePress, WithOnePaneTheNumberBoxAndLockDoNotReact) {
    ShowPanes(1);
    // Compared with the value found, so the check does not depend on how a single pane starts out.
    const int lock = PaneAt(1).LockFlag;
    Click(Centre(PaneAt(1).LockRect));
    Click(Centre(PaneAt(1).IdRect));
    EXPECT_EQ(PaneAt(1).LockFlag, lock);
    EXPECT_EQ(WindowBas().SwapWin, 0);
}

TEST_F(MousePress, ThePressDropsAnOldSelectionInTheText) {
    ShowPanes(1);
    WindowRec& r = PaneAt(1);
    // Setting Win is enough to plant a selection. None is expressed as a Win below FirstWin rather
    // than as 0, because position 0 is a real pane while the outline is shown.
    WindowBas().CurSelection.Win = 1;
    Press(QPoint(r.TextRect.X + 10, r.TextRect.Y + 10));
    Release(QPoint(r.TextRect.X + 10, r.TextRect.Y + 10));
    EXPECT_LT(WindowBas().CurSelection.Win, WindowBas().FirstWin);
}

TEST_F(MousePress, ThumbPressOnItsRightTwoPixelsStartsNoDrag) {
    // Replaces the database from SetUp with longer chapters, 40 verses of 30 words, so that the
    // text overflows the page and a scroll bar appears. This has to happen before the window loads
    // the text.
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    ShowPanes(1);
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.HasScroll, -1);
    ASSERT_NE(r.ThumbShown, 0);
    // The middle of the thumb is used for both presses, so the x position alone decides whether a
    // drag starts: not at right - 2, but at the left edge of the track.
    const int y = (r.ThumbRect.top + r.ThumbRect.bottom) / 2;
    Press(QPoint(r.TrackRect.right - 2, y));
    EXPECT_EQ(MainFrm::ScrollState().ThumbDragging, 0);
    Release(QPoint(r.TrackRect.right - 2, y));
    Press(QPoint(r.TrackRect.left, y));
    EXPECT_EQ(MainFrm::ScrollState().ThumbDragging, -1);
    Release(QPoint(r.TrackRect.left, y));
    EXPECT_EQ(MainFrm::ScrollState().ThumbDragging, 0) << "the release ends the drag";
}


// Presses a continuation line of a verse, first with its first line on the page and then with that
// line scrolled off. In both cases the verse pointer has to land on the first line.
TEST_F(MousePress, ATextPressMovesTheVersePointerToThePressedVerseAndAClickDropsTheSelection) {
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    ShowPanes(1);
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.HasScroll, -1);
    // The second line of a verse that starts on the page, below its first line.
    qint32 pressed = 0, verseStart = 0;
    for (qint32 i = 2; i <= r.RowCount && pressed == 0; ++i) {
        const VerseEntry& row = r.Rows[i];
        if (row.LastLine > row.FirstLine && row.FirstLine > r.FirstDrawnLine && row.LastLine < r.LastDrawnLine) {
            pressed = row.FirstLine + 1;
            verseStart = row.FirstLine;
        }
    }
    ASSERT_GT(pressed, 0);
    // If the pointer stood there already, the check after the press would prove nothing.
    ASSERT_NE(r.CurVerseLine, verseStart);
    const int lineY = (pressed - r.Scroll.Value) * (r.LineHeight + r.LineSpacing) + r.LineHeight / 2;
    const QPoint p(r.TextRect.X + 40, r.TextRect.Y + lineY);
    Press(p);
    EXPECT_EQ(r.CurVerseLine, verseStart) << "the pointer goes to the first line of the pressed verse";
    const TextSelection& sel = WindowBas().CurSelection;
    EXPECT_EQ(sel.Win, 1) << "a selection is anchored at the press";
    // The anchor is kept relative to the text rectangle, here 40, while the press is in window
    // coordinates.
    EXPECT_EQ(sel.AnchorX, p.x() - r.TextRect.X);
    EXPECT_EQ(sel.AnchorLine, pressed);
    // Moves by the full 2 pixels in both directions, the edge of what still counts as a click.
    Release(p + QPoint(2, -2));
    EXPECT_LT(WindowBas().CurSelection.Win, WindowBas().FirstWin) << "a click within 2 pixels drops it";
    EXPECT_EQ(MainFrm::MouseState().DragSelLine, 0);

    // A verse whose first line is above the page: the page scrolls to it.
    r.Scroll.Value = pressed;
    // The top line was changed directly, so the page is drawn again to bring the drawn lines in
    // step before the next press.
    DrawWindowText(1, false);
    // Half a line down hits the top line, which is now the verse's second. In the example above
    // the page scrolls from 6 back to 5.
    Press(QPoint(r.TextRect.X + 40, r.TextRect.Y + r.LineHeight / 2));
    EXPECT_EQ(r.Scroll.Value, verseStart);
    EXPECT_EQ(r.CurVerseLine, verseStart);
    Release(QPoint(r.TextRect.X + 40, r.TextRect.Y + r.LineHeight / 2));
}

}  // namespace
