// The tool windows opened from the toolbar of the real main window, on the
// built data, driven by synthetic moves, clicks and keys: a window that the
// main window's Esc hid comes back with one press of its button; the busy
// span of an opening ends without a window activation; a move over the
// chooser drops the main window's hover look; captions painted again look as
// they did the first time; and the chooser's bottom line keeps its options
// apart in both scripts.
#include "annotations/BookMarkFrm.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "export/ExportFrm.h"
#include "mainwindow/DIYFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/MainFrmState.h"
#include "mainwindow/TipsFrm.h"
#include "navigation/SelBibleBas.h"
#include "navigation/SelBibleFrm.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

using fixture::SendMouse;
using fixture::WaitFor;

// The control under a client point of the main window (the window itself
// where there is none).
QWidget* ControlAt(QPoint p) {
    QWidget* window = MainFrm::Widget();
    QWidget* control = window->childAt(p);
    return control ? control : window;
}

void SendToControl(QEvent::Type type, QPoint windowPoint, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* to = ControlAt(windowPoint);
    SendMouse(to, type, to->mapFrom(MainFrm::Widget(), windowPoint), button, held);
}

// The user's click on a toolbar button: the pointer comes, presses, lets go.
void PressButn(int butn) {
    const QPoint at = MainFrm::ImgButnRect(butn).center();
    ASSERT_NE(ControlAt(at), MainFrm::Widget()) << "button " << butn << " is a control";
    SendToControl(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendToControl(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendToControl(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The button pressed, then the events until the program is idle again.
void PressButnUntilIdle(int butn) {
    PressButn(butn);
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; })) << "button " << butn;
}

void MainKey(int qtKey) {
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &press);
}

void MoveOver(QWidget* w, QPoint p) { SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

void ClickOn(QWidget* w, QPoint p) {
    MoveOver(w, p);
    SendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Where two images of one size differ: the count of pixels and their bounds.
std::string Differences(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "another size";
    int n = 0;
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++n;
                bounds |= QRect(x, y, 1, 1);
            }
    return QString("%1 pixels differ within (%2,%3)-(%4,%5)")
        .arg(n).arg(bounds.left()).arg(bounds.top()).arg(bounds.right()).arg(bounds.bottom())
        .toStdString();
}

platform::SkinForm* Chooser() { return static_cast<platform::SkinForm*>(SelBibleFrm::Widget()); }

// A point inside an option near its right end: options 4 and 5 share their left edge.
QPoint OptionPoint(const platform::RECT& r) { return QPoint(r.right - 2, (r.top + r.bottom) / 2); }
bool Offered(const platform::RECT& r) { return r.right > r.left; }
QPoint Centre(const TickItem& t) { return QPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2); }

struct ToolWindowCase {
    int butn;
    const char* name;
    bool (*isLoaded)();
    bool (*isShown)();
};

const ToolWindowCase kHiddenByEsc[] = {
    {7, "SelBibleFrm", SelBibleFrm::IsLoaded, SelBibleFrm::IsShown},
    {8, "FindFrm", FindFrm::IsLoaded, FindFrm::IsShown},
    {10, "BookMarkFrm", BookMarkFrm::IsLoaded, BookMarkFrm::IsShown},
    {11, "ExportFrm", ExportFrm::IsLoaded, ExportFrm::IsShown},
    {12, "SelNotePadFrm", SelNotePadFrm::IsLoaded, SelNotePadFrm::IsShown},
    {15, "MarkColorFrm", MarkColorFrm::IsLoaded, MarkColorFrm::IsShown},
};

class BuiltDataToolWindows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        FindFrm::ResetFindFrmForTests();
        MainFrm::Hover() = MainFrm::HoverState();
    }
    void TearDown() override {
        qApp->removeEventFilter(&withheld);
        fixture::UnloadMainWindow();
    }
    // Four panes, the KJV's John 3 in the first.
    void StartFourPanes() {
        data.Start({{"DisplayMode", "4"}, {"WinClosed2", "False"}, {"WinClosed3", "False"}, {"WinClosed4", "False"},
                    {"Version1", "3"}, {"Code1", "43:3:1"}, {"ParaghFlag3_1", "False"}});
    }

    // Activations that a window manager withholds from new windows.
    class WithheldActivation : public QObject {
    protected:
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
    } withheld;
    fixture::BuiltDataWindow data;
};

// ---- A window hidden by the main window's Esc ----------------------------------------------

// Esc in the main window only hides the top tool window. To the user it is
// closed: the next press of its button shows it, and the press after that
// closes it, each press acting once.
TEST_F(BuiltDataToolWindows, AWindowThatEscHidComesBackWithOnePressOfItsButton) {
    StartFourPanes();
    for (const ToolWindowCase& t : kHiddenByEsc) {
        SCOPED_TRACE(t.name);
        PressButnUntilIdle(t.butn);
        ASSERT_TRUE(t.isShown());
        MainKey(Qt::Key_Escape);
        ASSERT_TRUE(MainFrm::IsLoaded()) << "Esc closed the top window, not the program";
        ASSERT_TRUE(t.isLoaded());
        ASSERT_FALSE(t.isShown());

        PressButnUntilIdle(t.butn);
        EXPECT_TRUE(t.isShown()) << "one press shows it";
        PressButnUntilIdle(t.butn);
        EXPECT_FALSE(t.isLoaded()) << "the next press closes it";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The chooser brought back after Esc is made for the view as it is now: its
// target is the pane active at the press, and it goes there.
TEST_F(BuiltDataToolWindows, TheChooserBroughtBackAfterEscTargetsThePaneActiveNow) {
    StartFourPanes();
    PressButnUntilIdle(7);
    ASSERT_EQ(SelBibleBas().SelTargetWin, 1);
    MainKey(Qt::Key_Escape);
    ASSERT_FALSE(SelBibleFrm::IsShown());
    const WindowRec& pane3 = PaneAt(3);
    ClickOn(MainFrm::Widget(), QPoint(pane3.TextRect.X + 10, pane3.TextRect.Y + pane3.TextRect.H - 10));
    ASSERT_EQ(WindowBas().ActiveWin, 3);
    PressButnUntilIdle(7);
    ASSERT_TRUE(SelBibleFrm::IsShown());
    EXPECT_EQ(SelBibleBas().SelTargetWin, 3);
}

// ---- Busy spans without an activation -------------------------------------------------------

// A window manager that never activates the new window must not leave the
// program busy; nor does a later activation end another operation.
TEST_F(BuiltDataToolWindows, OpeningAWindowEndsTheBusySpanEvenWithoutAnActivation) {
    StartFourPanes();
    struct Case {
        int butn;
        const char* name;
        bool (*isShown)();
        QWidget* (*widget)();
    };
    const Case cases[] = {
        {7, "SelBibleFrm", SelBibleFrm::IsShown, SelBibleFrm::Widget},
        {8, "FindFrm", FindFrm::IsShown, [] { return static_cast<QWidget*>(FindFrm::Form()); }},
        {10, "BookMarkFrm", BookMarkFrm::IsShown, [] { return static_cast<QWidget*>(BookMarkFrm::Form()); }},
        {18, "TipsFrm", TipsFrm::IsShown, [] { return static_cast<QWidget*>(TipsFrm::Form()); }},
        {19, "DIYFrm", DIYFrm::IsShown, [] { return static_cast<QWidget*>(DIYFrm::Form()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qApp->installEventFilter(&withheld);
        PressButn(c.butn);
        ASSERT_TRUE(c.isShown());
        QApplication::processEvents();
        qApp->removeEventFilter(&withheld);
        EXPECT_EQ(MainBas().BusyFlag, 0);
        EXPECT_FALSE(platform::IsHourglassOn());
        MainBas().BusyFlag = -1;
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(c.widget(), &activate);
        EXPECT_EQ(MainBas().BusyFlag, -1) << "the first activation's work ran once already";
        MainBas().BusyFlag = 0;
        PressButnUntilIdle(c.butn);
        ASSERT_FALSE(c.isShown());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// ---- Moves over the chooser ----------------------------------------------------------------

// Like every other tool window, the chooser hands its mouse moves to the main
// window, which drops its hover marks, its tooltip and the toolbar's hover look.
TEST_F(BuiltDataToolWindows, AMoveOverTheChooserDropsTheMainWindowsHoverLook) {
    StartFourPanes();
    PressButnUntilIdle(7);
    QWidget* chooser = SelBibleFrm::Widget();
    ASSERT_NE(chooser, nullptr);
    const QPoint onChooser(SelBibleBas().SelBibleFrmW / 2, 10);

    const WindowRec& r = PaneAt(2);
    int item = 0;
    for (int i = 1; i <= r.TitleItemCount && !item; ++i)
        if (r.TitleItems[i].Clickable == -1 && r.TitleItems[i].Width > 0) item = i;
    ASSERT_GT(item, 0);
    const auto& h = r.TitleItems[item].HitRect;
    MoveOver(MainFrm::Widget(), QPoint((h[0] + h[2]) / 2, (h[1] + h[3]) / 2));
    ASSERT_EQ(PaneAt(2).HoverTitleItem, item);
    ASSERT_TRUE(MainFrm::State().ScrollTimer.FireForTests());
    ASSERT_TRUE(MainFrm::PictHelpVisible());
    MoveOver(chooser, onChooser);
    EXPECT_EQ(PaneAt(2).HoverTitleItem, 0) << "the title item's mark";
    EXPECT_FALSE(MainFrm::PictHelpVisible()) << "its tooltip";

    SendToControl(QEvent::MouseMove, MainFrm::ImgButnRect(8).center(), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(MainFrm::State().HotButn, 8);
    MoveOver(chooser, onChooser);
    EXPECT_EQ(MainFrm::State().HotButn, -1) << "the search button's hover look";
}

// ---- Captions painted again ----------------------------------------------------------------

// Every hover change repaints a group of the chooser's bottom line, and a
// click on a testament or a target pane repaints its group: after any number
// of them, with nothing hovered, the window looks as it did when it opened.
TEST_F(BuiltDataToolWindows, TheChoosersBottomLineLooksTheSameAfterAnyNumberOfRepaints) {
    StartFourPanes();
    PressButnUntilIdle(7);
    platform::SkinForm* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    const SelBibleFrm::SelBibleFrmState& s = SelBibleFrm::FrmState();
    const QPoint neutral(SelBibleBas().SelBibleFrmW / 2, 10);
    MoveOver(chooser, neutral);
    const QImage first = chooser->BackImage().copy();
    ASSERT_EQ(s.OptionCount, 9);
    for (int round = 1; round <= 8; ++round) {
        for (int option = 1; option <= s.OptionCount; ++option) {
            if (!Offered(s.OptionRects[option])) continue;  // the current testament and target
            MoveOver(chooser, OptionPoint(s.OptionRects[option]));
            ASSERT_EQ(s.HoverOption, option) << "round " << round;
            MoveOver(chooser, neutral);
        }
    }
    EXPECT_EQ(s.HoverOption, 0);
    EXPECT_TRUE(chooser->BackImage() == first)
        << "hovering repaints the options as they were: " << Differences(first, chooser->BackImage());

    // Radios: another testament and back, another target pane and back.
    const int area = SelBibleBas().SelBibleAreaId;
    const int L = SelList(1).LineHeight;
    const int H = SelBibleBas().SelBibleFrmH;
    const QRect bottomLine(0, H - 2 * L - 4, SelBibleBas().SelBibleFrmW, 2 * L + 4);
    for (int round = 1; round <= 3; ++round) {
        for (int option : {area % 3 + 1, area, 7, 6}) {
            ASSERT_TRUE(Offered(s.OptionRects[option])) << option;
            ClickOn(chooser, OptionPoint(s.OptionRects[option]));
            MoveOver(chooser, neutral);
        }
    }
    ASSERT_EQ(SelBibleBas().SelBibleAreaId, area);
    ASSERT_EQ(SelBibleBas().SelTargetWin, 1);
    EXPECT_TRUE(chooser->BackImage().copy(bottomLine) == first.copy(bottomLine))
        << "the chosen radios' captions are drawn once, not over themselves: "
        << Differences(first.copy(bottomLine), chooser->BackImage().copy(bottomLine));
}

// The same for the search window: hovered scope and version captions, and
// a version chosen and chosen back.
TEST_F(BuiltDataToolWindows, TheSearchWindowsCaptionsLookTheSameAfterAnyNumberOfRepaints) {
    StartFourPanes();
    PressButnUntilIdle(8);
    platform::SkinForm* form = FindFrm::Form();
    ASSERT_NE(form, nullptr);
    const QPoint neutral(6, 200);
    MoveOver(form, neutral);
    const QImage first = form->BackImage().copy();
    const FindFrm::Face& face = FindFrm::CurrentFace();
    const VersionBasState& v = VersionBas();
    int chosen = 0, other = 0;
    for (int i = 1; i <= v.VersionCount; ++i) (v.VersionTable[i].FindChecked == -1 ? chosen : other) = i;
    ASSERT_GT(chosen, 0);
    ASSERT_GT(other, 0);
    for (int round = 1; round <= 8; ++round) {
        for (int k = 1; k <= kSelFindCount; ++k) {
            MoveOver(form, Centre(FindBas().SelFind[k]));
            ASSERT_EQ(face.CurSelFind, k);
            MoveOver(form, neutral);
        }
        for (int i = 1; i <= v.VersionCount; ++i) {
            if (i == chosen) continue;
            MoveOver(form, Centre(face.VersionItems[i]));
            ASSERT_EQ(face.CurVersionItem, i);
            MoveOver(form, neutral);
        }
    }
    EXPECT_TRUE(form->BackImage() == first)
        << "hovering repaints the captions as they were: " << Differences(first, form->BackImage());

    for (int round = 1; round <= 4; ++round) {
        ClickOn(form, Centre(face.VersionItems[other]));
        ASSERT_EQ(v.VersionTable[other].FindChecked, -1);
        ClickOn(form, Centre(face.VersionItems[chosen]));
        ASSERT_EQ(v.VersionTable[chosen].FindChecked, -1);
        MoveOver(form, neutral);
    }
    EXPECT_TRUE(form->BackImage() == first)
        << "the chosen version's caption is drawn once, not over itself: " << Differences(first, form->BackImage());
}

// ---- The chooser's bottom line in both scripts ---------------------------------------------

// Option 5 (go at once) starts 11 pixels right of option 1's end; the
// abbreviation option's caption before it must end short of its picture, in
// the traditional texts (Big5 systems) and in the simplified ones alike.
TEST(ChooserBottomLine, TheAbbreviationCaptionEndsBeforeTheNextOptionInBothScripts) {
    if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
    for (int lcid : {1028, 2052, 1033}) {
        SCOPED_TRACE(lcid);
        fixture::BuiltDataWindow data;
        ASSERT_TRUE(data.Install());
        platform::SetSystemLcidForTests(lcid);
        data.Start({{"DisplayMode", "1"}, {"Version1", "3"}, {"Code1", "43:3:1"}});
        PressButnUntilIdle(7);
        const SelBibleFrm::SelBibleFrmState& s = SelBibleFrm::FrmState();
        const int nextPicture = s.OptionRects[1].right + 11;
        EXPECT_LT(s.OptionRects[4].right, nextPicture) << UiString(36).toStdString();
        EXPECT_LT(s.OptionRects[5].right, s.OptionRects[6].left) << "go at once ends before the target panes";
        fixture::UnloadMainWindow();
    }
    platform::SetSystemLcidForTests(1033);
}

}  // namespace
