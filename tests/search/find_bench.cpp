// Search timings over the built data (build/data): the complete King James
// text and the Chinese sample, in-process, the way the search window runs a
// search; and one plain read-and-scan of the same text, the floor any search
// through the database layer stands on.
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "tools/common/ToolData.h"
#include "tools/find/FindTool.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

namespace {

bool StartData() {
    static const bool started = [] {
        if (!qEnvironmentVariableIsSet("LUMORA_APP_DIR")) qputenv("LUMORA_APP_DIR", QByteArray(LUMORA_BUILD_DIR_DEFAULT));
        QString error;
        if (!tooldata::OpenProgramData(error)) {
            fprintf(stderr, "find_bench: %s\n", qPrintable(error));
            return false;
        }
        return true;
    }();
    return started;
}

void RunSearch(benchmark::State& state, const findtool::Options& options) {
    if (!StartData()) {
        state.SkipWithError("the built data cannot be opened");
        return;
    }
    QString error;
    if (!findtool::ApplyConditions(options, error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    qint64 hits = 0;
    for (auto _ : state) {
        if (findtool::RunQuery(options.query) != FindStatus::Done) {
            state.SkipWithError(qPrintable(FindBas().FindReport));
            return;
        }
        hits = FindBas().FindHitCount;
        // Freeing the working lists comes after the results are on show: not timed.
        state.PauseTiming();
        ReleaseFindWork();
        state.ResumeTiming();
    }
    state.counters["hits"] = static_cast<double>(hits);
}

findtool::Options Kjv(const QString& query) {
    findtool::Options options;
    options.version = "kjv";
    options.query = query;
    return options;
}

void BM_KjvLoveAndWorld(benchmark::State& state) { RunSearch(state, Kjv("love<AND>world")); }
BENCHMARK(BM_KjvLoveAndWorld)->Unit(benchmark::kMillisecond);

void BM_KjvThe(benchmark::State& state) { RunSearch(state, Kjv("the")); }
BENCHMARK(BM_KjvThe)->Unit(benchmark::kMillisecond);

void BM_KjvGodOrLordNotSpirit(benchmark::State& state) { RunSearch(state, Kjv("God<OR>Lord<NOT>spirit")); }
BENCHMARK(BM_KjvGodOrLordNotSpirit)->Unit(benchmark::kMillisecond);

// John 3 back to Matthew 5: chapter queries at both ends, whole books between.
void BM_KjvChapterRange(benchmark::State& state) {
    findtool::Options options = Kjv("Jesus");
    options.from = "43:3";
    options.to = "40:5";
    RunSearch(state, options);
}
BENCHMARK(BM_KjvChapterRange)->Unit(benchmark::kMillisecond);

void BM_ChineseTwoCharacters(benchmark::State& state) {
    findtool::Options options;
    options.version = "cunpshen";
    options.query = QString::fromUtf8("神說");
    RunSearch(state, options);
}
BENCHMARK(BM_ChineseTwoCharacters)->Unit(benchmark::kMillisecond);

// The floor: every verse of the complete text read through the database layer
// once and looked at once for the term, no database condition at all.
void BM_KjvPlainScan(benchmark::State& state) {
    if (!StartData()) {
        state.SkipWithError("the built data cannot be opened");
        return;
    }
    const QString path = QString(LUMORA_BUILD_DIR_DEFAULT) + "/data/kjv.idx";
    qint64 verses = 0;
    for (auto _ : state) {
        const int index = OpenBibleDatabase(path);
        dao::Database* db = OpenDb(index);
        verses = 0;
        for (int book = 1; book <= 66; ++book) {
            auto query = db->CreateQueryDef(QString(), "select * from " + BibleBas().VolTableName[book] + " order by id");
            auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
            dao::FieldRef content = rows->Fields("content");
            for (; !rows->Eof(); rows->MoveNext()) verses += content.Text().contains(QLatin1String("the"), Qt::CaseInsensitive);
        }
        CloseUnusedBibleDatabase(index);
    }
    state.counters["verses"] = static_cast<double>(verses);
}
BENCHMARK(BM_KjvPlainScan)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
