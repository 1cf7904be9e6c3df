// The pane commands: the chooser's jump, the display-mode cycle, opening and
// closing panes, and the re-layout after a resize.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "startup/SettingsBas.h"
#include "mainwindow/UndoBas.h"
#include "navigation/OutLineBas.h"
#include "search/FindBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

namespace {

using fixture::InputTest;

class PaneCommands : public InputTest {
protected:
    // Settings come first because the window reads them when it is shown. The locks are all
    // cleared so that a test starts with unlinked panes and links them itself where it needs to.
    void Show(int panes) {
        WriteSetting("DisplayMode", QString::number(panes));
        for (int n = 2; n <= panes; ++n) WriteSetting(QString("WinClosed%1").arg(n), "False");
        for (int n = 1; n <= 4; ++n) WriteSetting(QString("LockFlag%1").arg(n), "False");
        ShowAndActivate();
        UseSmallBookTable();
    }
};

// Five switches lead from one pane through 2, 3, 4 and 1 back to 2. UndoTop is the index of the
// newest entry, counted from 0, so five switches leave it at 4.
TEST_F(PaneCommands, TheDisplayModeCyclesAndAPaneComesBackWithItsPlace) {
    Show(1);
    WindowBasState& w = WindowBas();
    // Window 2 is closed at this point, so its record is reached through WinRecIdx and gets a
    // place that differs from the default. The flags use 0 for false and -1 for true.
    w.WinRec[w.WinRecIdx[2]].Code = "1:3:2";
    w.WinRec[w.WinRecIdx[2]].Version = 2;
    const int expected[] = {2, 3, 4, 1, 2};
    for (int count : expected) {
        MainFrm::SwitchDisplayMode();
        ASSERT_EQ(w.WinCount, count);
        for (int k = 1; k <= count; ++k) EXPECT_EQ(PaneAt(k).WinClosed, 0) << count << " " << k;
        if (count == 1)
            for (int n = 2; n <= 4; ++n) EXPECT_EQ(w.WinRec[w.WinRecIdx[n]].WinClosed, -1) << n;
    }
    EXPECT_EQ(PaneAt(2).Chapter, 3) << "window 2 comes back at its stored place";
    EXPECT_EQ(PaneAt(2).Version, 2);
    EXPECT_EQ(UndoBas().UndoTop, 4);
    EXPECT_TRUE(MainFrm::ImgButnVisible(5)) << "the toolbar gets its visibility back";
}

// The arguments are version 2, book 1, chapter 3, verse 4, which pane 1 stores as Code "1:3:4".
// Both panes are locked, so pane 2 has to reach chapter 3 without a command of its own.
TEST_F(PaneCommands, TheChoosersJumpLoadsTheTargetAndMarksLinkedPanes) {
    Show(2);
    PaneAt(2).LockFlag = -1;
    PaneAt(1).LockFlag = -1;
    MainFrm::GotoThatContent(2, 1, 3, 4);
    EXPECT_EQ(PaneAt(1).Version, 2);
    EXPECT_EQ(PaneAt(1).Code, "1:3:4");
    EXPECT_GT(PaneAt(1).RowCount, 0);
    EXPECT_EQ(PaneAt(2).Chapter, 3) << "the linked pane follows";
    EXPECT_EQ(PaneAt(2).NeedReload, 0) << "and is loaded in the same pass";
    EXPECT_EQ(UndoBas().UndoTop, 0);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// The outline takes position 0, so FirstWin drops to 0 while the text pane stays at 1. Closing
// position 1 then removes the outline and puts FirstWin back to 1; a second close finds a lone
// pane and changes nothing.
TEST_F(PaneCommands, ClosingTheOnlyPaneBesideTheOutlineClosesTheOutline) {
    Show(1);
    VersionBas().VersionTable[1].HasOutline = -1;
    OutLineBas().OutLineShown = -1;
    MainFrm::ArrangeWindowSize();
    ASSERT_EQ(WindowBas().FirstWin, 0);
    MainFrm::CloseOneWindow(1);
    EXPECT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(WindowBas().FirstWin, 1);
    EXPECT_EQ(OutLineBas().OutLineShown, 0);
    EXPECT_EQ(PaneAt(1).WinClosed, 0) << "the text pane stays";
    MainFrm::CloseOneWindow(1);
    EXPECT_EQ(WindowBas().WinCount, 1) << "the last pane is never closed";
}

// The search state is planted by hand, as no search runs here: pane 3 is turned into a results
// pane and its former kind is stored beside it.
TEST_F(PaneCommands, ClosingTheResultsPaneGivesPaneThreeItsKindBack) {
    Show(3);
    FindBas().FindResultShown = -1;
    FindBas().FindSavedKind = "BIBLE";
    PaneAt(3).Nature = "SEARCH";
    MainFrm::CloseOneWindow(3);
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(WindowBas().WinCount, 2);
}

TEST_F(PaneCommands, WithFourPanesOfOneVersionANewPaneReplacesTheHighestOther) {
    Show(4);
    for (int k = 1; k <= 4; ++k) PaneAt(k).Version = 2;  // "gnt" has introductions
    for (int active : {1, 4}) {
        WindowBas().ActiveWin = active;
        // The active pane is spared, so the highest other position is 4 when pane 1 is active and
        // 3 when pane 4 is.
        const int replaced = active == 4 ? 3 : 4;
        MainFrm::OpenOneWindow("INTRO");
        EXPECT_EQ(WindowBas().WinCount, 4);
        EXPECT_EQ(WindowBas().ActiveWin, replaced) << active;
        EXPECT_EQ(PaneAt(replaced).Nature, QString("INTRO"));
        EXPECT_EQ(PaneAt(replaced).Version, 2);
        // Puts the kind back in the pane and in the version table, so that the second round starts
        // from four "BIBLE" panes again. The table is indexed by record, not by position.
        PaneAt(replaced).Nature = "BIBLE";
        VersionBas().VersionTable[2].Nature[RecordIndexAt(replaced)] = "BIBLE";
    }
}

// Font size and lock belong to the record, so each turns up at the other position after the
// exchange. The whole exchange is one undo entry, at index 0.
TEST_F(PaneCommands, ExchangingPanesSwapsTheirRecords) {
    Show(2);
    PaneAt(1).FontSize = 30;
    PaneAt(2).LockFlag = -1;
    MainFrm::ExchangeWindow(1, 2);
    EXPECT_EQ(PaneAt(2).FontSize, 30);
    EXPECT_EQ(PaneAt(1).LockFlag, -1);
    EXPECT_EQ(UndoBas().UndoTop, 0);
}

TEST_F(PaneCommands, APaneSentToAnotherVersionStaysOpen) {
    Show(2);
    MainFrm::GotoThatContent(2, 1, 2, 1);  // the chooser into version 2
    EXPECT_EQ(PaneAt(1).WinClosed, 0);
    MainFrm::TitleButnClick(2, 2);  // the version arrow of pane 2
    EXPECT_EQ(PaneAt(2).WinClosed, 0);
    // Going from two panes to three shows that neither pane was counted as closed after its change
    // of version.
    MainFrm::SwitchDisplayMode();
    EXPECT_EQ(WindowBas().WinCount, 3) << "both panes are still part of the arrangement";
    EXPECT_EQ(PaneAt(1).Version, 2);
    EXPECT_EQ(PaneAt(1).Chapter, 2);
    MainFrm::Unload();
    // The default is empty, so a missing setting fails the check. Show writes WinClosed from
    // window 2 on and leaves window 1 out.
    EXPECT_EQ(ReadTextSetting("WinClosed1", ""), "False");
}

}  // namespace
