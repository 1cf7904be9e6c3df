// Timings of the notes navigator on the real data set and the real main
// window (two panes on KJV John 3): opening the navigator (the list read and
// put in order) with 3 notes and with 30,000 (the aim: the difference under
// 50 ms), and placing one note while it is open with 30,000 (stored, put into
// the list, the pane drawn). BM_OpenInFreshProgram measures the opening as
// the user meets it after a start: each measurement a program of its own
// (this one, started again with --fresh-open), its main window shown on the
// data set, the notes button clicked, the navigator's first opening and then
// a later one timed until they are drawn and idle, with notes placed verse by
// verse and in both layouts (every chapter half by paragraph, whose places
// are read through the chapters' paragraph tables); BM_FirstStepInFreshProgram
// the first step after such an opening. Run by hand, not by ctest:
//   build/tests/notes_bench [--benchmark_filter=Fresh]
#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int kNotes = 30000;
constexpr int kFewNotes = 3;

// `count` notes over the books and chapters of the KJV, several on one
// character (some at one place exactly), as a user who annotates heavily
// leaves them; written straight into the file in one transaction. With
// `bothLayouts`, about half the notes of every chapter are placed by
// paragraph (as a user who reads each chapter in both layouts leaves them):
// their places are read through the chapters' paragraph tables.
bool StoreNotes(const QString& path, int count, bool bothLayouts) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    bool stored = sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    stored = stored && sqlite3_prepare_v2(db,
                                          "insert into NotePad (id, version, nature, volume, chapter, status, paraghid, "
                                          "wordid, X, Y, date, content) values (?1, 'kjv', 'BIBLE', ?2, ?3, ?8, ?4, ?5, "
                                          "?6, 0, '01/02/2026 10:00', ?7)",
                                          -1, &insert, nullptr) == SQLITE_OK;
    for (int i = 1; stored && i <= count; ++i) {
        const QByteArray id = QString("%1").arg(i, 6, 10, QChar('0')).toUtf8();
        const QByteArray content = QString("note %1").arg(i).toUtf8();
        sqlite3_bind_text(insert, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 2, 1 + (i * 7) % 66);
        sqlite3_bind_int(insert, 3, 1 + (i * 13) % 20);
        sqlite3_bind_int(insert, 4, 1 + (i * 31) % 25);
        sqlite3_bind_int(insert, 5, 1 + (i * 17) % 60);
        sqlite3_bind_int(insert, 6, i % 3);
        sqlite3_bind_text(insert, 7, content.constData(), -1, SQLITE_TRANSIENT);
        // A chapter's notes are the i of one remainder by 660: every other of
        // them by paragraph, so that every chapter holds both layouts.
        sqlite3_bind_int(insert, 8, bothLayouts && (i / 660) % 2 == 1 ? 2 : 1);
        stored = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    stored = stored && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return stored;
}

// The data set with its main databases, few and many notes, placed verse by
// verse or in both layouts, in a folder of its own, made once for a run of
// the benchmarks.
class NotesData {
public:
    bool Make() {
        if (!fixture::BuiltDataWindow::Built("version.txt")) return false;
        if (!fixture::CopyTree(fixture::BuiltDataDir(), folder_.Data())) return false;
        for (const int count : {kFewNotes, kNotes})
            for (const bool both : {false, true}) {
                const QString path = MainDbOf(folder_.App(), count, both);
                if (path != folder_.Data() + "vorla.idx" && !QFile::copy(folder_.Data() + "vorla.idx", path)) return false;
            }
        for (const int count : {kFewNotes, kNotes})
            for (const bool both : {false, true})
                if (!StoreNotes(MainDbOf(folder_.App(), count, both), count, both)) return false;
        return true;
    }
    QString App() const { return folder_.App(); }
    QString Config() const { return folder_.Config(); }

    // The main database with `count` notes (kFewNotes or kNotes), placed in
    // both layouts or verse by verse, in the data set of `app`; the bundled
    // one is that of many notes verse by verse.
    static QString MainDbOf(const QString& app, int count, bool bothLayouts = false) {
        const QString name = count == kFewNotes ? "few" : bothLayouts ? "vorla-both" : "vorla";
        return app + "data/" + name + (count == kFewNotes && bothLayouts ? "-both" : "") + ".idx";
    }

private:
    fixture::ProgramFolder folder_;
};

// The main window on the data set of `app` (settings in `config`), its main
// database the one of `count` notes.
bool ShowMainWindow(const QString& app, const QString& config, int count, bool bothLayouts = false) {
    fixture::ResetProgramState(config);
    MainBasState& m = MainBas();
    m.AppPath = app;
    m.DataPath = app + "data/";
    m.LocaleKind = 3;
    fixture::OpenMainDb(NotesData::MainDbOf(app, count, bothLayouts));
    LoadUiStrings();
    LoadVolumeTable();
    if (!LoadVersionTable()) return false;
    const QString kjv = QString::number(fixture::kBuiltKjv);
    for (const auto& [key, value] : {std::pair<QString, QString>{"DisplayMode", "2"},
                                     {"LoadTipsFlag", "False"},
                                     {"WinClosed1", "False"},
                                     {"WinClosed2", "False"},
                                     {"Version1", kjv},
                                     {"Code1", "43:3:1"},
                                     {"Version2", kjv},
                                     {"Code2", "43:3:1"},
                                     {"ParaghFlag" + kjv + "_1", "False"},
                                     {"ParaghFlag" + kjv + "_2", "False"}})
        WriteSetting(key, value);
    LoadSettings();
    TipsBas().LoadTipsFlag = 0;
    MainFrm::Show();
    for (int i = 0; i < 50; ++i) QApplication::processEvents();
    return WindowBas().WinCount == 2 && PaneAt(1).LineCount > 0;
}

class NotesWindow {
public:
    bool Open() { return data_.Make() && ShowMainWindow(data_.App(), data_.Config(), kNotes); }

    // The main database with `count` notes (kFewNotes or kNotes) is the program's.
    void UseMainDb(int count) {
        const QString path = NotesData::MainDbOf(data_.App(), count);
        if (MainBas().MainDb && MainBas().MainDb->Path() == path) return;
        CloseMainDb();
        fixture::OpenMainDb(path);
    }
    void CloseMainDb() {
        if (MainBas().MainDb) MainBas().MainDb->Close();
        MainBas().MainDb.reset();
    }
    QString App() const { return data_.App(); }

private:
    NotesData data_;
};

NotesWindow& Window() {
    static NotesWindow window;
    return window;
}

void CloseNavigator() {
    if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The navigator opened as the toolbar opens it, its window shown and drawn:
// every note read, listed and put in order. Argument: the notes stored.
void BM_OpenNavigator(benchmark::State& state) {
    const int count = int(state.range(0));
    Window().UseMainDb(count);
    for (auto _ : state) {
        SelNotePadFrm::Show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (NoteListBas().NoteListCount != count) state.SkipWithError("the notes were not listed");
        CloseNavigator();
        state.ResumeTiming();
    }
    Window().UseMainDb(kNotes);
}
BENCHMARK(BM_OpenNavigator)->Arg(kFewNotes)->Arg(kNotes)->Unit(benchmark::kMillisecond);

// The list alone: every note read and put in order.
void BM_ReadAndOrderTheList(benchmark::State& state) {
    for (auto _ : state) LoadNoteList();
    state.counters["notes"] = NoteListBas().NoteListCount;
    EraseNoteList();
}
BENCHMARK(BM_ReadAndOrderTheList)->Unit(benchmark::kMillisecond);

// One note placed in pane 1 while the navigator lists 30,000: its row
// stored, its entry put in order, the pane drawn. Deleted again untimed.
void BM_PlaceNoteWhileNavigatorOpen(benchmark::State& state) {
    SelNotePadFrm::Show();
    const WindowRec& r = PaneAt(1);
    const float x = float(r.TextRect.X + 40);
    const float y = float(r.TextRect.Y + 2 * (r.LineHeight + r.LineSpacing) + 5);
    for (auto _ : state) {
        if (!AddNote(1, x, y)) state.SkipWithError("the note was not placed");
        state.PauseTiming();
        DeleteCurrentNote(1);
        state.ResumeTiming();
    }
    CloseNavigator();
}
BENCHMARK(BM_PlaceNoteWhileNavigatorOpen)->Unit(benchmark::kMillisecond);

// The list's share of placing a note: the new entry put in order among
// 30,000 and the navigator told. Taken out again untimed.
void BM_ListAPlacedNote(benchmark::State& state) {
    SelNotePadFrm::Show();
    const NoteListState& s = NoteListBas();
    NoteRec note = s.NoteList[size_t(s.NoteListCount / 2)];
    note.Id = "999999";
    for (auto _ : state) {
        ListAddedNote(note);
        state.PauseTiming();
        ForgetListedNote(note);
        state.ResumeTiming();
    }
    CloseNavigator();
}
BENCHMARK(BM_ListAPlacedNote)->Unit(benchmark::kMicrosecond);

// ---- The opening in a fresh program ------------------------------------------------

// One opening as measured: milliseconds on the clock (-1 when it failed),
// the processor's milliseconds for the program's thread (steadier on a busy
// machine) and the page faults it caused (fresh memory the process touched).
struct Opening {
    double ms = -1;
    double cpuMs = 0;
    long faults = 0;
};

double ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The navigator opened by a click on the notes button, as the user opens it,
// until it is shown, drawn, listing `count` notes and idle (the first
// activation ends the busy span); failed when it did not get there within
// ten seconds.
Opening ClickOpen(int count) {
    const long faultsBefore = MinorFaults();
    const double cpuBefore = ThreadCpuMilliseconds();
    QElapsedTimer clock;
    clock.start();
    fixture::UserClick(MainFrm::Widget(), MainFrm::ImgButnRect(12).center());
    while (!(SelNotePadFrm::IsShown() && MainBas().BusyFlag == 0 && NoteListBas().NoteListCount == count)) {
        if (clock.elapsed() > 10000) return {};
        QApplication::processEvents();
    }
    return {double(clock.nsecsElapsed()) / 1e6, ThreadCpuMilliseconds() - cpuBefore, MinorFaults() - faultsBefore};
}

// The navigator's next arrow clicked, as the user clicks it, until the next
// note is current and shown and the program idle; failed after ten seconds.
Opening ClickStep() {
    const int from = NoteListBas().CurNoteNo;
    const long faultsBefore = MinorFaults();
    const double cpuBefore = ThreadCpuMilliseconds();
    QElapsedTimer clock;
    clock.start();
    const auto r = SelNotePadFrm::ButtonRect(4);  // the next arrow
    fixture::UserClick(SelNotePadFrm::Form(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    while (!(NoteListBas().CurNoteNo != from && MainBas().BusyFlag == 0)) {
        if (clock.elapsed() > 10000) return {};
        QApplication::processEvents();
    }
    return {double(clock.nsecsElapsed()) / 1e6, ThreadCpuMilliseconds() - cpuBefore, MinorFaults() - faultsBefore};
}

// The child's part with --fresh-step: the main window shown, the first
// opening, then the first step (to the first note, in Genesis 1); the step on
// standard output.
int RunFreshStep(const QString& app, int count, bool bothLayouts) {
    fixture::ProgramFolder own;
    if (!ShowMainWindow(app, own.Config(), count, bothLayouts)) {
        std::fprintf(stderr, "the main window did not show its panes\n");
        return 1;
    }
    const Opening opened = ClickOpen(count);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const Opening step = opened.ms < 0 ? Opening{} : ClickStep();
    CloseNavigator();
    MainFrm::Unload();
    std::printf("%.3f %.3f %ld %.3f %.3f %ld\n", step.ms, step.cpuMs, step.faults, step.ms, step.cpuMs, step.faults);
    return step.ms < 0 ? 1 : 0;
}

// The child's part: the main window shown, then the first opening and, after
// closing, a later one; both on standard output.
int RunFreshOpen(const QString& app, int count, bool bothLayouts) {
    fixture::ProgramFolder own;  // a settings folder of the child's own
    if (!ShowMainWindow(app, own.Config(), count, bothLayouts)) {
        std::fprintf(stderr, "the main window did not show its panes\n");
        return 1;
    }
    const Opening first = ClickOpen(count);
    CloseNavigator();
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const Opening later = ClickOpen(count);
    CloseNavigator();
    MainFrm::Unload();
    std::printf("%.3f %.3f %ld %.3f %.3f %ld\n", first.ms, first.cpuMs, first.faults, later.ms, later.cpuMs,
                later.faults);
    return first.ms < 0 || later.ms < 0 ? 1 : 0;
}

// Runs this program again to measure one opening in a fresh process: the
// first (later == false) or a later one. NOTES_BENCH_FRESH_UNDER, when set,
// is a command the fresh program runs under (e.g. "valgrind --tool=callgrind
// --toggle-collect=*ClickOpen* --dump-after=*ClickOpen*" to count the
// instructions of each opening).
Opening FreshOpen(int count, bool bothLayouts, bool later, const char* mode = "--fresh-open") {
    QStringList command = QProcessEnvironment::systemEnvironment()
                              .value("NOTES_BENCH_FRESH_UNDER")
                              .split(' ', Qt::SkipEmptyParts);
    command << QCoreApplication::applicationFilePath() << mode << Window().App() << QString::number(count)
            << (bothLayouts ? "both" : "verses");
    QProcess child;
    child.start(command.takeFirst(), command);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "notes_bench: the fresh program ended %s with code %d: %s\n",
                     child.exitStatus() == QProcess::NormalExit ? "normally" : "by a signal", child.exitCode(),
                     child.readAllStandardError().right(600).constData());
        return {};
    }
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).simplified().split(' ');
    if (figures.size() != 6) return {};
    const int at = later ? 3 : 0;
    return {figures[at].toDouble(), figures[at + 1].toDouble(), figures[at + 2].toLong()};
}

// Times `measure` (a fresh program's opening or step) once an iteration, with
// the processor time and page faults of each as counters.
template <typename Measure>
void TimeFreshPrograms(benchmark::State& state, Measure measure, const char* failure) {
    // The fresh program opens the main database for itself alone.
    Window().CloseMainDb();
    long faults = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        const Opening opening = measure();
        if (opening.ms < 0) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(opening.ms / 1000);
        faults += opening.faults;
        cpuMs += opening.cpuMs;
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
    Window().UseMainDb(kNotes);
}

// Arguments: the notes stored; 1 placed verse by verse, 2 in both layouts;
// 0 the first opening, 1 a later one.
void BM_OpenInFreshProgram(benchmark::State& state) {
    TimeFreshPrograms(
        state, [&] { return FreshOpen(int(state.range(0)), state.range(1) == 2, state.range(2) != 0); },
        "the fresh program did not open the navigator");
}
BENCHMARK(BM_OpenInFreshProgram)
    ->ArgsProduct({{kFewNotes, kNotes}, {1, 2}, {0, 1}})
    ->ArgNames({"notes", "layouts", "later"})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// The first step of the navigator in a fresh program (its next arrow, to the
// first note, in Genesis 1), after its first opening: with notes in both
// layouts, the first entry wanted in a chapter holding both. Arguments: the
// notes stored; 1 placed verse by verse, 2 in both layouts.
void BM_FirstStepInFreshProgram(benchmark::State& state) {
    TimeFreshPrograms(
        state, [&] { return FreshOpen(int(state.range(0)), state.range(1) == 2, false, "--fresh-step"); },
        "the fresh program did not step");
}
BENCHMARK(BM_FirstStepInFreshProgram)
    ->ArgsProduct({{kNotes}, {1, 2}})
    ->ArgNames({"notes", "layouts"})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    fixture::EnsureApp();
    if (argc == 5 && QByteArray(argv[1]) == "--fresh-open")
        return RunFreshOpen(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QByteArray(argv[4]) == "both");
    if (argc == 5 && QByteArray(argv[1]) == "--fresh-step")
        return RunFreshStep(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QByteArray(argv[4]) == "both");
    if (!Window().Open()) {
        std::fprintf(stderr, "notes_bench: the data set is not built or the panes did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    MainFrm::Unload();
    return 0;
}
