// The result tree: groups, books and verses from the kept hits, by testament
// filter and count mode, for English and Chinese versions in both editions.
#include "tests/results/ResultsFixture.h"

#include "search/FindHits.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/TextTables.h"

#include <tuple>

namespace fixture {
namespace {

// Book 1 twice (3 and 1 occurrences), 39, 40, 44 and 66 once each.
std::vector<KeptHit> SpreadHits() {
    // The hits straddle the boundary between books 39 and 40, where the filters divide. Books 1
    // and 39 hold 3 + 1 + 2 = 6 occurrences in 3 verses, and the other three hold 1 + 4 + 1 = 6,
    // also in 3 verses.
    return {{1, "1:1", "a", 3}, {1, "2:4", "b", 1}, {39, "4:6", "c", 2},
            {40, "1:1", "d", 1}, {44, "2:3", "e", 4}, {66, "22:21", "f", 1}};
}

// Group numbers start at 1, so group 1 is UI text 100 in English and 76 in Chinese.
QString Group(int g, bool chinese) { return UiString((chinese ? 75 : 99) + g); }

class ResultTree : public ResultsTest {};

TEST_P(ResultTree, NodesAndCountsByTestamentAndCountMode) {
    struct Case {
        // 1 keeps both testaments, 2 books up to 39, 3 books from 40 on.
        int filter;
        // 1 adds up the occurrences in each hit, 2 counts each verse once: book 1 shows 4 or 2.
        int mode;
        QStringList nodes;  // below the head
        int total;
    };
    // Both %2 markers take the same number, so the count in the caption and the one in the last
    // field must agree.
    const auto g = [](int group, int count) { return QString("%1(%2)|1|-1|%2").arg(Group(group, false)).arg(count); };
    const auto b = [](int book, int count) { return QString("Book%1(%2)|2|0|%2").arg(book).arg(count); };
    const std::vector<Case> cases = {
        {1, 1, {g(1, 4), b(1, 4), g(5, 2), b(39, 2), g(6, 1), b(40, 1), g(7, 4), b(44, 4), g(10, 1), b(66, 1)}, 12},
        {1, 2, {g(1, 2), b(1, 2), g(5, 1), b(39, 1), g(6, 1), b(40, 1), g(7, 1), b(44, 1), g(10, 1), b(66, 1)}, 6},
        {2, 1, {g(1, 4), b(1, 4), g(5, 2), b(39, 2)}, 6},
        {2, 2, {g(1, 2), b(1, 2), g(5, 1), b(39, 1)}, 3},
        {3, 1, {g(6, 1), b(40, 1), g(7, 4), b(44, 4), g(10, 1), b(66, 1)}, 6},
        {3, 2, {g(6, 1), b(40, 1), g(7, 1), b(44, 1), g(10, 1), b(66, 1)}, 3},
    };
    // Keep sets the filter and the mode from the search's conditions, so the loop overrides them
    // afterwards. The hits are kept once, and every build must start afresh from them without
    // adding to the previous tree.
    Keep(kKjv, SpreadHits());
    for (const Case& c : cases) {
        FindView().TestamentFilter = c.filter;
        FindView().ResultMode = c.mode;
        BuildResultTree();
        // The head carries its total in the caption alone; its last field stays 0.
        QStringList expected{QString("Count: %1 |1|-1|0").arg(c.total)};
        expected << c.nodes;
        EXPECT_EQ(Nodes(), expected) << "filter " << c.filter << " mode " << c.mode;
    }
}

TEST_P(ResultTree, VerseCaptionsCarryTheCountOnlyWhenCountingOccurrences) {
    Keep(kKjv, {{19, "119:105", "lamp", 3}});
    for (const auto& [mode, caption] : std::vector<std::pair<int, QString>>{{1, "Bk19 119:105(3)"}, {2, "Bk19 119:105"}}) {
        FindView().ResultMode = mode;
        BuildResultTree();
        ASSERT_EQ(FindTree().FindVerseCount, 1);
        EXPECT_EQ(FindTree().FindVerseEntries[1].Caption, caption);
        // Entries and hits are both numbered from 1.
        EXPECT_EQ(FindTree().FindVerseEntries[1].HitIndex, 1);
        EXPECT_EQ(U(FindTree().FindVerseEntries[1].Text), "lamp");
    }
}

TEST_P(ResultTree, ChineseVersionsTakeTheChineseColumnsAndHead) {
    Keep(kCunp, {{1, "1:1", "x", 2}, {40, "1:1", "y", 1}});
    for (const auto& [mode, ending] : std::vector<std::pair<int, int>>{{1, 113}, {2, 86}}) {
        FindView().ResultMode = mode;
        BuildResultTree();
        // Two occurrences in book 1 and one in book 40 make 3; as verses they make 2.
        const int total = mode == 1 ? 3 : 2;
        EXPECT_EQ(Nodes().first(), QString("%1 %2 %3|1|-1|0").arg(U(UiString(112))).arg(total).arg(U(UiString(ending))));
        EXPECT_EQ(Nodes().at(1), QString("%1(%2)|1|-1|%2").arg(U(Group(1, true))).arg(mode == 1 ? 2 : 1));
        EXPECT_EQ(Nodes().at(2), QString::fromUtf8("书1(%1)|2|0|%1").arg(mode == 1 ? 2 : 1));
        const QString reference = QString::fromUtf8("书1") + "1:1" + (mode == 1 ? "(2)" : "");
        EXPECT_EQ(U(FindTree().FindVerseEntries[1].Caption), reference) << "no blank after a Chinese short name";
    }
}

// Both hits lie in books from 40 on, so filter 2 drops them and no empty group or book node may
// remain.
TEST_P(ResultTree, AFilterThatKeepsNoHitLeavesTheHeadAlone) {
    Keep(kKjv, {{40, "1:1", "a", 1}, {41, "1:1", "b", 1}});
    FindView().TestamentFilter = 2;
    BuildResultTree();
    EXPECT_EQ(Nodes(), QStringList{"Count: 0 |1|-1|0"});
    EXPECT_EQ(FindTree().FindVerseCount, 0);
}

TEST_P(ResultTree, ChildRangesPointAtTheirBooksAndVerses) {
    Keep(kKjv, SpreadHits());
    FindView().TestamentFilter = 1;
    BuildResultTree();
    const FindTreeState& t = FindTree();
    // One head, five groups and five books, since each of the five books falls in a group of its
    // own.
    ASSERT_EQ(t.FindNodeCount, 11);
    for (qint32 n = 2; n <= t.FindNodeCount; ++n) {
        const TreeNode& node = t.FindNodes[size_t(n)];
        if (node.Level == 1) {
            // A group's child range holds node numbers, while a book's range holds verse entry
            // numbers, so the two levels are checked against different arrays.
            for (qint32 c = node.FirstChild; c <= node.LastChild; ++c)
                EXPECT_EQ(t.FindNodes[size_t(c)].Parent, n) << "group " << n << " child " << c;
            continue;
        }
        // "Book1(4)" is cut at the bracket and becomes "Bk1 ". The blank at the end keeps a longer
        // book number from matching.
        for (qint32 j = node.FirstChild; j <= node.LastChild; ++j)
            EXPECT_TRUE(t.FindVerseEntries[size_t(j)].Caption.startsWith(node.Caption.section('(', 0, 0).replace("Book", "Bk") + " "));
    }
    // Node 1 is the head and node 2 the first group, so node 3 is book 1.
    EXPECT_EQ(t.FindNodes[3].FirstChild, 1);
    EXPECT_EQ(t.FindNodes[3].LastChild, 2) << "book 1 holds the first two verse entries";
}

// 40,000 is beyond the 32,767 a signed 16-bit index can hold, so a narrower index anywhere on the
// way would show here.
TEST_P(ResultTree, MoreThanThirtyTwoThousandVersesKeepTheirIndexes) {
    std::vector<KeptHit> hits;
    // Gives each hit its own reference, 200 to a chapter: 199 becomes "1:200", 200 becomes "2:1"
    // and 40,000 becomes "201:1".
    for (int i = 1; i <= 40000; ++i) hits.push_back({19, QString("%1:%2").arg(1 + i / 200).arg(1 + i % 200), "v", 1});
    Keep(kKjv, hits);
    FindView().ResultMode = 2;
    BuildResultTree();
    const FindTreeState& t = FindTree();
    ASSERT_EQ(t.FindVerseCount, 40000);
    EXPECT_EQ(t.FindNodes[3].LastChild, 40000);
    EXPECT_EQ(t.FindNodes[3].Count, 40000);
    EXPECT_EQ(t.FindVerseEntries[40000].HitIndex, 40000);
    EXPECT_EQ(Nodes().first(), "Count: 40000 |1|-1|0");
}

TEST_P(ResultTree, ReleasingTheResultsEmptiesTreeAndView) {
    Keep(kKjv, SpreadHits());
    BuildResultTree();
    ReleaseFindResult();
    EXPECT_EQ(FindTree().FindNodeCount, 0);
    EXPECT_EQ(FindTree().FindVerseCount, 0);
    EXPECT_EQ(FindView().HitVersionCount, 0);
    EXPECT_EQ(FindView().LineMapCount, 0);
    // With nothing kept not even the head is built, unlike a filter that matches nothing, which
    // leaves a head with count 0.
    BuildResultTree();
    EXPECT_EQ(FindTree().FindNodeCount, 0) << "nothing kept, nothing to build";
}

TEST_P(ResultTree, ReadingPanesFindTheMarksOfTheShownVersionsHits) {
    std::vector<KeptHit> hits;
    // Verse numbers run on across the books, 3:1 to 3:8, and each hit's marks contain its own
    // number, so marks taken from a neighbouring hit would not compare equal.
    for (int book : {1, 1, 2, 19, 19, 19, 40, 66}) {
        const int verse = int(hits.size()) + 1;
        hits.push_back({book, QString("3:%1").arg(verse), "t", 1, QString("0,1,SEARCH|%1,1,B").arg(verse)});
    }
    Keep(kKjv, hits);
    bool found = false;
    for (const KeptHit& hit : hits) {
        EXPECT_EQ(U(KeptHitMarks(kKjv, hit.book, hit.chpver, &found)), hit.tags);
        EXPECT_TRUE(found) << hit.book << " " << hit.chpver.toStdString();
    }
    // Near misses: 3:1 belongs to book 1, not 19; 3:3 belongs to book 2, and book 3 has no hits;
    // 67 lies past the last book hit; 19 3:4 was kept for the other version.
    for (const auto& [version, book, chpver] : std::vector<std::tuple<int, int, QString>>{
             {kKjv, 19, "3:1"}, {kKjv, 3, "3:3"}, {kKjv, 67, "3:8"}, {kCunp, 19, "3:4"}, {kKjv, 19, ""}}) {
        EXPECT_EQ(KeptHitMarks(version, book, chpver, &found), "");
        // The loop above leaves `found` true, so the first case also proves that a miss clears it.
        EXPECT_FALSE(found) << version << " " << book << " " << chpver.toStdString();
    }
}

// Runs every TEST_P of this suite twice, with parameter 1 and with 2.
INSTANTIATE_TEST_SUITE_P(Editions, ResultTree, ::testing::Values(1, 2));

// ---- The view set up from the search's conditions ------------------------------

class ResultView : public ResultsTest {};

TEST_F(ResultView, TestamentsOfTheSearchFromRangeOrScope) {
    struct Case {
        // A 0 means that end is not given, and the ends may come in either order: 45 to 41 gives
        // 3, 39 to 2 gives 2, and 66 to 1 spans both testaments and gives 1.
        int fromBook, toBook;
        std::vector<int> ticked;
        int testaments;
    };
    const std::vector<Case> cases = {
        {5, 0, {}, 2},   {40, 0, {}, 3},  {0, 39, {}, 2},  {0, 41, {}, 3},
        {45, 41, {}, 3}, {39, 2, {}, 2},  {39, 40, {}, 1}, {66, 1, {}, 1},
        {0, 0, {1}, 1},  {0, 0, {2, 3}, 2}, {0, 0, {3}, 3}, {0, 0, {4, 13}, 1},
        {0, 0, {4, 8}, 2}, {0, 0, {9}, 3}, {0, 0, {}, 3},
    };
    for (const Case& c : cases) {
        // The search state outlives a case, so both ends are set and all ticks cleared each time;
        // otherwise one case's scope would leak into the next.
        FindBasState& s = FindBas();
        s.FromBook = c.fromBook;
        s.ToBook = c.toBook;
        for (int item = 1; item <= kSelFindCount; ++item) s.SelFind[item].Ticked = 0;
        for (int item : c.ticked) s.SelFind[item].Ticked = -1;
        // The hit is in book 1 whatever the case, so an expected 3 shows that the testaments come
        // from the search's conditions and not from the hits. The conditions must be in place
        // before Keep reads them.
        Keep(kKjv, {{1, "1:1", "a", 1}});
        EXPECT_EQ(FindView().SearchTestaments, c.testaments) << c.fromBook << "-" << c.toBook;
        EXPECT_EQ(FindView().TestamentFilter, c.testaments);
    }
}

TEST_F(ResultView, OneTermCountsOccurrencesAndMoreTermsCountVerses) {
    for (const auto& [query, mode] : std::vector<std::pair<QString, int>>{{"love", 1}, {"love<AND>world", 2}, {"a<OR>b", 2}}) {
        FindBas().FindCondition = query;
        // Parsing has to come between setting the query and Keep, because the mode depends on the
        // number of parsed terms.
        ParseFindCondition();
        Keep(kKjv, {{1, "1:1", "a", 1}});
        EXPECT_EQ(FindView().ResultMode, mode) << qPrintable(query);
        EXPECT_EQ(FindView().CurVersion, 1);
        // Keep runs once per query, yet the count stays 1: a new result replaces the earlier one.
        EXPECT_EQ(FindView().HitVersionCount, 1);
    }
}

}  // namespace
}  // namespace fixture
