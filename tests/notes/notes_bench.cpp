// Timings of the notes navigator on the real data set and the real main
// window (two panes on KJV John 3): opening the navigator (the list read and
// put in order) with 3 notes and with 30,000 (the aim: the difference under
// 50 ms), and placing one note while it is open with 30,000 (stored, put into
// the list, the pane drawn). Run by hand, not by ctest:
//   build/tests/notes_bench
#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "panes/WindowBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kNotes = 30000;
constexpr int kFewNotes = 3;

// `count` notes over the books and chapters of the KJV, several on one
// character (some at one place exactly), as a user who annotates heavily
// leaves them; written straight into the file in one transaction.
bool StoreNotes(const QString& path, int count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) return false;
    bool stored = sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    stored = stored && sqlite3_prepare_v2(db,
                                          "insert into NotePad (id, version, nature, volume, chapter, status, paraghid, "
                                          "wordid, X, Y, date, content) values (?, 'kjv', 'BIBLE', ?, ?, 1, ?, ?, ?, 0, "
                                          "'01/02/2026 10:00', ?)",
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
        stored = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    stored = stored && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return stored;
}

class NotesWindow {
public:
    bool Open() {
        fixture::ResetProgramState(folder_.Config());
        if (!fixture::BuiltDataWindow::Built("version.txt")) return false;
        if (!fixture::CopyTree(fixture::BuiltDataDir(), folder_.Data())) return false;
        MainBasState& m = MainBas();
        m.AppPath = folder_.App();
        m.DataPath = folder_.Data();
        m.LocaleKind = 3;
        // The same data set twice, with few notes and with many; the main
        // database is the one of many unless a benchmark opens the other.
        if (!QFile::copy(folder_.Data() + "vorla.idx", FewNotesDb())) return false;
        if (!StoreNotes(FewNotesDb(), kFewNotes) || !StoreNotes(ManyNotesDb(), kNotes)) return false;
        UseMainDb(kNotes);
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

    // The main database with `count` notes (kFewNotes or kNotes) is the program's.
    void UseMainDb(int count) {
        const QString path = count == kFewNotes ? FewNotesDb() : ManyNotesDb();
        if (MainBas().MainDb && MainBas().MainDb->Path() == path) return;
        if (MainBas().MainDb) MainBas().MainDb->Close();
        MainBas().MainDb.reset();
        fixture::OpenMainDb(path);
    }

private:
    QString FewNotesDb() const { return folder_.Data() + "few.idx"; }
    QString ManyNotesDb() const { return folder_.Data() + "vorla.idx"; }
    fixture::ProgramFolder folder_;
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    fixture::EnsureApp();
    if (!Window().Open()) {
        std::fprintf(stderr, "notes_bench: the data set is not built or the panes did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    MainFrm::Unload();
    return 0;
}
