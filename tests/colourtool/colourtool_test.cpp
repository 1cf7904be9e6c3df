// The colour tool over the headless main window with a loaded Bible pane:
// opened from the toolbar, driven with synthetic mouse and key events, its
// repeat timer fired through the timer object.
#include "tests/panes_set/PaneFixture.h"

#include "mainwindow/DIYFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "panes/WindowBas.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "platform/SkinForm.h"
#include "platform/Timer.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>

#include <functional>

namespace {

using platform::COLORREF;
using platform::RGB;

// Pixels in the tool window. The track is 279 - 150 = 129 wide and the thumb 9, so the thumb's
// left edge has 120 pixels to travel for the values 0 to 255. The offsets and drag values expected
// below rest on these figures.
constexpr int kTrackLeft = 150;
constexpr int kTrackRight = 279;
// Row of each slider's track line.
constexpr int kSliderY[4] = {0, 47, 72, 97};
// Centres of the arrows of slider 1 (red).
constexpr int kLeftArrowX = 145;
constexpr int kRightArrowX = 283;
const QPoint kTextOption(18, 52);
const QPoint kBackgroundOption(18, 91);
const QPoint kCloseButton(289, 12);

// Sliders count from 1 and red is the low byte, so slider 1 shifts by 0, slider 2 by 8 and slider
// 3 by 16. The unsigned cast keeps a sign bit from being dragged down by the shift.
int Component(qint32 colour, int slider) { return int((quint32(colour) >> (8 * (slider - 1))) & 0xFF); }

// Clears one byte and puts the value in its place, leaving the other two alone. With slider 2 and
// value 100, the default 0x3C3228 loses 0x3200 and gains 0x6400, giving 0x3C6428. The value must
// lie in 0 to 255, or it spills into the next component.
qint32 WithComponent(int slider, int value, qint32 colour = qint32(RGB(40, 50, 60))) {
    const int shift = 8 * (slider - 1);
    return qint32((quint32(colour) & ~(0xFFu << shift)) | (quint32(value) << shift));
}

// Tests write settings, call OpenTool, usually put a known value in with StartAt, send mouse or
// key events, and read the result both from the tool and from the pane's record. Sliders are
// numbered 1 to 3 but number boxes 0 to 2, so slider n belongs to box n - 1.
class ColourTool : public fixture::PaneTest {
protected:
    // The order matters: the base fixture comes first, and version.txt has to be in the data
    // folder before LoadVersionTable reads the table.
    void SetUp() override {
        PaneTest::SetUp();
        WriteSetting("LoadTipsFlag", "False");
        folder.WriteDataFile("version.txt", "kjv,kjv,King James Version,kjv,0,1,0\n");
        ASSERT_TRUE(LoadVersionTable());
        WriteDb("kjv");
    }

    // Some tests close the tool themselves, hence the check. The tool goes before the main window,
    // and the base fixture's own cleanup comes last.
    void TearDown() override {
        if (DIYFrm::IsLoaded()) DIYFrm::Unload();
        fixture::UnloadMainWindow();
        PaneTest::TearDown();
    }

    // The main window idle, then the colour tool from its toolbar button.
    void OpenTool() {
        // A test may close the tool and call OpenTool again; the main window is then kept as it
        // stands. Settings a test relies on are therefore written before its first call.
        if (!MainFrm::IsLoaded()) {
            fixture::ShowMainWindowUntilIdle(fixture::Activation::Event);
        }
        // This button is a toggle, so calling OpenTool with the tool already open would close it
        // and fail the next check. A failed ASSERT here only leaves this helper; the test that
        // called it runs on.
        MainFrm::ImgButnClick(19);
        ASSERT_TRUE(DIYFrm::IsLoaded());
        // The activation is delivered by hand, so the tool has handled it before a test sends its
        // first input.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(DIYFrm::Form(), &activate);
        ASSERT_EQ(MainBas().BusyFlag, 0);
    }

    // Looked up afresh at each call, so it follows ActiveWin when a test changes the active pane.
    // The result is a reference: writing through it changes the pane itself.
    static WindowRec& Pane() { return PaneAt(WindowBas().ActiveWin); }

    // The active pane's text colour with one component set, loaded into the tool.
    static void StartAt(int slider, int value) {
        // Writes the pane's record directly and then has the tool reload from it, so no input
        // handling is involved in reaching the start value. It sets the text colour, so the tool
        // must be in text mode (DIYMode 0); the closing check catches a slider that did not take
        // the value.
        Pane().TextColor = WithComponent(slider, value);
        DIYFrm::SetCurColor();
        ASSERT_EQ(DIYFrm::SliderValue(slider), value);
    }

    // `button` is the one that changed and `held` those still down after the event, following Qt's
    // rule: a move passes no changed button, a press lists its own button in both, and a release
    // leaves it out of `held`.
    static void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    static void Move(QPoint at, Qt::MouseButtons held = Qt::NoButton) {
        Send(DIYFrm::Form(), QEvent::MouseMove, at, Qt::NoButton, held);
    }
    // A move without buttons goes first, as a real pointer has to arrive at a point before it can
    // press there.
    static void Press(QPoint at) {
        Move(at);
        Send(DIYFrm::Form(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    static void Release(QPoint at) {
        // The form may be gone by now, since a click on the close button unloads the tool; there
        // is then no widget to send the release to.
        if (DIYFrm::Form()) Send(DIYFrm::Form(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    static void Click(QPoint at) {
        Press(at);
        Release(at);
    }

    // Keys typed into number box `box`: digits and letters with their text, "\r" Enter.
    static void Type(int box, const QString& keys) {
        // Events go straight to the edit widget, so the box need not have the focus. Only key
        // presses are sent, without releases. A character that is neither a digit nor "\r" is
        // taken for a letter a to z; others would get a meaningless key code.
        QWidget* edit = DIYFrm::NumberBox(box)->Widget();
        for (QChar c : keys) {
            int key = c == '\r' ? Qt::Key_Return : c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toLower().unicode() - 'a');
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, c == '\r' ? QString("\r") : QString(c));
            QApplication::sendEvent(edit, &event);
        }
    }
    static QString BoxText(int box) { return DIYFrm::NumberBox(box)->Text(); }

    // Distance in pixels from the track's left end to the thumb's left edge, from 0 at value 0 to
    // 120 at value 255.
    static int ThumbOffset(int slider) { return DIYFrm::ThumbRect(slider).left - kTrackLeft; }
};

// ---- Showing the pane's colour -------------------------------------------------------

TEST_F(ColourTool, OpeningShowsTheTextColourInTheBoxesAndTheThumbs) {
    // Three different components, so a mix-up of red, green and blue would show in the boxes.
    WriteSetting("TextColor1", QString::number(RGB(12, 34, 56)));
    OpenTool();
    EXPECT_EQ(TipsBas().DIYMode, 0);
    EXPECT_EQ(BoxText(0), "12");
    EXPECT_EQ(BoxText(1), "34");
    EXPECT_EQ(BoxText(2), "56");
    EXPECT_EQ(ThumbOffset(1), 6) << "12 / 255 x 120 is about 5.65";
    EXPECT_EQ(ThumbOffset(2), 16);
    EXPECT_EQ(ThumbOffset(3), 26);
    // The thumb picture through its mask over the panel colour, at its place.
    const QImage thumb = platform::LoadResPicture(343);
    const QImage mask = platform::LoadResPicture(622);
    // A picture that failed to load has no size, and the comparison below would then pass with 0
    // equal to 0.
    ASSERT_FALSE(thumb.isNull());
    const QRgb ground = qRgb(197, 208, 217);
    const QImage face = DIYFrm::Form()->BackImage();
    int matching = 0;
    for (int y = 0; y < thumb.height(); ++y)
        for (int x = 0; x < thumb.width(); ++x) {
            // Picks bit by bit through exclusive or: where the mask bit is 1 the result is the
            // ground, where it is 0 the thumb picture. A white mask pixel thus shows the panel
            // colour and a black one the thumb.
            const QRgb want = ((((ground ^ thumb.pixel(x, y)) & mask.pixel(x, y)) ^ thumb.pixel(x, y)) & 0xFFFFFF);
            // The 6 is the thumb's offset for red 12, checked above, and 40 is the top row of the
            // thumb on slider 1.
            if ((face.pixel(kTrackLeft + 6 + x, 40 + y) & 0xFFFFFF) == want) ++matching;
        }
    EXPECT_EQ(matching, thumb.width() * thumb.height());
}

// The offset is value x 120 / 255, rounded. Value 1 gives 0.47 and stays at 0, 2 gives 0.94 and
// moves to 1, and 254 gives 119.53, which shares pixel 120 with 255. Several values fall on one
// pixel, so the value cannot be read back from the thumb's place.
TEST_F(ColourTool, TheThumbLiesAtValueOverMaximumOfTheFreeTrackWithExactEnds) {
    OpenTool();
    const struct {
        int value;
        int offset;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {12, 6}, {17, 8}, {128, 60}, {254, 120}, {255, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        StartAt(1, c.value);
        EXPECT_EQ(ThumbOffset(1), c.offset);
        EXPECT_EQ(DIYFrm::ThumbRect(1).right - DIYFrm::ThumbRect(1).left, 9);
    }
}

// ---- Arrows ---------------------------------------------------------------------------

TEST_F(ColourTool, AClickOnAnArrowStepsByOneWithinTheEnds) {
    // The cases cover the three sliders, both directions and both ends, where a step past 0 or 255
    // leaves the value as it was.
    OpenTool();
    const struct {
        int slider;
        int from;
        bool left;
        int to;
    } cases[] = {{1, 0, true, 0}, {1, 5, true, 4}, {1, 5, false, 6}, {2, 255, false, 255}, {3, 254, false, 255}, {3, 1, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "slider " << c.slider << " from " << c.from);
        StartAt(c.slider, c.from);
        Click(QPoint(c.left ? kLeftArrowX : kRightArrowX, kSliderY[c.slider]));
        EXPECT_EQ(DIYFrm::SliderValue(c.slider), c.to);
        EXPECT_EQ(Component(Pane().TextColor, c.slider), c.to) << "applied to the pane at once";
        EXPECT_EQ(BoxText(c.slider - 1), QString::number(c.to));
        EXPECT_FALSE(DIYFrm::ArrowTimer().Enabled());
    }
}

// The press only starts the timer. The first tick steps and shortens the interval to 100, and
// later ticks keep stepping. A release makes the single step of a plain click only if no tick has
// run, so here the value stays at 3. Ticks are fired by hand, so the test does not wait for real
// time.
TEST_F(ColourTool, HoldingAnArrowStepsAfter500msThenEvery100msAndTheReleaseAddsNone) {
    OpenTool();
    StartAt(1, 5);
    const QPoint arrow(kLeftArrowX, kSliderY[1]);
    Press(arrow);
    platform::Timer& timer = DIYFrm::ArrowTimer();
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 500);
    EXPECT_EQ(DIYFrm::SliderValue(1), 5) << "the press itself changes nothing";
    ASSERT_TRUE(timer.FireForTests());
    EXPECT_EQ(DIYFrm::SliderValue(1), 4);
    EXPECT_EQ(timer.Interval(), 100);
    ASSERT_TRUE(timer.FireForTests());
    EXPECT_EQ(DIYFrm::SliderValue(1), 3);
    Release(arrow);
    EXPECT_EQ(DIYFrm::SliderValue(1), 3);
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(ColourTool, AReleaseOnTheTrackAfterAPressOnAnArrowMakesNoStep) {
    OpenTool();
    StartAt(1, 100);
    Press(QPoint(kLeftArrowX, kSliderY[1]));
    // At value 100 the thumb starts at 150 + 47 = 197, so x = 160 is bare track to its left. Were
    // the release taken for a click there, the value would page down to 90.
    Move(QPoint(160, kSliderY[1]), Qt::LeftButton);
    Release(QPoint(160, kSliderY[1]));
    EXPECT_EQ(DIYFrm::SliderValue(1), 100);
    EXPECT_FALSE(DIYFrm::ArrowTimer().Enabled());
}

// First the arrow, then the thumb, both with the right button. Pressing works as with the left
// button, but the right button's release on the arrow ends the repeat without adding the step a
// left click makes.
TEST_F(ColourTool, TheReleaseOfAnotherButtonEndsItsRepeatAndItsDrag) {
    OpenTool();
    StartAt(1, 100);
    QWidget* tool = DIYFrm::Form();
    const QPoint arrow(kLeftArrowX, kSliderY[1]);
    Move(arrow);
    Send(tool, QEvent::MouseButtonPress, arrow, Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(DIYFrm::ArrowTimer().Enabled()) << "any button presses the arrow";
    Send(tool, QEvent::MouseButtonRelease, arrow, Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(DIYFrm::ArrowTimer().Enabled()) << "no repeat running on with no button held";
    EXPECT_EQ(DIYFrm::SliderValue(1), 100);

    const platform::RECT thumb = DIYFrm::ThumbRect(1);
    const QPoint onThumb(thumb.left + 4, kSliderY[1]);
    Move(onThumb);
    Send(tool, QEvent::MouseButtonPress, onThumb, Qt::RightButton, Qt::RightButton);
    Move(QPoint(onThumb.x() + 20, kSliderY[1]), Qt::RightButton);
    const int dragged = DIYFrm::SliderValue(1);
    EXPECT_GT(dragged, 100);
    Send(tool, QEvent::MouseButtonRelease, QPoint(onThumb.x() + 20, kSliderY[1]), Qt::RightButton, Qt::NoButton);
    // A further move with no button held: a drag still running would carry the value on past
    // `dragged`.
    Move(QPoint(onThumb.x() + 60, kSliderY[1]));
    EXPECT_EQ(DIYFrm::SliderValue(1), dragged) << "the thumb no longer follows the pointer";
}

// ---- Track ----------------------------------------------------------------------------

TEST_F(ColourTool, AClickOnTheTrackPagesByTenTowardTheClick) {
    OpenTool();
    const struct {
        int from;
        bool rightOfThumb;
        int to;
    } cases[] = {{250, true, 255}, {100, false, 90}, {100, true, 110}, {5, false, 0}, {0, true, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        StartAt(1, c.from);
        const platform::RECT thumb = DIYFrm::ThumbRect(1);
        // Aims at the middle of the bare track on one side of the thumb. At 250 the thumb covers
        // 268 to 277, so the click lands at (277 + 279) / 2 = 278. There is no case for the left
        // side at 0, because no track is left there.
        const int x = c.rightOfThumb ? (thumb.right + kTrackRight) / 2 : (kTrackLeft + thumb.left) / 2;
        Click(QPoint(x, kSliderY[1]));
        EXPECT_EQ(DIYFrm::SliderValue(1), c.to);
        EXPECT_EQ(Component(Pane().TextColor, 1), c.to);
    }
}

TEST_F(ColourTool, HoldingTheTrackPagesUntilThePressedPointThenTheThumbFollowsCentred) {
    OpenTool();
    StartAt(1, 0);
    const QPoint pressed(210, kSliderY[1]);
    Press(pressed);
    platform::Timer& timer = DIYFrm::ArrowTimer();
    std::vector<int> values;
    // The cap of 40 ticks ends the test with a failure, not a hang, if the timer is never switched
    // off. Thirteen ticks are expected.
    for (int tick = 0; tick < 40 && timer.Enabled(); ++tick) {
        ASSERT_TRUE(timer.FireForTests());
        values.push_back(DIYFrm::SliderValue(1));
    }
    // The last tick goes back from 120 to 119 because the thumb is centred on the pointer: 210 -
    // 150 - 4 (half the thumb) = 56 pixels, and 56 x 255 / 120 = 119. From then on moves set the
    // value and the timer is off.
    const std::vector<int> expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 119};
    EXPECT_EQ(values, expected) << "pages of 10, then the thumb centred under the pointer";
    EXPECT_FALSE(timer.Enabled());
    const platform::RECT thumb = DIYFrm::ThumbRect(1);
    EXPECT_LE(std::abs((thumb.left + thumb.right) / 2 - pressed.x()), 1);

    Move(QPoint(230, kSliderY[1]), Qt::LeftButton);
    EXPECT_EQ(DIYFrm::SliderValue(1), 162) << "76 of 120 pixels: 161.5, a half to the even one";
    Release(QPoint(230, kSliderY[1]));
    EXPECT_EQ(DIYFrm::SliderValue(1), 162);
    Move(QPoint(260, kSliderY[1]));
    EXPECT_EQ(DIYFrm::SliderValue(1), 162) << "the release ended the drag";
}

// ---- Thumb -----------------------------------------------------------------------------

TEST_F(ColourTool, DraggingTheThumbPastEitherEndGivesTheEndAndLeavingTheWindowEndsTheDrag) {
    OpenTool();
    StartAt(2, 100);
    const platform::RECT thumb = DIYFrm::ThumbRect(2);
    // Four pixels in is the middle of the 9-pixel thumb. A press there starts a drag and not a
    // repeat, so the timer stays off.
    Press(QPoint(thumb.left + 4, kSliderY[2]));
    EXPECT_FALSE(DIYFrm::ArrowTimer().Enabled());
    // Both 295 and 3 lie beyond the ends of the track but still inside the window, so the drag
    // goes on and the value is held at the end. Only -6 is outside.
    Move(QPoint(295, kSliderY[2]), Qt::LeftButton);
    EXPECT_EQ(DIYFrm::SliderValue(2), 255);
    Move(QPoint(3, kSliderY[2]), Qt::LeftButton);
    EXPECT_EQ(DIYFrm::SliderValue(2), 0);
    EXPECT_EQ(Component(Pane().TextColor, 2), 0);
    Move(QPoint(-6, kSliderY[2]), Qt::LeftButton);
    Move(QPoint(220, kSliderY[2]), Qt::LeftButton);
    EXPECT_EQ(DIYFrm::SliderValue(2), 0) << "the drag ended when the pointer left the window";
    Release(QPoint(220, 20));
}

// ---- Number boxes ----------------------------------------------------------------------

TEST_F(ColourTool, TheNumberBoxesTakeDigitsOnlyAndBringEnterIntoTheRange) {
    OpenTool();
    // Each case starts from 50 with the box emptied. Letters are dropped as typed, an empty box
    // counts as 0, and a number too long even for 64 bits still comes out as 255. Nothing is
    // applied before Enter: "0050" matches the 50 still held, so the box is not rewritten, while
    // "007" changes the value and is shown as "7".
    const struct {
        const char* typed;
        QString shownBeforeEnter;
        int value;
        QString shownAfter;
    } cases[] = {
        {"1a2b", "12", 12, "12"},
        {"", "", 0, "0"},
        {"300", "300", 255, "255"},
        {"99999999999999999999", "99999999999999999999", 255, "255"},
        {"007", "007", 7, "7"},
        {"0050", "0050", 50, "0050"},  // the value held: the box keeps what was typed
        {"xyz", "", 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        StartAt(1, 50);
        DIYFrm::NumberBox(0)->SetText("");
        Type(0, c.typed);
        EXPECT_EQ(BoxText(0), c.shownBeforeEnter);
        Type(0, "\r");
        EXPECT_EQ(DIYFrm::SliderValue(1), c.value);
        EXPECT_EQ(Component(Pane().TextColor, 1), c.value);
        EXPECT_EQ(BoxText(0), c.shownAfter);
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

// ---- Options ------------------------------------------------------------------------------

TEST_F(ColourTool, EitherOptionSwitchesToTheOtherColourWithoutChangingThePane) {
    WriteSetting("TextColor1", QString::number(RGB(12, 34, 56)));
    WriteSetting("BkgColor1", QString::number(RGB(200, 150, 100)));
    OpenTool();
    const qint32 text = Pane().TextColor;
    const qint32 background = Pane().BkgColor;
    // The rows run in order, each starting from the mode the one before left. A click on either
    // option flips the mode, even on the option already chosen: a second click on the background
    // option returns to the text colour.
    const struct {
        QPoint option;
        int mode;
        const char* red;
    } clicks[] = {{kBackgroundOption, 1, "200"}, {kBackgroundOption, 0, "12"}, {kTextOption, 1, "200"}, {kBackgroundOption, 0, "12"}};
    for (const auto& c : clicks) {
        Click(c.option);
        EXPECT_EQ(TipsBas().DIYMode, c.mode);
        EXPECT_EQ(BoxText(0), c.red);
    }
    EXPECT_EQ(Pane().TextColor, text);
    EXPECT_EQ(Pane().BkgColor, background);
}

TEST_F(ColourTool, ABackgroundChangeIsPaintedAtOnceAndTheModeOutlivesTheWindow) {
    OpenTool();
    Click(kBackgroundOption);
    ASSERT_EQ(TipsBas().DIYMode, 1);
    // Kept for comparison: the pane has to get another brush along with the new colour value.
    const platform::HBRUSH before = Pane().Brush;
    for (int box = 0; box < 3; ++box) {
        DIYFrm::NumberBox(box)->SetText("");
        // Each Enter applies one component, so the pane passes through two mixed colours before it
        // reaches 7, 140, 90. In the image that is 0x078C5A with red in the high byte, whereas RGB
        // keeps red in the low byte.
        Type(box, QString::number(box == 0 ? 7 : box == 1 ? 140 : 90) + "\r");
    }
    EXPECT_EQ(Pane().BkgColor, qint32(RGB(7, 140, 90)));
    EXPECT_NE(Pane().Brush, before);
    const WindowRec& r = Pane();
    const QImage face = platform::DcImage(MainFrm::FormDc());
    int painted = 0;
    for (int y = r.Top + r.TitleHeight + 2; y < r.Top + r.Height - 2; ++y)
        for (int x = r.Left + 2; x < r.Left + r.Width - 20; ++x)
            if ((face.pixel(x, y) & 0xFFFFFF) == 0x078C5A) ++painted;
    // The same area as the loops scan: 2 pixels off the top, bottom and left, 20 off the right,
    // and the title left out. Half is enough because text covers part of the body.
    const int area = (r.Height - r.TitleHeight - 4) * (r.Width - 22);
    EXPECT_GT(painted, area / 2) << "the pane's body shows the new background";

    Click(kCloseButton);
    EXPECT_FALSE(DIYFrm::IsLoaded());
    // The mode is held in TipsBas and not in the window, so the reopened tool starts on the
    // background and shows its green, 140.
    OpenTool();
    EXPECT_EQ(TipsBas().DIYMode, 1);
    EXPECT_EQ(BoxText(1), "140");
}

TEST_F(ColourTool, ATextColourChangeRedrawsTheText) {
    OpenTool();
    for (int box = 0; box < 3; ++box) {
        DIYFrm::NumberBox(box)->SetText("");
        Type(box, QString(box == 0 ? "255" : "0") + "\r");
    }
    EXPECT_EQ(Pane().TextColor, qint32(RGB(255, 0, 0)));
    const WindowRec& r = Pane();
    const QImage face = platform::DcImage(MainFrm::FormDc());
    int red = 0;
    for (int y = r.Top; y < r.Top + r.Height; ++y)
        for (int x = r.Left; x < r.Left + r.Width; ++x)
            if ((face.pixel(x, y) & 0xFFFFFF) == 0xFF0000) ++red;
    // Only pixels of exactly pure red count, and letter strokes cover little of the pane, so the
    // bound is low.
    EXPECT_GT(red, 20);
}

// Two panes are set up with colours that differ in each component. ActiveWin is changed before
// SetActiveWindow is called, and the tool must then show the colour of the pane now active,
// without being reopened.
TEST_F(ColourTool, MakingAnotherPaneActiveLoadsItsColour) {
    WriteSetting("DisplayMode", "2");
    WriteSetting("WinClosed2", "False");
    WriteSetting("TextColor1", QString::number(RGB(1, 2, 3)));
    WriteSetting("TextColor2", QString::number(RGB(201, 202, 203)));
    OpenTool();
    ASSERT_EQ(WindowBas().WinCount, 2);
    WindowBas().ActiveWin = 1;
    MainFrm::SetActiveWindow(1, false);
    EXPECT_EQ(BoxText(0), "1");
    WindowBas().ActiveWin = 2;
    MainFrm::SetActiveWindow(1, false);
    MainFrm::SetActiveWindow(2, false);
    EXPECT_EQ(BoxText(0), "201");
    EXPECT_EQ(DIYFrm::SliderValue(3), 203);
}

// ---- Opening and closing --------------------------------------------------------------------

TEST_F(ColourTool, TheToolbarButtonTogglesTheToolWhichSitsBesideIt) {
    OpenTool();
    QWidget* tool = DIYFrm::Form();
    QWidget* main = MainFrm::Widget();
    const QRect button = MainFrm::ImgButnRect(19);
    // The button's rectangle is relative to the main window, so the window's own position is
    // added. At 15 twips to the pixel, 40 twips are 2.67, rounded to 3, and 20 twips are 1.33,
    // rounded to 1.
    EXPECT_EQ(tool->x() + tool->width(), main->x() + button.left() - 3) << "40 twips left of the button";
    EXPECT_EQ(tool->y() + tool->height(), main->y() + main->height() - 1) << "20 twips above the bottom";
    MainFrm::ImgButnClick(19);
    EXPECT_FALSE(DIYFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// Esc reaches the window that has the keyboard, as the window system sends it.
void UserEsc(QWidget* window) { fixture::UserKey(window, Qt::Key_Escape, QString(QChar(27))); }

TEST_F(ColourTool, EscWithTheKeyboardInItsNumberBoxClosesItAndEscThenReachesTheMainWindow) {
    OpenTool();
    // The tool must be the active window, with the events for that processed, before its box can
    // hold the keyboard; the check below confirms it before Esc is sent.
    DIYFrm::Form()->activateWindow();
    QApplication::processEvents();
    DIYFrm::NumberBox(0)->SetFocus();
    ASSERT_EQ(fixture::KeyboardTarget(DIYFrm::Form()), DIYFrm::NumberBox(0)->Widget());
    UserEsc(DIYFrm::Form());
    EXPECT_FALSE(DIYFrm::IsLoaded()) << "one Esc closes it";
    ASSERT_TRUE(MainFrm::IsLoaded());
    // The target is asked of Qt after the tool has closed, so the second Esc goes where a real key
    // press would go.
    QWidget* keys = QApplication::activeWindow();
    ASSERT_EQ(keys, MainFrm::Widget()) << "the keyboard back with the main window";
    UserEsc(keys);
    EXPECT_FALSE(MainFrm::IsLoaded()) << "the next Esc works there: nothing open, it quits";
}

TEST_F(ColourTool, EscInTheMainWindowClosesIt) {
    OpenTool();
    // Sent directly to the main window while the tool is still open. This one Esc must close the
    // tool and go no further: the main window stays loaded.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(MainFrm::Widget(), &esc);
    EXPECT_FALSE(DIYFrm::IsLoaded()) << "left loaded behind Esc it would take every later Esc";
    EXPECT_TRUE(MainFrm::IsLoaded());
}

}  // namespace
