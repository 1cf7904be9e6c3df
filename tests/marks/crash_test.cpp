// A store killed at any moment leaves the chapter's rows all old or all new:
// a child process stores marks of ever newer generations in a loop and is
// killed with SIGKILL at random moments inside a store; the main database is
// then opened again (rolling back whatever the child left half done) and
// checked.
#include "tests/marks/MarksFixture.h"
#include "tests/common/KilledChild.h"

#include "annotations/ColorBas.h"
#include "startup/MainBas.h"

#include <algorithm>
#include <QDeadlineTimer>

#include <chrono>
#include <random>
#include <set>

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

    // The child: stores in the main database at `path` from `firstGeneration` on.
    [[noreturn]] void StoreForever(const QString& path, int firstGeneration) {
        MainBas().MainDb->Close();
        CloseAllBibleDatabases();
        fixture::OpenMainDb(path);
        WindowRec& r = PaneAt(1);
        r.DbIndex = OpenBibleDatabase(r.DbPath);
        for (int generation = firstGeneration;; ++generation) {
            SetGeneration(generation);
            fixture::ReportStep('B', generation);
            SaveWindowMarkColor(1);
            fixture::ReportStep('C', generation);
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

// The generations the child began ("B n") and committed ("C n").
ChildReport ReadReport(const std::vector<fixture::ChildStep>& steps, ChildReport report) {
    for (const fixture::ChildStep& step : steps) {
        if (step.letter == 'B') report.begun = step.generation;
        if (step.letter == 'C') report.committed = step.generation;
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

    if (fixture::InKilledChild()) StoreForever(fixture::KilledChildArguments().value(0),
                                               fixture::KilledChildArguments().value(1).toInt());

    // Each kill comes at a random delay after a store began; a delay that
    // outlasts the store is halved, one that came before it began is doubled,
    // so the kills land inside stores however fast they run.
    std::mt19937 random(20261213);
    ChildReport last{1, 1};
    int killedWhileStoring = 0;
    int spanUs = 20000;
    // At most 200 runs, and none begun after 240 s: the test (an entry of its
    // own in the sharded build) ends within the 5 minutes an entry may take,
    // saying how far it came.
    const QDeadlineTimer budget(240000);
    int run = 0;
    for (; run < 200 && !budget.hasExpired() && killedWhileStoring < 10; ++run) {
        MainBas().MainDb->Close();
        CloseAllBibleDatabases();
        fixture::KilledChild child({folder.Data() + "vorla.idx", QString::number(last.committed + 1)}, 'B',
                                   1 + int(random() % 3));
        const QString paused = child.AwaitPause();
        ASSERT_TRUE(paused.isEmpty()) << "run " << run << ": " << paused.toStdString();
        const QString killed = child.GoOnAndKill(std::chrono::microseconds(random() % unsigned(spanUs)));
        ASSERT_TRUE(killed.isEmpty()) << "run " << run << ": " << killed.toStdString();
        const ChildReport report = ReadReport(child.Steps(), last);
        switch (child.Where()) {
        case fixture::KilledChild::Landed::InTheStep: ++killedWhileStoring; break;
        case fixture::KilledChild::Landed::AfterTheStep: spanUs = std::max(spanUs / 2, 10); break;
        case fixture::KilledChild::Landed::BeforeTheStep: spanUs = std::min(spanUs * 2, 1000000); break;
        }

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
        last = {int(generation), int(generation)};
        if (HasFailure()) break;
    }
    RecordProperty("runs", run);
    EXPECT_GE(killedWhileStoring, 10) << "kills landed inside a store, in " << run << " runs";
}

}  // namespace
