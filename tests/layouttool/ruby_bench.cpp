// The ruby layout of the Chinese sample's longest chapter (John 3) in a
// 600-pixel pinyin or zhuyin pane of release "2.0", from the bundled data:
// loading and laying out (the database reads, the phonetic text, the cells,
// their measuring and the line pairs), and the layout alone.
// Run by hand after a build: build/tests/ruby_bench
#include "tools/common/ToolData.h"
#include "tools/layout/LayoutTool.h"

#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Puts the pane on screen once, before any timing. On false the reason has already been handed to
// SkipWithError, so a caller must return at once and not enter its timing loop.
bool ShowPane(benchmark::State& state, const char* kind, bool paragraph) {
    layouttool::Options options;
    options.version = "cunpshen";
    options.position = "43:3";
    options.paragraph = paragraph;
    options.kind = kind;
    options.width = 600;
    QString error;
    if (!layouttool::LoadPane(options, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    // A pane can load well and still hold no ruby cells. Timing it would then measure plain text
    // under a ruby name, so this counts as an error.
    if (PaneAt(1).CellCount == 0) {
        state.SkipWithError("the pane has no ruby cells");
        return false;
    }
    return true;
}

// Times the whole reload of pane 1. The counters are read after the loop, so they show the pane as
// the last iteration left it.
void LoadRuby(benchmark::State& state, const char* kind, bool paragraph) {
    if (!ShowPane(state, kind, paragraph)) return;
    for (auto _ : state) LoadWindowContent(1);
    state.counters["lines"] = PaneAt(1).LineCount;
    state.counters["cells"] = PaneAt(1).CellCount;
}

// Times the layout alone: the content is loaded once by ShowPane, and each iteration lays the same
// cells out again.
void LayOutRuby(benchmark::State& state, const char* kind, bool paragraph) {
    if (!ShowPane(state, kind, paragraph)) return;
    // LayoutWindowText takes no pane number, so the pane is chosen through this shared state
    // before the loop.
    WindowBas().CurDrawWin = 1;
    for (auto _ : state) LayoutWindowText();
    state.counters["lines"] = PaneAt(1).LineCount;
}

void BM_PinyinJohn3VersesLoad(benchmark::State& s) { LoadRuby(s, "PINYIN", false); }
void BM_PinyinJohn3ParagraphsLoad(benchmark::State& s) { LoadRuby(s, "PINYIN", true); }
void BM_ZhuyinJohn3VersesLoad(benchmark::State& s) { LoadRuby(s, "ZHUYIN", false); }
void BM_ZhuyinJohn3ParagraphsLoad(benchmark::State& s) { LoadRuby(s, "ZHUYIN", true); }
void BM_PinyinJohn3VersesLayout(benchmark::State& s) { LayOutRuby(s, "PINYIN", false); }
void BM_PinyinJohn3ParagraphsLayout(benchmark::State& s) { LayOutRuby(s, "PINYIN", true); }
void BM_ZhuyinJohn3VersesLayout(benchmark::State& s) { LayOutRuby(s, "ZHUYIN", false); }
void BM_ZhuyinJohn3ParagraphsLayout(benchmark::State& s) { LayOutRuby(s, "ZHUYIN", true); }

BENCHMARK(BM_PinyinJohn3VersesLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinJohn3ParagraphsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhuyinJohn3VersesLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhuyinJohn3ParagraphsLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinJohn3VersesLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PinyinJohn3ParagraphsLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhuyinJohn3VersesLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZhuyinJohn3ParagraphsLayout)->Unit(benchmark::kMillisecond);

}  // namespace

// The edition, the data folder and the release are set before the program data is opened, and the
// pane loads run only after that.
int main(int argc, char** argv) {
    SetCurrentEdition(KetrinEdition());
    // When LUMORA_BUILD_DIR is not set, qgetenv gives an empty value and the data folder becomes
    // empty too.
    qputenv("LUMORA_APP_DIR", qgetenv("LUMORA_BUILD_DIR"));
    // Qt needs the application object before fonts can be used, and the layout measures text.
    QGuiApplication app(argc, argv);
    FixRelease("2.0");
    QString error;
    if (!tooldata::OpenProgramData(error)) {
        std::fprintf(stderr, "ruby_bench: %s\n", error.toUtf8().constData());
        return 1;
    }
    // Initialize takes the benchmark library's own options, such as a filter, out of argv before
    // the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
