// A process killed at any moment loses at most the store under way, never
// another note: a child stores the text of one note, places a note and
// deletes it again, in a loop, and is killed with SIGKILL at random moments;
// the main database is then opened again (rolling back whatever the child
// left half done) and checked.
#include "tests/notes/NotesFixture.h"

#include "annotations/NotePadBas.h"
#include "startup/MainBas.h"

#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class NoteStoreKilled : public fixture::NotesTest {
protected:
    [[noreturn]] void StoreForever(int out, int firstGeneration) {
        fixture::OpenMainDb(folder.Data() + "vorla.idx");
        WindowRec& r = PaneAt(1);
        const QPoint at = CharPoint(1, 4, 3);
        for (int generation = firstGeneration;; ++generation) {
            const QByteArray begun = "B " + QByteArray::number(generation) + "\n";
            if (write(out, begun.constData(), size_t(begun.size())) < 0) _exit(2);
            SetEditorNote(1, 1);
            if (!SaveNoteContent(QString("generation %1\nsecond line").arg(generation))) _exit(3);
            const QByteArray committed = "C " + QByteArray::number(generation) + "\n";
            if (write(out, committed.constData(), size_t(committed.size())) < 0) _exit(2);
            if (!AddNote(1, float(at.x()), float(at.y()))) _exit(4);
            const QByteArray added = "A " + QByteArray::number(generation) + "\n";
            if (write(out, added.constData(), size_t(added.size())) < 0) _exit(2);
            r.CurNote = r.NoteCount;
            DeleteCurrentNote(1);
            const QByteArray done = "D " + QByteArray::number(generation) + "\n";
            if (write(out, done.constData(), size_t(done.size())) < 0) _exit(2);
        }
    }
};

struct ChildReport {
    int begun = 0;
    int committed = 0;
    char last = 'D';  // the last line's letter: B saving, C adding, A deleting, D done
};

// Reads the child's lines until a generation is done (`untilDone`), or to the end.
ChildReport ReadReport(int in, ChildReport report, bool untilDone) {
    QByteArray pending;
    char buffer[256];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, int(n));
        bool done = false;
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QByteArray line = pending.left(nl);
            const int generation = line.mid(2).toInt();
            report.last = line.isEmpty() ? report.last : line[0];
            if (line.startsWith("B ")) report.begun = generation;
            if (line.startsWith("C ")) report.committed = generation;
            done = done || line.startsWith("D ");
        }
        if (untilDone && done) break;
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

    std::mt19937 random(20261213);
    ChildReport last{0, 0};
    std::map<char, int> kills;  // by the store under way
    auto enoughKills = [&] { return kills['B'] >= 3 && kills['C'] >= 3 && kills['A'] >= 3; };
    for (int run = 0; run < 400 && !enoughKills(); ++run) {
        MainBas().MainDb->Close();
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            StoreForever(pipeEnds[1], last.committed + 1);
        }
        close(pipeEnds[1]);
        ChildReport report = ReadReport(pipeEnds[0], last, true);  // warmed up
        usleep(useconds_t(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        report = ReadReport(pipeEnds[0], report, false);
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stored until it was killed (exit " << WEXITSTATUS(status) << ")";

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
