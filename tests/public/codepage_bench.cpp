// Timings of the GBK conversions of the edition that holds Chinese as byte
// pairs: every measure and draw of its text turns a line to Unicode, and
// text read from a file or the clipboard goes the other way. Run by hand,
// not by ctest:
//   build/tests/codepage_bench
#include "platform/CodePage.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A verse line as a pane draws it: Chinese with ASCII verse numbers and marks.
const char* const kLine = "16 神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。(约3:16)";

void BM_GbkLineToUnicode(benchmark::State& state) {
    codepage::SetCharsPerHanzi(2);
    const QString held = codepage::ToProgramText(QString::fromUtf8(kLine));
    for (auto _ : state) benchmark::DoNotOptimize(codepage::ToUnicode(held));
    codepage::SetCharsPerHanzi(1);
}
BENCHMARK(BM_GbkLineToUnicode);

void BM_UnicodeLineToGbk(benchmark::State& state) {
    codepage::SetCharsPerHanzi(2);
    const QString line = QString::fromUtf8(kLine);
    for (auto _ : state) benchmark::DoNotOptimize(codepage::ToProgramText(line));
    codepage::SetCharsPerHanzi(1);
}
BENCHMARK(BM_UnicodeLineToGbk);

}  // namespace

BENCHMARK_MAIN();
