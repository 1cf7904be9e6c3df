// Drag frames: limits while the frame follows the mouse, and what the release
// changes (or leaves alone).
#include "tests/keys/WindowFixture.h"
#include "tests/common/MainWindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "panes/WindowBas.h"
#include "platform/System.h"
#include "startup/SettingsBas.h"

#include <QEvent>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace keystest {
namespace {

class Drags : public WindowTest {
protected:
    // The window's state outlives the window: a drag kind left set would turn
    // a later test's press into a frame drag.
    void TearDown() override {
        MainFrm::State().DragKind = 0;
        WindowTest::TearDown();
    }
    // Runs a whole drag by calling the frame functions directly, without mouse events. The release
    // comes at the last move's point, so the frame and the release agree.
    void Drag(int kind, QPoint from, QPoint to) {
        MainFrm::State().DragKind = kind;
        MainFrm::BeginDragFrame(float(from.x()), float(from.y()));
        MainFrm::MoveDragFrame(float(to.x()), float(to.y()));
        MainFrm::EndDragFrame(float(to.x()), float(to.y()));
    }
    // RGB32 carries no alpha, so comparing two grabs compares their colours alone.
    QImage Face() const { return Window()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(Drags, TheRightEdgeStopsAt640AndTheReleaseTakesTheFrame) {
    ShowAndActivate();
    SettingsBas().Maximized = 0;
    MainFrm::MainFrmState& s = MainFrm::State();
    const int W = s.FormW;
    ASSERT_GT(W, 700);
    // Kind 3 drags the right edge, so the press is on the window's last pixel column, W - 1.
    s.DragKind = 3;
    MainFrm::BeginDragFrame(float(W - 1), 300);
    ASSERT_TRUE(platform::DragFrameRect());
    EXPECT_EQ(platform::DragFrameRect()->width(), W);
    // The target is always 699, written as a distance from the press. With W = 1000 the pointer
    // goes from 999 to 699, 300 to the left, and the frame shrinks from 1000 to 700.
    MainFrm::MoveDragFrame(float(W - 1 - (W - 700)), 300);
    EXPECT_EQ(platform::DragFrameRect()->width(), 700);
    MainFrm::MoveDragFrame(float(W - 1 - (W - 639)), 300);  // 639 wide: refused
    EXPECT_EQ(platform::DragFrameRect()->width(), 700) << "the frame stays at its last accepted place";
    MainFrm::MoveDragFrame(float(W - 1 - (W - 640)), 300);
    EXPECT_EQ(platform::DragFrameRect()->width(), 640);
    // The release repeats the accepted 640 position; until here only the frame was checked, and
    // now the form, the stored normal width and the widget must all follow.
    MainFrm::EndDragFrame(float(W - 1 - (W - 640)), 300);
    EXPECT_FALSE(platform::DragFrameRect()) << "the frame is gone";
    EXPECT_EQ(s.FormW, 640);
    EXPECT_EQ(SettingsBas().NormalWidth, 640);
    EXPECT_EQ(Window()->width(), 640);
}

TEST_F(Drags, APressAndReleaseWithoutAMoveChangesNothingAndLeavesNoTrace) {
    ShowAndActivate();
    SettingsBas().Maximized = 0;
    const QImage before = Face();
    const int W = MainFrm::State().FormW;
    TakeSteps();
    // The move goes to the press point itself, so the frame is begun and ended with a distance of
    // zero.
    Drag(3, {W - 1, 300}, {W - 1, 300});
    EXPECT_EQ(MainFrm::State().FormW, W);
    EXPECT_FALSE(platform::DragFrameRect());
    EXPECT_EQ(Face(), before) << "nothing drawn into the window, nothing redone";
}

TEST_F(Drags, ACornerMovedOnePixelEachWayIsNoResizeButOneAndFiveIs) {
    ShowAndActivate();
    SettingsBas().Maximized = 0;
    MainFrm::MainFrmState& s = MainFrm::State();
    const int W = s.FormW, H = s.FormH;
    // Kind 7 drags the bottom-right corner. The pointer moves by -1 and -1, which is too little to
    // count as a resize.
    Drag(7, {W - 2, H - 2}, {W - 3, H - 3});
    EXPECT_EQ(s.FormW, W);
    EXPECT_EQ(s.FormH, H);
    // Once one direction moves far enough, the other counts in full, even its single pixel: -1 and
    // -5 give W - 1 and H - 5.
    Drag(7, {W - 2, H - 2}, {W - 3, H - 7});
    EXPECT_EQ(s.FormW, W - 1);
    EXPECT_EQ(s.FormH, H - 5);
}

TEST_F(Drags, ASplitterMovedOnePixelKeepsItsRateAndTwoPixelsChangeIt) {
    ShowAndActivate({{"DisplayMode", "2"}, {"WinClosed2", "False"}});
    ASSERT_EQ(WindowBas().WinCount, 2);
    MainFrm::MainFrmState& s = MainFrm::State();
    const double rate = SettingsBas().WinRate1;
    const WindowRec& p1 = PaneAt(1);
    // Two pixels past pane 1's right edge lies on the splitter: a pane at 0 that is 400 wide gives
    // x = 402.
    const int x = p1.Left + p1.Width + 2;
    Drag(9, {x, 300}, {x + 1, 300});
    EXPECT_EQ(SettingsBas().WinRate1, rate);
    // Copied before the drag, because p1 refers to the live pane and its Width changes with the
    // new arrangement.
    const int width = p1.Width;
    Drag(9, {x, 300}, {x + 2, 300});
    // The rate is pane 1's new width over the form width less 75 and 7. With FormW 1082 and a pane
    // of 498 it becomes 500 / 1000 = 0.5.
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate1, double(width + 2) / (s.FormW - 75 - 7));
    EXPECT_EQ(PaneAt(1).Width, width + 2) << "the panes are arranged again";
}

// Sends press, move and release through the window's own mouse handling instead of calling the
// frame functions, so the path from the events to the frame is tested as well.
TEST_F(Drags, ASplitterDraggedWithTheMouseOnTheRealWindow) {
    ShowAndActivate({{"DisplayMode", "2"}, {"WinClosed2", "False"}});
    ASSERT_EQ(WindowBas().WinCount, 2);
    const double rate = SettingsBas().WinRate1;
    const WindowRec& p1 = PaneAt(1);
    const int width = p1.Width;
    const int x = p1.Left + p1.Width + 2;
    auto drag = [&](int dx) {
        MainFrm::State().DragKind = 9;  // what the hover over the splitter sets
        Mouse(QEvent::MouseButtonPress, x, 300, Qt::LeftButton);
        EXPECT_TRUE(platform::DragFrameRect()) << "the frame shows at the press";
        Mouse(QEvent::MouseMove, x + dx, 300, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, x + dx, 300, Qt::NoButton);
        EXPECT_FALSE(platform::DragFrameRect()) << "and is gone after the release";
    };
    // One pixel must leave the pane as it was, which also keeps x on the splitter for the second
    // drag.
    drag(1);
    EXPECT_EQ(SettingsBas().WinRate1, rate);
    EXPECT_EQ(PaneAt(1).Width, width);
    drag(-2);
    EXPECT_NE(SettingsBas().WinRate1, rate);
    EXPECT_EQ(PaneAt(1).Width, width - 2);
}

// The panes' places and the window's size as the layout holds them.
QStringList Layout() {
    const MainFrm::MainFrmState& s = MainFrm::State();
    QStringList layout{QString("window %1x%2").arg(s.FormW).arg(s.FormH)};
    // WinCount is itself the number of the last pane, so the loop includes it.
    for (int k = WindowBas().FirstWin; k <= WindowBas().WinCount; ++k) {
        const WindowRec& p = PaneAt(k);
        layout << QString("pane %1 at %2,%3 %4x%5").arg(k).arg(p.Left).arg(p.Top).arg(p.Width).arg(p.Height);
    }
    return layout;
}

// A size the window is given from outside (as a window manager's maximise or
// tiling gives it) is laid out exactly as the program's own resize to that
// size: the same panes, the same face.
TEST_F(Drags, ASizeGivenFromOutsideIsLaidOutAsTheProgramsOwnResize) {
    ShowAndActivate({{"DisplayMode", "3"}, {"WinClosed2", "False"}, {"WinClosed3", "False"}});
    ASSERT_EQ(WindowBas().WinCount, 3);
    SettingsBas().Maximized = 0;
    const MainFrm::MainFrmState& s = MainFrm::State();
    const int W = s.FormW, H = s.FormH;
    // The window must start larger than 700 by 560 in both directions, so that the drag inwards
    // and the later resize really change it.
    ASSERT_GT(W, 700);
    ASSERT_GT(H, 560);
    const QStringList before = Layout();
    // The program's own resize: the bottom-right corner dragged in.
    Drag(7, {W - 2, H - 2}, {700 - 2, 560 - 2});
    // Press and release both lie 2 pixels inside their corners, so the offsets cancel out: with W
    // = 1000 the pointer goes from 998 to 698 and the width from 1000 to 700.
    ASSERT_EQ(Window()->size(), QSize(700, 560));
    const QStringList own = Layout();
    const QImage ownFace = Face();
    // Dragging back restores the first layout. The resize below then starts from the same state,
    // and a layout that differs from `before` can only come from that resize.
    Drag(7, {700 - 2, 560 - 2}, {W - 2, H - 2});
    ASSERT_EQ(Layout(), before);

    Window()->resize(700, 560);
    ASSERT_TRUE(fixture::WaitFor([&] { return Layout() != before; })) << "laid out for the new size";
    EXPECT_EQ(Layout(), own);
    EXPECT_EQ(Face(), ownFace);
    EXPECT_EQ(SettingsBas().NormalWidth, 700) << "the size a restore comes back to";
    EXPECT_EQ(SettingsBas().NormalHeight, 560);
}

TEST_F(Drags, ANoteIconStaysLeftOfTheScrollColumnAndBelowTheTitle) {
    ShowAndActivate();
    MainFrm::MainFrmState& s = MainFrm::State();
    const WindowRec& p = PaneAt(1);
    const int x = p.Left + 50, y = p.Top + p.TitleHeight + 50;
    // The icon's zone is set by hand, 16 pixels square, so the drag needs no real note under the
    // pointer. Its index 12 is the drag kind set below.
    s.FrameZones[12] = {x, y, x + 16, y + 16};
    s.NoteWin = 1;
    s.NoteIndex = 1;
    s.DragKind = 12;
    MainFrm::BeginDragFrame(float(x + 5), float(y + 5));
    // The frame's rectangle is in screen coordinates; taking off the window's origin makes it
    // comparable with the pane's own.
    const QPoint origin = Window()->mapToGlobal(QPoint(0, 0));
    MainFrm::MoveDragFrame(float(p.TrackRect.left + 40), float(y + 5));
    EXPECT_EQ(platform::DragFrameRect()->left() - origin.x(), x) << "not into the scroll column";
    // The icon was gripped 5 pixels in, so its left side lands at TrackRect.left - 33. With
    // TrackRect.left at 600 the pointer is at 572 and the icon spans 567 to 583, which is 17 short
    // of the column. The sideways move is accepted although the upward one is refused: the two
    // directions are limited separately.
    MainFrm::MoveDragFrame(float(p.TrackRect.left - 17 - 16 + 5), float(p.Top - 30));
    EXPECT_EQ(platform::DragFrameRect()->left() - origin.x(), p.TrackRect.left - 17 - 16 + 5 - 5);
    EXPECT_EQ(platform::DragFrameRect()->top() - origin.y(), y) << "not above the text area";
    MainFrm::EndDragFrame(0, 0);
    EXPECT_FALSE(platform::DragFrameRect());
}

}  // namespace
}  // namespace keystest
