// Running a search on small version databases: coverage, candidates, the
// occurrence rules of both executors, marks in both editions, failures and
// the kept results.
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "search/FindBas.h"
#include "search/FindHits.h"
#include "startup/BibleBas.h"
#include "startup/Edition.h"
#include "startup/VersionBas.h"
#include "tests/search/SearchFixture.h"
#include "tests/startup/StartupFixture.h"

#include <gtest/gtest.h>

using namespace searchfixture;

namespace {

// Text i becomes verse i + 1 of the chapter, without stored marks.
std::vector<Verse> Chapter(int book, int chapter, const QStringList& texts) {
    std::vector<Verse> verses;
    for (int i = 0; i < texts.size(); ++i) verses.push_back({book, chapter, QString::number(i + 1), texts[i], {}});
    return verses;
}

// The place in this list is the verse number in the expected hits, so inserting or moving a text
// shifts the expectations of many tests. New texts belong at the end, and even there they may add
// hits.
const QStringList kEnglishTexts{
    "love is kind",                           // 1: at the start
    "kind is love",                           // 2: at the end
    "God's love, love's way",                 // 3: before a comma and an apostrophe
    "beloved and lovely",                     // 4: only inside longer words
    "in 112 days",                            // 5
    "in 12 days",                             // 6
    "LOVE is love",                           // 7
    QString::fromUtf8("the Lord’s house"),    // 8: the texts' own apostrophe
    "Jacob's well",                           // 9: a typed apostrophe in the text
    "a*b and ab",                             // 10
    "axb only",                               // 11
    "amen,so",                                // 12
    "love a*b",                               // 13
    QString::fromUtf8("the Lord’s love"),     // 14: a word after a two-position character in Palvo
};

// Hits with their "SEARCH" items: "1:1:3 6,4 12,4".
QStringList HitsWithItems() {
    QStringList hits;
    for (int i = 1; i <= FindBas().FindHitCount; ++i) {
        const FindHit& hit = FindBas().FindHits[i];
        // Only the search marks are shown. Verse 2 also carries a stored mark, which the tests on
        // Tags check instead.
        hits << (QString("%1:%2 ").arg(hit.Volume).arg(hit.ChpVer) + SearchItems(hit).join(' '));
    }
    return hits;
}

class EnglishSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<Verse> verses = Chapter(1, 1, kEnglishTexts);
        // Index 1 is verse 1:2, "kind is love". The mark lies on "kind", so a search for that word
        // puts a stored and a search mark on the same place.
        verses[1].marks = "0,4,B";
        data_.WriteVersion(kEnglish, verses);
    }
    // Expects the run to succeed, so an empty list means that nothing was found and cannot hide a
    // failure.
    QStringList Find(const QString& query) {
        EXPECT_EQ(data_.Run(kEnglish, query), FindStatus::Done) << qPrintable(FindBas().FindReport);
        return HitsWithItems();
    }
    SearchData data_;
};

struct EnglishCase {
    QString query;
    bool matchCase;
    QStringList hits;
};

class EnglishTable : public EnglishSearch, public ::testing::WithParamInterface<EnglishCase> {};

TEST_P(EnglishTable, WholeWordsAndMarks) {
    FindBas().MatchCaseFlag = GetParam().matchCase ? -1 : 0;
    EXPECT_EQ(Find(GetParam().query), GetParam().hits);
}

// Items are start and length. In "God's love, love's way" the two words start at 6 and 12, and the
// comma and apostrophe behind them count as word ends. Verse 4 is missing because letters adjoin
// the word there. With two terms the items follow the query, so "kind is love" gives 8,4 before
// 0,4 for love and kind. With case matched, verse 7 loses its first item but stays a hit through
// the second.
INSTANTIATE_TEST_SUITE_P(
    Words, EnglishTable,
    ::testing::Values(
        EnglishCase{"love", false,
                    {"1:1:1 0,4", "1:1:2 8,4", "1:1:3 6,4 12,4", "1:1:7 0,4 8,4", "1:1:13 0,4", "1:1:14 11,4"}},
        EnglishCase{"love", true, {"1:1:1 0,4", "1:1:2 8,4", "1:1:3 6,4 12,4", "1:1:7 8,4", "1:1:13 0,4", "1:1:14 11,4"}},
        // Digits are alphanumerics: 12 inside 112 is no word.
        EnglishCase{"12", false, {"1:1:6 3,2"}},
        // A typed apostrophe finds the texts' own, and the reverse.
        EnglishCase{"Lord's", false, {"1:1:8 4,6", "1:1:14 4,6"}},
        EnglishCase{QString::fromUtf8("Lord’s"), false, {"1:1:8 4,6", "1:1:14 4,6"}},
        EnglishCase{"jacob's", false, {"1:1:9 0,7"}},
        // Quotes cannot end the pattern: the whole term is looked for.
        EnglishCase{"is') Or (content like '*", false, {}},
        EnglishCase{"\"love\"", false, {}},
        // "*" is a plain character: "axb" and "Jacob" are no occurrences of a*b.
        EnglishCase{"a*b", false, {"1:1:10 0,3", "1:1:13 5,3"}},
        // A term ending in a comma has no right-hand test.
        EnglishCase{"amen,", false, {"1:1:12 0,5"}},
        EnglishCase{"love<AND>kind", false, {"1:1:1 0,4 8,4", "1:1:2 8,4 0,4"}},
        // The second term only inside a longer word: the group fails.
        EnglishCase{"kind<AND>lov", false, {}},
        // A negated term keeps its verses out of the group.
        EnglishCase{"love<NOT>kind", false, {"1:1:3 6,4 12,4", "1:1:7 0,4 8,4", "1:1:13 0,4", "1:1:14 11,4"}},
        EnglishCase{"love<NOT>a*b", false, {"1:1:1 0,4", "1:1:2 8,4", "1:1:3 6,4 12,4", "1:1:7 0,4 8,4", "1:1:14 11,4"}},
        // Only negated terms: verses are selected but nothing counts.
        EnglishCase{"<NOT>love", false, {}}));

// The expected tags of verse 2 show the full order: stored marks, then the marks of the first
// term, then those of the second. Count covers the two occurrences and not the stored mark.
TEST_F(EnglishSearch, HitKeepsItsStoredMarksBeforeTheSearchMarks) {
    Find("love<AND>kind");
    ASSERT_EQ(FindBas().FindHitCount, 2);
    EXPECT_EQ(FindBas().FindHits[1].Tags, "0,4,SEARCH|8,4,SEARCH");
    EXPECT_EQ(FindBas().FindHits[2].Tags, "0,4,B|8,4,SEARCH|0,4,SEARCH");
    EXPECT_EQ(FindBas().FindHits[2].Text, "kind is love");
    EXPECT_EQ(FindBas().FindHits[2].Count, 2);
}

// One Chinese character anywhere makes the whole query find nothing here, even though "love"
// alone, in its own group, would have hits. A target without hits has 0 as its first index.
TEST_F(EnglishSearch, ChineseQueryFindsNothingInAnEnglishVersion) {
    EXPECT_TRUE(Find(QString::fromUtf8("神<OR>love")).isEmpty());
    const FindVersion& version = FindBas().FindVersions[1];
    EXPECT_EQ(version.Targets[1].FirstHit, 0);
    EXPECT_EQ(version.HitTargetCount, 0);
}

// The six hits of "love" are numbered from 1, and the target holds the first and last of them.
// HitTargets lists the targets that have hits, and the first of these becomes the current one.
TEST_F(EnglishSearch, TargetIndexesPointIntoTheHitList) {
    Find("love");
    const FindVersion& version = FindBas().FindVersions[1];
    EXPECT_EQ(version.Targets[1].FirstHit, 1);
    EXPECT_EQ(version.Targets[1].LastHit, 6);
    ASSERT_EQ(version.HitTargetCount, 1);
    EXPECT_EQ(version.HitTargets[1], 1);
    EXPECT_EQ(version.CurTarget, 1);
}

TEST_F(EnglishSearch, VersionDatabaseIsClosedAfterTheRun) {
    Find("love");
    // The index outlives the run, which lets the test look at the closed slot: it yields no
    // database, and its state says why.
    const int index = FindBas().FindDbIndex;
    ASSERT_GT(index, 0);
    EXPECT_EQ(OpenDb(index), nullptr);
    EXPECT_EQ(WindowBas().OpenDbList[index].State, "CLOSE");
}

// KeepFindResult has to come before ReleaseFindWork, which empties the working lists. From then on
// the kept copy is independent: a later query without a term gives a status and a report, clears
// the working hits and leaves the kept ones as they were.
TEST_F(EnglishSearch, KeptResultsOutliveTheWorkingListsAndARefusedSearch) {
    Find("love<AND>kind");
    KeepFindResult();
    ReleaseFindWork();
    EXPECT_EQ(FindBas().FindHitCount, 0);
    EXPECT_EQ(FindBas().FindVersionCount, 0);
    const FindBasState& s = FindBas();
    ASSERT_EQ(s.KeptFindHitCount, 2);
    EXPECT_EQ(s.KeptFindHits[2].Tags, "0,4,B|8,4,SEARCH|0,4,SEARCH");
    EXPECT_EQ(s.KeptFindCondition, "love<AND>kind");
    ASSERT_EQ(s.KeptFindVersionCount, 1);
    // The target indexes are kept along with the hits, and they still fit the kept list.
    EXPECT_EQ(s.KeptFindVersions[1].Targets[1].LastHit, 2);

    EXPECT_EQ(data_.Run(kEnglish, "<AND><NOT>"), FindStatus::NoTerm);
    EXPECT_FALSE(FindBas().FindReport.isEmpty());
    EXPECT_EQ(FindBas().FindHitCount, 0);
    EXPECT_EQ(FindBas().KeptFindHitCount, 2);
    EXPECT_EQ(FindBas().KeptFindHits[1].ChpVer, "1:1");
}

// Version, book and verse must all agree before marks are given. The loop spoils one of them at a
// time, and verse 1:3 fails because it has "love" but not "kind". The flag is reset to false on a
// miss, so a value left from an earlier call cannot mislead.
TEST_F(EnglishSearch, KeptHitsGiveTheChapterLoadersTheirMarks) {
    Find("love<AND>kind");
    KeepFindResult();
    ReleaseFindWork();
    bool found = false;
    EXPECT_EQ(KeptHitMarks(kEnglish, 1, "1:2", &found), "0,4,B|8,4,SEARCH|0,4,SEARCH");
    EXPECT_TRUE(found);
    for (const auto& [version, book, chpver] : std::vector<std::tuple<int, int, QString>>{
             {kEnglish, 1, "1:3"}, {kChinese, 1, "1:2"}, {kEnglish, 2, "1:2"}, {kEnglish, 1, ""}}) {
        EXPECT_EQ(KeptHitMarks(version, book, chpver, &found), "");
        EXPECT_FALSE(found) << version << " " << book << " " << qPrintable(chpver);
    }
    ReleaseFindResult();
    KeptHitMarks(kEnglish, 1, "1:2", &found);
    EXPECT_FALSE(found);
}

TEST_F(EnglishSearch, MissingBookTableIsReportedAndKeepsTheShownResults) {
    Find("love");
    KeepFindResult();
    ReleaseFindWork();
    // The table name is broken after a good search, so the six results already shown are there to
    // be lost if the failing run touched them.
    BibleBas().VolTableName[1] = "NoSuchBook";
    EXPECT_EQ(data_.Run(kEnglish, "love"), FindStatus::DatabaseFailed);
    EXPECT_TRUE(FindBas().FindReport.contains("NoSuchBook")) << qPrintable(FindBas().FindReport);
    EXPECT_EQ(FindBas().FindHitCount, 0);
    EXPECT_EQ(FindBas().KeptFindHitCount, 6);
    // The database has to be closed on the failing path as well.
    EXPECT_EQ(OpenDb(FindBas().FindDbIndex), nullptr);
}

TEST(SearchFailure, VersionDatabaseThatCannotBeOpenedIsReported) {
    SearchData data;  // no database written
    EXPECT_EQ(data.Run(kEnglish, "love"), FindStatus::OpenFailed);
    EXPECT_TRUE(FindBas().FindReport.contains("kjv.idx")) << qPrintable(FindBas().FindReport);
    EXPECT_EQ(FindBas().FindHitCount, 0);
    // Checked before back() is called, which is undefined on an empty list.
    ASSERT_FALSE(fixture::Messages().empty());
    EXPECT_TRUE(fixture::Messages().back().text.contains("error"));
}

// ---- Chinese versions ----------------------------------------------------------------

const QStringList kChineseTexts{
    "aaaa",
    QString::fromUtf8("神愛世人"),
    QString::fromUtf8("甲丙"),
    "Abc",
    QString::fromUtf8("神愛"),
};

class ChineseSearch : public ::testing::Test {
protected:
    // Both versions are written, because one test searches the two in turn.
    void SetUp() override {
        data_.WriteVersion(kChinese, Chapter(1, 1, kChineseTexts));
        data_.WriteVersion(kEnglish, Chapter(1, 1, kEnglishTexts));
    }
    QStringList Find(int version, const QString& query) {
        EXPECT_EQ(data_.Run(version, query), FindStatus::Done) << qPrintable(FindBas().FindReport);
        return HitsWithItems();
    }
    SearchData data_;
};

TEST_F(ChineseSearch, OccurrencesDoNotOverlap) { EXPECT_EQ(Find(kChinese, "aa"), QStringList{"1:1:1 0,2 2,2"}); }

// The verse is selected by the second group alone. The first term still counts although the one
// joined to it by AND is absent; under the English rule that would fail its group.
TEST_F(ChineseSearch, EveryTermOfEveryGroupCountsInASelectedVerse) {
    EXPECT_EQ(Find(kChinese, QString::fromUtf8("甲<AND>乙<OR>丙")), QStringList{"1:1:3 0,1 1,1"});
}

// The database compares without regard to case and so selects "Abc", but the count is
// case-sensitive and gives 0, and a verse with count 0 is no hit.
TEST_F(ChineseSearch, CaseDifferenceSelectsButDoesNotCount) { EXPECT_TRUE(Find(kChinese, "abc").isEmpty()); }

// Positions are counted in characters, whatever the edition: the expected items are the same
// before and after the switch to Palvo, while the hit's text comes in that edition's form. Verse
// 14 is the telling one, since a character before the word takes two positions there.
TEST_F(ChineseSearch, MarksCountCharactersInBothEditions) {
    EXPECT_EQ(Find(kChinese, QString::fromUtf8("愛世")), QStringList{"1:1:2 1,2"});
    EXPECT_EQ(Find(kEnglish, "love").last(), "1:1:14 11,4");
    SetCurrentEdition(PalvoEdition());
    EXPECT_EQ(Find(kChinese, QString::fromUtf8("愛世")), QStringList{"1:1:2 1,2"});
    EXPECT_EQ(FindBas().FindHits[1].Text, codepage::ToProgramText(QString::fromUtf8("神愛世人")));
    EXPECT_EQ(Find(kEnglish, "love").last(), "1:1:14 11,4");
    EXPECT_EQ(Find(kEnglish, "Lord's"), (QStringList{"1:1:8 4,6", "1:1:14 4,6"}));
}

// In Palvo a term must not match the second byte of one character and the
// first of the next.
TEST_F(ChineseSearch, PalvoMatchesStartOnWholeCharacters) {
    // The character made of the second byte of the first sign and the first byte of the next. The
    // two assertions below make sure of this, as the test would prove nothing if the bytes did not
    // straddle.
    const QString straddling = codepage::GbkToUnicode(QByteArray("\xF1\x90"));
    ASSERT_EQ(codepage::UnicodeToGbk(QString::fromUtf8("神愛")).mid(1, 2), QByteArray("\xF1\x90"));
    ASSERT_EQ(straddling.size(), 1);
    SetCurrentEdition(PalvoEdition());
    // The OR with a sign that does occur shows that the verses were really searched: each has its
    // single item at 0, and the straddling term adds none.
    EXPECT_EQ(Find(kChinese, straddling + QString::fromUtf8("<OR>神")), (QStringList{"1:1:2 0,1", "1:1:5 0,1"}));
}

// ---- Coverage ----------------------------------------------------------------------------

class Coverage : public ::testing::Test {
protected:
    // One verse in each chosen chapter, so a hit's place tells which chapter was searched. Chapter
    // 10 beside 4 and 5 would reveal chapters compared as text, where "10" comes before "5".
    void SetUp() override {
        std::vector<Verse> verses;
        for (const auto& [book, chapter] : std::vector<std::pair<int, int>>{
                 {1, 1}, {40, 4}, {40, 5}, {40, 10}, {41, 1}, {42, 2}, {43, 3}, {43, 4}, {44, 1}, {66, 1}})
            verses.push_back({book, chapter, "1", "mark", {}});
        data_.WriteVersion(kEnglish, verses);
    }
    QStringList Find() {
        EXPECT_EQ(data_.Run(kEnglish, "mark"), FindStatus::Done) << qPrintable(FindBas().FindReport);
        QStringList places;
        // The place is the part of the hit before its first blank.
        for (const QString& hit : HitList()) places << hit.section(' ', 0, 0);
        return places;
    }
    void Range(int fromBook, int fromChapter, int toBook, int toChapter) {
        FindBasState& s = FindBas();
        s.FromBook = fromBook, s.FromChapter = fromChapter, s.ToBook = toBook, s.ToChapter = toChapter;
    }
    SearchData data_;
};

TEST_F(Coverage, WholeBibleInBookOrder) {
    EXPECT_EQ(Find(), (QStringList{"1:1:1", "40:4:1", "40:5:1", "40:10:1", "41:1:1", "42:2:1", "43:3:1", "43:4:1",
                                   "44:1:1", "66:1:1"}));
}

// The ends are put in order first: 40:5 to 43:3. So 40:4 and 43:4 fall outside, while 41 and 42
// between them are searched whole.
TEST_F(Coverage, RangeAcrossThreeBooksGivenInReverse) {
    Range(43, 3, 40, 5);
    EXPECT_EQ(Find(), (QStringList{"40:5:1", "40:10:1", "41:1:1", "42:2:1", "43:3:1"}));
}

TEST_F(Coverage, RangeWithinOneBookGivenInReverse) {
    Range(40, 10, 40, 5);
    EXPECT_EQ(Find(), (QStringList{"40:5:1", "40:10:1"}));
}

TEST_F(Coverage, OnlyOneEndSearchesThatChapter) {
    // Either end may be the one that is set, and the other at 0 counts as absent rather than as
    // the start or end of the text.
    Range(0, 0, 43, 3);
    EXPECT_EQ(Find(), QStringList{"43:3:1"});
    Range(40, 4, 0, 0);
    EXPECT_EQ(Find(), QStringList{"40:4:1"});
    // A book number past 66 is no failure: the run ends as Done without hits.
    Range(67, 1, 0, 0);
    EXPECT_TRUE(Find().isEmpty());
}

// Chapter 0 of a range end is no chapter of the book, never the whole book:
// no book is searched twice, and a single end at chapter 0 finds nothing.
TEST_F(Coverage, ChapterZeroOfARangeEndIsNotTheWholeBook) {
    struct Case {
        int fromBook, fromChapter, toBook, toChapter;
        QStringList places;
    };
    // Read as a lower end, chapter 0 lies before chapter 1, so the book is searched from its
    // start. Read as an upper end it leaves nothing of its book: 40:4 to 43:0 stops after book 42.
    // In the second case the ends are swapped first, which makes 40:0 the lower one.
    const Case cases[] = {
        {40, 0, 41, 1, {"40:4:1", "40:5:1", "40:10:1", "41:1:1"}},
        {41, 1, 40, 0, {"40:4:1", "40:5:1", "40:10:1", "41:1:1"}},
        {40, 0, 40, 5, {"40:4:1", "40:5:1"}},
        {40, 4, 43, 0, {"40:4:1", "40:5:1", "40:10:1", "41:1:1", "42:2:1"}},
        {40, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Range(c.fromBook, c.fromChapter, c.toBook, c.toChapter);
        EXPECT_EQ(Find(), c.places) << c.fromBook << ":" << c.fromChapter << " to " << c.toBook << ":" << c.toChapter;
    }
}

TEST_F(Coverage, RangeTakesPrecedenceOverTheScope) {
    // With nothing ticked the scope alone would find nothing, so the hit below can come just from
    // the range.
    for (int k = 1; k <= 13; ++k) FindBas().SelFind[k].Ticked = 0;
    Range(44, 1, 0, 0);
    EXPECT_EQ(Find(), QStringList{"44:1:1"});
}

// Items 4 to 13 stand for book groups 1 to 10, so the item is the group plus 3: items 4 and 13 are
// the first and last group. Item 9 is group 6, books 40 to 43, and 44:1 is missing from its hits
// because that book belongs to item 10.
TEST_F(Coverage, TickedBookGroupsOnly) {
    for (int k = 1; k <= 13; ++k) FindBas().SelFind[k].Ticked = k == 4 || k == 13 ? -1 : 0;
    EXPECT_EQ(Find(), (QStringList{"1:1:1", "66:1:1"}));
    for (int k = 1; k <= 13; ++k) FindBas().SelFind[k].Ticked = k == 9 ? -1 : 0;
    EXPECT_EQ(Find(), (QStringList{"40:4:1", "40:5:1", "40:10:1", "41:1:1", "42:2:1", "43:3:1", "43:4:1"}));
    // Items 1 to 3 do not decide which books are searched.
    for (int k = 1; k <= 13; ++k) FindBas().SelFind[k].Ticked = k <= 3 ? -1 : 0;
    EXPECT_TRUE(Find().isEmpty());
}

}  // namespace
