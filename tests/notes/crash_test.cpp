// A process killed at any moment loses at most the store under way, never
// another note: a child stores the text of one note, places a note and
// deletes it again, in a loop, and is killed with SIGKILL inside each of the
// three stores in turn; the main database is then opened again (rolling back
// whatever the child left half done) and checked.
#include "tests/notes/NotesFixture.h"
#include "tests/common/KilledChild.h"

#include "annotations/NotePadBas.h"
#include "startup/MainBas.h"

#include <QDeadlineTimer>

#include <chrono>
#include <map>
#include <random>

namespace {

class NoteStoreKilled : public fixture::NotesTest {
protected:
    // The child: stores in the main database at `path` from `firstGeneration` on.
    [[noreturn]] void StoreForever(const QString& path, int firstGeneration) {
        MainBas().MainDb->Close();
        fixture::OpenMainDb(path);
        WindowRec& r = PaneAt(1);
        const QPoint at = CharPoint(1, 4, 3);
        for (int generation = firstGeneration;; ++generation) {
            fixture::ReportStep('B', generation);
            SetEditorNote(1, 1);
            if (!SaveNoteContent(QString("generation %1\nsecond line").arg(generation))) _exit(3);
            fixture::ReportStep('C', generation);
            if (!AddNote(1, float(at.x()), float(at.y()))) _exit(4);
            fixture::ReportStep('A', generation);
            r.CurNote = r.NoteCount;
            DeleteCurrentNote(1);
            fixture::ReportStep('D', generation);
        }
    }
};

struct ChildReport {
    int begun = 0;
    int committed = 0;
};

// The generations the child began and committed, by the steps it reported:
// B saving the text, C adding a note (the text committed), A deleting, D done.
ChildReport ReadReport(const std::vector<fixture::ChildStep>& steps, ChildReport report) {
    for (const fixture::ChildStep& step : steps) {
        if (step.letter == 'B') report.begun = step.generation;
        if (step.letter == 'C') report.committed = step.generation;
    }
    return report;
}

bool SameStoredNote(const NoteRec& a, const NoteRec& b) {
    return a.Id == b.Id && a.VersionId == b.VersionId && a.Nature == b.Nature && a.Volume == b.Volume &&
           a.Chapter == b.Chapter && a.ParaghId == b.ParaghId && a.WordId == b.WordId && a.X == b.X && a.Y == b.Y &&
           a.Status == b.Status && a.Date == b.Date && a.Content == b.Content;
}

TEST_F(NoteStoreKilled, LosesAtMostTheStoreUnderWayNeverAnotherNote) {
    InsertNote("000001", 2, 5, 1, "kjv", "BIBLE", 1, "generation 0\nsecond line");
    for (int k = 2; k <= 5; ++k) InsertNote(QString("00000%1").arg(k), k + 1, 3, 1, "kjv", "BIBLE", 1, "kept " + QString::number(k));
    Load(1, kKjv, 0);
    const auto clean = StoredNotes();

    if (fixture::InKilledChild()) StoreForever(fixture::KilledChildArguments().value(0),
                                               fixture::KilledChildArguments().value(1).toInt());

    // Each kill is aimed at the store with the fewest kills so far, at a
    // random entry of it and a random delay after it began; a delay that
    // outlasts the store is halved, one that came before the store began is
    // doubled, so the kills land inside the stores however fast they run.
    std::mt19937 random(20261213);
    ChildReport last{0, 0};
    std::map<char, int> kills;  // by the store under way
    std::map<char, int> spanUs = {{'B', 20000}, {'C', 20000}, {'A', 20000}};
    auto enoughKills = [&] { return kills['B'] >= 3 && kills['C'] >= 3 && kills['A'] >= 3; };
    // At most 200 runs, and none begun after 240 s: the test (an entry of its
    // own in the sharded build) ends within the 5 minutes an entry may take,
    // saying how far it came.
    const QDeadlineTimer budget(240000);
    int run = 0;
    for (; run < 200 && !budget.hasExpired() && !enoughKills(); ++run) {
        char store = 'B';
        for (char s : {'C', 'A'})
            if (kills[s] < kills[store]) store = s;
        MainBas().MainDb->Close();
        fixture::KilledChild child({folder.Data() + "vorla.idx", QString::number(last.committed + 1)}, store,
                                   1 + int(random() % 3));
        const QString paused = child.AwaitPause();
        ASSERT_TRUE(paused.isEmpty()) << "run " << run << ": " << paused.toStdString();
        const QString killed = child.GoOnAndKill(std::chrono::microseconds(random() % unsigned(spanUs[store])));
        ASSERT_TRUE(killed.isEmpty()) << "run " << run << ": " << killed.toStdString();
        const ChildReport report = ReadReport(child.Steps(), last);
        switch (child.Where()) {
        case fixture::KilledChild::Landed::InTheStep: ++kills[store]; break;
        case fixture::KilledChild::Landed::AfterTheStep: spanUs[store] = std::max(spanUs[store] / 2, 10); break;
        case fixture::KilledChild::Landed::BeforeTheStep: spanUs[store] = std::min(spanUs[store] * 2, 1000000); break;
        }

        fixture::OpenMainDb(folder.Data() + "vorla.idx");
        auto found = StoredNotes();
        for (int k = 2; k <= 5; ++k) {
            const QString id = QString("00000%1").arg(k);
            ASSERT_TRUE(found.count(id)) << "run " << run;
            EXPECT_TRUE(SameStoredNote(found.at(id), clean.at(id))) << "run " << run << ": note " << id.toStdString();
        }
        const QString text = found.at("000001").Content;
        const int generation = text.section(' ', 1, 1).section('\n', 0, 0).toInt();
        EXPECT_EQ(text, QString("generation %1\nsecond line").arg(generation)) << "run " << run;
        EXPECT_TRUE(generation == report.committed || generation == report.begun)
            << "run " << run << ": text of generation " << generation << ", last begun " << report.begun
            << ", last committed " << report.committed;
        // A note placed and not yet deleted again (the kill came between the
        // two) is whole.
        for (const auto& [id, n] : found) {
            if (clean.count(id)) continue;
            EXPECT_EQ(id.size(), 6) << "run " << run;
            EXPECT_EQ(n.ParaghId, 4) << "run " << run;
            EXPECT_EQ(n.WordId, 3) << "run " << run;
            EXPECT_EQ(n.Status, 1) << "run " << run;
            EXPECT_FALSE(n.Date.isEmpty()) << "run " << run;
        }
        last = {generation, generation};
        if (HasFailure()) break;
    }
    RecordProperty("runs", run);
    EXPECT_TRUE(enoughKills()) << "kills landed in the text's store " << kills['B'] << ", the new note's "
                               << kills['C'] << ", the deletion's " << kills['A'] << " in " << run << " runs";
}

}  // namespace
