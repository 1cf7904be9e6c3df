// Timings of the database layer on a Bible-sized table: one keyed Seek with a
// field read, and a LIKE over every verse read to the end.
#include "platform/Dao.h"
#include "tests/dao/DaoFixture.h"

#include <benchmark/benchmark.h>

#include <QStringList>
#include <QTemporaryDir>

namespace {

// At thirty verses to a chapter the keys run from "1:1" to "1037:22".
constexpr int kVerses = 31102;

// The verse file, made once per run.
const QString& VerseFile() {
    // Declared before `path`, whose initializer uses it; being static, it keeps the file until the
    // program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("verses.dat"));
        daotest::MakeVerseFile(file, kVerses);
        return file;
    }();
    return path;
}

QStringList AllKeys() {
    QStringList keys;
    // Must match the keys MakeVerseFile stores, since the Seek benchmark reads a field without
    // asking NoMatch.
    for (int i = 0; i < kVerses; ++i) keys << QStringLiteral("%1:%2").arg(i / 30 + 1).arg(i % 30 + 1);
    return keys;
}

void BM_SeekAndReadField(benchmark::State& state) {
    // Opening the file, and building it on first use, happens before the loop and is not timed.
    auto db = dao::OpenDatabase(VerseFile(), true, true, daotest::Connect());
    auto rs = db->OpenRecordset(QStringLiteral("Bible"), dao::dbOpenTable);
    rs->SetIndex(QStringLiteral("PrimaryKey"));
    const QStringList keys = AllKeys();
    qsizetype next = 0;
    for (auto _ : state) {
        rs->Seek(QStringLiteral("="), keys[next]);
        QString content = rs->Fields(QStringLiteral("content")).Text();
        benchmark::DoNotOptimize(content);
        // 7919 shares no factor with 31102, so every key is visited once before one repeats: 0,
        // 7919, 15838, 23757, then 574.
        next = (next + 7919) % keys.size();  // jump about, not along the index
    }
}
BENCHMARK(BM_SeekAndReadField);

// The pattern is put between single quotes in the SQL, so it must contain none. Query creation and
// opening are timed along with the reading.
void RunLike(benchmark::State& state, const QString& pattern) {
    auto db = dao::OpenDatabase(VerseFile(), true, true, daotest::Connect());
    const QString sql = QStringLiteral("select * from Bible where content like '%1' order by id").arg(pattern);
    qint64 rows = 0;
    for (auto _ : state) {
        auto query = db->CreateQueryDef(QString(), sql);
        auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
        // Reset each round, so the counter reports the matches of one pass, not their sum.
        rows = 0;
        while (!rs->Eof()) {
            QString content = rs->Fields(QStringLiteral("content")).Text();
            benchmark::DoNotOptimize(content);
            ++rows;
            rs->MoveNext();
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The stored words are all lower case, so this finds rows only if LIKE ignores case.
void BM_LikeFewRows(benchmark::State& state) { RunLike(state, QStringLiteral("*Lord Spake Unto*")); }
BENCHMARK(BM_LikeFewRows)->Unit(benchmark::kMillisecond);

// Also matches "they", as the wildcards do not stop at word ends.
void BM_LikeMostRows(benchmark::State& state) { RunLike(state, QStringLiteral("*the*")); }
BENCHMARK(BM_LikeMostRows)->Unit(benchmark::kMillisecond);

void BM_BuildVerseFile(benchmark::State& state) {
    QTemporaryDir dir;
    int round = 0;
    // Each round writes a new name, build0.dat to build2.dat, so none meets an existing file.
    for (auto _ : state) daotest::MakeVerseFile(dir.filePath(QStringLiteral("build%1.dat").arg(round++)), kVerses);
}
BENCHMARK(BM_BuildVerseFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
