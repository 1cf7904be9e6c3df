// The main window's mouse move on the real window: the marks and the pointer
// over each element of a pane and the frame, no repaint while the pointer
// stays on one element, and clicks that need nothing but moves, presses and
// releases.
#include "tests/mainwindow_input/InputFixture.h"

#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/MainFrmState.h"
#include "navigation/SelBibleFrm.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>

namespace {

using fixture::InputTest;

// Counts the paint events the window gets.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // The filter only looks on: returning false lets the event go on to the window, so counting
    // never suppresses a paint. It sees the events of the object it is installed on, not those of
    // child widgets.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// What a pointer position leaves behind, gathered in one value. A default Marks means nothing is
// under the pointer, and the tests compare against Marks{} for exactly that.
struct Marks {
    int item = 0, arrow = 0, lock = 0, dropDown = 0, hot = 0;
    QString hotTag;
    // The zone and the cursor belong to the window, not to a pane, so snapshots of two panes taken
    // at one moment share them.
    int dragKind = 0;
    int cursor = 0;
    // Comparing every member makes a row fail on a leftover mark too, not just on a missing one.
    bool operator==(const Marks&) const = default;
};

// GoogleTest prints a failed comparison through this operator; it has to stay in the namespace of
// Marks to be found.
std::ostream& operator<<(std::ostream& o, const Marks& m) {
    return o << "item " << m.item << " arrow " << m.arrow << " lock " << m.lock << " drop-down " << m.dropDown
             << " hot " << m.hot << " '" << m.hotTag.toStdString() << "' zone " << m.dragKind << " cursor "
             << m.cursor;
}

class Hover : public InputTest {
protected:
    // The hover state lives outside the fixture, so it is replaced here; otherwise the arming
    // count and the last pane of an earlier test would carry over.
    void SetUp() override {
        InputTest::SetUp();
        MainFrm::Hover() = MainFrm::HoverState();
    }
    // The settings are written before the window is shown, so that it opens with them; the small
    // book table is put in only once the window is up.
    void ShowTwoPanes() {
        WriteSetting("DisplayMode", "2");
        WriteSetting("WinClosed2", "False");
        for (int n = 1; n <= 4; ++n) WriteSetting(QString("LockFlag%1").arg(n), "False");
        WriteSetting("Code1", "1:1:1");
        ShowAndActivate();
        UseSmallBookTable();
    }
    // sendEvent delivers the move before it returns, so callers can read the marks on the next
    // line. The real screen pointer does not move.
    static void Move(QPoint p) {
        QWidget* w = MainFrm::Widget();
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    // A move changes no button, hence NoButton first; the second value says that the left one is
    // held, which is what makes this a drag.
    static void HeldMove(QPoint p) {
        QWidget* w = MainFrm::Widget();
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static Marks MarksOf(int position) {
        const WindowRec& r = PaneAt(position);
        return {r.HoverTitleItem, r.HoverTitleArrow, r.HoverLock, r.HoverDropDown, int(r.HotSpotIndex), r.HotTag,
                MainFrm::State().DragKind, MainFrm::State().form->FormCursor()};
    }
    // Hot spots count from 1, which leaves 0 free to mean that none has the prefix. With several
    // matches the first in the pane's order is taken.
    static int HotSpotWith(int position, const QString& prefix) {
        const WindowRec& r = PaneAt(position);
        for (int i = 1; i <= r.HotSpotCount; ++i)
            if (r.HotSpots[i].Tag.startsWith(prefix)) return i;
        return 0;
    }
    static QPoint SpotCentre(int position, int index) {
        const HotSpot& s = PaneAt(position).HotSpots[index];
        return QPoint((s.X1 + s.X2) / 2, (s.Y1 + s.Y2) / 2);
    }
    // Clickable holds -1 for true. An item of zero width has no area to point at, so it is passed
    // over; 0 means that no item fits.
    static int ClickableItem(int position) {
        const WindowRec& r = PaneAt(position);
        for (int i = 1; i <= r.TitleItemCount; ++i)
            if (r.TitleItems[i].Clickable == -1 && r.TitleItems[i].Width > 0) return i;
        return 0;
    }
    static QPoint ItemCentre(int position, int item) {
        // The rectangle holds left, top, right and bottom in that order: {10, 4, 50, 20} gives the
        // point (30, 12).
        const auto& h = PaneAt(position).TitleItems[item].HitRect;
        return QPoint((h[0] + h[2]) / 2, (h[1] + h[3]) / 2);
    }
    // A point of pane 1's text with no hot spot and no note under it.
    static QPoint PlainText() {
        // The point is measured from the text's lower right corner: a text rectangle at (10, 30)
        // of 400 by 300 gives (380, 318). Staying 12 pixels up matters to the notes test, where
        // the lowest 10 pixels of a pane behave differently.
        const WindowRec& r = PaneAt(1);
        const int x = r.TextRect.X + r.TextRect.W - 30;
        const int y = r.TextRect.Y + r.TextRect.H - 12;
        return QPoint(x, y);
    }
};

// The FormCursor value expected over whatever a click acts on; 0 is the default pointer.
constexpr int kHand = 203;

// The rows run one after another with no reset between them, so each also proves that the mark of
// the row before was dropped.
TEST_F(Hover, EachElementSetsItsMarkAndPointer) {
    ShowTwoPanes();
    const int item = ClickableItem(1);
    ASSERT_GT(item, 0);
    const int spot = HotSpotWith(1, "T");
    ASSERT_GT(spot, 0) << "the cross reference is drawn";
    const WindowRec& r = PaneAt(1);
    struct Row {
        const char* what;
        QPoint at;
        Marks want;
    };
    // The wanted values follow the order of Marks: item, arrow, lock, drop-down, hot spot, its
    // tag, zone, cursor. The number box changes the pointer alone and sets no mark.
    const Row rows[] = {
        {"title item", ItemCentre(1, item), {item, 0, 0, 0, 0, "", 0, kHand}},
        {"title arrow 6", Centre(r.TitleArrows[6]), {0, 6, 0, 0, 0, "", 0, kHand}},
        {"title arrow 5", Centre(r.TitleArrows[5]), {0, 5, 0, 0, 0, "", 0, kHand}},
        {"lock", Centre(r.LockRect), {0, 0, 1, 0, 0, "", 0, kHand}},
        {"drop-down", r.DropDownRect.W > 0 ? Centre(r.DropDownRect) : QPoint(), {0, 0, 0, 1, 0, "", 0, kHand}},
        {"number box", Centre(r.IdRect), {0, 0, 0, 0, 0, "", 0, kHand}},
        {"cross reference", SpotCentre(1, spot), {0, 0, 0, 0, spot, "T1:2:3", 0, kHand}},
        {"plain text", PlainText(), {0, 0, 0, 0, 0, "", 0, 0}},
    };
    for (const Row& row : rows) {
        // The drop-down glyph has no width while the title items fit, and its row then carries a
        // null point and is skipped.
        if (row.at.isNull()) continue;
        Move(row.at);
        EXPECT_EQ(MarksOf(1), row.want) << row.what;
        EXPECT_EQ(MainFrm::Hover().HoverWin, 1) << row.what;
    }
}

TEST_F(Hover, FrameZonesGiveTheirResizeArrows) {
    WriteSetting("DisplayMode", "4");
    for (int n = 2; n <= 4; ++n) WriteSetting(QString("WinClosed%1").arg(n), "False");
    ShowAndActivate();
    // This has to come before DrawForm, which the zones read below depend on.
    SettingsBas().Maximized = 0;  // a window of normal size has edges to drag
    MainFrm::DrawForm();
    ASSERT_GT(MainFrm::State().FrameZones[1].right, 0);
    // Indexed by zone number, with entry 0 standing for no zone; the other eleven entries match
    // the eleven zones counted at the end.
    const int wantCursor[] = {0, 201, 202, 201, 202, 206, 207, 206, 207, 201, 202, 202};
    int tested = 0;
    for (int zone = 1; zone <= MainFrm::State().FrameZoneCount; ++zone) {
        const platform::RECT z = MainFrm::State().FrameZones[zone];
        if (z.right - z.left < 3 || z.bottom - z.top < 3) continue;  // not laid out in this mode
        const QPoint at = Centre(z);
        int first = 0;  // zones may overlap at the corners: the first wins
        // The expected zone is worked out from the rectangles, borders excluded. If the centre of
        // zone 5 also lies inside zone 1, the search stops at 1, and both the drag kind and the
        // cursor must be those of zone 1.
        for (int k = 1; k <= MainFrm::State().FrameZoneCount && !first; ++k) {
            const platform::RECT& o = MainFrm::State().FrameZones[k];
            if (o.left < at.x() && at.x() < o.right && o.top < at.y() && at.y() < o.bottom) first = k;
        }
        Move(at);
        EXPECT_EQ(MainFrm::State().DragKind, first) << "zone " << zone;
        EXPECT_EQ(MainFrm::State().form->FormCursor(), wantCursor[first]) << "zone " << zone;
        ++tested;
    }
    // Without this count, zones skipped as too small would go unnoticed and the loop could pass
    // having checked nothing.
    EXPECT_EQ(tested, 11) << "edges, corners and the three splitters";
    Move(PlainText());
    EXPECT_EQ(MainFrm::State().DragKind, 0);
    EXPECT_EQ(MainFrm::State().form->FormCursor(), 0) << "the default pointer over plain text";
}

TEST_F(Hover, StayingOnOneElementRepaintsNothingAndArmsTheTooltipOnce) {
    ShowTwoPanes();
    PaintCounter counter;
    MainFrm::Widget()->installEventFilter(&counter);
    const WindowRec& r = PaneAt(1);
    const ShortRect arrow = r.TitleArrows[6];
    const int spot = HotSpotWith(1, "T");
    const HotSpot s = r.HotSpots[spot];
    const int item = ClickableItem(1);
    const auto h = r.TitleItems[item].HitRect;
    struct Row {
        const char* what;
        QPoint first, second;
    };
    // Both points lie one pixel inside the element's ends, so every step between them stays on the
    // same element.
    const Row rows[] = {
        {"title arrow", QPoint(arrow.X + 1, arrow.Y + arrow.H / 2), QPoint(arrow.X + arrow.W - 1, arrow.Y + arrow.H / 2)},
        {"title item", QPoint(h[0] + 1, (h[1] + h[3]) / 2), QPoint(h[2] - 1, (h[1] + h[3]) / 2)},
        {"cross reference", QPoint(s.X1 + 1, (s.Y1 + s.Y2) / 2), QPoint(s.X2 - 1, (s.Y1 + s.Y2) / 2)},
    };
    for (const Row& row : rows) {
        // Starting from plain text makes the next move a real entry, which does the one repaint
        // and arming before the counts are taken.
        Move(PlainText());
        Move(row.first);
        // Paints still waiting from the entry are delivered here, so that they are not charged to
        // the steps that follow.
        QApplication::processEvents();
        const QImage face = MainFrm::Widget()->grab().toImage();  // grabbing paints too
        QApplication::processEvents();
        // Read after the grab, since the grab's own paint events reach the counter as well.
        const int paints = counter.paints;
        const int armings = MainFrm::Hover().ScrollTimerArmings;
        for (int step = 0; step < 5; ++step) {
            // The five steps include both ends: for an arrow 11 pixels wide the offsets from the
            // first point are 0, 2, 5, 7 and 9.
            const QPoint p = row.first + (row.second - row.first) * step / 4;
            Move(p);
        }
        QApplication::processEvents();
        EXPECT_EQ(counter.paints, paints) << row.what;
        EXPECT_EQ(MainFrm::Hover().ScrollTimerArmings, armings) << row.what << ": the tooltip is not armed again";
        EXPECT_EQ(MainFrm::Widget()->grab().toImage(), face) << row.what;
        QApplication::processEvents();
    }
    // Leaving an element does repaint.
    const int paints = counter.paints;
    // The counterpart of the loop: it shows that the counter does notice a repaint, so the equal
    // counts above mean something.
    Move(PlainText());
    QApplication::processEvents();
    EXPECT_GT(counter.paints, paints);
    MainFrm::Widget()->removeEventFilter(&counter);
}

TEST_F(Hover, TheTooltipIsArmedOnEnteringATitleElementAndDisarmedOnLeaving) {
    ShowTwoPanes();
    const WindowRec& r = PaneAt(1);
    Move(Centre(r.LockRect));
    EXPECT_EQ(MainFrm::Hover().ScrollTimerState, 30);
    EXPECT_EQ(MainFrm::State().ScrollTimer.Interval(), 700);
    // Taken while the lock's delay is running; the jump onto the item must add exactly one arming,
    // not keep the old delay or start two.
    const int armings = MainFrm::Hover().ScrollTimerArmings;
    Move(ItemCentre(1, ClickableItem(1)));  // from the lock straight onto an item
    EXPECT_EQ(PaneAt(1).HoverLock, 0);
    EXPECT_EQ(MainFrm::Hover().ScrollTimerArmings, armings + 1);
    EXPECT_TRUE(MainFrm::State().ScrollTimer.Enabled());
    Move(PlainText());
    EXPECT_FALSE(MainFrm::State().ScrollTimer.Enabled());
    EXPECT_EQ(PaneAt(1).HoverTitleItem, 0);
}

TEST_F(Hover, MarksMoveBetweenPanesAndTheZeroCallDropsThemAll) {
    ShowTwoPanes();
    Move(Centre(PaneAt(1).TitleArrows[6]));
    ASSERT_EQ(PaneAt(1).HoverTitleArrow, 6);
    Move(Centre(PaneAt(2).TitleArrows[6]));
    EXPECT_EQ(PaneAt(1).HoverTitleArrow, 0) << "the other pane's mark goes";
    EXPECT_EQ(PaneAt(2).HoverTitleArrow, 6);
    EXPECT_EQ(MainFrm::Hover().HoverWin, 2);
    Move(Centre(PaneAt(2).LockRect));
    Move(Centre(PaneAt(1).LockRect));
    EXPECT_EQ(PaneAt(2).HoverLock, 0) << "one lock holds the mark at a time";
    EXPECT_EQ(PaneAt(1).HoverLock, 1);
    // Called without a position, it clears the marks of both panes. Comparing with Marks{} also
    // requires the default pointer and no frame zone.
    MainFrm::PassedMouseMove();
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(MarksOf(k), Marks{}) << "pane " << k;
}

// A pointer that jumps in one move from an element of one pane onto an
// element of another kind in the other pane leaves no mark behind: a click
// on the first pane's text afterwards runs no title command and follows no
// cross reference.
TEST_F(Hover, AJumpToAnotherPanesElementLeavesNoMarkBehind) {
    ShowTwoPanes();
    const int item1 = ClickableItem(1);
    const int item2 = ClickableItem(2);
    const int spot = HotSpotWith(1, "T");
    ASSERT_GT(item1, 0);
    ASSERT_GT(item2, 0);
    ASSERT_GT(spot, 0);
    struct Row {
        const char* what;
        QPoint first, second;
    };
    const Row rows[] = {
        {"title arrow, then the other pane's title item", Centre(PaneAt(1).TitleArrows[6]), ItemCentre(2, item2)},
        {"title item, then the other pane's title arrow", ItemCentre(1, item1), Centre(PaneAt(2).TitleArrows[6])},
        {"title arrow, then the other pane's lock", Centre(PaneAt(1).TitleArrows[6]), Centre(PaneAt(2).LockRect)},
        {"title item, then the other pane's lock", ItemCentre(1, item1), Centre(PaneAt(2).LockRect)},
        {"cross reference, then the other pane's lock", SpotCentre(1, spot), Centre(PaneAt(2).LockRect)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Taken afresh for each row, so that the click at the end is measured against the state
        // just before the jump.
        const QStringList view = View();
        Move(row.first);
        Move(row.second);
        const Marks left = MarksOf(1);
        // Zone and cursor are left out because they are the window's, and the second element has
        // rightly set the hand by now. The outer parentheses keep the commas in the braces from
        // splitting the macro's arguments.
        EXPECT_EQ((Marks{left.item, left.arrow, left.lock, left.dropDown, left.hot, left.hotTag}), Marks{});
        EXPECT_EQ(MainFrm::Hover().HoverWin, 2);
        EXPECT_EQ(MainFrm::Hover().ScrollTimerState, MainFrm::kTooltipDelayState);
        EXPECT_TRUE(MainFrm::State().ScrollTimer.Enabled()) << "the new element's tooltip is on its way";
        Move(PlainText());
        // The click acts on the marks the moves left. One remaining in pane 1 would show here as a
        // changed view, a third pane or an open Bible chooser.
        Click(PlainText());
        EXPECT_EQ(View(), view);
        EXPECT_EQ(WindowBas().WinCount, 2);
        EXPECT_FALSE(SelBibleFrm::IsLoaded());
        // Reached with the chooser open only when the expectation above failed; closing it keeps
        // the failure from spreading to the next rows.
        if (SelBibleFrm::IsLoaded()) SelBibleFrm::Unload();
        MainFrm::PassedMouseMove();
    }
}

// While the notes list is open the text of every pane but the results takes a
// note: the note pointer shows there, except in the pane's lowest 10 pixels.
TEST_F(Hover, TheNotePointerShowsOverTheTextWhileTheNotesListIsOpen) {
    constexpr int kNotePage = 565;
    ShowTwoPanes();
    const int spot = HotSpotWith(1, "T");
    ASSERT_GT(spot, 0);
    const WindowRec& p2 = PaneAt(2);
    // The two points lie on either side of the 10 pixel limit: in a pane from 300 to 600, y 595 is
    // within the lowest band and 585 is above it.
    const QPoint nearBottom2(p2.Left + 20, p2.Top + p2.Height - 5);
    const QPoint text2(p2.Left + 20, p2.Top + p2.Height - 15);
    struct Row {
        const char* what;
        QPoint at;
        int withList, withoutList;
    };
    const Row rows[] = {
        {"plain text", PlainText(), kNotePage, 0},
        {"the other pane's text", text2, kNotePage, 0},
        {"the lowest 10 pixels of a pane", nearBottom2, 0, 0},
        {"a cross reference keeps the hand", SpotCentre(1, spot), kHand, kHand},
    };
    // The same points are tried with the list open and then closed, so a difference in the pointer
    // can come only from the list.
    for (const bool listOpen : {true, false}) {
        if (listOpen) SelNotePadFrm::Show();
        else SelNotePadFrm::Unload();
        // The window's first activation ends the busy span its opening began.
        ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
        ASSERT_EQ(SelNotePadFrm::IsLoaded(), listOpen);
        for (const Row& row : rows) {
            Move(row.at);
            EXPECT_EQ(MainFrm::State().form->FormCursor(), listOpen ? row.withList : row.withoutList)
                << row.what << (listOpen ? " with" : " without") << " the notes list";
        }
    }
    SelNotePadFrm::Show();
    ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    // Only the pane's nature changes. The point is the one that gave the note pointer in the loop,
    // so the default pointer now follows from the nature alone.
    PaneAt(2).Nature = "SEARCH";
    Move(text2);
    EXPECT_EQ(MainFrm::State().form->FormCursor(), 0) << "the results pane takes no note";
    SelNotePadFrm::Unload();
}

TEST_F(Hover, LeavingTheWindowDropsTheHighlight) {
    ShowTwoPanes();
    const int spot = HotSpotWith(1, "T");
    Move(SpotCentre(1, spot));
    ASSERT_EQ(PaneAt(1).HotSpotIndex, spot);
    // A synthetic move never brings the real pointer into the window, so the leave event has to be
    // sent by hand too.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(MainFrm::Widget(), &leave);
    EXPECT_EQ(MarksOf(1), Marks{});
}

TEST_F(Hover, NothingMovesWhileBusy) {
    ShowTwoPanes();
    // The move is handled completely before the flag returns to 0, so the mark read afterwards
    // shows what was done while busy.
    MainBas().BusyFlag = -1;
    Move(Centre(PaneAt(1).TitleArrows[6]));
    MainBas().BusyFlag = 0;
    EXPECT_EQ(PaneAt(1).HoverTitleArrow, 0);
}

// A held thumb follows the pointer; past the track's ends it gives the first
// and the last top line. A press beside the text drags the text.
TEST_F(Hover, TheThumbAndTheTextFollowAHeldButton) {
    // The database is replaced before the window opens. Its text must be longer than the pane, or
    // there is no thumb to hold; the two assertions below check that.
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    WriteSetting("DisplayMode", "1");
    WriteSetting("Code1", "1:1:1");
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.HasScroll, -1);
    ASSERT_NE(r.ThumbShown, 0);
    // A copy, taken before the press: the thumb's rectangle moves with the drag, while the x used
    // for the later moves must stay the same.
    const QPoint thumb((r.TrackRect.left + r.TrackRect.right) / 2 - 1, (r.ThumbRect.top + r.ThumbRect.bottom) / 2);
    Press(thumb);
    const int maxTop = r.Scroll.Max;
    ASSERT_GT(maxTop, r.Scroll.Min);
    struct Row {
        const char* what;
        int y;
        int top;
    };
    // Both points lie 50 pixels outside the track, so the top line has to be held at its limits
    // instead of running past them.
    const Row rows[] = {
        {"below the track", r.TrackRect.bottom + 50, maxTop},
        {"above the track", r.TrackRect.top - 50, r.Scroll.Min},
    };
    for (const Row& row : rows) {
        HeldMove(QPoint(thumb.x(), row.y));
        EXPECT_EQ(PaneAt(1).Scroll.Value, row.top) << row.what;
        // A move is ignored while the window is busy, so a flag left set here would stop the drag
        // at the next move.
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
    // Back inside the track the thumb must follow again, strictly between the two limits, even
    // after it was held at an end.
    HeldMove(QPoint(thumb.x(), (r.TrackRect.top + r.TrackRect.bottom) / 2));
    EXPECT_GT(PaneAt(1).Scroll.Value, r.Scroll.Min) << "half way down the track";
    EXPECT_LT(PaneAt(1).Scroll.Value, maxTop);
    Release(QPoint(thumb.x(), (r.TrackRect.top + r.TrackRect.bottom) / 2));
    EXPECT_EQ(MainFrm::ScrollState().ThumbDragging, 0);
}

// The whole click path with nothing set by hand: the moves set the marks the
// press and release act on.
TEST_F(Hover, CrossReferenceAndChapterArrowWorkByMovingAndClicking) {
    WriteSetting("DisplayMode", "1");
    WriteSetting("Code1", "1:1:1");
    ShowAndActivate();
    UseSmallBookTable();
    const QStringList start = View();
    // The move comes before the click because it sets the hot spot that the click follows;
    // pressing alone at this point would not test that path.
    const QPoint reference = SpotCentre(1, HotSpotWith(1, "T"));
    Move(reference);
    Click(reference);
    ASSERT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(PaneAt(2).Chapter, 2);
    const QStringList afterReference = View();
    // This can be read only now, since pane 2 did not exist until the reference opened it.
    const QPoint arrow = Centre(PaneAt(2).TitleArrows[6]);
    Move(arrow);
    Click(arrow);
    EXPECT_EQ(PaneAt(2).Chapter, 3);
    // Each undo takes back one step, the latest first: the chapter goes from 3 back to 2, then the
    // pane the reference opened goes.
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), afterReference);
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), start);
}

}  // namespace
