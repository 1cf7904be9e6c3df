// Timings of drawing on the real data set and the real main window, four
// panes (the Chinese sample by verse and by paragraph, KJV Psalm 119, the WEB
// John 3 by paragraph): one full pane of Psalm 119 into MemDC, the whole
// four-pane window redrawn, one line of scrolling. Run by hand, not by ctest:
//   build/tests/draw_bench   (headless, on a 1600 x 1000 screen)
#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Settings.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kPsalmPane = 3;

void WriteFourPaneSettings() {
    const QStringList lines = {
        "DisplayMode=4", "LoadTipsFlag=False",
        "WinClosed1=False", "WinClosed2=False", "WinClosed3=False", "WinClosed4=False",
        "Version1=1", "Code1=43:3:1", "Volume1=43", "Chapter1=3", "ParaghFlag1_1=False",
        "Version2=1", "Code2=43:3:1", "Volume2=43", "Chapter2=3", "ParaghFlag1_2=True",
        "Version3=3", "Code3=19:119:1", "Volume3=19", "Chapter3=119", "ParaghFlag3_3=False",
        "Version4=4", "Code4=43:3:1", "Volume4=43", "Chapter4=3", "ParaghFlag4_4=True",
    };
    for (const QString& line : lines) WriteSetting(line.section('=', 0, 0), line.section('=', 1));
}

class FourPaneWindow {
public:
    bool Open() {
        fixture::EnsureApp();
        fixture::ResetProgramState(folder_.Config());
        if (!fixture::BuiltDataWindow::Built("version.txt")) return false;
        // The built data replaces the small data folder of the program's own.
        if (!fixture::CopyTree(fixture::BuiltDataDir(), folder_.Data())) return false;
        MainBasState& m = MainBas();
        m.AppPath = folder_.App();
        m.DataPath = folder_.Data();
        m.LocaleKind = 3;
        fixture::OpenMainDb(folder_.Data() + "vorla.idx");
        LoadUiStrings();
        LoadVolumeTable();
        if (!LoadVersionTable()) return false;
        WriteFourPaneSettings();
        LoadSettings();
        TipsBas().LoadTipsFlag = 0;
        MainFrm::Show();
        for (int i = 0; i < 50; ++i) QApplication::processEvents();
        return WindowBas().WinCount == 4 && PaneAt(kPsalmPane).LineCount > PaneAt(kPsalmPane).LinesPerPage;
    }

private:
    fixture::ProgramFolder folder_;
};

FourPaneWindow& Window() {
    static FourPaneWindow window;
    return window;
}

void BM_DrawPsalm119Pane(benchmark::State& state) {
    for (auto _ : state) DrawWindowText(kPsalmPane, false);
    state.counters["lines"] = PaneAt(kPsalmPane).LastDrawnLine - PaneAt(kPsalmPane).FirstDrawnLine + 1;
}
BENCHMARK(BM_DrawPsalm119Pane)->Unit(benchmark::kMillisecond);

// Every pane composed on MemDC and copied into the window's image, as the
// program does before its one repaint.
void BM_DrawFourPanes(benchmark::State& state) {
    for (auto _ : state)
        for (int k = 1; k <= 4; ++k) DrawWindowText(k, false);
}
BENCHMARK(BM_DrawFourPanes)->Unit(benchmark::kMillisecond);

// The repaint alone: the window's image put on the (headless) screen.
void BM_RepaintWindow(benchmark::State& state) {
    QWidget* form = MainFrm::Widget();
    for (auto _ : state) form->repaint();
}
BENCHMARK(BM_RepaintWindow)->Unit(benchmark::kMillisecond);

// Every pane drawn, then the window repainted once, as after a load.
void BM_RedrawFourPaneWindow(benchmark::State& state) {
    QWidget* form = MainFrm::Widget();
    for (auto _ : state) {
        for (int k = 1; k <= 4; ++k) DrawWindowText(k, false);
        form->repaint();
    }
}
BENCHMARK(BM_RedrawFourPaneWindow)->Unit(benchmark::kMillisecond);

// One line down (or back up at the end) in one pane, drawn and shown at once;
// the panes take turns.
void BM_ScrollOneLine(benchmark::State& state) {
    int k = 0;
    int step[5] = {0, 1, 1, 1, 1};
    for (auto _ : state) {
        k = k % 4 + 1;
        WindowRec& r = PaneAt(k);
        if (r.Scroll.Value + step[k] > r.Scroll.Max || r.Scroll.Value + step[k] < r.Scroll.Min) step[k] = -step[k];
        r.Scroll.Value += step[k];
        DrawWindowText(k, true);
    }
}
BENCHMARK(BM_ScrollOneLine)->Unit(benchmark::kMillisecond);

// A headless screen of 1600 x 1000 pixels, the size of the README's screenshot.
void UseHeadlessScreen() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
    static QTemporaryDir dir;
    QFile json(dir.filePath("screen.json"));
    if (!json.open(QIODevice::WriteOnly)) return;
    json.write(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": 1600, "height": 1000,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    json.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + json.fileName()).toUtf8());
}

}  // namespace

int main(int argc, char** argv) {
    UseHeadlessScreen();
    fixture::EnsureApp();
    if (!Window().Open()) {
        std::fprintf(stderr, "draw_bench: the data set is not built or the four panes did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    MainFrm::Unload();
    return 0;
}
