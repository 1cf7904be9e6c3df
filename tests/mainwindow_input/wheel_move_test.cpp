// The wheel over the main window and the end of a window move.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/HookBas.h"
#include "mainwindow/MainFrm.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"

#include <QApplication>
#include <QWheelEvent>

namespace {

using fixture::InputTest;

class Wheel : public InputTest {
protected:
    void Show() {
        WriteSetting("DisplayMode", "2");
        WriteSetting("WinClosed2", "False");
        ShowAndActivate();
        auto* form = static_cast<platform::SkinForm*>(MainFrm::Widget());
        keys.clear();
        // Set after the window is up, so it takes the place of the window's own handler and the
        // keys no longer scroll anything.
        form->onKeyDown = [this](int& key, int) { keys << key; };
    }
    void Turn(QPoint p, int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase, QPoint angle = {}) {
        QWidget* w = MainFrm::Widget();
        // A null angle stands for a plain vertical turn by delta. An explicit (0, 0) counts as
        // null too, which changes nothing when delta is 0.
        if (angle.isNull()) angle = QPoint(0, delta);
        QWheelEvent event(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          phase, false);
        QApplication::sendEvent(w, &event);
    }
    QPoint Inside(int position) const {
        const WindowRec& r = PaneAt(position);
        return QPoint(r.Left + r.Width / 2, r.Top + r.Height / 2);
    }
    QList<int> keys;
};

TEST_F(Wheel, ANotchRecordsThePaneUnderThePointerThenSendsItsKey) {
    Show();
    // A notch is 120. Three turns of 40 add up to one key, and a single turn of 240 gives two.
    struct Case { int delta; int repeat; QList<int> keys; int wheelWin; } cases[] = {
        {120, 1, {platform::VK_UP}, 2},
        {-120, 1, {platform::VK_DOWN}, 2},
        {0, 1, {platform::VK_DOWN}, 2},           // no delta: Down
        {40, 3, {platform::VK_UP}, 2},            // a fine wheel adds up to one notch
        {240, 1, {platform::VK_UP, platform::VK_UP}, 2},
    };
    for (const Case& c : cases) {
        keys.clear();
        // Reset for each case, so that the pane has to be recorded anew and cannot be left over
        // from the case before.
        HookBas().WheelWin = -1;
        for (int i = 0; i < c.repeat; ++i) Turn(Inside(2), c.delta);
        EXPECT_EQ(keys, c.keys) << c.delta;
        EXPECT_EQ(HookBas().WheelWin, c.wheelWin) << c.delta;
    }
}

TEST_F(Wheel, ANotchScrollsThePaneUnderThePointerOneLineAndMakesItActive) {
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    WriteSetting("DisplayMode", "2");
    WriteSetting("WinClosed2", "False");
    // Unlinked panes, so that the check on pane 1 at the end shows the wheel's effect and not that
    // of a link.
    WriteSetting("LockFlag1", "False");
    WriteSetting("LockFlag2", "False");
    ShowAndActivate();  // the window's own key handler this time
    WindowRec& r = PaneAt(2);
    ASSERT_EQ(r.HasScroll, -1);
    ASSERT_EQ(WindowBas().ActiveWin, 1);
    Turn(Inside(2), -120);
    EXPECT_EQ(WindowBas().ActiveWin, 2);
    EXPECT_EQ(r.Scroll.Value, 1 + r.Scroll.Step);
    Turn(Inside(2), 120);
    EXPECT_EQ(r.Scroll.Value, 1);
    EXPECT_EQ(PaneAt(1).Scroll.Value, 1) << "the other pane stays";
}

TEST_F(Wheel, SidewaysTurnsAndGestureEndsAreNoNotch) {
    Show();
    Turn(Inside(1), 0, Qt::NoScrollPhase, QPoint(120, 0));
    // A turn of 0 outside a gesture counts as a Down notch in the test above; the same 0 at the
    // end of a gesture must give nothing.
    Turn(Inside(1), 0, Qt::ScrollEnd, QPoint(0, 0));
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(Wheel, ANotchOverTheFrameKeepsTheLastPane) {
    Show();
    Turn(Inside(1), 120);
    ASSERT_EQ(HookBas().WheelWin, 1);
    Turn(QPoint(3, 3), 120);  // the frame's corner
    EXPECT_EQ(HookBas().WheelWin, 1);
    const WindowRec& r = PaneAt(2);
    // A point with x equal to the pane's Left is not inside it, so pane 1 from the first turn
    // stays recorded.
    Turn(QPoint(r.Left, r.Top + 50), 120);  // on the pane's edge: strictly outside
    EXPECT_EQ(HookBas().WheelWin, 1);
}

TEST_F(Wheel, AWindowLeftOfThePrimaryScreenIsHandledLikeAnyOther) {
    Show();
    QWidget* w = MainFrm::Widget();
    w->move(-1500, -200);
    const QPoint p = Inside(2);
    // The global position is worked out from the numbers given to move, so negative coordinates
    // reach the code wherever the window system really puts the window.
    QWheelEvent event(QPointF(p), QPointF(-1500 + p.x(), -200 + p.y()), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    EXPECT_EQ(HookBas().WheelWin, 2);
    EXPECT_EQ(keys, QList<int>{platform::VK_UP});
}

TEST_F(Wheel, TheChoosersListUnderThePointerIsChosenNeverTheVersionList) {
    // Entry 0 is an empty filler, since lists count from 1, and entry 1 is the version list. The
    // last argument is the list chosen so far and comes back when no other applies: x 70 falls in
    // list 2, while x 100 is the left edge of list 3 and keeps 4.
    std::array<QRect, 5> lists{QRect(), QRect(0, 0, 50, 100), QRect(50, 0, 50, 100), QRect(100, 0, 50, 100),
                               QRect(150, 0, 50, 100)};
    EXPECT_EQ(ListUnderPoint(lists, 20, 50, 3), 3) << "over the version list: unchanged";
    EXPECT_EQ(ListUnderPoint(lists, 70, 50, 3), 2);
    EXPECT_EQ(ListUnderPoint(lists, 170, 50, 2), 4);
    EXPECT_EQ(ListUnderPoint(lists, 100, 50, 4), 4) << "on an edge: strictly outside";
}

class WindowMove : public InputTest {};

TEST_F(WindowMove, ADragByTheLeftBarStoresTheNewNormalPlaceAndAMaximiseNever) {
    // With the system's own move ruled out, the program moves the window itself, and the mouse
    // events sent below can drive and end that move. The switch outlives the test, so it is set
    // back at the end.
    platform::SetSystemMoveAllowedForTests(false);
    ShowAndActivate();
    SettingsBas().Maximized = 0;  // the left bar moves only a window at its normal size
    QWidget* w = MainFrm::Widget();
    w->move(100, 100);
    SettingsBas().NormalLeft = 0;
    SettingsBas().NormalTop = 0;
    // The move is measured from the real cursor position at the press, so the global points sent
    // later are offsets from it.
    const QPoint start = QCursor::pos();
    Press(QPoint(30, 200));
    ASSERT_TRUE(platform::IsWindowMoveByHandActive());
    // The local point is worked out at each call, because the window has moved in between and the
    // same global point maps to another local one.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    send(QEvent::MouseMove, start + QPoint(40, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(SettingsBas().NormalLeft, 0) << "nothing stored while the move runs";
    send(QEvent::MouseButtonRelease, start + QPoint(40, 20), Qt::LeftButton, Qt::NoButton);
    // The window started at 100, 100 and was dragged by 40, 20, which gives 140 and 120 pixels,
    // stored in twips.
    EXPECT_EQ(SettingsBas().NormalLeft, 140 * MainFrm::kTwipsPerPixel);
    EXPECT_EQ(SettingsBas().NormalTop, 120 * MainFrm::kTwipsPerPixel);

    w->move(0, 0);  // what a maximise does to the window's place
    // Lets pending events run, so that a place stored late would show up in the next check.
    Pump();
    EXPECT_EQ(SettingsBas().NormalLeft, 140 * MainFrm::kTwipsPerPixel);
    platform::SetSystemMoveAllowedForTests(true);
}

TEST_F(WindowMove, TheEndOfAMoveIsReportedOnce) {
    platform::SetSystemMoveAllowedForTests(false);
    platform::SkinForm form;
    form.MoveTo(100, 100, 200, 150);
    form.Show();
    int ends = 0;
    // Starts a move on a bare form without the main window; the callback counts how often its end
    // is reported.
    DragForm(&form, [&] { ++ends; });
    const QPoint start = QCursor::pos();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(form.mapFromGlobal(start)), QPointF(start),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &release);
    // The first release has already ended the move, so this one must not run the callback again.
    QApplication::sendEvent(&form, &release);
    EXPECT_EQ(ends, 1);
    platform::SetSystemMoveAllowedForTests(true);
}

}  // namespace
