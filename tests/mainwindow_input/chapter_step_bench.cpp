// A chapter step from the title strip with four linked panes: the snapshot,
// the load, layout and drawing of all four panes and the repaint.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/UndoBas.h"
#include "platform/Gdi.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// Does by hand what the test fixtures do in SetUp. The library may call this function several
// times with growing iteration counts, so each call builds its own folder and unloads the window
// at the end. Nothing before or after the loop is timed.
void ChapterStepFourLinkedPanes(benchmark::State& state) {
    fixture::EnsureApp();
    fixture::ProgramFolder folder;
    fixture::ResetProgramState(folder.Config());
    MainBasState& m = MainBas();
    m.AppPath = folder.App();
    m.DataPath = folder.Data();
    m.LocaleKind = 3;
    fixture::OpenMainDb(folder.Data() + "vorla.idx");
    LoadUiStrings();
    LoadVolumeTable();
    folder.WriteDataFile("version.txt", "kjv,KJV,King James Version,kjv,0,0,0\n");
    LoadVersionTable();
    // Chapters of 30 verses of 25 words: about a page and a half each.
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 30, 25}, "");
    TipsBas().LoadTipsFlag = 0;
    WriteSetting("LoadTipsFlag", "False");
    WriteSetting("DisplayMode", "4");
    // Open and locked, the four panes move together when pane 1 steps. The settings have to be
    // stored before Show.
    for (int n = 1; n <= 4; ++n) {
        WriteSetting(QString("WinClosed%1").arg(n), "False");
        WriteSetting(QString("LockFlag%1").arg(n), "True");
        WriteSetting(QString("Code%1").arg(n), "1:1:1");
    }
    MainFrm::Show();
    MainFrm::Widget()->activateWindow();
    fixture::WaitFor([] { return MainBas().BusyFlag == 0; });
    // Matches the three chapters written for book 1.
    BibleBas().VolChapterSum[1] = 3;
    int arrow = 6;
    for (auto _ : state) {
        MainFrm::TitleButnClick(1, arrow);  // chapter 1 -> 2 -> 1 ...
        // Arrow 6 steps forward and 5 back, so the chapter goes 1, 2, 1, 2 and never reaches the
        // end of the book.
        arrow = arrow == 6 ? 5 : 6;
        // Keeps the undo list from growing with the number of iterations.
        if (UndoBas().UndoTop > 1000) ResetUndoRedo();
    }
    // Read before Unload, while pane 4 still holds its rows.
    state.counters["rows"] = PaneAt(4).RowCount;
    MainFrm::Unload();
    QApplication::processEvents();
    if (MainBas().MainDb) MainBas().MainDb->Close();
}

BENCHMARK(ChapterStepFourLinkedPanes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is created, so this has to come before the
    // benchmark calls EnsureApp.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
