// The main window's toolbar driven on the real window, headless: the tool
// windows exclude each other, the busy flag, maximise and restore, the mark,
// colour, display-mode, undo and help buttons, the hover look and tooltips.
#include "tests/mainwindow_input/InputFixture.h"

#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkFrm.h"
#include "annotations/ColorBas.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "export/ExportFrm.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/DIYFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/TipsFrm.h"
#include "mainwindow/UndoBas.h"
#include "navigation/SelBibleBas.h"
#include "navigation/SelBibleFrm.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using fixture::WaitFor;

// Ties a tool window to the button that toggles it. The function pointer lets the tests ask
// whether the window is loaded without naming its class.
struct ToolWindow {
    int butn;
    const char* name;
    bool (*isLoaded)();
};

// The windows that exclude each other, the About box among them. LoadedToolWindows reports in this
// order, and a window left out here would go unnoticed by the tests that expect none open.
const ToolWindow kToolWindows[] = {
    {0, "AboutFrm", AboutFrm::IsLoaded},         {7, "SelBibleFrm", SelBibleFrm::IsLoaded},
    {8, "FindFrm", FindFrm::IsLoaded},           {10, "BookMarkFrm", BookMarkFrm::IsLoaded},
    {11, "ExportFrm", ExportFrm::IsLoaded},      {12, "SelNotePadFrm", SelNotePadFrm::IsLoaded},
    {15, "MarkColorFrm", MarkColorFrm::IsLoaded}, {18, "TipsFrm", TipsFrm::IsLoaded},
    {19, "DIYFrm", DIYFrm::IsLoaded},
};

// Returns the names of all loaded windows, so comparing with a list of one name proves both that
// this window is open and that no other in the table is.
QStringList LoadedToolWindows() {
    QStringList loaded;
    for (const ToolWindow& t : kToolWindows)
        if (t.isLoaded()) loaded << t.name;
    return loaded;
}

// The display modes run 1, 2, 3, 4, 1 panes.
int NextMode(int count) { return count % 4 + 1; }

// The alpha byte is forced to 255 because Face() gives opaque RGB32 pixels; without it equal
// colours could compare as different.
QRgb PixelOf(int picture, int x, int y) { return platform::LoadResPicture(picture).pixel(x, y) | 0xFF000000u; }

// Offers two ways to press a button: ClickButn calls the button's handler directly, while ClickAt
// sends mouse events to whatever control lies under a point. Tests about where a click lands, or
// about the pointer, need the second.
class Toolbar : public fixture::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // UI texts 0..160 as "U<code>".
        QStringList texts;
        // Each text names its own code, so a tooltip "U21" proves that text 21 was chosen. The
        // range reaches 160 because the tooltip of button 14 uses that code.
        for (int code = 0; code <= 160; ++code) texts << QString("U%1").arg(code);
        TextTables().UiStrings = texts;
    }
    void TearDown() override {
        // The help test's opener refers to a local list of that test, which is already gone by
        // now, so the opener must be removed before anything else runs.
        platform::SetDesktopOpenerForTests(nullptr);
        InputTest::TearDown();
    }

    // A click on a button, then the events until the program is idle again
    // (a tool window clears the busy flag at its first activation).
    static void ClickButn(int butn) {
        // A failed wait ends only this helper; the calling test goes on and its own checks then
        // fail too.
        MainFrm::ImgButnClick(butn);
        ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; })) << "button " << butn;
    }

    // The control under a client point of the main window (the window itself
    // where no control is).
    static QWidget* ControlAt(QPoint p) {
        // childAt gives null where no child lies, and the window itself is then the receiver.
        QWidget* window = MainFrm::Widget();
        QWidget* control = window->childAt(p);
        return control ? control : window;
    }
    static void SendTo(QWidget* to, QEvent::Type type, QPoint windowPoint, Qt::MouseButton button,
                       Qt::MouseButtons held) {
        // Qt expects the position in the receiver's own coordinates, so the window point is mapped
        // first. sendEvent delivers at once, so the effect can be checked on return.
        const QPoint local = to->mapFrom(MainFrm::Widget(), windowPoint);
        QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    // The mouse moved onto a client point, as the platform delivers it.
    static void MoveTo(QPoint p) { SendTo(ControlAt(p), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    static void HoverButn(int butn) { MoveTo(MainFrm::ImgButnRect(butn).center()); }
    // A move, press and release of the left button at a client point; without
    // the move when the pointer already rests there (the window came up under it).
    static void ClickAt(QPoint p, bool moveFirst = true) {
        // The window is checked again after the move and after the press, since either handler may
        // have unloaded it and Widget() would then be of no use. The receiver is looked up afresh
        // for the release, because the press may have hidden or replaced the control.
        if (moveFirst) MoveTo(p);
        if (!MainFrm::IsLoaded()) return;
        QWidget* to = ControlAt(p);
        SendTo(to, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        if (!MainFrm::IsLoaded()) return;
        SendTo(ControlAt(p), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }

    // The picture a button carries while it shows its hover look; the tests read a null picture as
    // the normal look. Button 13 never carries one, as the window paints it.
    static const QImage& ButnPicture(int butn) { return MainFrm::State().ImgButn[size_t(butn)]->Picture(); }
    // Renders the window with its controls into an image, converted to RGB32 so that its pixels
    // compare with those of PixelOf.
    static QImage Face() { return MainFrm::Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // A selection of the first words of pane 1's first line.
    static void SelectInPane1() {
        // Sets just the pane, the line and the span from x 0 to 40. The other fields keep their
        // values, so the caller resets the selection first.
        TextSelection& sel = WindowBas().CurSelection;
        sel.Win = 1;
        sel.AnchorLine = sel.CurLine = 1;
        sel.FirstFromX = sel.LastFromX = 0;
        sel.FirstToX = sel.LastToX = 40;
    }
};

// ---- Tool windows ---------------------------------------------------------------

TEST_F(Toolbar, EachToolButtonOpensItsWindowClosingAnyOtherAndASecondClickClosesIt) {
    // Goes through every ordered pair of different windows, 9 times 8 = 72. Each pair ends with
    // nothing open, which is what the next pair starts from.
    ShowAndActivate();
    for (const ToolWindow& open : kToolWindows) {
        for (const ToolWindow& press : kToolWindows) {
            // A button pressed on its own window is left to the last click of each pair, which
            // must close it.
            if (press.butn == open.butn) continue;
            ClickButn(open.butn);
            ASSERT_EQ(LoadedToolWindows(), QStringList{open.name});
            ClickButn(press.butn);
            EXPECT_EQ(LoadedToolWindows(), QStringList{press.name})
                << press.name << "'s button with " << open.name << " open";
            ClickButn(press.butn);
            EXPECT_EQ(LoadedToolWindows(), QStringList()) << press.name << "'s button again closes it";
        }
    }
}

// Tries the buttons that open no window of their own, first with the About box open and then with
// SelBibleFrm. The box must go each time; SelBibleFrm goes only for the cases marked so.
TEST_F(Toolbar, EveryButtonClosesTheAboutBoxButOnlySomeCloseTheToolWindows) {
    struct Case {
        int butn;
        bool closesToolWindows;
    };
    const Case cases[] = {{1, false}, {3, true}, {9, true}, {16, false}, {17, false}};
    ShowAndActivate();
    for (const Case& c : cases) {
        ClickButn(0);
        ASSERT_TRUE(AboutFrm::IsLoaded());
        ClickButn(c.butn);
        EXPECT_FALSE(AboutFrm::IsLoaded()) << "button " << c.butn;

        ClickButn(7);
        ASSERT_TRUE(SelBibleFrm::IsLoaded());
        ClickButn(c.butn);
        EXPECT_EQ(SelBibleFrm::IsLoaded(), !c.closesToolWindows) << "button " << c.butn;
        // A window left open is closed here, or the next round's click on button 7 would close it
        // instead of opening it.
        if (SelBibleFrm::IsLoaded()) ClickButn(7);
    }
}

// Calls ImgButnClick and not ClickButn, which would wait until the flag had fallen and so hide the
// busy span. Each button in turn also closes the window opened by the one before.
TEST_F(Toolbar, OpeningARealToolWindowLeavesTheProgramBusyUntilItsFirstActivation) {
    ShowAndActivate();
    for (int butn : {7, 18, 19}) {
        MainFrm::ImgButnClick(butn);
        EXPECT_EQ(MainBas().BusyFlag, -1) << "button " << butn << ": no second command before the window is up";
        EXPECT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; })) << "button " << butn;
        EXPECT_FALSE(platform::IsHourglassOn());
    }
}

// ---- The busy flag ------------------------------------------------------------------

TEST_F(Toolbar, WhileBusyNoButtonDoesAnythingAndNoHoverShows) {
    // The view and colours are noted while idle, then every button is hovered and pressed with the
    // flag up, and the same values are compared at the end.
    ShowAndActivate();
    const QStringList view = View();
    const qint32 textColour = PaneAt(1).FontColorId;
    const qint32 backColour = PaneAt(1).BkgColorId;
    MainBas().BusyFlag = -1;
    for (int butn = 0; butn <= 19; ++butn) {
        HoverButn(butn);
        MainFrm::ImgButnClick(butn);
        // Fatal, because the exit button is among those pressed: if it acted, the window would be
        // gone and the lines below could not read its state.
        ASSERT_TRUE(MainFrm::IsLoaded()) << "button " << butn;
        EXPECT_EQ(MainBas().BusyFlag, -1) << "button " << butn;
        EXPECT_EQ(MainFrm::State().HotButn, -1) << "button " << butn;
        EXPECT_TRUE(ButnPicture(butn).isNull()) << "button " << butn;
    }
    // Runs the waiting events, so that work a button had merely put off would show in the checks
    // below.
    fixture::InputTest::Pump();
    EXPECT_EQ(LoadedToolWindows(), QStringList());
    EXPECT_EQ(SettingsBas().Maximized, -1);
    EXPECT_FALSE(MainFrm::Widget()->isMinimized());
    EXPECT_EQ(View(), view);
    EXPECT_EQ(PaneAt(1).FontColorId, textColour);
    EXPECT_EQ(PaneAt(1).BkgColorId, backColour);
    // Lowered by hand, since nothing else in this test would end the busy span.
    MainBas().BusyFlag = 0;
}

// ---- Maximise and restore --------------------------------------------------------

TEST_F(Toolbar, MaximiseAndRestoreCloseThePopUpsAndForgetThePlacesButTheTips) {
    struct Step {
        int maximized;
        const char* tip;
        int hoverPicture;
    };
    // The window starts maximised (-1), so the first press restores it (0) and the second
    // maximises it again. The tip and the hover picture name what the next press would do, and so
    // change with the state.
    const Step steps3[] = {{0, "U21", 318}, {-1, "U3", 317}};
    ShowAndActivate();
    for (const Step& step : steps3) {
        // Every place gets a value of its own before each press, so a zero found afterwards is the
        // press's doing. The tips window's 600 and 700 are the counter-check: they must survive.
        SelBibleBas().SelBibleFrmLeft = 4500;
        TipsBas().DIYFrmLeft = 3000;
        TipsBas().DIYFrmTop = 2000;
        TipsBas().TipsFrmLeft = 600;
        TipsBas().TipsFrmTop = 700;
        FindFrm::FindFrmPlace() = {1500, 1200};
        ExportFrm::ExportFrmPlace() = {1500, 1200};
        BookMarkBas().BookMarkFrmLeft = 1500;
        BookMarkBas().BookMarkFrmTop = 1200;
        SelNotePadFrm::Place().SelNotePadFrmLeft = 1500;
        SelNotePadFrm::Place().SelNotePadFrmTop = 1200;
        MarkColorFrm::Place().MarkColorFrmLeft = 1500;
        MarkColorFrm::Place().MarkColorFrmTop = 1200;
        // Gives the press an open window to close, and the hover below gives it a look to take
        // away.
        ClickButn(19);
        ASSERT_TRUE(DIYFrm::IsLoaded());
        HoverButn(3);
        ASSERT_FALSE(ButnPicture(3).isNull());
        TakeSteps();

        // Called directly, without running events afterwards: the flag must already be down when
        // the handler returns.
        MainFrm::ImgButnClick(3);
        EXPECT_EQ(SettingsBas().Maximized, step.maximized);
        EXPECT_EQ(MainBas().BusyFlag, 0);
        EXPECT_EQ(LoadedToolWindows(), QStringList());
        // The forgotten place of this window is -1000, where the other windows use 0.
        EXPECT_EQ(SelBibleBas().SelBibleFrmLeft, -1000);
        EXPECT_EQ(TipsBas().DIYFrmLeft, 0);
        EXPECT_EQ(TipsBas().DIYFrmTop, 0);
        EXPECT_EQ(TipsBas().TipsFrmLeft, 600) << "the tips window keeps its place";
        EXPECT_EQ(TipsBas().TipsFrmTop, 700);
        EXPECT_EQ(FindFrm::FindFrmPlace().FindFrmLeft, 0);
        EXPECT_EQ(FindFrm::FindFrmPlace().FindFrmTop, 0);
        EXPECT_EQ(ExportFrm::ExportFrmPlace().ExportFrmLeft, 0);
        EXPECT_EQ(ExportFrm::ExportFrmPlace().ExportFrmTop, 0);
        EXPECT_EQ(BookMarkBas().BookMarkFrmLeft, 0);
        EXPECT_EQ(BookMarkBas().BookMarkFrmTop, 0);
        EXPECT_EQ(SelNotePadFrm::Place().SelNotePadFrmLeft, 0);
        EXPECT_EQ(SelNotePadFrm::Place().SelNotePadFrmTop, 0);
        EXPECT_EQ(MarkColorFrm::Place().MarkColorFrmLeft, 0);
        EXPECT_EQ(MarkColorFrm::Place().MarkColorFrmTop, 0);
        // The pointer has not moved since the hover, so the handler itself must have cleared the
        // hot button, its picture and the hand pointer.
        EXPECT_EQ(MainFrm::State().HotButn, -1);
        EXPECT_TRUE(ButnPicture(3).isNull());
        EXPECT_EQ(MainFrm::State().form->FormCursor(), platform::kFormCursorNormal);
        EXPECT_EQ(MainFrm::ImgButnToolTip(3), step.tip);
        HoverButn(3);
        EXPECT_EQ(ButnPicture(3), platform::LoadResPicture(step.hoverPicture));
        // A point with no button under it, so the next round's hover starts from the normal look.
        MoveTo({400, 300});
    }
}

// Restoring brings the window back at its normal size centred on the screen,
// wherever it stood before it was maximised.
TEST_F(Toolbar, RestoreCentresTheWindowOnTheScreen) {
    // Maximises the window, plants a remembered place and restores it. Both cases must end at the
    // same centred spot, which shows that the planted place has no influence.
    ShowAndActivate();
    const std::optional<QRect> screen = platform::ScreenRect();
    ASSERT_TRUE(screen.has_value());
    struct Case {
        const char* what;
        int left, top;  // pixels
    };
    const Case cases[] = {{"the screen's corner", 0, 0}, {"off to the right and down", 60, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second round begins with the window restored by the first, so it is maximised again,
        // and this comes before the places are written lest the press change them.
        if (SettingsBas().Maximized == 0) MainFrm::ImgButnClick(3);
        ASSERT_EQ(SettingsBas().Maximized, -1);
        SettingsBas().NormalWidth = 640;
        SettingsBas().NormalHeight = 480;
        // Places are kept in twips, 15 to the pixel, while the size is in pixels: 60 and 40 pixels
        // become 900 and 600.
        SettingsBas().NormalLeft = c.left * 15;
        SettingsBas().NormalTop = c.top * 15;
        MainFrm::ImgButnClick(3);
        ASSERT_EQ(SettingsBas().Maximized, 0);
        const QRect placed = MainFrm::Widget()->geometry();
        EXPECT_EQ(placed.size(), QSize(640, 480));
        EXPECT_NEAR(placed.left(), screen->left() + (screen->width() - 640) / 2, 1);
        EXPECT_NEAR(placed.top(), screen->top() + (screen->height() - 480) / 2, 1);
        // In twips again, with one pixel of tolerance. On a screen 1024 pixels wide this is (1024
        // - 640) * 15 / 2 = 2880, or 192 pixels.
        EXPECT_NEAR(SettingsBas().NormalLeft, (screen->width() - 640) * 15 / 2, 15) << "the place is remembered";
    }
}

TEST_F(Toolbar, TheWindowButtonsTakeTheMouseOnlyOverTheirPictures) {
    ShowAndActivate();
    // Button numbers with their pictures. The button's rectangle must have exactly the picture's
    // size, or it would take clicks on bare ground beside it.
    const int pictures[][2] = {{1, 302}, {2, 303}, {3, 317}, {4, 304}};
    for (const auto& p : pictures)
        EXPECT_EQ(MainFrm::ImgButnRect(p[0]).size(), platform::LoadResPicture(p[1]).size()) << "button " << p[0];
    // Below the exit picture lies the bare left bar: a click there is no exit,
    // even with no move before it that could have shown the hover picture.
    const QRect exit = MainFrm::ImgButnRect(4);
    // Measured from the picture and not from the rectangle, so a rectangle that is too tall cannot
    // move the test point down with it.
    const int pictureBottom = exit.top() + platform::LoadResPicture(304).height();
    ClickAt({exit.center().x(), pictureBottom + 20}, false);
    ASSERT_TRUE(MainFrm::IsLoaded());
    // The counterpart: the same column, but over the picture, does quit. ClickAt stops by itself
    // once the window is gone.
    ClickAt(exit.center());
    EXPECT_FALSE(MainFrm::IsLoaded());
}

// ---- Undo, redo, display mode -------------------------------------------------------

TEST_F(Toolbar, UndoThatEmptiesTheStackLeavesTheNormalPointerWhereTheButtonWas) {
    struct Undo {
        bool buttonStays;
        int cursorAfter;
    };
    // Two title clicks give two undo points. The first undo leaves one, so the button and its hand
    // pointer stay; the second takes the last, and the button goes.
    const Undo undos[] = {{true, MainFrm::kHandCursor}, {false, platform::kFormCursorNormal}};
    ShowAndActivate();
    UseSmallBookTable();
    ClickTitleArrow(1, 6);
    ClickTitleArrow(1, 6);
    for (const Undo& u : undos) {
        ASSERT_TRUE(MainFrm::ImgButnVisible(5));
        HoverButn(5);
        ASSERT_EQ(MainFrm::State().form->FormCursor(), MainFrm::kHandCursor);
        // No mouse move follows the click, so the pointer shape checked below was set by the undo
        // itself.
        ClickAt(MainFrm::ImgButnRect(5).center());
        EXPECT_EQ(MainFrm::ImgButnVisible(5), u.buttonStays);
        EXPECT_EQ(MainFrm::State().form->FormCursor(), u.cursorAfter);
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

TEST_F(Toolbar, DisplayModeWithSearchResultsOnlyLeavesThemAndTheNextPressSwitches) {
    struct Case {
        bool viewBeforeSearch;  // an undo point was recorded before the search
        bool modeSteps;         // by the first press
    };
    // With a view to return to, the first press only takes the results away and brings that view
    // back. Without one there is nothing to restore, so the same press also moves on to the next
    // mode.
    const Case cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        ShowAndActivate();
        UseSmallBookTable();
        const QStringList reading = View();
        const int startCount = WindowBas().WinCount;
        if (c.viewBeforeSearch) ClickTitleArrow(1, 6);  // the search moved on from the reading view
        // The state of shown search results is set by hand; no search runs.
        FindBas().FindResultShown = -1;
        FindBas().FindSavedKind = "BIBLE";
        ClickButn(9);
        EXPECT_EQ(FindBas().FindResultShown, 0);
        EXPECT_EQ(WindowBas().WinCount, c.modeSteps ? NextMode(startCount) : startCount);
        if (c.viewBeforeSearch) {
            EXPECT_EQ(View(), reading) << "the view before the search is back";
            EXPECT_EQ(UndoBas().RedoTop, -1);
        }
        // Counted anew, because the second case has already stepped once: starting from 1 pane it
        // goes to 2 and then 3, and from 4 it would wrap to 1.
        const int count = WindowBas().WinCount;
        ClickButn(9);
        EXPECT_EQ(WindowBas().WinCount, NextMode(count));
        // Undo and search state outlive the window, so they are reset too; otherwise the second
        // case would find the first one's undo point.
        fixture::UnloadMainWindow();
        ResetUndoBasForTests();
        ResetFindBasForTests();
    }
}

// ---- Mark colour ---------------------------------------------------------------------

TEST_F(Toolbar, TheMarkButtonColoursTheSelectionOrOpensThePalette) {
    struct Case {
        const char* activeKind;
        bool selection;
        bool paletteOpen;
        bool paletteAfter;
        QStringList steps;  // the applying that runs
        bool selectionKept;
    };
    // In a BIBLE pane the button toggles the palette when nothing is selected, and colours the
    // selection and drops it when something is. In the other kinds tried here it opens no palette,
    // applies nothing and leaves a selection alone.
    const Case cases[] = {
        {"BIBLE", false, false, true, {}, false},
        {"BIBLE", false, true, false, {}, false},
        // The palette applies the colour itself, and reads its list of marks again.
        {"BIBLE", true, true, true, {"MarkColorFrm.MarkHighLightContent", "ApplyMarkColor"}, false},
        {"BIBLE", true, false, false, {"ApplyMarkColor"}, false},
        {"SEARCH", true, false, false, {}, true},
        {"OUTLINE", false, false, false, {}, false},
    };
    ShowAndActivate();
    // A fixed index, so the applied colour can be compared with MarkColors[5] below.
    ColorBas().CurMarkColor = 5;
    for (const Case& c : cases) {
        if (c.paletteOpen) ClickButn(15);
        ASSERT_EQ(MarkColorFrm::IsLoaded(), c.paletteOpen);
        WindowBas().CurSelection = TextSelection();
        if (c.selection) SelectInPane1();
        // The pane only pretends to be of the case's kind during the press. Its real kind is put
        // back before any check can end the round.
        const QString kind = PaneAt(1).Nature;
        PaneAt(1).Nature = c.activeKind;
        // Drops the steps recorded while the palette was being opened, so that only those of the
        // press are read below.
        TakeSteps();

        // An opened palette ends the busy span at its first activation.
        ClickButn(13);
        PaneAt(1).Nature = kind;
        const QString context = QString("%1 selection %2 palette %3").arg(c.activeKind).arg(c.selection).arg(c.paletteOpen);
        EXPECT_EQ(MainBas().BusyFlag, 0) << context.toStdString();
        EXPECT_EQ(MarkColorFrm::IsLoaded(), c.paletteAfter) << context.toStdString();
        // Other steps may be recorded as well; only the two that apply a colour are compared, in
        // their order.
        const QStringList applied =
            TakeSteps().filter(QRegularExpression("^(ApplyMarkColor|MarkColorFrm.MarkHighLightContent)$"));
        EXPECT_EQ(applied, c.steps) << context.toStdString();
        EXPECT_EQ(WindowBas().CurSelection.Win == 1, c.selectionKept) << context.toStdString();
        if (c.steps.contains("ApplyMarkColor"))
            EXPECT_EQ(WindowBas().CurSelection.Color, ColorBas().MarkColors[5]) << "the current colour was applied";
        // Closes a palette the press opened or left open, so the next case decides for itself
        // whether it begins with one.
        if (MarkColorFrm::IsLoaded()) ClickButn(15);
    }
}

// ---- Next text and background colour ---------------------------------------------------

TEST_F(Toolbar, NextColourStepsWithWrapAndTheColourToolFollowsOnlyItsOwnKind) {
    struct Case {
        int butn;
        int toolMode;  // DIYMode: 0 text colour, 1 background
        int idBefore;
        int idAfter;
        bool toolFollows;
    };
    // Ids run from 1 to 4 and wrap, so 4 goes to 1. The tool follows when its mode matches the
    // button, 16 with mode 0 or 17 with mode 1; the third row of each group has them crossed.
    const Case cases[] = {
        {16, 0, 1, 2, true}, {16, 0, 4, 1, true}, {16, 1, 2, 3, false},
        {17, 1, 3, 4, true}, {17, 1, 4, 1, true}, {17, 0, 1, 2, false},
    };
    ShowAndActivate();
    // Opened once for all cases; the last check of each round relies on the colour buttons not
    // closing it.
    ClickButn(19);
    ASSERT_TRUE(DIYFrm::IsLoaded());
    for (const Case& c : cases) {
        WindowRec& r = PaneAt(WindowBas().ActiveWin);
        const bool text = c.butn == 16;
        (text ? r.FontColorId : r.BkgColorId) = c.idBefore;
        TipsBas().DIYMode = c.toolMode;
        // Brings the sliders to the planted mode before they are noted, so any later difference
        // comes from the press.
        DIYFrm::SetCurColor();
        const int sliderBefore[3] = {DIYFrm::SliderValue(1), DIYFrm::SliderValue(2), DIYFrm::SliderValue(3)};

        ClickButn(c.butn);
        const qint32 id = text ? r.FontColorId : r.BkgColorId;
        const platform::COLORREF colour = platform::COLORREF(text ? r.TextColor : r.BkgColor);
        EXPECT_EQ(id, c.idAfter) << "button " << c.butn << " from " << c.idBefore;
        EXPECT_EQ(colour, (text ? WindowBas().TextColors : WindowBas().BackColors)[size_t(c.idAfter)]);
        // A COLORREF keeps red in its lowest byte, then green, then blue: 0x00C08040 gives 64, 128
        // and 192 for sliders 1, 2 and 3.
        const int want[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
        for (int slider = 1; slider <= 3; ++slider) {
            // Where the tool shows the other kind of colour, its sliders must stand exactly as
            // before the press.
            EXPECT_EQ(DIYFrm::SliderValue(slider), c.toolFollows ? want[slider - 1] : sliderBefore[slider - 1])
                << "button " << c.butn << " mode " << c.toolMode << " slider " << slider;
        }
        EXPECT_TRUE(DIYFrm::IsLoaded()) << "the colour buttons leave the tool open";
    }
}

// ---- Help --------------------------------------------------------------------------

TEST_F(Toolbar, HelpShowsTheHelpFileWhenThereIsOneAndOtherwiseNothing) {
    QStringList opened;
    platform::SetDesktopOpenerForTests([&opened](const QString& path) {
        opened << path;
        return true;
    });
    const QString file = folder.Data() + "vorla.chm";
    // An empty file is enough, since the recorder takes the path and nothing reads the contents.
    QFile help(file);
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    struct Case {
        QString helpFile;
        QStringList wantOpened;
    };
    // An empty path means no help file: the press must open nothing and still leave the program
    // idle. With a path, exactly that path is opened, once.
    const Case cases[] = {{QString(), {}}, {file, {file}}};
    ShowAndActivate();
    for (const Case& c : cases) {
        opened.clear();
        // Set after the window is up, so the press must read the path when it happens.
        MainBas().HelpFile = c.helpFile;
        ClickAt(MainFrm::ImgButnRect(1).center());
        EXPECT_EQ(opened, c.wantOpened);
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

// ---- Hover and tooltips ------------------------------------------------------------

TEST_F(Toolbar, MovingStraightFromButtonToButtonRestoresTheFirstLook) {
    ShowAndActivate();
    struct Case {
        int butn;
        int picture;
    };
    // Each button with its hover picture. Button 13 is missing because it has no picture of its
    // own and is checked separately below.
    const Case cases[] = {{0, 629}, {1, 302}, {2, 303}, {4, 304},  {7, 307},  {8, 308},  {9, 309},
                          {10, 310}, {11, 311}, {12, 312}, {14, 314}, {15, 315}, {16, 607}, {17, 608},
                          {18, 614}, {19, 613}, {3, 317}};
    int previous = -1;
    // The pointer goes from button to button without touching bare ground between, so entering one
    // button must itself clear the one before.
    for (const Case& c : cases) {
        HoverButn(c.butn);
        EXPECT_EQ(MainFrm::State().HotButn, c.butn);
        EXPECT_EQ(ButnPicture(c.butn), platform::LoadResPicture(c.picture)) << "button " << c.butn;
        EXPECT_EQ(MainFrm::State().form->FormCursor(), MainFrm::kHandCursor);
        if (previous >= 0) EXPECT_TRUE(ButnPicture(previous).isNull()) << "button " << previous;
        previous = c.butn;
    }
    // The mark button is painted by the window: its look under the mouse,
    // and the normal look with the swatch back once the mouse moves on.
    const QPoint mark = MainFrm::ImgButnRect(13).topLeft();
    HoverButn(13);
    EXPECT_TRUE(ButnPicture(previous).isNull());
    // Picture 313 is the look under the mouse and 609 the normal one; a single pixel near the
    // corner, clear of the swatch, tells them apart.
    EXPECT_EQ(Face().pixel(mark + QPoint(1, 1)), PixelOf(313, 1, 1));
    HoverButn(12);
    EXPECT_EQ(Face().pixel(mark + QPoint(1, 1)), PixelOf(609, 1, 1));
    const QRgb swatch = ColorBas().MarkColors[size_t(ColorBas().CurMarkColor)];
    // Mark colours have red in the low byte while QRgb has it in the high one, so the colour is
    // rebuilt from its parts. The mask leaves alpha out of the comparison.
    EXPECT_EQ(Face().pixel(mark + QPoint(3, 17)) & 0xFFFFFF,
              qRgb(platform::GetRValue(swatch), platform::GetGValue(swatch), platform::GetBValue(swatch)) & 0xFFFFFF);
    MoveTo({400, 300});
    EXPECT_EQ(MainFrm::State().HotButn, -1);
    EXPECT_TRUE(ButnPicture(12).isNull());
}

// The window's own mouse move does nothing while the program is busy, the
// toolbar's hover look included: it goes with the first move once idle.
TEST_F(Toolbar, WhileBusyAMoveOverTheWindowLeavesAButtonsHoverLook) {
    ShowAndActivate();
    // One button that carries a hover picture and the one that the window paints.
    const int cases[] = {7, 13};
    for (const int butn : cases) {
        SCOPED_TRACE(butn);
        HoverButn(butn);
        ASSERT_EQ(MainFrm::State().HotButn, butn);
        MainBas().BusyFlag = -1;
        // Neither the move nor the direct call may clear the hot button while the flag is up. The
        // same move is repeated below with the flag down and must then succeed.
        MoveTo({400, 300});
        MainFrm::PassedMouseMove();
        EXPECT_EQ(MainFrm::State().HotButn, butn);
        // Button 13 has no picture even when hot, so only HotButn can show its state.
        if (butn != 13) EXPECT_FALSE(ButnPicture(butn).isNull());
        MainBas().BusyFlag = 0;
        MoveTo({400, 300});
        EXPECT_EQ(MainFrm::State().HotButn, -1);
        EXPECT_TRUE(ButnPicture(butn).isNull());
    }
}

TEST_F(Toolbar, EveryButtonsTooltipIsItsUiTextAndTheMaximiseTipFollowsTheState) {
    struct Case {
        int butn;
        const char* tip;
    };
    // Up to button 13 the text code is the button's number; from 14 on each has a code of its own.
    // Button 3 is listed with U3, its tip while maximised, which is how the window starts.
    const Case cases[] = {{0, "U0"},    {1, "U1"},    {2, "U2"},    {3, "U3"},     {4, "U4"},
                          {5, "U5"},    {6, "U6"},    {7, "U7"},    {8, "U8"},     {9, "U9"},
                          {10, "U10"},  {11, "U11"},  {12, "U12"},  {13, "U13"},   {14, "U160"},
                          {15, "U48"},  {16, "U128"}, {17, "U129"}, {18, "U134"},  {19, "U135"}};
    ShowAndActivate();
    for (const Case& c : cases) EXPECT_EQ(MainFrm::ImgButnToolTip(c.butn), c.tip) << "button " << c.butn;
    MainFrm::ImgButnClick(3);
    // Setting all the tips again must look at the state and not return button 3 to U3. The loop
    // after it checks that the other buttons' tips did not change with the state.
    MainFrm::SetImgButnToolTips();
    EXPECT_EQ(MainFrm::ImgButnToolTip(3), "U21") << "set again while not maximised";
    for (const Case& c : cases)
        if (c.butn != 3) EXPECT_EQ(MainFrm::ImgButnToolTip(c.butn), c.tip) << "button " << c.butn;
}

}  // namespace
