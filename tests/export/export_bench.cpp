// Whole exports over the built data, as the export run writes them (the
// items written into memory, the file made and its bytes written, no
// viewer): the whole KJV verse by verse and the whole WEB by paragraph with
// titles and verse numbers.
#include "tests/export/ExportFixture.h"

#include "export/ExportBas.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

void ExportWhole(benchmark::State& state, const QString& item) {
    fixture::ExportFolder folder;
    if (!folder.Install(true) || !folder.Open()) {
        state.SkipWithError("the data set was not built");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        QString path;
        bytes = folder.Export({item}, &path).size();
        if (path.isEmpty() || !ExportBas().RunFailures.isEmpty()) state.SkipWithError("the export failed");
        state.PauseTiming();
        QFile::remove(path);
        ResetExportBasForTests();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(bytes);
}

void BM_KjvVerseByVerse(benchmark::State& state) { ExportWhole(state, "kjv,scripture,1:1:1,66:22:21"); }
void BM_WebByParagraphWithTitlesAndNumbers(benchmark::State& state) {
    ExportWhole(state, "gnt,paragraph+titles+numbers,1:1:1,66:22:21");
}

BENCHMARK(BM_KjvVerseByVerse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebByParagraphWithTitlesAndNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
