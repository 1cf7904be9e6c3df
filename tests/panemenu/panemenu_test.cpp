// The pane context menu on the real main window over the small fixture
// versions (1 "kjv", 2 "gnt" with introductions): where it opens, which items
// it offers for which pane, selection and note, the highlight that follows the
// pointer, what a release runs (and where it runs nothing), and what hides it.
#include "tests/common/FakeOpener.h"
#include "tests/common/FileModeMask.h"
#include "tests/mainwindow_input/InputFixture.h"
#include "tests/common/FileSizeLimit.h"

#include "annotations/ColorBas.h"
#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "mainwindow/PictMenu.h"
#include "mainwindow/UndoBas.h"
#include "navigation/OutLineBas.h"
#include "panes/CopyBas.h"
#include "platform/Dao.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using fixture::InputTest;
using namespace MainFrm;

// ---- Placement -------------------------------------------------------------------

TEST(PaneMenuPlacement, TheMenuStaysInsideTheClientArea) {
    // Each expected point follows from one rule: a menu that would pass the right or bottom edge
    // is moved back to end 2 pixels inside it, and a coordinate below 0 is then raised to 0. In a
    // client of 800 by 600, a menu of 120 by 90 can stand at most at x = 800 - 120 - 2 = 678 and y
    // = 600 - 90 - 2 = 508.
    struct Case {
        const char* what;
        QPoint cursor;
        QSize menu;
        QSize client;
        QPoint expected;
    };
    // The pair 678 and 679 holds the exact boundary: both end at 678. For the oversized menus the
    // rule gives 800 - 900 - 2 = -102 and 600 - 700 - 2 = -102, so 0 wins and the top-left part of
    // the menu stays in view. The axes are independent: the other coordinate keeps the pointer's
    // value.
    const Case cases[] = {
        {"room on both sides", {100, 80}, {120, 90}, {800, 600}, {100, 80}},
        {"just fits at the right", {678, 80}, {120, 90}, {800, 600}, {678, 80}},
        {"one pixel too far right", {679, 80}, {120, 90}, {800, 600}, {678, 80}},
        {"near the bottom", {100, 590}, {120, 90}, {800, 600}, {100, 508}},
        {"in the bottom-right corner", {799, 599}, {120, 90}, {800, 600}, {678, 508}},
        {"wider than the client", {30, 20}, {900, 90}, {800, 600}, {0, 20}},
        {"taller than the client", {30, 20}, {120, 700}, {800, 600}, {30, 0}},
        {"pointer left of and above the client", {-15, -4}, {120, 90}, {800, 600}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QPoint at = PlaceMenu(c.cursor, c.menu, c.client);
        EXPECT_EQ(at, c.expected) << c.what;
        EXPECT_GE(at.x(), 0) << c.what;
        EXPECT_GE(at.y(), 0) << c.what;
    }
}

// ---- The fixture ---------------------------------------------------------------------

class PaneMenu : public InputTest {
protected:
    // The mouse state is global and would carry a press or a menu pane over from the test before,
    // so it is replaced after the base has set up.
    void SetUp() override {
        InputTest::SetUp();
        MouseState() = MousePressState();
        steps.clear();
        // The sink captures this fixture, so it must be taken out again in TearDown before the
        // object is gone.
        SetStepSink([this](const QString& step) { steps << step; });
    }
    // The process-wide hooks are undone first, so that no later test launches through or writes to
    // something of this one. A note editor left open is unloaded before the base takes its own
    // state down.
    void TearDown() override {
        SetStepSink(nullptr);
        platform::SetProcessLauncherForTests(nullptr);
        platform::SetTempPathForTests(std::nullopt);
        if (NotePadFrm::IsLoaded()) NotePadFrm::Unload();
        InputTest::TearDown();
    }

    // `panes` text panes, unlinked, with a text for every UI number the menu uses.
    void Show(int panes, const QList<QPair<QString, QString>>& settings = {}) {
        // Settings have to be written before ShowAndActivate, which brings the window up with
        // them. The caller's settings come after the defaults written here.
        WriteSetting("DisplayMode", QString::number(panes));
        for (int n = 2; n <= panes; ++n) WriteSetting(QString("WinClosed%1").arg(n), "False");
        for (int n = 1; n <= 4; ++n) WriteSetting(QString("LockFlag%1").arg(n), "False");
        for (const auto& [key, value] : settings) WriteSetting(key, value);
        ShowAndActivate();
        // The list is only grown, up to index 160, so that each code below can be assigned.
        // Filling the texts after the window is shown is early enough, because the menu's items
        // are built later, at the right click or by BuildMenuItems.
        QStringList& texts = TextTables().UiStrings;
        while (texts.size() <= 160) texts << QString();
        // Every text is different and carries its own number, so a wrong choice between two texts
        // shows at once: 141 becomes "text141".
        for (int code : {17, 138, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 158, 159})
            texts[code] = QString("text%1").arg(code);
        // The introduction item puts the book's name into its text; ExpectedText counts on
        // "BookOne" for volume 1.
        BibleBas().VolGbName[1] = "BookOne";
        BibleBas().VolGbName[2] = "BookTwo";
    }

    static QPoint Middle(int position) {
        const WindowRec& r = PaneAt(position);
        return QPoint(r.TextRect.X + r.TextRect.W / 2, r.TextRect.Y + r.TextRect.H / 2);
    }

    // A right click at a client point, the pointer standing there as a user's would.
    void RightClick(QPoint p) {
        // Synthetic events do not move the system's pointer, so it is set separately, in screen
        // coordinates, before the press. The final Pump lets queued events run, so the caller
        // finds the menu already open.
        QCursor::setPos(MainFrm::Widget()->mapToGlobal(p));
        Press(p, Qt::RightButton);
        Release(p, Qt::RightButton);
        Pump();
    }
    void OpenMenu(int position) { RightClick(Middle(position)); }

    // Gives null once the menu is hidden, so an event meant for the menu fails the assertion in
    // SendToBox instead of reaching a hidden window.
    static QWidget* Box() { return PictMenuVisible() ? MainFrm::PictMenuWindow() : nullptr; }
    // Synthetic pointer events on the menu's box, in its pixels.
    static void SendToBox(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        // A failed assertion leaves only this helper; the calling test goes on with its next
        // statement.
        QWidget* box = Box();
        ASSERT_NE(box, nullptr);
        // The event carries the point in the box's own pixels and on the screen. It is delivered
        // synchronously, so the highlight can be checked as soon as the call returns.
        QMouseEvent event(type, QPointF(p), QPointF(box->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(box, &event);
    }
    static void MoveOnBox(QPoint p) { SendToBox(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
    // No press comes before it: the menu acts on the release alone, as when the button goes up
    // over an item.
    static void ReleaseOnBox(QPoint p) { SendToBox(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

    // Items are numbered from 1, which leaves 0 free to mean that the menu does not offer the
    // command.
    static int ItemOf(int command) {
        const PictMenuState& s = PictMenu();
        for (int i = 1; i <= s.MenuItemCount; ++i)
            if (s.MenuItems[size_t(i)].Command == command) return i;
        return 0;
    }
    static QPoint CentreOfItem(int item) {
        // The item must be at least 1, so a result of ItemOf has to be checked for 0 first. The
        // rectangle is in the box's pixels, the same ones MoveOnBox and ReleaseOnBox take.
        const platform::RECT& r = PictMenu().MenuItems[size_t(item)].HitRect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Moves onto the item of `command` and releases there.
    static void Choose(int command) {
        // The move must come before the release, because the release runs whichever item is hot,
        // and it is the move that makes one hot. The check between them ensures that the release
        // cannot run another command unnoticed.
        const int item = ItemOf(command);
        ASSERT_GT(item, 0) << "the menu offers command " << command;
        MoveOnBox(CentreOfItem(item));
        ASSERT_EQ(PictMenu().HotMenuItem, item);
        ReleaseOnBox(CentreOfItem(item));
        Pump();
    }

    // The selection: the start of the first line of the pane, up to `toX`.
    static void SelectFirstLine(int position, int toX) {
        // Writes the selection straight into the shared state instead of dragging. The whole
        // record is cleared first, so nothing of an earlier selection remains. With toX 0 the
        // selection belongs to the pane but holds no text; the tests use 400 for one that has
        // text.
        TextSelection& s = WindowBas().CurSelection;
        s = TextSelection();
        s.Win = position;
        s.AnchorLine = s.CurLine = 1;
        s.FirstFromX = 0;
        s.FirstToX = toX;
    }
    // No selection is written as the position just below the first pane: 0 normally, but -1 while
    // the outline stands at position 0. It must therefore be called after the outline is shown or
    // hidden; a 0 left from before would name the outline pane as selected.
    static void NoSelection() { WindowBas().CurSelection.Win = WindowBas().FirstWin - 1; }

    // The two flags are set before the panes are arranged, so that the arrangement already counts
    // the outline as pane 0. The kind is written by hand, as no outline is loaded here.
    static void ShowOutlineBesideOnePane() {
        VersionBas().VersionTable[1].HasOutline = -1;
        OutLineBas().OutLineShown = -1;
        InitWindow(0);
        ArrangeWindowSize();
        WindowBas().WinRec[0].Nature = "OUTLINE";
    }

    QStringList steps;
};

// ---- Items ---------------------------------------------------------------------------

struct Expected {
    int command;
    int text;     // UI text number (the introduction item: its first text)
    int win = 0;  // the introduction item's pane
};

// One row of the item tables: arrange changes the freshly reset panes, position and mode go to
// BuildMenuItems, and items lists what must come out, in menu order.
struct ItemCase {
    const char* what;
    std::function<void()> arrange;
    int position;
    int mode;
    std::vector<Expected> items;
};

// The introduction item is composed of two texts around the book's name, the second between marks.
// For text 159 the result is "text159BookOne<S>text17</S>". The name is fixed, so a case that
// expects this item needs pane 1 at volume 1, which the tests assert beforehand.
QString ExpectedText(const Expected& e) {
    if (e.command != kMenuIntro) return UiString(e.text);
    return UiString(e.text) + "BookOne<S>" + UiString(17) + "</S>";
}

class MenuItems : public PaneMenu {
protected:
    // Each case starts from the loaded panes, then arranges what it needs.
    void Check(const std::vector<ItemCase>& cases) {
        // The outline is switched off before the panes are arranged, and only then are they
        // reloaded, since the loop starts at the FirstWin that goes with that arrangement. The
        // selection is not reset here, so each case sets or clears it in its arrange step.
        for (const ItemCase& c : cases) {
            VersionBas().VersionTable[1].HasOutline = 0;
            OutLineBas().OutLineShown = 0;
            ArrangeWindowSize();
            for (int k = WindowBas().FirstWin; k <= WindowBas().WinCount; ++k) LoadWindowContent(k);
            c.arrange();
            BuildMenuItems(c.position, c.mode);
            const PictMenuState& s = PictMenu();
            // The count is asserted before the items are compared, because slots beyond it do not
            // belong to this menu. The expected list counts from 0 and the menu from 1, hence i +
            // 1 below.
            ASSERT_EQ(s.MenuItemCount, int(c.items.size())) << c.what;
            for (size_t i = 0; i < c.items.size(); ++i) {
                const MenuItem& item = s.MenuItems[i + 1];
                EXPECT_EQ(item.Command, c.items[i].command) << c.what << ", item " << i + 1;
                EXPECT_EQ(item.Text, ExpectedText(c.items[i])) << c.what << ", item " << i + 1;
                EXPECT_EQ(item.Win, c.items[i].win) << c.what << ", item " << i + 1;
            }
        }
    }
};

TEST_F(MenuItems, WithOnePaneShown) {
    Show(1);
    ASSERT_EQ(PaneAt(1).Volume, 1);
    // With a single text pane there is no close item (1) until the outline stands beside it. The
    // copy items 6 and 7 are always there for a pane, with texts 140 and 142 when the selection is
    // in that pane, else 141 and 143. The outline pane offers neither search (5) nor mark (3),
    // even with text selected next to it. ParaghFlag picks between 8 and 9 only if HasParagh is
    // set. A note menu has its own two items, whatever is selected.
    Check({
        {"nothing selected", [] { NoSelection(); }, 1, kPaneMenu, {{6, 141}, {7, 143}}},
        {"the selection with text in the only pane", [] { SelectFirstLine(1, 400); }, 1, kPaneMenu,
         {{6, 140}, {7, 142}, {5, 146}, {3, 145}}},
        {"a version with an outline, the outline not shown",
         [] { VersionBas().VersionTable[1].HasOutline = -1; NoSelection(); }, 1, kPaneMenu,
         {{13, 138}, {6, 141}, {7, 143}}},
        {"the text pane beside the shown outline", [] { ShowOutlineBesideOnePane(); NoSelection(); }, 1, kPaneMenu,
         {{1, 144}, {6, 141}, {7, 143}}},
        {"the outline pane", [] { ShowOutlineBesideOnePane(); NoSelection(); }, 0, kPaneMenu,
         {{14, 144}, {6, 141}, {7, 143}}},
        {"the outline pane, the selection in the text pane",
         [] { ShowOutlineBesideOnePane(); SelectFirstLine(1, 400); }, 0, kPaneMenu,
         {{14, 144}, {6, 141}, {7, 143}}},
        {"paragraph layout now", [] { PaneAt(1).HasParagh = -1; PaneAt(1).ParaghFlag = -1; NoSelection(); }, 1,
         kPaneMenu, {{8, 147}, {6, 141}, {7, 143}}},
        {"verse layout now", [] { PaneAt(1).HasParagh = -1; PaneAt(1).ParaghFlag = 0; NoSelection(); }, 1,
         kPaneMenu, {{9, 148}, {6, 141}, {7, 143}}},
        {"a version without paragraphs", [] { PaneAt(1).HasParagh = 0; PaneAt(1).ParaghFlag = -1; NoSelection(); },
         1, kPaneMenu, {{6, 141}, {7, 143}}},
        {"over a note icon", [] { SelectFirstLine(1, 400); }, 1, kNoteMenu, {{11, 149}, {12, 150}}},
    });
}

TEST_F(MenuItems, WithTwoPanesShown) {
    Show(2);
    ASSERT_EQ(PaneAt(1).Volume, 1);
    // With two panes the close item leads each pane menu and the outline can no longer be shown. A
    // selection with text offers search (5) in both panes, but the mark (3) only where it lies. An
    // empty selection still counts as this pane's, so the copy items read 140 and 142, while
    // search and mark are missing.
    Check({
        {"the selection with text in this pane", [] { SelectFirstLine(1, 400); }, 1, kPaneMenu,
         {{1, 144}, {6, 140}, {7, 142}, {5, 146}, {3, 145}}},
        {"the selection with text in the other pane", [] { SelectFirstLine(1, 400); }, 2, kPaneMenu,
         {{1, 144}, {6, 141}, {7, 143}, {5, 146}}},
        {"an empty selection in this pane", [] { SelectFirstLine(1, 0); }, 1, kPaneMenu,
         {{1, 144}, {6, 140}, {7, 142}}},
        {"a version with an outline", [] { VersionBas().VersionTable[1].HasOutline = -1; NoSelection(); }, 1,
         kPaneMenu, {{1, 144}, {6, 141}, {7, 143}}},
        {"an introduction pane offers no layout",
         [] { PaneAt(2).Nature = "INTRO"; PaneAt(2).HasParagh = -1; NoSelection(); }, 2, kPaneMenu,
         {{1, 144}, {6, 141}, {7, 143}}},
        {"a book with an introduction, none open", [] { PaneAt(1).HasIntro = -1; NoSelection(); }, 1, kPaneMenu,
         {{1, 144}, {2, 159, 0}, {6, 141}, {7, 143}}},
        {"its introduction open in the other pane",
         [] {
             // An introduction counts as open when a pane of that kind has the same volume. The
             // item then has text 158 and carries that pane's position, 2.
             PaneAt(1).HasIntro = -1;
             PaneAt(2).Nature = "INTRO";
             PaneAt(2).Volume = PaneAt(1).Volume;
             NoSelection();
         },
         1, kPaneMenu, {{1, 144}, {2, 158, 2}, {6, 141}, {7, 143}}},
        {"the introduction of another book open",
         [] {
             // The same arrangement one volume further on: the open introduction belongs to
             // another book, so the item is back to text 159 and position 0.
             PaneAt(1).HasIntro = -1;
             PaneAt(2).Nature = "INTRO";
             PaneAt(2).Volume = PaneAt(1).Volume + 1;
             NoSelection();
         },
         1, kPaneMenu, {{1, 144}, {2, 159, 0}, {6, 141}, {7, 143}}},
        {"the selection in a results pane takes no colour mark",
         [] {
             // The selection has text and lies in the menu's own pane, so the pane's kind alone is
             // what removes the mark item here. Search and the copy texts are unaffected.
             SelectFirstLine(2, 400);
             PaneAt(2).Nature = "SEARCH";
         },
         2, kPaneMenu, {{1, 144}, {6, 140}, {7, 142}, {5, 146}}},
        {"over a note icon", [] { SelectFirstLine(2, 400); }, 2, kNoteMenu, {{11, 149}, {12, 150}}},
    });
}

// ---- Opening, the highlight, what hides it ---------------------------------------------

TEST_F(PaneMenu, ARightClickNearTheCornerOpensTheMenuInsideTheWindow) {
    Show(2);
    const WindowRec& r = PaneAt(2);
    // Three pixels inside the last pane's corner, where a menu opened at the pointer would not fit
    // and has to move on both axes.
    const QPoint corner(r.Left + r.Width - 3, r.Top + r.Height - 3);
    RightClick(corner);
    ASSERT_TRUE(PictMenuVisible());
    EXPECT_EQ(MouseState().MenuPane, 2);
    const QRect box = PictMenuRect();
    const QSize client = MainFrm::Widget()->size();
    EXPECT_EQ(box.x() + box.width(), client.width() - 2) << "moved left to end 2 pixels inside";
    EXPECT_EQ(box.y() + box.height(), client.height() - 2) << "moved up to end 2 pixels inside";
    // Opening the menu makes no item hot; the pointer has to move on the box first.
    EXPECT_EQ(PictMenu().HotMenuItem, 0);
    EXPECT_FALSE(PictMenuShowsHand());
}

TEST_F(PaneMenu, TheHighlightFollowsThePointerOverItemsOnly) {
    Show(2);
    SelectFirstLine(1, 400);
    OpenMenu(1);
    ASSERT_GE(PictMenu().MenuItemCount, 3);
    const platform::RECT first = PictMenu().MenuItems[1].HitRect;
    const platform::RECT second = PictMenu().MenuItems[2].HitRect;
    const int x = (first.left + first.right) / 2;
    struct Case {
        const char* what;
        QPoint at;
        int hot;
    };
    // The edges of an item are outside it: first.top and first.bottom give 0, while first.bottom -
    // 1 and second.top + 1 hit. The order matters too: the row that returns to the first item
    // shows that the highlight comes back after it was cleared.
    const Case cases[] = {
        {"inside the first item", {x, (first.top + first.bottom) / 2}, 1},
        {"inside the second item", {x, second.top + 1}, 2},
        {"in the gap between them", {x, first.bottom + 2}, 0},
        {"on the first item's top edge", {x, first.top}, 0},
        {"on the second item's bottom edge", {x, second.bottom}, 0},
        {"on the first item's left edge", {first.left, first.top + 2}, 0},
        {"back inside the first item", {x, first.bottom - 1}, 1},
        {"outside the menu", {x, -5}, 0},
    };
    for (const Case& c : cases) {
        MoveOnBox(c.at);
        EXPECT_EQ(PictMenu().HotMenuItem, c.hot) << c.what;
        EXPECT_EQ(PictMenuShowsHand(), c.hot > 0) << c.what;
    }
}

// The colours drawn in one item's band of the menu's picture.
struct BandColours {
    int blue = 0;   // pure blue text
    int band = 0;   // the hot band
    int white = 0;  // white text
};
// Counts pixels within the item's rectangle, its right and bottom edges excluded.
BandColours ColoursOf(const QImage& image, const platform::RECT& r) {
    BandColours c;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const QRgb p = image.pixel(x, y);
            // Blue is matched with some tolerance, so slightly blended pixels of the glyphs count
            // as well, while the band and white must match exactly. The band's 105, 132, 155
            // cannot pass as blue, as its red is not below 40.
            if (qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) > 215) ++c.blue;
            if (p == qRgb(105, 132, 155)) ++c.band;
            if (p == qRgb(255, 255, 255)) ++c.white;
        }
    }
    return c;
}

TEST_F(PaneMenu, TheMarkedPartIsBlueAndTheHotItemWhiteOnItsBand) {
    Show(2);
    // Set by hand so that the menu offers the introduction item, the one whose text has a marked
    // part. The menu reads it when it is built, so it has to come before OpenMenu.
    PaneAt(1).HasIntro = -1;
    NoSelection();
    OpenMenu(1);
    const int intro = ItemOf(kMenuIntro);
    const int copy = ItemOf(kMenuCopyClipboard);
    ASSERT_GT(intro, 0);
    ASSERT_GT(copy, 0);
    const platform::RECT introRect = PictMenu().MenuItems[size_t(intro)].HitRect;
    const platform::RECT copyRect = PictMenu().MenuItems[size_t(copy)].HitRect;
    BandColours introColours = ColoursOf(PictMenuImage(), introRect);
    EXPECT_GT(introColours.blue, 0) << "the part between the marks is blue";
    EXPECT_EQ(introColours.band, 0);
    EXPECT_EQ(ColoursOf(PictMenuImage(), copyRect).blue, 0) << "an item without marks has no blue";
    MoveOnBox(CentreOfItem(intro));
    // The picture is fetched again after the move, since the first counts describe the item while
    // it was not hot.
    introColours = ColoursOf(PictMenuImage(), introRect);
    EXPECT_EQ(introColours.blue, 0) << "the hot item is white throughout";
    EXPECT_GT(introColours.band, 0);
    EXPECT_GT(introColours.white, 0);
    // The outline has the same colour as the hot band, so the corner pixel is checked apart from
    // the items.
    EXPECT_EQ(PictMenuImage().pixel(0, 0), qRgb(105, 132, 155)) << "the outline stays";
}

TEST_F(PaneMenu, APressInTheWindowAToolbarClickAndEscHideTheMenu) {
    Show(2);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a press in a pane", [this] { Press(Middle(2)); Release(Middle(2)); }},
        {"a toolbar click", [] { ImgButnClick(1); }},  // help: there is no help file here
        {"Esc",
         [] {
             // The key goes to the main window and not to the menu's box, so it is the window that
             // has to give the menu precedence over quitting.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(MainFrm::Widget(), &key);
         }},
    };
    for (const Case& c : cases) {
        // The menu is opened afresh for each row, since the row before has hidden it.
        OpenMenu(1);
        ASSERT_TRUE(PictMenuVisible()) << c.what;
        c.act();
        Pump();
        EXPECT_FALSE(PictMenuVisible()) << c.what;
        EXPECT_TRUE(MainFrm::IsLoaded()) << c.what << ": Esc with the menu shown does not quit";
        // A further request to hide returns 0, which tells that there was no menu left to take
        // away.
        EXPECT_EQ(DisvisibleRightMenu(), 0) << c.what;
    }
}

// ---- Releases ---------------------------------------------------------------------------

TEST_F(PaneMenu, AReleaseOffTheItemsRunsNothingAndHidesTheMenu) {
    Show(2);
    struct Case {
        const char* what;
        std::function<QPoint()> at;
    };
    // The points are functions because the rectangles exist only once the menu of that round is
    // open.
    auto first = [] { return PictMenu().MenuItems[1].HitRect; };
    const Case cases[] = {
        {"the gap below the first item", [&] { return QPoint((first().left + first().right) / 2, first().bottom + 2); }},
        {"the first item's bottom edge", [&] { return QPoint((first().left + first().right) / 2, first().bottom); }},
        {"the first item's top edge", [&] { return QPoint((first().left + first().right) / 2, first().top); }},
        {"outside the menu", [&] { return QPoint(-10, first().top + 2); }},
    };
    for (const Case& c : cases) {
        NoSelection();
        OpenMenu(2);
        // The item aimed near is the close command, so a wrong hit would be plain: the count of
        // panes would drop to 1 and a view would be recorded.
        ASSERT_EQ(PictMenu().MenuItems[1].Command, kMenuClosePane) << c.what;
        MoveOnBox(CentreOfItem(1));  // the close item was hot a moment before
        const QPoint at = c.at();
        // The move to the empty spot has to clear the hot item, otherwise the release would still
        // run the close command.
        MoveOnBox(at);
        ReleaseOnBox(at);
        Pump();
        // An UndoTop of -1 is the empty stack, so no view was recorded either.
        EXPECT_EQ(WindowBas().WinCount, 2) << c.what << ": no pane closed";
        EXPECT_EQ(UndoBas().UndoTop, -1) << c.what;
        EXPECT_FALSE(PictMenuVisible()) << c.what;
        EXPECT_EQ(MainBas().BusyFlag, 0) << c.what;
    }
}

TEST_F(PaneMenu, WhileBusyTheMenuIgnoresThePointerAndStays) {
    Show(2);
    OpenMenu(2);
    MainBas().BusyFlag = -1;
    MoveOnBox(CentreOfItem(1));
    EXPECT_EQ(PictMenu().HotMenuItem, 0);
    // The move was ignored, so the item is made hot by hand. Without it the release would have
    // nothing to run, and the checks below would pass even if the busy flag were not respected.
    PictMenu().HotMenuItem = 1;
    ReleaseOnBox(CentreOfItem(1));
    EXPECT_TRUE(PictMenuVisible());
    EXPECT_EQ(WindowBas().WinCount, 2);
    MainBas().BusyFlag = 0;
    // No new move is needed: item 1 is still hot, and the first item of pane 2's menu closes that
    // pane, taking the count from 2 to 1.
    ReleaseOnBox(CentreOfItem(1));
    EXPECT_EQ(WindowBas().WinCount, 1) << "idle again, the release runs the hot item";
}

// ---- Commands -----------------------------------------------------------------------------

TEST_F(PaneMenu, APaneGoneWhileTheMenuStoodOpenIsNotActedOn) {
    Show(3);
    OpenMenu(3);
    ASSERT_TRUE(PictMenuVisible());
    // The menu still stands for position 3 while only 2 panes remain. The direct call records no
    // view, so UndoTop must still be -1 after the command has been dropped.
    CloseOneWindow(3);  // as leaving search results from the search window would
    ASSERT_EQ(WindowBas().WinCount, 2);
    Choose(kMenuClosePane);
    EXPECT_EQ(WindowBas().WinCount, 2) << "no other pane closed in its place";
    EXPECT_EQ(UndoBas().UndoTop, -1);
    EXPECT_FALSE(PictMenuVisible());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(PaneMenu, CloseTakesThePaneAwayAndRecordsTheView) {
    Show(3);
    OpenMenu(2);
    // The record is looked up before the close, because positions move up afterwards: the former
    // pane 3 then stands at position 2.
    const int record2 = RecordIndexAt(2);
    Choose(kMenuClosePane);
    EXPECT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(WindowBas().WinRec[size_t(record2)].WinClosed, -1);
    EXPECT_EQ(UndoBas().UndoTop, 0);
    // The recorded view has 3 panes, so it was taken before the pane was closed and undo can bring
    // it back.
    EXPECT_EQ(UndoBas().UndoStack[0].WinCount, 3);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

class LeavingResults : public PaneMenu {
protected:
    // Three panes, the third showing search results in place of a Bible pane.
    void ShowResults() {
        // Only the state of a finished search is set up, without any results. FindSavedKind is the
        // kind that the pane must get back when the results are left.
        FindBas().FindResultShown = -1;
        FindBas().FindSavedKind = "BIBLE";
        PaneAt(3).Nature = "SEARCH";
    }
};

TEST_F(LeavingResults, ClosingTheResultsPaneRestoresTheViewFromBeforeTheSearchOnce) {
    // The undo stack goes from -1 to 0 with PushUndo and to 1 with SwitchDisplayMode. Leaving the
    // results takes back one view, so 0 is right: 1 would mean that nothing was restored or that
    // the close was recorded as well, and -1 that the older view was lost.
    Show(2);
    PushUndo();            // an older view, which must stay on the stack
    SwitchDisplayMode();   // records the two-pane view, shows three
    ASSERT_EQ(WindowBas().WinCount, 3);
    ASSERT_EQ(UndoBas().UndoTop, 1);
    // Taken while position 3 exists; after the view is restored there are only two panes to ask
    // for.
    const int record3 = RecordIndexAt(3);
    ShowResults();
    NoSelection();
    OpenMenu(3);
    Choose(kMenuClosePane);
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(WindowBas().WinCount, 2) << "the view from before the search, and no pane closed besides";
    EXPECT_EQ(UndoBas().UndoTop, 0) << "exactly one view taken off the stack";
    EXPECT_EQ(UndoBas().RedoTop, -1) << "no redo view recorded";
    EXPECT_EQ(WindowBas().WinRec[size_t(record3)].Nature, "BIBLE") << "the results pane got its kind back";
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(LeavingResults, WithoutARecordedViewTheResultsPaneCloses) {
    // Starting with three panes leaves the stack empty, so there is no view to go back to and the
    // pane itself is closed, 3 to 2. Leaving results this way records no view either.
    Show(3);
    ASSERT_EQ(UndoBas().UndoTop, -1);
    const int record3 = RecordIndexAt(3);
    ShowResults();
    OpenMenu(3);
    Choose(kMenuClosePane);
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(WindowBas().WinRec[size_t(record3)].Nature, "BIBLE") << "the pane got its kind back";
    EXPECT_EQ(UndoBas().UndoTop, -1);
}

TEST_F(PaneMenu, TheIntroductionItemOpensAndThenClosesTheBooksIntroduction) {
    // Version 2 is the fixture version with introductions, so HasIntro comes from the loaded text
    // instead of being set by hand.
    Show(1, {{"Version1", "2"}});
    ASSERT_EQ(PaneAt(1).HasIntro, -1);
    NoSelection();
    OpenMenu(1);
    Choose(kMenuIntro);
    ASSERT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(PaneAt(2).Nature, "INTRO");
    EXPECT_EQ(PaneAt(2).Volume, PaneAt(1).Volume);
    EXPECT_GT(PaneAt(2).RowCount, 0);
    EXPECT_EQ(UndoBas().UndoTop, 0);
    // The menu is opened on pane 1 both times. Its introduction item now carries position 2
    // instead of 0, and that makes the same command close the pane it opened. Each direction
    // records one view, so UndoTop goes to 0 and then to 1.
    NoSelection();
    OpenMenu(1);
    ASSERT_EQ(PictMenu().MenuItems[size_t(ItemOf(kMenuIntro))].Win, 2);
    Choose(kMenuIntro);
    EXPECT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(PaneAt(1).Nature, "BIBLE");
    EXPECT_EQ(UndoBas().UndoTop, 1);
}

TEST_F(PaneMenu, TheCopyItemsTakeTheSelectionInTheirPaneElseTheWholePane) {
    Show(2);
    QTemporaryDir temp;
    platform::SetTempPathForTests(temp.path());
    QStringList opened;
    // Records the arguments a viewer would get and reports success, so no program starts and the
    // path of the copy can be read from the list.
    platform::SetProcessLauncherForTests([&](const QString&, const QStringList& arguments) {
        opened << arguments;
        return true;
    });
    // Checks the premise of the cases: a selection up to 400 gives something to copy.
    SelectFirstLine(1, 400);
    ASSERT_EQ(CopySelectedText(CopyToClipboard, true), -1);
    // The selection ends long before this word, so finding it in a copy tells that the whole pane
    // was taken.
    const QString lastWordOfChapter = "w12x14c1";
    struct Case {
        const char* what;
        int pane;
        int command;
        bool wholePane;
    };
    const Case cases[] = {
        {"clipboard, selection here", 1, kMenuCopyClipboard, false},
        {"clipboard, selection elsewhere", 2, kMenuCopyClipboard, true},
        {"text file, selection here", 1, kMenuCopyNotepad, false},
        {"text file, selection elsewhere", 2, kMenuCopyNotepad, true},
    };
    for (const Case& c : cases) {
        // A known text is put on the clipboard first, so that a copy to a file that also touched
        // the clipboard would be noticed.
        platform::ClipboardSetText("before");
        opened.clear();
        SelectFirstLine(1, 400);
        OpenMenu(c.pane);
        Choose(c.command);
        QString copied;
        if (c.command == kMenuCopyClipboard) {
            copied = platform::ClipboardGetText();
            EXPECT_TRUE(opened.isEmpty()) << c.what;
        } else {
            EXPECT_EQ(platform::ClipboardGetText(), "before") << c.what;
            ASSERT_EQ(opened.size(), 1) << c.what;
            // The viewer's one argument is the path of the copy, which is read back to compare
            // what was written.
            QFile file(opened[0]);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.what;
            copied = QString::fromUtf8(file.readAll());
        }
        EXPECT_TRUE(copied.startsWith("w1x1c1") || copied.contains("1:1")) << c.what << ": " << copied.toStdString();
        EXPECT_EQ(copied.contains(lastWordOfChapter), c.wholePane) << c.what;
        EXPECT_EQ(MainBas().BusyFlag, 0) << c.what;
    }
}

// On a desktop without a text viewer xdg-open exits 3 ("no method
// available"): the copy file is made all the same, and a message says it was
// not opened, why, and where it is, its path on a line of its own.
TEST_F(PaneMenu, ACopyTheDesktopCannotOpenIsSaidWithWhyAndWhereItIs) {
    Show(1);
    // Show fills the table only as far as index 160, and these messages use higher numbers.
    QStringList& texts = TextTables().UiStrings;
    while (texts.size() <= 390) texts << QString();
    for (int code : {382, 383, 384, 385, 386, 387}) texts[code] = QString("text%1").arg(code);
    QTemporaryDir temp;
    platform::SetTempPathForTests(temp.path());
    fixture::FakeOpener desktop;
    ASSERT_FALSE(desktop.Install(3).isEmpty());
    fixture::Messages().clear();
    SelectFirstLine(1, 400);
    OpenMenu(1);
    Choose(kMenuCopyNotepad);
    // The opener's exit code arrives after the command has returned, so the message is awaited,
    // for up to 10 seconds.
    ASSERT_TRUE(fixture::WaitFor([] { return !fixture::Messages().empty(); }, 10000))
        << "the message that the copy was not opened";
    const QStringList opened = desktop.Arguments();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).isFile()) << opened[0].toStdString();
    ASSERT_EQ(fixture::Messages().size(), 1u);
    // The expected message has four lines: three texts and then the path, with nothing else on its
    // line so that it can be copied.
    EXPECT_EQ(fixture::Messages()[0].text.split('\n'), QStringList({"text382", "text386", "text387", opened[0]}));
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// A copy to a text file goes to the program's own folder in the user's
// temporary folder when it serves, else in the system's, both made readable
// by the user alone; when no file can be
// made (no folder serves, the folder is full) a message names the folder and
// no viewer starts.
TEST_F(PaneMenu, ACopyToATextFileThatCannotBeMadeIsToldAndOneThatCanIsPrivate) {
    const fixture::FileModeMask permissive(022);  // the file's mode is the code's, not the mask's
    Show(1);
    // Resizing gives the table exactly 240 entries, enough for index 237, the text that begins the
    // failure message.
    TextTables().UiStrings.resize(240);
    TextTables().UiStrings[237] = "text237";
    QTemporaryDir users, system;
    QFile plain(users.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QStringList opened;
    platform::SetProcessLauncherForTests([&](const QString&, const QStringList& arguments) {
        opened << arguments;
        return true;
    });
    // The fallback folder is not reset by TearDown, and a failed ASSERT returns from the test at
    // once. The destructor runs on every way out, so later tests do not inherit it.
    struct Restore {
        ~Restore() { platform::SetFallbackTempPathForTests(std::nullopt); }
    } restore;
    // Without a selection the whole pane is copied, so there is always text to write. Old messages
    // are dropped so that those found afterwards belong to this copy.
    auto copyToTextFile = [this] {
        fixture::Messages().clear();
        NoSelection();
        OpenMenu(1);
        Choose(kMenuCopyNotepad);
    };
    const QString usersFolder = users.path() + "/", systemFolder = system.path() + "/";
    struct Case {
        const char* what;
        QString users;
        QString system;
        QString folder;  // where the file must go; "" for none
        QString named;   // the folder the message names
    };
    // The first row is the only one in which the user's folder serves. The next five make it
    // unusable in different ways and expect the system's folder without a message. In the last
    // neither serves, and the message names both, each with a slash added and joined by a comma.
    const Case cases[] = {
        {"the user's folder", usersFolder, systemFolder, usersFolder, ""},
        {"the user's is missing", usersFolder + "missing", systemFolder, systemFolder, ""},
        {"the user's is a plain file", users.path() + "/plain", systemFolder, systemFolder, ""},
        {"the user's lies under a plain file", users.path() + "/plain/sub", systemFolder, systemFolder, ""},
        {"no file can be made in the user's", "/proc", systemFolder, systemFolder, ""},
        {"the user's is the root", "/", systemFolder, systemFolder, ""},
        {"neither is there", usersFolder + "missing", systemFolder + "missing", "",
         usersFolder + "missing/, " + systemFolder + "missing/"},
    };
    for (const Case& c : cases) {
        platform::SetTempPathForTests(c.users);
        platform::SetFallbackTempPathForTests(c.system);
        opened.clear();
        copyToTextFile();
        if (c.folder.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.what;
            ASSERT_EQ(fixture::Messages().size(), 1u) << c.what;
            EXPECT_EQ(fixture::Messages()[0].text, "text237" + c.named) << c.what;
            EXPECT_EQ(fixture::Messages()[0].title, MainBas().WindowTitle) << c.what;
            continue;
        }
        EXPECT_TRUE(fixture::Messages().empty()) << c.what;
        ASSERT_EQ(opened.size(), 1) << c.what;
        // The file lies in a folder of the program's own below the chosen one, not directly in it.
        EXPECT_EQ(QFileInfo(opened[0]).path() + "/", c.folder + OwnTempFolderName() + "/") << c.what;
        // Qt reports the rights of the owner and those of the current user separately, so both
        // sets are listed for what is mode 0700. An exact comparison also fails if the group or
        // others have any right.
        EXPECT_EQ(QFile::permissions(QFileInfo(opened[0]).path()),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                      QFile::ExeUser)
            << c.what;
        // Mode 0600: the mask 022 set at the top would let others read, so the narrower mode must
        // come from the code that makes the file.
        EXPECT_EQ(QFile::permissions(opened[0]), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << c.what;
        // Several rows end in the system's folder, so each removes its copy before the next one
        // runs.
        QFile::remove(opened[0]);
    }

    // A full folder: the file cannot be written; none is left behind.
    platform::SetTempPathForTests(usersFolder);
    opened.clear();
    {
        // With a limit of 0 bytes the folder can still be made, but writing to the file fails with
        // EFBIG. The block ends the limit right after the copy, before anything else has to be
        // written.
        fixture::FileSizeLimit full(0);
        copyToTextFile();
    }
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(fixture::Messages().size(), 1u);
    // The folder served until the write, so the message names it alone, followed by the system's
    // reason in full-width brackets.
    EXPECT_EQ(fixture::Messages()[0].text, "text237" + usersFolder + OwnTempFolderName() + "/（" +
                                               QString::fromLocal8Bit(strerror(EFBIG)) + "）")
        << "with the system's reason";
    EXPECT_EQ(QDir(usersFolder + OwnTempFolderName()).entryList({"txt*.txt"}, QDir::Files), QStringList());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// Table "MarkColor" as the shipped main database holds it: a mark shows only
// once it is stored.
void AddMarkColorTable() {
    using dao::FieldType;
    // Needs the main database to be open already. A second call changes nothing, as a table that
    // exists is left alone.
    dao::Database& db = *MainBas().MainDb;
    if (db.HasTable("MarkColor")) return;
    db.CreateTable("MarkColor", {{"id", FieldType::AutoNumber}, {"Nature", FieldType::Text},
                                 {"Volume", FieldType::Long}, {"Chapter", FieldType::Long},
                                 {"Version", FieldType::Text}, {"MarkArea", FieldType::Text},
                                 {"Color", FieldType::Long}, {"status", FieldType::Long}});
    db.CreateIndex("MarkColor", {"Id", {"id"}, true});
}

// Opens a new recordset for each count, so it sees rows stored since the last one. An empty table
// is at its end at once and gives 0.
int StoredMarkRows() {
    auto rs = MainBas().MainDb->OpenRecordset("MarkColor");
    int rows = 0;
    for (; !rs->Eof(); rs->MoveNext()) ++rows;
    rs->Close();
    return rows;
}

TEST_F(PaneMenu, TheMarkItemLaysTheCurrentColourOverTheSelectionAndDropsIt) {
    AddMarkColorTable();
    Show(2);
    ColorBas().CurMarkColor = 4;
    SelectFirstLine(1, 400);
    OpenMenu(1);
    Choose(kMenuMark);
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.ColorMarkCount, 1);
    // The mark keeps the colour value itself, looked up in the table under the current index 4.
    EXPECT_EQ(r.ColorMarks[1].Color, ColorBas().MarkColors[4]);
    EXPECT_GE(StoredMarkRows(), 1) << "and stored";
    EXPECT_EQ(WindowBas().CurSelection.Win, WindowBas().FirstWin - 1) << "the selection is dropped";
    const WindowRec& other = PaneAt(2);
    // What the second pane shows depends on its settings, so the expectation is worked out from
    // the panes: a mark belongs to version, kind, volume and chapter together, and one difference
    // is enough for pane 2 to have none.
    const bool sameChapter = other.Version == r.Version && other.Nature == r.Nature && other.Volume == r.Volume &&
                             other.Chapter == r.Chapter;
    EXPECT_EQ(other.ColorMarkCount, sameChapter ? 1 : 0) << "the other pane shows the mark when it shows the chapter";
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(PaneMenu, TheNoteItemsActOnTheCurrentNoteOnly) {
    Show(2);
    struct Case {
        const char* what;
        int command;
        int curNote;
        bool editorOpen;
        bool deleted;
    };
    const Case cases[] = {
        {"open the current note", kMenuOpenNote, 2, true, false},
        {"open without a current note", kMenuOpenNote, 0, false, false},
        {"delete the current note", kMenuDeleteNote, 1, false, true},
        {"delete without a current note", kMenuDeleteNote, 0, false, false},
    };
    for (const Case& c : cases) {
        // An editor or note position left from the row before would make "not opened" impossible
        // to tell, so both are cleared first.
        if (NotePadFrm::IsLoaded()) NotePadFrm::Unload();
        NotePadBas().NotePadPane = 0;
        NotePadBas().NotePadIndex = 0;
        steps.clear();
        // A CurNote of 0 means that no note is current, and both commands must then do nothing but
        // hide the menu.
        PaneAt(2).CurNote = c.curNote;
        QCursor::setPos(MainFrm::Widget()->mapToGlobal(Middle(2)));
        // The note menu is opened directly instead of over an icon, so the pane that a right click
        // would have stored has to be set here; the commands act on that pane.
        MouseState().MenuPane = 2;
        PopupRightMenu(2, kNoteMenu);
        Choose(c.command);
        EXPECT_EQ(NotePadFrm::IsLoaded(), c.editorOpen) << c.what;
        if (c.editorOpen) {
            EXPECT_EQ(NotePadBas().NotePadPane, 2) << c.what;
            EXPECT_EQ(NotePadBas().NotePadIndex, c.curNote) << c.what;
        }
        // The deletion is recognised by its entry in the step log, which names the pane, so no
        // stored note is needed.
        EXPECT_EQ(steps.contains("DeleteCurrentNote 2"), c.deleted) << c.what;
        EXPECT_FALSE(PictMenuVisible()) << c.what;
        EXPECT_EQ(MainBas().BusyFlag, 0) << c.what;
    }
}

TEST_F(PaneMenu, ShowingTheOutlineMakesNoSelectionInIt) {
    Show(1);
    VersionBas().VersionTable[1].HasOutline = -1;
    NoSelection();
    // Position 0 means no selection only while the first pane is 1. Once the outline takes
    // position 0, the same value would select it, so showing the outline has to move the mark to
    // -1.
    ASSERT_EQ(WindowBas().CurSelection.Win, 0);
    OpenMenu(1);
    Choose(kMenuShowOutline);
    ASSERT_EQ(WindowBas().FirstWin, 0);
    EXPECT_EQ(OutLineBas().OutLineShown, -1);
    EXPECT_EQ(WindowBas().WinRec[0].Nature, "OUTLINE");
    EXPECT_EQ(WindowBas().WinRec[0].Version, 1);
    EXPECT_EQ(WindowBas().CurSelection.Win, -1) << "still no selection";
    EXPECT_EQ(UndoBas().UndoTop, 0);
    // Built for the outline at position 0, where item 1 hides it and item 2 is the first copy
    // item. Text 140 there would mean that the outline was taken for the pane with the selection.
    BuildMenuItems(0, kPaneMenu);
    EXPECT_EQ(PictMenu().MenuItems[2].Text, UiString(141)) << "the outline's copy items take the whole pane";
}

TEST_F(PaneMenu, TheSplitterBesideTheOutlineSetsTheOutlinesShare) {
    Show(1);
    VersionBas().VersionTable[1].HasOutline = -1;
    OpenMenu(1);
    Choose(kMenuShowOutline);
    ASSERT_EQ(WindowBas().FirstWin, 0);
    MainFrmState& s = State();
    const double winRate1 = SettingsBas().WinRate1;
    // The record is held by reference and shows the new width after the drag, while width below
    // keeps the old one for comparison.
    const WindowRec& outline = WindowBas().WinRec[0];
    const int width = outline.Width;
    // Two pixels past the outline's right edge, in the gap where the splitter is.
    const int x = outline.Left + outline.Width + 2;
    s.DragKind = 9;  // what the hover over the splitter sets
    Press(QPoint(x, 300));
    // The move is built by hand because it must report the left button as held, as in a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(x + 40, 300), MainFrm::Widget()->mapToGlobal(QPointF(x + 40, 300)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &move);
    Release(QPoint(x + 40, 300));
    // The share is the new width over the room the panes have: the form without the left bar and 7
    // further pixels. A drag of 40 pixels adds exactly 40 to the outline's width.
    EXPECT_DOUBLE_EQ(OutLineBas().OutLineRate, double(width + 40) / (s.FormW - s.LeftBarWidth - 7));
    EXPECT_EQ(outline.Width, width + 40) << "the panes are arranged again";
    // The share between the text panes is a separate setting, which this splitter must leave
    // alone.
    EXPECT_EQ(SettingsBas().WinRate1, winRate1);
}

}  // namespace
