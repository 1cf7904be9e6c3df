// A process killed at any moment loses at most the store under way, never
// another note: a child stores the text of one note, places a note and
// deletes it again, in a loop, and is killed with SIGKILL at random moments;
// the main database is then opened again (rolling back whatever the child
// left half done) and checked.
#include "tests/notes/NotesFixture.h"
#include "tests/common/KilledChild.h"

#include "annotations/NotePadBas.h"
#include "startup/MainBas.h"

#include <map>
#include <random>
#include <unistd.h>

namespace {

class NoteStoreKilled : public fixture::NotesTest {
protected:
    [[noreturn]] void StoreForever(int out, int firstGeneration) {
        fixture::OpenMainDb(folder.Data() + "vorla.idx");
        WindowRec& r = PaneAt(1);
        const QPoint at = CharPoint(1, 4, 3);
        for (int generation = firstGeneration;; ++generation) {
            fixture::ReportStep(out, 'B', generation);
            SetEditorNote(1, 1);
            if (!SaveNoteContent(QString("generation %1\nsecond line").arg(generation))) _exit(3);
            fixture::ReportStep(out, 'C', generation);
            if (!AddNote(1, float(at.x()), float(at.y()))) _exit(4);
            fixture::ReportStep(out, 'A', generation);
            r.CurNote = r.NoteCount;
            DeleteCurrentNote(1);
            fixture::ReportStep(out, 'D', generation);
        }
    }
};

struct ChildReport {
    int begun = 0;
    int committed = 0;
    char last = 'D';  // the last line's letter: B saving, C adding, A deleting, D done
};

// Reads the child's lines until a generation is done (`untilDone`), or to the end.
ChildReport ReadReport(fixture::KilledChild& child, ChildReport report, bool untilDone) {
    child.ReadLines([&](char letter, int generation) {
        report.last = letter;
        if (letter == 'B') report.begun = generation;
        if (letter == 'C') report.committed = generation;
        return untilDone && letter == 'D';
    });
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

    std::mt19937 random(20261213);
    ChildReport last{0, 0};
    std::map<char, int> kills;  // by the store under way
    auto enoughKills = [&] { return kills['B'] >= 3 && kills['C'] >= 3 && kills['A'] >= 3; };
    for (int run = 0; run < 400 && !enoughKills(); ++run) {
        MainBas().MainDb->Close();
        fixture::KilledChild child([&](int out) { StoreForever(out, last.committed + 1); });
        ASSERT_TRUE(child.Started());
        ChildReport report = ReadReport(child, last, true);  // warmed up
        usleep(useconds_t(random() % 20000));
        const bool killed = child.Kill();
        report = ReadReport(child, report, false);
        ASSERT_TRUE(killed) << "the child stored until it was killed (exit " << child.ExitCode() << ")";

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
        ++kills[report.last];
        last = {generation, generation};
        if (HasFailure()) break;
    }
    EXPECT_TRUE(enoughKills()) << "kills landed in the text's store " << kills['B'] << ", the new note's "
                               << kills['C'] << ", the deletion's " << kills['A'];
}

}  // namespace
