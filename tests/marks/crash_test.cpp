// A store killed at any moment leaves the chapter's rows all old or all new:
// a child process stores marks of ever newer generations in a loop and is
// killed with SIGKILL at random moments; the main database is then opened
// again (rolling back whatever the child left half done) and checked.
#include "tests/marks/MarksFixture.h"
#include "tests/common/KilledChild.h"

#include "annotations/ColorBas.h"
#include "startup/MainBas.h"

#include <random>
#include <set>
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
            fixture::ReportStep(out, 'B', generation);
            SaveWindowMarkColor(1);
            fixture::ReportStep(out, 'C', generation);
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

// Reads the child's "B n" / "C n" lines until `untilCommitted` lines "C" came, or to the end.
ChildReport ReadReport(fixture::KilledChild& child, ChildReport report, int untilCommitted) {
    int commits = 0;
    child.ReadLines([&](char letter, int generation) {
        if (letter == 'B') report.begun = generation;
        if (letter == 'C') {
            report.committed = generation;
            ++commits;
        }
        return untilCommitted != 0 && commits >= untilCommitted;
    });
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
        fixture::KilledChild child([&](int out) { StoreForever(out, last.committed + 1); });
        ASSERT_TRUE(child.Started());
        ChildReport report = ReadReport(child, last, 1);
        usleep(useconds_t(random() % 20000));
        ASSERT_TRUE(child.Kill()) << "the child stored until it was killed";
        report = ReadReport(child, report, 0);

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
