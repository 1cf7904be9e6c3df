// A store killed at any moment leaves the chapter's rows all old or all new:
// a child process stores marks of ever newer generations in a loop and is
// killed with SIGKILL at random moments; the main database is then opened
// again (rolling back whatever the child left half done) and checked.
#include "tests/marks/MarksFixture.h"

#include "annotations/ColorBas.h"
#include "startup/MainBas.h"

#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kVerses = 12;

class StoreKilled : public fixture::MarksTest {
protected:
    // The pane's marks of one generation: one mark on every verse, the
    // generation number as its colour.
    static void SetGeneration(int generation) {
        WindowRec& r = PaneAt(1);
        r.ColorMarks.assign(1, MarkColorRec());
        for (int row = 1; row <= kVerses; ++row) {
            MarkColorRec mark;
            mark.MarkArea = QString("%1:2-10").arg(row);
            mark.Color = platform::COLORREF(generation);
            r.ColorMarks.push_back(mark);
        }
        r.ColorMarkCount = kVerses;
    }

    [[noreturn]] void StoreForever(int out, int firstGeneration) {
        fixture::OpenMainDb(folder.Data() + "vorla.idx");
        WindowRec& r = PaneAt(1);
        r.DbIndex = OpenBibleDatabase(r.DbPath);
        for (int generation = firstGeneration;; ++generation) {
            SetGeneration(generation);
            const QByteArray begun = "B " + QByteArray::number(generation) + "\n";
            if (write(out, begun.constData(), size_t(begun.size())) < 0) _exit(2);
            SaveWindowMarkColor(1);
            const QByteArray committed = "C " + QByteArray::number(generation) + "\n";
            if (write(out, committed.constData(), size_t(committed.size())) < 0) _exit(2);
        }
    }

    // The generations of the chapter's rows by status.
    std::map<int, std::multiset<qint64>> GenerationsByStatus() const {
        std::map<int, std::multiset<qint64>> found;
        for (int status : {kVerseLayoutStatus, kParaghLayoutStatus, kTitlePieceStatus}) {
            std::multiset<qint64>& generations = found[status];
            for (const fixture::StoredMark& m : Stored(status)) generations.insert(qint64(m.color));
        }
        return found;
    }
};

struct ChildReport {
    int begun = 0;
    int committed = 0;
};

// Reads "B n" / "C n" lines until `untilCommitted` lines "C" came, or to the end.
ChildReport ReadReport(int in, ChildReport report, int untilCommitted) {
    QByteArray pending;
    char buffer[256];
    int commits = 0;
    while (untilCommitted == 0 || commits < untilCommitted) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n <= 0) break;
        pending.append(buffer, int(n));
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QByteArray line = pending.left(nl);
            const int generation = line.mid(2).toInt();
            if (line.startsWith("B ")) report.begun = generation;
            if (line.startsWith("C ")) {
                report.committed = generation;
                ++commits;
            }
        }
    }
    return report;
}

TEST_F(StoreKilled, LeavesTheChapterRowsAllOldOrAllNew) {
    Load(kKjv, 0);
    SetGeneration(1);
    SaveWindowMarkColor(1);
    const auto clean = GenerationsByStatus();
    ASSERT_EQ(clean.at(kVerseLayoutStatus).size(), size_t(kVerses));
    const size_t paraghRows = clean.at(kParaghLayoutStatus).size();
    ASSERT_GT(paraghRows, 0u);

    std::mt19937 random(20261213);
    ChildReport last{1, 1};
    int killedWhileStoring = 0;
    for (int run = 0; run < 200 && killedWhileStoring < 10; ++run) {
        MainBas().MainDb->Close();
        CloseAllBibleDatabases();
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            StoreForever(pipeEnds[1], last.committed + 1);
        }
        close(pipeEnds[1]);
        ChildReport report = ReadReport(pipeEnds[0], last, 1);
        usleep(useconds_t(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        report = ReadReport(pipeEnds[0], report, 0);
        close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stored until it was killed";

        fixture::OpenMainDb(folder.Data() + "vorla.idx");
        const auto found = GenerationsByStatus();
        const std::set<qint64> generations(found.at(kVerseLayoutStatus).begin(), found.at(kVerseLayoutStatus).end());
        ASSERT_EQ(generations.size(), 1u) << "run " << run;
        const qint64 generation = *generations.begin();
        EXPECT_EQ(found.at(kVerseLayoutStatus).size(), size_t(kVerses)) << "run " << run;
        const std::multiset<qint64>& paragh = found.at(kParaghLayoutStatus);
        EXPECT_EQ(paragh.size(), paraghRows) << "run " << run;
        EXPECT_EQ(paragh.count(generation), paragh.size()) << "run " << run;
        EXPECT_TRUE(generation == report.committed || generation == report.begun)
            << "run " << run << ": rows of generation " << generation << ", last begun " << report.begun
            << ", last committed " << report.committed;
        if (report.begun > report.committed) ++killedWhileStoring;
        last = {int(generation), int(generation)};
        if (HasFailure()) break;
    }
    EXPECT_GE(killedWhileStoring, 10) << "kills landed inside a store";
}

}  // namespace
