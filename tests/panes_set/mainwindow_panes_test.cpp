// The real main window, headless: its load arranges the panes, loads every
// shown pane and paints the splitters; a resize lays the panes out again.
#include "tests/panes_set/PaneFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "platform/Gdi.h"
#include "panes/WindowBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace {

using fixture::WaitFor;

// The window takes its panes from the stored settings while it loads, so each test writes the
// settings and prepares the database before it calls ShowAndActivate. After that the tests read
// the pane records, the frame zones and a grabbed picture of the window.
class MainWindowPanes : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        // Both the value in memory and the stored setting are switched off, so the tips stay away
        // whichever of them the load goes by.
        TipsBas().LoadTipsFlag = 0;
        WriteSetting("LoadTipsFlag", "False");
        folder.WriteDataFile("version.txt", "kjv,kjv,King James Version,kjv,0,1,0\n");
        ASSERT_TRUE(LoadVersionTable());
        WriteDb("kjv");
    }
    void TearDown() override {
        // The window goes first because unloading still writes settings, which needs the
        // surroundings that the base class takes down.
        fixture::UnloadMainWindow();
        PaneTest::TearDown();
    }
    void ShowAndActivate() {
        fixture::ShowMainWindowUntilIdle();
    }
    // The fixed format gives the pixels one layout, so colours can be compared by their lower 24
    // bits.
    QImage Face() const { return MainFrm::Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(MainWindowPanes, PanesAreDrawnStraightOntoTheWindowAndLeaveTheScratchSurfaceUnwritten) {
    WriteSetting("DisplayMode", "2");
    WriteSetting("WinClosed2", "False");
    WriteSetting("Code1", "1:2:1");
    WriteSetting("Code2", "1:3:1");
    ShowAndActivate();
    const WindowRec& p1 = PaneAt(1);
    const WindowRec& p2 = PaneAt(2);
    ASSERT_GT(p1.LineCount, 0);
    // The screen-sized scratch surface: zeroed (black) where nothing was
    // written. Its top rows hold the small pieces that are still composed
    // there (title items, glyphs under their masks); below them it stays
    // untouched however large the panes.
    const QImage scratch = platform::DcImage(MemSurface().MemDC);
    // The surface has to reach past the second pane, or an empty region would prove nothing about
    // it.
    ASSERT_GE(scratch.width(), p2.Left + p2.Width);
    const int below = 64;
    int written = 0;
    // The grid saves time and still hits any written patch at least 7 pixels wide and 3 high.
    for (int y = below; y < std::min(scratch.height(), p1.Height); y += 3)
        for (int x = 0; x < scratch.width(); x += 7)
            if ((scratch.pixel(x, y) & 0xFFFFFFu) != 0) ++written;
    EXPECT_EQ(written, 0) << "pixels of the scratch surface written below row " << below;
    // The panes are on the window all the same: their background, and text.
    const QImage face = Face();
    const auto ground = platform::COLORREF(p1.BkgColor);
    // The point lies left of the 10 pixel scroll bar and below the text, which ends 15 pixels
    // above the bottom, so bare background is expected. COLORREF keeps red in its low byte and
    // QRgb in its high one, so the channels are moved one by one.
    EXPECT_EQ(face.pixel(p1.Left + p1.Width - 30, p1.Top + p1.Height - 10) | 0xFF000000u,
              qRgb(platform::GetRValue(ground), platform::GetGValue(ground), platform::GetBValue(ground)));
    int ink = 0;
    for (int y = p1.Top + p1.TitleHeight; y < p1.Top + p1.Height; ++y)
        for (int x = p1.Left; x < p1.Left + p1.Width; ++x)
            if ((face.pixel(x, y) & 0xFFFFFFu) != (face.pixel(p1.Left + p1.Width - 30, p1.Top + p1.Height - 10) & 0xFFFFFFu)) ++ink;
    // The text need not have an exact count, which depends on the fonts; the limit separates real
    // lines from a few stray pixels.
    EXPECT_GT(ink, 500) << "the first pane's text";
}

TEST_F(MainWindowPanes, TheLoadArrangesAndLoadsEveryShownPaneAndPaintsTheSplitter) {
    WriteSetting("DisplayMode", "2");
    WriteSetting("WinClosed2", "False");
    WriteSetting("Code1", "1:2:1");
    WriteSetting("Code2", "1:3:1");
    ShowAndActivate();
    const int W = MainFrm::Frame().formW;
    const int H = MainFrm::Frame().formH;
    ASSERT_EQ(WindowBas().WinCount, 2);
    const WindowRec& p1 = PaneAt(1);
    const WindowRec& p2 = PaneAt(2);
    EXPECT_EQ(p1.Left, 75);
    EXPECT_EQ(p1.Top, 4);
    // The width of the first pane depends on the split rate, so the panes are checked against each
    // other and the window's size, not against fixed numbers.
    EXPECT_EQ(p2.Left, p1.Left + p1.Width + 5);
    EXPECT_EQ(p2.Left + p2.Width, W - 2);
    EXPECT_EQ(p1.Height, H - 25 - 4);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_TRUE(PaneAt(k).Inited) << k;
        EXPECT_FALSE(PaneAt(k).NeedReload) << k;
        EXPECT_GT(PaneAt(k).RowCount, 0) << k;
        EXPECT_EQ(PaneAt(k).TitleHeight, 27) << k;
    }
    EXPECT_EQ(p1.Chapter, 2);
    EXPECT_EQ(p2.Chapter, 3);
    const platform::RECT zone = MainFrm::FrameZone(9);
    // The splitter starts 5 pixels left of the second pane and the zone 3 further, which makes 8.
    EXPECT_EQ(zone.left, p2.Left - 8);
    EXPECT_EQ(zone.right, p2.Left + 4);
    EXPECT_EQ(zone.bottom, H);
    // Two panes have no horizontal splitter, so this zone is left empty, with right below left.
    EXPECT_LT(MainFrm::FrameZone(10).right, MainFrm::FrameZone(10).left);

    const QImage face = Face();
    const QRgb splitter = qRgb(146, 167, 183);
    // Two pixels past the pane's edge is the middle of the 5 pixel splitter, clear of both
    // borders.
    EXPECT_EQ(face.pixel(p1.Left + p1.Width + 2, H / 2) | 0xFF000000u, splitter);
    // The stand-in chrome paints each pane's background.
    const auto background = platform::COLORREF(p1.BkgColor);
    EXPECT_EQ(face.pixel(p1.Left + p1.Width / 2, p1.Top + p1.Height / 2) | 0xFF000000u,
              qRgb(platform::GetRValue(background), platform::GetGValue(background), platform::GetBValue(background)));
    EXPECT_NE(OpenDb(1), nullptr);
    EXPECT_EQ(WindowBas().OpenDbCount, 1) << "both panes share the version's database";
}

TEST_F(MainWindowPanes, AVersionDatabaseThatCannotBeOpenedLeavesThePaneEmptyAndTheProgramRunning) {
    WriteSetting("Code1", "1:2:5");
    // The file is removed after the setup wrote it and before the window loads, so the version is
    // listed but cannot be opened.
    QFile::remove(folder.Data() + "kjv.idx");
    ShowAndActivate();
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text, "Open " + folder.Data() + "kjv.idx error!");
    EXPECT_EQ(PaneAt(1).RowCount, 0);
    EXPECT_TRUE(MainFrm::IsLoaded());
    MainFrm::Unload();
    // The position must survive the failed load: unloading saves the pane's code, and an emptied
    // one would lose the reader's place. The pane also counts as open still.
    EXPECT_EQ(ReadTextSetting("Code1", ""), "1:2:5");
    EXPECT_EQ(ReadTextSetting("WinClosed1", ""), "False");
}

TEST_F(MainWindowPanes, EachPaneOpensAtItsSavedTopLineAndIsReWrappedWhenTheWindowChangesSize) {
    QFile::remove(folder.Data() + "kjv.idx");
    WriteDb("kjv", false, {3, 40, 30});  // a chapter longer than the page
    WriteSetting("Code1", "1:1:1");
    WriteSetting("CurSaveLine1", "6");
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    ASSERT_TRUE(r.HasScroll);
    EXPECT_EQ(r.Scroll.Value, 6);
    // Both values are copied before the resize, because the reference shows the new layout
    // afterwards.
    const qint32 lines = r.LineCount;
    const int oldWidth = r.TextRect.W;

    MainFrm::ImgButnClick(3);  // maximised and normal size swap
    // The new layout is complete when the busy flag is down; reading the record sooner could find
    // old values.
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
    const int W = MainFrm::Frame().formW;
    EXPECT_EQ(r.Width, W - 2 - 75);
    EXPECT_EQ(r.TextRect.W, r.Width - 11 - 2 * r.LeftMargin);
    EXPECT_NE(r.TextRect.W, oldWidth);
    // The frame alone could have changed while the words kept their old line breaks. The width
    // recorded by the text layout shows that the wrapping was done again.
    EXPECT_EQ(r.LayoutWidth, r.TextRect.W) << "laid out at the new width";
    EXPECT_NE(r.LineCount, lines);
    // The flag that keeps a selection through a new layout must be down again, or later loads
    // would keep a selection in text that has been replaced.
    EXPECT_EQ(WindowBas().KeepSelection, 0);
}

}  // namespace
