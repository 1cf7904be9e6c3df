/*
 * Pins down how pinyin, with or without tone digits, is cut into syllables and how syllables are
 * counted. The splitter and the counter disagree on odd input, so the main table lists their
 * results side by side. The fixture resets the global tables first and then fills the syllable
 * table and the sign list, an order that has to stay. The prefix tests show which fragments can
 * still grow into a syllable, and the last test fixes the table's row counts.
 */
#include "phonetics/PinyinBas.h"
#include "phonetics/PinyinSplit.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

namespace {

class PinyinSplitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPinyinBasForTests();
        ResetTextTablesForTests();
        InitPinyinTable();
        TextTables().PinyinSigns = QStringList{",", ".", ":", ";", "?", "!", "(", ")", "\"", "\\", "[", "]"};
    }
    void TearDown() override {
        ResetPinyinBasForTests();
        ResetTextTablesForTests();
    }
};

// One input with both forms of the splitter's output. For "a'" its two counts differ, as the kept
// apostrophe is a second unit. The counter can differ from both: "ni3 3" is the one unit ni33 to
// the splitter but counts 2, and "hm4" splits in two but counts 1.
struct SplitCase {
    const char* input;
    const char* dropped;
    const char* kept;
    int droppedCount;  // of the splitter, separators dropped
    int keptCount;     // of the splitter, separators kept
    int counted;       // of the counter
};

TEST_F(PinyinSplitTest, SplitsAndCountsTheTableOfWords) {
    const SplitCase cases[] = {
        {"ni3hao3", "ni3 hao3", "ni3 hao3", 2, 2, 2},
        {"nihao", "ni hao", "ni hao", 2, 2, 2},
        {"xian1", "xian1", "xian1", 1, 1, 1},
        {"xiange", "xiang e", "xiang e", 2, 2, 2},
        {"xinu", "xi nu", "xi nu", 2, 2, 2},
        {"tiananmen", "tian an men", "tian an men", 3, 3, 3},
        {"Xi1'an1", "Xi1 an1", "Xi1 'an1", 2, 2, 2},
        {"dianr3", "dianr3", "dianr3", 1, 1, 1},
        {"dian3r", "dian3 r", "dian3 r", 2, 2, 2},
        {"hng", "hng", "hng", 1, 1, 1},
        {"hm4", "h m4", "h m4", 2, 2, 1},
        {"er2", "er2", "er2", 1, 1, 1},
        {"", "", "", 0, 0, 0},
        {"shang4-di4", "shang4 di4", "shang4 -di4", 2, 2, 2},
        {"lv4 lve4", "lv4 lve4", "lv4 lve4", 2, 2, 2},
        {"  Zhong1   guo2 ", "Zhong1 guo2", "Zhong1 guo2", 2, 2, 2},
        {"ni3 3", "ni33", "ni33", 1, 1, 2},
        {"a'", "a", "a '", 1, 2, 1},
        {"ni3men5", "ni3 men5", "ni3 men5", 2, 2, 2},
        {"ma5ma", "ma5 ma", "ma5 ma", 2, 2, 2},
        {"ma6", "ma 6", "ma 6", 2, 2, 1},
    };
    for (const SplitCase& c : cases) {
        // No case expects -7, so the checks below show that the call sets the count itself, even
        // for empty input.
        int dropCount = -7;
        int keepCount = -7;
        EXPECT_EQ(SplitPinyinSyllables(c.input, dropCount, true), QString(c.dropped)) << c.input;
        EXPECT_EQ(SplitPinyinSyllables(c.input, keepCount, false), QString(c.kept)) << c.input;
        EXPECT_EQ(dropCount, c.droppedCount) << c.input;
        EXPECT_EQ(keepCount, c.keptCount) << c.input;
        EXPECT_EQ(CountPinyinSyllable(c.input), c.counted) << c.input;
    }
}

TEST_F(PinyinSplitTest, TextWithASlashComesBackUnchangedAsOneUnitAndCountsOnlyBeforeIt) {
    int count = 42;  // whatever the caller held, the count is set
    EXPECT_EQ(SplitPinyinSyllables("a/b", count, true), QString("a/b"));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CountPinyinSyllable("a/b"), 1);
    EXPECT_EQ(CountPinyinSyllable("ni3hao3/zai4jian4"), 2);
}

TEST_F(PinyinSplitTest, PinyinSignsAreNotCounted) {
    EXPECT_EQ(CountPinyinSyllable("ni3hao3, ma5?"), 3);
    EXPECT_EQ(CountPinyinSyllable("\"a\""), 1);
    EXPECT_EQ(CountPinyinSyllable(", ."), 0);
}

// Case is ignored and a leading apostrophe or hyphen is passed over, but an apostrophe alone is no
// prefix. Since "xiange" fails, the splitter ends that syllable at xiang and leaves e.
TEST_F(PinyinSplitTest, PrefixTestFollowsTheTable) {
    struct Case { const char* fragment; bool prefix; };
    const Case cases[] = {
        {"zhu", true},  {"zhuan", true},  {"ZHUANG", true}, {"zhuangx", false}, {"'an", true},
        {"-ge", true},  {"xiange", false}, {"lv", true},    {"lve", true},      {"iu", false},
        {"u", false},   {"v", false},      {"`a", false},   {"", false},        {"'", false},
        {"dianr", true}, {"gunr", true},   {"gonr", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPinyinSyllablePrefix(c.fragment), c.prefix) << c.fragment;
}

TEST_F(PinyinSplitTest, FragmentsWithoutALetterRowAreNoPrefix) {
    for (const char* fragment : {"\xC3\xBC" "e", "5a", ":a", "'9", "\xE4\xBD\xA0" "a", "[a"})
        EXPECT_FALSE(IsPinyinSyllablePrefix(QString::fromUtf8(fragment))) << fragment;
    // Such characters inside a word start a syllable of their own and end it.
    int count = 0;
    EXPECT_EQ(SplitPinyinSyllables(QString::fromUtf8("l\xC3\xBC" "e4"), count, true),
              QString::fromUtf8("l \xC3\xBC e4"));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(SplitPinyinSyllables("ma:ma", count, true), QString("ma : ma"));
}

// In "xinu" the longest match, xin, would strand u, which begins no syllable, so the n moves over
// and gives xi nu. In upper case it does not move.
TEST_F(PinyinSplitTest, UpperCaseKeepsItsCaseAndTheUmlautMoveSeesLowerCaseOnly) {
    int count = 0;
    EXPECT_EQ(SplitPinyinSyllables("XINU", count, true), QString("XIN U"));
    EXPECT_EQ(SplitPinyinSyllables("XInu", count, true), QString("XI nu"));
    EXPECT_EQ(CountPinyinSyllable("XINU"), 2);
}

// Rows 1 to 26 follow the letters, so those of i, u and v (9, 21 and 22) are empty, and row 0 is
// unused. Adding a syllable changes both its row's count and the total.
TEST_F(PinyinSplitTest, TableHoldsTheExactRowCounts) {
    const PinyinBasState& s = PinyinBas();
    const int expected[27] = {0, 5, 16, 35, 26, 5, 9, 23, 24, 0, 14, 21, 26, 21, 27, 2, 17, 14, 14, 35, 20, 0, 0, 9, 14, 16, 37};
    int total = 0;
    for (int row = 0; row < 27; ++row) {
        EXPECT_EQ(s.PinyinTableCount[row], expected[row]) << row;
        total += s.PinyinTableCount[row];
        EXPECT_TRUE(s.PinyinTable[row][0].isEmpty());
    }
    EXPECT_EQ(total, 430);
}

}  // namespace
