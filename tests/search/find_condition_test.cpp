// The query language, the candidate condition, the conditions' defaults and
// the book groups.
#include "search/FindBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/search/SearchFixture.h"

#include <gtest/gtest.h>

namespace {

// The parsed query as "term & term | term", negated terms with "!".
QString Parsed(const QString& query) {
    // Writes the condition straight into the shared state and parses it, without PrepareFindRun,
    // so no version is chosen and no text is replaced first.
    FindBas().FindCondition = query;
    ParseFindCondition();
    const FindBasState& s = FindBas();
    QStringList groups;
    // Groups and terms are both counted from 1, so slot 0 is skipped in either list.
    for (int g = 1; g <= s.FindGroupCount; ++g) {
        QStringList terms;
        for (int t = 1; t <= s.FindTermCount[g]; ++t)
            terms << (s.FindWords[g][t].Negated ? "!" : "") + s.FindWords[g][t].Text;
        groups << terms.join(" & ");
    }
    return groups.join(" | ");
}

// Builds "t1", "t2" and so on with the tag between them, to push the parser past its limits of ten
// groups and ten terms per group.
QString Joined(const QString& tag, int count) {
    QStringList terms;
    for (int i = 1; i <= count; ++i) terms << QString("t%1").arg(i);
    return terms.join(tag);
}

struct ParseCase {
    QString query;
    QString parsed;
    int groups;
    // A flag in the -1 and 0 style: -1 when the whole query comes down to one term, even a negated
    // one, otherwise 0.
    int singleTerm;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {
protected:
    // The parser works on state shared by the whole program, so each case starts from a reset.
    void SetUp() override { ResetFindBasForTests(); }
};

// The text alone cannot tell a query with no group from one with a single empty group, as both
// print as "". The group count separates them.
TEST_P(ParseTable, GroupsTermsAndSingleTermFlag) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(Parsed(c.query), c.parsed);
    EXPECT_EQ(FindBas().FindGroupCount, c.groups);
    EXPECT_EQ(FindBas().FindSingleTerm, c.singleTerm);
}

// Each row gives the query, its parsed form, the number of groups and the single-term flag. The
// rows fix what happens to odd input: an unknown tag joins like AND, tags with nothing between
// them leave no empty terms, and surplus terms are dropped without an error.
INSTANTIATE_TEST_SUITE_P(
    Language, ParseTable,
    ::testing::Values(
        ParseCase{"love", "love", 1, -1},
        ParseCase{"a<OR>b<OR>c", "a | b | c", 3, 0},
        ParseCase{"God<AND>love", "God & love", 1, 0},
        // Tags in any case and with blanks inside; blanks around tags stay in the terms.
        ParseCase{" love <or> hate", " love  |  hate", 2, 0},
        ParseCase{"x< not >y", "x & !y", 1, 0},
        ParseCase{"love<XYZ>hate", "love & hate", 1, 0},
        // Eleven terms joined by OR: the eleventh joins group 10.
        ParseCase{Joined("<OR>", 11), "t1 | t2 | t3 | t4 | t5 | t6 | t7 | t8 | t9 | t10 & t11", 10, 0},
        // Twelve terms joined by AND: the last two are dropped.
        ParseCase{Joined("<AND>", 12), "t1 & t2 & t3 & t4 & t5 & t6 & t7 & t8 & t9 & t10", 1, 0},
        // An OR before any term opens no group.
        ParseCase{"<OR>grace", "grace", 1, -1},
        ParseCase{"a<OR><OR>b", "a | b", 2, 0},
        // Two NOTs negate once; a NOT at the end or followed by AND does nothing.
        ParseCase{"<NOT><NOT>hate", "!hate", 1, -1},
        ParseCase{"love<NOT>", "love", 1, -1},
        ParseCase{"love<NOT><AND>hate", "love & hate", 1, 0},
        // An empty tag takes the next piece and ends the query.
        ParseCase{"a< >b<AND>c", "a & b", 1, 0},
        // An unmatched "<" ends the query; a ">" inside a piece is part of the term.
        ParseCase{"love<and hate", "love", 1, -1},
        ParseCase{"a>b", "a>b", 1, -1},
        // Only tags: one group without a term.
        ParseCase{"<AND><OR>", "", 1, 0},
        ParseCase{"", "", 0, 0}));

// Both sizes of the Chinese term are 2, one per character; its UTF-8 form would take 6 bytes.
TEST(ParseFindCondition, TermLengthsCountCharacters) {
    ResetFindBasForTests();
    Parsed(QString::fromUtf8("神愛<AND>love"));
    const FindWord& chinese = FindBas().FindWords[1][1];
    EXPECT_EQ(chinese.Length, 2);
    EXPECT_EQ(chinese.CharCount, 2);
    EXPECT_EQ(FindBas().FindWords[1][2].CharCount, 4);
}

// The first parse leaves two groups with two terms in group 1. The second must clear the term
// counts as well as the group count, or ParsedQueryHasTerm could still see old terms.
TEST(ParseFindCondition, AnEmptyQueryLeavesNothingOfTheLastParse) {
    ResetFindBasForTests();
    Parsed("a<AND>b<OR>c");
    Parsed("");
    EXPECT_EQ(FindBas().FindGroupCount, 0);
    EXPECT_EQ(FindBas().FindTermCount[1], 0);
    EXPECT_FALSE(ParsedQueryHasTerm());
}

struct LikeCase {
    QString query;
    QString condition;
    // True when the condition selects just the verses the query asks for. False means it may
    // select more, so the selected rows still need checking against the terms.
    bool exact;
};

class LikeTable : public ::testing::TestWithParam<LikeCase> {
protected:
    void SetUp() override { ResetFindBasForTests(); }
};

// MakeLikeCondition works from the parsed query, so Parsed has to run first; the exactness is read
// after the condition has been made.
TEST_P(LikeTable, ConditionOnContent) {
    const LikeCase& c = GetParam();
    Parsed(c.query);
    EXPECT_EQ(MakeLikeCondition("content"), c.condition);
    EXPECT_EQ(LikeConditionIsExact(), c.exact);
}

// A plain term may be loosened, because extra rows can be weeded out later. A negated one may not:
// "not like '*a*b*'" would also throw out "axb", which lacks the literal text, and a lost row
// cannot be brought back. So a negated term with a star is left out of the condition, and if
// nothing else remains, '*' selects every verse. A group without terms is left out too, as "a<OR>"
// shows.
INSTANTIATE_TEST_SUITE_P(
    Condition, LikeTable,
    ::testing::Values(
        LikeCase{"love", "(content like '*love*')", true},
        LikeCase{"God<AND>love<NOT>hate<OR>grace",
                 "((content like '*God*' And content like '*love*' And content not like '*hate*') Or "
                 "(content like '*grace*'))",
                 true},
        LikeCase{"a<OR>", "((content like '*a*'))", true},
        LikeCase{"<AND><NOT>", "", true},
        // Quotes are doubled, and an apostrophe is looked for in both spellings.
        LikeCase{"Lord's", QString::fromUtf8("((content like '*Lord''s*' Or content like '*Lord’s*'))"), true},
        LikeCase{QString::fromUtf8("love<NOT>Lord’s"),
                 QString::fromUtf8("(content like '*love*' And (content not like '*Lord''s*' And "
                                   "content not like '*Lord’s*'))"),
                 true},
        // "?", "#" and "[" are plain characters of the database's LIKE already.
        LikeCase{"?#[", "(content like '*?#[*')", true},
        // "*" cannot be said literally to the database: a superset, checked row by row.
        LikeCase{"a*b", "(content like '*a*b*')", false},
        LikeCase{"x<NOT>a*b", "(content like '*x*')", false},
        LikeCase{"<NOT>a*b", "(content like '*')", false},
        // Four apostrophes would need sixteen spellings: each becomes a run instead.
        LikeCase{"'a'b'c'", "(content like '**a*b*c**')", false}));

TEST(BookGroups, EveryBookLiesInExactlyOneGroup) {
    ResetFindBasForTests();
    InitBookGroups();
    for (int book = 1; book <= 66; ++book) {
        // Counting over all ten groups catches both kinds of mistake: a gap gives 0 and an overlap
        // gives 2.
        int groups = 0;
        for (int g = 1; g <= 10; ++g)
            groups += FindBas().BookGroup[g].FirstBook <= book && book <= FindBas().BookGroup[g].LastBook;
        EXPECT_EQ(groups, 1) << "book " << book;
    }
    // Mostly books at the edges of groups, where a bound off by one would show. Book 44 is a group
    // of its own, between 43 in group 6 and 45 in group 8.
    const std::vector<std::pair<int, int>> bookToGroup{{1, 1}, {5, 1}, {6, 2}, {39, 5}, {40, 6},
                                                       {43, 6}, {44, 7}, {45, 8}, {65, 9}, {66, 10}};
    for (const auto& [book, group] : bookToGroup) EXPECT_EQ(BookGroupOf(book), group) << "book " << book;
    // Numbers outside 1 to 66 give group 0 rather than the nearest group.
    EXPECT_EQ(BookGroupOf(0), 0);
    EXPECT_EQ(BookGroupOf(67), 0);
}

// The first argument is a book, not a group. The captions run on from a base for each language:
// book 44 is in group 7, so English gives 100 + 6 = 106, and book 66 is in group 10, so Chinese
// gives 76 + 9 = 85.
TEST(BookGroups, CaptionFollowsTheVersionsLanguage) {
    searchfixture::SearchData data;
    EXPECT_EQ(GetBookGroupName(1, searchfixture::kChinese), "ui76");
    EXPECT_EQ(GetBookGroupName(1, searchfixture::kEnglish), "ui100");
    EXPECT_EQ(GetBookGroupName(44, searchfixture::kEnglish), "ui106");
    EXPECT_EQ(GetBookGroupName(66, searchfixture::kChinese), "ui85");
}

TEST(InitFindCondition, SetsTheFirstUseDefaultsOncePerRun) {
    searchfixture::SearchData data;
    ResetFindBasForTests();
    // A tick set beforehand on version 3, to show that the defaults replace it and leave version 1
    // ticked.
    VersionBas().VersionTable[3].FindChecked = -1;
    InitFindCondition();
    const FindBasState& s = FindBas();
    EXPECT_EQ(VersionBas().VersionTable[1].FindChecked, -1);
    EXPECT_EQ(VersionBas().VersionTable[3].FindChecked, 0);
    // One digit for each of the 13 scope items, all ticked.
    EXPECT_EQ(SelFindText(), "1111111111111");
    EXPECT_EQ(s.FindItemCount, 1);
    EXPECT_EQ(s.FindItem[1].Ticked, -1);
    EXPECT_EQ(s.MatchCaseFlag, 0);
    EXPECT_EQ(s.BookGroup[7].FirstBook, 44);

    // Two settings are changed as a user would change them. The second call has to leave both
    // alone, so the digit of item 2 stays 0.
    FindBas().MatchCaseFlag = -1;
    FindBas().SelFind[2].Ticked = 0;
    InitFindCondition();
    EXPECT_EQ(FindBas().MatchCaseFlag, -1);
    EXPECT_EQ(SelFindText(), "1011111111111");
}

TEST(ClearFindRange, LeavesBothEndsUnsetAndNoPick) {
    ResetFindBasForTests();
    FindBasState& s = FindBas();
    s.FromBook = 43, s.FromChapter = 3, s.ToBook = 40, s.ToChapter = 5, s.PickerMode = 2;
    ClearFindRange();
    // One sum covers all seven fields. The five set above are positive, so any of them left behind
    // would make it more than 0.
    EXPECT_EQ(s.FromBook + s.FromChapter + s.FromVerse + s.ToBook + s.ToChapter + s.ToVerse + s.PickerMode, 0);
}

TEST(PrepareFindRun, GodNameVersionSearchesTheStoredName) {
    searchfixture::SearchData data;
    // Ticks this one version alone, because the replacement of the typed text depends on the
    // version searched.
    for (int i = 1; i <= 3; ++i) VersionBas().VersionTable[i].FindChecked = i == searchfixture::kGodName ? -1 : 0;
    PrepareFindRun(QString::fromUtf8("上帝<AND>上帝的"));
    EXPECT_EQ(FindBas().TypedFindCondition, QString::fromUtf8("上帝<AND>上帝的"));
    // Each occurrence is replaced, also the one inside the longer term, and the replacement brings
    // its leading ideographic space along. The text as typed is kept apart in TypedFindCondition.
    EXPECT_EQ(FindBas().FindCondition, QString::fromUtf8("\u3000神<AND>\u3000神的"));
    // An assertion, since the lines below read entry 1 of the list.
    ASSERT_EQ(FindBas().FindVersionCount, 1);
    EXPECT_EQ(FindBas().FindVersions[1].VersionId, "cunpgod");
    // With no range and all scope items ticked there is a single target for the whole text instead
    // of one for each book.
    EXPECT_EQ(FindBas().FindVersions[1].Targets[1].Name, "BIBLE");
    EXPECT_EQ(FindBas().FindVersions[1].TargetCount, 1);
}

TEST(PrepareFindRun, ReplacementThatHoldsTheReplacedTextEnds) {
    searchfixture::SearchData data;
    // String 162 supplies the replacement. This one contains the text it replaces, so searching
    // again from the start after each step would find it forever; the expected result shows
    // exactly one replacement.
    TextTables().UiStrings[162] = QString::fromUtf8("真上帝");
    for (int i = 1; i <= 3; ++i) VersionBas().VersionTable[i].FindChecked = i == searchfixture::kGodName ? -1 : 0;
    PrepareFindRun(QString::fromUtf8("上帝"));
    EXPECT_EQ(FindBas().FindCondition, QString::fromUtf8("真上帝"));
}

TEST(PrepareFindRun, OtherVersionsSearchTheTextAsTyped) {
    searchfixture::SearchData data;
    PrepareFindRun(QString::fromUtf8("上帝"));  // version 1 chosen by the defaults
    EXPECT_EQ(FindBas().FindCondition, QString::fromUtf8("上帝"));
    EXPECT_EQ(FindBas().FindVersions[1].VersionId, "kjv");
}

// These letters lie outside ASCII, so a test for "anything above 127" would take them for Chinese.
// The flag matters because an English version gives no hits for a query with Chinese characters.
// In the last query one such character is enough to set it.
TEST(PrepareFindRun, LatinLettersWithDiacriticsAreNoChineseCharacters) {
    searchfixture::SearchData data;
    for (const char* query : {"Cæsar", "café<AND>naïve", "Ælfric"}) {
        PrepareFindRun(QString::fromUtf8(query));
        EXPECT_EQ(FindBas().ConditionHasHanzi, 0) << query;
    }
    PrepareFindRun(QString::fromUtf8("Cæsar<OR>神"));
    EXPECT_EQ(FindBas().ConditionHasHanzi, -1);
}

// The same rule for U+2019: if it counted as Chinese, a search for the typographic form of
// "Lord's" would find nothing in an English version.
TEST(PrepareFindRun, TypographicApostropheIsNoChineseCharacter) {
    searchfixture::SearchData data;
    PrepareFindRun(QString::fromUtf8("Lord’s"));
    EXPECT_EQ(FindBas().ConditionHasHanzi, 0);
    PrepareFindRun(QString::fromUtf8("神"));
    EXPECT_EQ(FindBas().ConditionHasHanzi, -1);
}

}  // namespace
