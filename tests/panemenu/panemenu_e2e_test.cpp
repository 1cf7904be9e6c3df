// End to end on the built data: the real main window, driven only by
// synthetic presses, moves and releases. A right click opens the pane menu,
// whose layout items switch the KJV between verse and paragraph layout at the
// same reading place, and whose outline items show and hide the outline of
// the Chinese sample's book beside its text.
#include "annotations/BookMarkFrm.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "export/ExportFrm.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/DIYFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/PictMenu.h"
#include "mainwindow/TipsFrm.h"
#include "mainwindow/UndoBas.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/SelBibleFrm.h"
#include "navigation/OutLineBas.h"
#include "panes/CopyBas.h"
#include "panes/WindowBas.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "platform/SkinForm.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace MainFrm;

using fixture::SendMouse;

class BuiltDataPaneMenu : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("general/cunpshen.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        Hover() = HoverState();
    }
    void TearDown() override { fixture::UnloadMainWindow(); }
    // One pane showing `version` at `code`, verse by verse (and more settings).
    void Start(int version, const QString& code, const fixture::Settings& more = {}) {
        data.Start(fixture::Settings{{"DisplayMode", "1"},
                                     {"Version1", QString::number(version)},
                                     {"Code1", code},
                                     {QString("ParaghFlag%1_1").arg(version), "False"}} +
                   more);
    }

    // What a user does: the pointer comes to the pane, a right click there.
    static void RightClick(int position) {
        const WindowRec& r = PaneAt(position);
        const QPoint p(r.TextRect.X + r.TextRect.W / 2, r.TextRect.Y + r.TextRect.H / 3);
        QWidget* form = MainFrm::Widget();
        QCursor::setPos(form->mapToGlobal(p));
        SendMouse(form, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        SendMouse(form, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        SendMouse(form, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    }
    // The pointer moves onto the item of `command` and the button is let go there.
    static void Choose(int command) {
        ReleaseOn(command);
        EXPECT_FALSE(PictMenuVisible());
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
    static void ReleaseOn(int command) { fixture::ReleaseOnPaneMenuItem(command); }
    // The pointer comes onto a title arrow of the pane and clicks it.
    static void ClickArrow(int position, int arrow) {
        const ShortRect& a = PaneAt(position).TitleArrows[arrow];
        ASSERT_GT(a.W, 0) << "arrow " << arrow << " is laid out";
        const QPoint p(a.X + a.W / 2, a.Y + a.H / 2);
        QWidget* form = MainFrm::Widget();
        SendMouse(form, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        SendMouse(form, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendMouse(form, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    static bool VerseShown(int position, int verse) {
        const WindowRec& r = PaneAt(position);
        const int line = GetLineOfVerse(position, verse);
        return line >= r.Scroll.Value && line < r.Scroll.Value + r.LinesPerPage;
    }

    fixture::BuiltDataWindow data;
};

TEST_F(BuiltDataPaneMenu, TheLayoutSwitchKeepsTheReadingPlace) {
    const int kjv = 3;
    Start(kjv, "19:119:40");
    ASSERT_EQ(VersionBas().VersionTable[kjv].Id, "kjv");
    ASSERT_EQ(PaneAt(1).ParaghFlag, 0);
    ASSERT_EQ(GetTopVerse(1), 40) << "the pane opens at its place";
    const int record = RecordIndexAt(1);
    // The reader pages on: the place is where the pane now stands.
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &pageDown);
    const int top = GetTopVerse(1);
    ASSERT_GT(top, 40);

    RightClick(1);
    Choose(kMenuToParagraphLayout);
    EXPECT_EQ(PaneAt(1).ParaghFlag, -1);
    EXPECT_EQ(VersionBas().VersionTable[kjv].ParaghFlag[size_t(record)], -1) << "the setting follows";
    EXPECT_EQ(PaneAt(1).Code, QString("19:119:%1").arg(top));
    EXPECT_EQ(PaneAt(1).Chapter, 119);
    EXPECT_TRUE(VerseShown(1, top)) << "the verse that was at the top is still in view";
    const int topInParagraphs = GetTopVerse(1);
    EXPECT_LE(topInParagraphs, top);

    RightClick(1);
    Choose(kMenuToVerseLayout);
    EXPECT_EQ(PaneAt(1).ParaghFlag, 0);
    EXPECT_EQ(VersionBas().VersionTable[kjv].ParaghFlag[size_t(record)], 0);
    EXPECT_EQ(GetTopVerse(1), topInParagraphs) << "back at the verse the paragraph layout had at its top";
    EXPECT_EQ(UndoBas().UndoTop, -1) << "a layout switch records no view";
}

TEST_F(BuiltDataPaneMenu, TheLayoutSwitchActsOnThePaneOfTheMenu) {
    const int kjv = 3;
    Start(kjv, "19:119:40",
          {{"DisplayMode", "2"}, {"WinClosed2", "False"}, {"Version2", "3"}, {"Code2", "43:3:1"},
           {"ParaghFlag3_2", "False"}, {"LockFlag1", "False"}, {"LockFlag2", "False"}});
    ASSERT_EQ(WindowBas().WinCount, 2);
    RightClick(1);
    ASSERT_EQ(WindowBas().ActiveWin, 1);
    // A wheel notch over the other pane makes it active; the menu stays open.
    const WindowRec& other = PaneAt(2);
    static_cast<platform::SkinForm*>(MainFrm::Widget())
        ->DeliverWheel(-120, other.TextRect.X + 20, other.TextRect.Y + 20);
    QApplication::processEvents();
    ASSERT_EQ(WindowBas().ActiveWin, 2);
    ASSERT_TRUE(PictMenuVisible());
    Choose(kMenuToParagraphLayout);
    EXPECT_EQ(PaneAt(1).ParaghFlag, -1) << "the pane the menu was opened for";
    EXPECT_EQ(PaneAt(2).ParaghFlag, 0) << "not the pane that became active";
    EXPECT_EQ(PaneAt(2).Chapter, 3);
}

TEST_F(BuiltDataPaneMenu, TheOutlineShowsBesideTheChineseTextAndHidesAgain) {
    Start(1, "43:3:1");
    ASSERT_EQ(VersionBas().VersionTable[1].Id, "cunpshen");
    ASSERT_EQ(WindowBas().FirstWin, 1);
    const int fullWidth = PaneAt(1).Width;

    RightClick(1);
    Choose(kMenuShowOutline);
    ASSERT_EQ(WindowBas().FirstWin, 0);
    EXPECT_EQ(OutLineBas().OutLineShown, -1);
    const WindowRec& outline = WindowBas().WinRec[0];
    EXPECT_EQ(outline.Nature, "OUTLINE");
    EXPECT_EQ(outline.Volume, 43);
    EXPECT_GT(outline.LineCount, 0) << "the book's outline is read and laid out";
    EXPECT_LT(PaneAt(1).Width, fullWidth);
    EXPECT_EQ(PaneAt(1).Chapter, 3);
    EXPECT_EQ(GetTopVerse(1), 1);
    EXPECT_EQ(UndoBas().UndoTop, 0);

    RightClick(0);
    ASSERT_EQ(MouseState().MenuPane, 0);
    ASSERT_EQ(PictMenu().MenuItemCount, 3) << "hide, and the two copies";
    Choose(kMenuHideOutline);
    EXPECT_EQ(WindowBas().FirstWin, 1);
    EXPECT_EQ(OutLineBas().OutLineShown, 0);
    EXPECT_EQ(PaneAt(1).Width, fullWidth);
    EXPECT_EQ(PaneAt(1).Chapter, 3);
    EXPECT_EQ(UndoBas().UndoTop, 1);
}

// Drags over the characters `text` in pane 1, found within one run of
// full-width characters (each of them equally wide); false when not shown.
bool SelectChineseText(const QString& text) {
    const WindowRec& r = PaneAt(1);
    const int top = std::max<int>(1, r.Scroll.Value);
    for (int line = top; line <= r.LineCount && line < top + r.LinesPerPage; ++line) {
        for (int w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
            const WordEntry& word = r.Words[w];
            const int at = int(word.Text.indexOf(text));
            if (at < 0) continue;
            const int charWidth = word.Width / int(word.Text.size());
            const int y = r.TextRect.Y + (line - top) * (r.LineHeight + r.LineSpacing) + r.LineHeight / 2;
            const QPoint from(r.TextRect.X + word.X + at * charWidth + 2, y);
            const QPoint to(r.TextRect.X + word.X + (at + int(text.size())) * charWidth - 2, y);
            fixture::DragMouse(MainFrm::Widget(), from, to);
            return true;
        }
    }
    return false;
}

void AddHistoryRow(int id, const QString& condition, const QString& version, const QString& selFind,
                   const QString& date) {
    auto rs = MainBas().MainDb->OpenRecordset("find", dao::dbOpenTable);
    rs->AddNew();
    rs->Fields("id") = id;
    rs->Fields("condition") = condition;
    rs->Fields("version") = version;
    rs->Fields("selfind") = selFind;
    rs->Fields("from") = QString();
    rs->Fields("to") = QString();
    rs->Fields("date") = date;
    rs->Update();
    rs->Close();
}

QStringList ChosenVersions() {
    QStringList ids;
    const VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i)
        if (v.VersionTable[i].FindChecked == -1) ids << v.VersionTable[i].Id;
    return ids;
}

// The pane menu's search item opens the search window as the toolbar does:
// with the selection as its query and its pane's version chosen, whatever the
// history holds; Enter finds the text on the screen, and the next opening
// recalls that search.
TEST_F(BuiltDataPaneMenu, SearchForTheSelectionOpensTheSearchWindowAsTheToolbarDoes) {
    Start(1, "1:1:1");
    ASSERT_EQ(VersionBas().VersionTable[1].Id, "cunpshen");
    FindFrm::ResetFindFrmForTests();
    AddHistoryRow(1, "love", "kjv", "0010000011111", "2020-01-01 10:00:00");
    AddHistoryRow(2, "grace", "kjv", "0100000000000", "2020-01-02 10:00:00");
    const QString query = QString::fromUtf8("造天");
    ASSERT_TRUE(SelectChineseText(query)) << "Genesis 1:1 is shown";
    ASSERT_EQ(GetSelectedPlainText(), query);

    RightClick(1);
    ReleaseOn(kMenuSearch);
    EXPECT_FALSE(PictMenuVisible());
    ASSERT_TRUE(fixture::WaitFor([] { return FindFrm::IsLoaded() && MainBas().BusyFlag == 0; }));
    EXPECT_EQ(FindFrm::QueryBox()->Text(), query);
    EXPECT_EQ(FindFrm::QueryBox()->ListCount(), 2) << "the history is listed";
    EXPECT_EQ(ChosenVersions(), QStringList{"cunpshen"}) << "the version of the selection's pane";
    EXPECT_EQ(SelFindText(), "1111111111111") << "the first use's scope, not a history entry's";
    EXPECT_EQ(FindBas().CurFindRec, 0) << "no history entry was chosen";

    fixture::UserKey(FindFrm::Form(), Qt::Key_Return, "\r");
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_FALSE(FindFrm::IsLoaded()) << "the search found the text and closed the window";
    ASSERT_GE(FindBas().KeptFindHitCount, 1);
    EXPECT_EQ(FindBas().KeptFindVersions[1].VersionId, "cunpshen");
    ASSERT_EQ(FindBas().CurFindRec, 3);

    // Opened again without a selection, it recalls this search.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowBas().CurSelection.Win = WindowBas().FirstWin - 1;
    MainFrm::ImgButnClick(8);
    ASSERT_TRUE(fixture::WaitFor([] { return FindFrm::IsLoaded() && MainBas().BusyFlag == 0; }));
    EXPECT_EQ(FindFrm::QueryBox()->Text(), query);
    EXPECT_EQ(ChosenVersions(), QStringList{"cunpshen"});
    EXPECT_EQ(FindBas().CurFindRec, 3);
    FindFrm::Unload();
}

// One session that uses the pane menu's outline, the commentary pop-up and
// every tool window of the toolbar one after another: each step finds the
// window in a state where the next one works, and the program stays alive.
TEST_F(BuiltDataPaneMenu, OutlineCommentaryPopUpAndToolWindowsInOneSession) {
    Start(1, "43:3:1", {{"CommentFlag1", "True"}, {"ParaghFlag4_1", "False"}});
    RightClick(1);
    Choose(kMenuShowOutline);
    ASSERT_EQ(WindowBas().FirstWin, 0);

    // Three steps to the next version reach the WEB, which has no outline.
    for (int step = 0; step < 3; ++step) ClickArrow(1, 2);
    ASSERT_EQ(VersionBas().VersionTable[PaneAt(1).Version].ShortName, "WEB");
    EXPECT_EQ(WindowBas().FirstWin, 1) << "the outline goes with a version that has none";
    EXPECT_EQ(OutLineBas().OutLineShown, 0);

    // Resting on a footnote marker opens the commentary pop-up.
    const WindowRec& pane = PaneAt(1);
    int spot = 0;
    for (int i = 1; i <= pane.HotSpotCount && !spot; ++i)
        if (pane.HotSpots[size_t(i)].Tag.startsWith('C')) spot = i;
    ASSERT_GT(spot, 0) << "John 3 of the WEB carries footnote markers";
    const HotSpot marker = pane.HotSpots[size_t(spot)];
    SendMouse(MainFrm::Widget(), QEvent::MouseMove, QPoint((marker.X1 + marker.X2) / 2, (marker.Y1 + marker.Y2) / 2),
         Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(fixture::WaitFor([] { return CommentFrm::IsLoaded() && MainBas().BusyFlag == 0; }, 5000));

    // The pane menu opens beside the pop-up; Esc closes the topmost first: the menu, then the pop-up.
    RightClick(1);
    ASSERT_TRUE(PictMenuVisible());
    ASSERT_TRUE(CommentFrm::IsLoaded());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &esc);
    QApplication::processEvents();
    EXPECT_FALSE(PictMenuVisible());
    EXPECT_TRUE(CommentFrm::IsLoaded());
    QApplication::sendEvent(MainFrm::Widget(), &esc);
    QApplication::processEvents();
    EXPECT_FALSE(CommentFrm::IsLoaded());
    ASSERT_TRUE(MainFrm::IsLoaded());

    struct Tool {
        int butn;
        bool (*isLoaded)();
    };
    const Tool tools[] = {{0, AboutFrm::IsLoaded},       {7, SelBibleFrm::IsLoaded},  {8, FindFrm::IsLoaded},
                          {10, BookMarkFrm::IsLoaded},   {11, ExportFrm::IsLoaded},   {12, SelNotePadFrm::IsLoaded},
                          {15, MarkColorFrm::IsLoaded},  {18, TipsFrm::IsLoaded},     {19, DIYFrm::IsLoaded}};
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.butn);
        MainFrm::ImgButnClick(t.butn);
        ASSERT_TRUE(fixture::WaitFor([&t] { return t.isLoaded() && MainBas().BusyFlag == 0; }, 5000));
    }
    MainFrm::ImgButnClick(19);
    QApplication::processEvents();
    for (const Tool& t : tools) EXPECT_FALSE(t.isLoaded()) << "button " << t.butn;
    EXPECT_EQ(MainBas().BusyFlag, 0);

    // Back to the Chinese text: the outline was switched off with the WEB and
    // stays away until the menu shows it again; its own menu hides it.
    for (int step = 0; step < 3; ++step) ClickArrow(1, 1);
    ASSERT_EQ(PaneAt(1).Version, 1);
    EXPECT_EQ(WindowBas().FirstWin, 1);
    RightClick(1);
    Choose(kMenuShowOutline);
    ASSERT_EQ(WindowBas().FirstWin, 0);
    EXPECT_EQ(WindowBas().WinRec[0].Volume, 43);
    RightClick(0);
    Choose(kMenuHideOutline);
    EXPECT_EQ(WindowBas().FirstWin, 1);
    EXPECT_EQ(OutLineBas().OutLineShown, 0);
    EXPECT_TRUE(MainFrm::IsLoaded());
}

}  // namespace
