// Search results over the built data (build/data) in the real main window:
// from Find pressed in the search window to the results pane drawn, and
// opening and closing the largest book of "the" over the complete King James
// text.
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Controls.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "search/FindResults.h"
#include "search/FindTree.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

// The main window on a copy of the built data, one KJV pane; once per run.
bool StartWindow() {
    static fixture::BuiltDataWindow data;
    static const bool started = [] {
        if (!fixture::BuiltDataWindow::Built("kjv.idx") || !data.Install()) return false;
        data.WriteSettings({{"DisplayMode", "1"}, {"Version1", "3"}, {"Code1", "43:3:1"}});
        if (!InitData()) return false;
        MainFrm::Show();
        MainFrm::Widget()->activateWindow();
        return fixture::WaitFor([] { return MainBas().BusyFlag == 0; }, 10000);
    }();
    return started;
}

// The search window's preparation of a run over the KJV.
void PrepareKjv(const QString& query) {
    InitFindCondition();
    VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = v.VersionTable[i].Id == "kjv" ? -1 : 0;
    PrepareFindRun(query);
}

void LeaveResults() {
    if (FindBas().FindResultShown == -1) MainFrm::UndoView();
}

// The search window open with `query` typed and the KJV chosen, as the user
// leaves it before pressing Find.
bool OpenSearchWindowWith(const QString& query) {
    FindFrm::Show();
    if (!fixture::WaitFor([] { return FindFrm::IsLoaded() && MainBas().BusyFlag == 0; }, 5000)) return false;
    VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = v.VersionTable[i].Id == "kjv" ? -1 : 0;
    FindFrm::QueryBox()->SetText(query);
    return true;
}

// Timed: Find pressed in the search window (the run, the history entry, the
// results kept, the tree built, the take-over) until the panes are drawn.
void SearchToResultsDrawn(benchmark::State& state, const QString& query) {
    if (!StartWindow()) {
        state.SkipWithError("the built data cannot be opened");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        LeaveResults();
        if (!OpenSearchWindowWith(query)) {
            state.SkipWithError("the search window does not open");
            return;
        }
        state.ResumeTiming();
        FindFrm::BeginFind();
        QApplication::processEvents();
        if (FindBas().FindResultShown != -1) {
            state.SkipWithError("the search found nothing");
            return;
        }
    }
    state.counters["verses"] = static_cast<double>(FindTree().FindVerseCount);
    LeaveResults();
}

void BM_LoveAndWorldToResults(benchmark::State& state) { SearchToResultsDrawn(state, "love<AND>world"); }
BENCHMARK(BM_LoveAndWorldToResults)->Unit(benchmark::kMillisecond);

void BM_TheToResults(benchmark::State& state) { SearchToResultsDrawn(state, "the"); }
BENCHMARK(BM_TheToResults)->Unit(benchmark::kMillisecond);

// The book of "the" with the most verses, shown once.
qint32 ShowTheAndFindLargestBook() {
    LeaveResults();
    PrepareKjv("the");
    if (RunFind() != FindStatus::Done) return 0;
    KeepFindResult();
    ReleaseFindWork();
    ShowFindResultWindow();
    const FindTreeState& t = FindTree();
    qint32 largest = 0;
    for (qint32 n = 1; n <= t.FindNodeCount; ++n) {
        const TreeNode& node = t.FindNodes[size_t(n)];
        if (node.Level != 2) continue;
        if (!largest || node.LastChild - node.FirstChild > t.FindNodes[size_t(largest)].LastChild -
                                                             t.FindNodes[size_t(largest)].FirstChild)
            largest = n;
    }
    return largest;
}

// Timed: the first opening of the book (its verses laid out) and its closing.
void BM_TheOpenAndCloseLargestBook(benchmark::State& state) {
    if (!StartWindow()) {
        state.SkipWithError("the built data cannot be opened");
        return;
    }
    const qint32 book = ShowTheAndFindLargestBook();
    if (book == 0) {
        state.SkipWithError("no book to open");
        return;
    }
    const QString tag = "RESULTHEAD," + QString::number(book);
    for (auto _ : state) {
        state.PauseTiming();
        LoadWindowContent(3);  // a fresh layout: the book has never been opened
        DrawWindowText(3, true);
        state.ResumeTiming();
        ClickResultNode(3, tag);
        ClickResultNode(3, tag);
    }
    const TreeNode& node = FindTree().FindNodes[size_t(book)];
    state.counters["verses"] = static_cast<double>(node.LastChild - node.FirstChild + 1);
    LeaveResults();
}
BENCHMARK(BM_TheOpenAndCloseLargestBook)->Unit(benchmark::kMillisecond);

// Timed: every book of "the" opened at once from the drop-down box, then closed.
void BM_TheOpenAndCloseAllBooks(benchmark::State& state) {
    if (!StartWindow()) {
        state.SkipWithError("the built data cannot be opened");
        return;
    }
    if (ShowTheAndFindLargestBook() == 0) {
        state.SkipWithError("no book to open");
        return;
    }
    for (auto _ : state) {
        ToggleAllResultNodes(3);
        ToggleAllResultNodes(3);
    }
    state.counters["verses"] = static_cast<double>(FindTree().FindVerseCount);
    LeaveResults();
}
BENCHMARK(BM_TheOpenAndCloseAllBooks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (MainFrm::IsLoaded()) MainFrm::Unload();
    return 0;
}
