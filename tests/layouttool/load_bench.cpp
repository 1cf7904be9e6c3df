// Loading a chapter into a 600-pixel pane from the bundled data and laying it
// out, as every change of a pane does: Psalm 119 of the KJV (the longest
// chapter) verse by verse and by paragraph, the longest chapter of the Chinese
// sample, and a re-wrap after a width change.
// Run by hand after a build: build/tests/load_bench
#include "tools/common/ToolData.h"
#include "tools/layout/LayoutTool.h"

#include "panes/WindowBas.h"
#include "startup/Edition.h"
#include "startup/VersionBas.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Shows the pane once as the options say; every iteration then loads it again.
void LoadChapter(benchmark::State& state, const char* version, const char* position, bool paragraph) {
    layouttool::Options options;
    options.version = version;
    options.position = position;
    options.paragraph = paragraph;
    options.width = 600;
    QString error;
    if (!layouttool::LoadPane(options, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) LoadWindowContent(1);
    state.counters["lines"] = PaneAt(1).LineCount;
}

void BM_KjvPsalm119Verses(benchmark::State& s) { LoadChapter(s, "kjv", "19:119", false); }
void BM_KjvPsalm119Paragraphs(benchmark::State& s) { LoadChapter(s, "kjv", "19:119", true); }
void BM_ChineseJohn3Verses(benchmark::State& s) { LoadChapter(s, "cunpshen", "43:3", false); }
void BM_ChineseJohn3Paragraphs(benchmark::State& s) { LoadChapter(s, "cunpshen", "43:3", true); }

// A resize that changes the text width: the rows are wrapped again.
void BM_RewrapPsalm119(benchmark::State& state) {
    layouttool::Options options;
    options.position = "19:119";
    QString error;
    if (!layouttool::LoadPane(options, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    WindowRec& r = PaneAt(1);
    int width = 0;
    for (auto _ : state) {
        r.Width = 651 + (width++ % 2) * 40;
        RelayoutWindow(1);
    }
}

BENCHMARK(BM_KjvPsalm119Verses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KjvPsalm119Paragraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChineseJohn3Verses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChineseJohn3Paragraphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewrapPsalm119)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    SetCurrentEdition(KetrinEdition());
    qputenv("LUMORA_APP_DIR", qgetenv("LUMORA_BUILD_DIR"));
    QGuiApplication app(argc, argv);
    QString error;
    if (!tooldata::OpenProgramData(error)) {
        std::fprintf(stderr, "load_bench: %s\n", error.toUtf8().constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
