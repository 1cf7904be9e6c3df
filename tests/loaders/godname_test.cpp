// The "cunpgod" name: UI text 162 replaced by UI text 163 in one pass, with
// every mark still on its own characters.
#include "tests/loaders/LoaderFixture.h"

#include "platform/CodePage.h"
#include "startup/BibleBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

using namespace loaders_test;

namespace {

// Each TEST_P below runs once per edition, with the same expected Unicode texts and the same mark
// numbers for both.
class GodName : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ResetLoaderState({"cunpgod"});
        // Must follow ResetLoaderState, which sets the edition back to 1.
        SetEdition(GetParam());
    }
    void TearDown() override { ResetLoaderState({}); }

    // Replaces the whole UI text table with 164 entries, so that indexes 162 and 163 exist. P
    // converts for the current edition, so this must be called after SetEdition.
    static void Names(const QString& oldWord, const QString& newWord) {
        QStringList texts;
        for (int i = 0; i <= 163; ++i) texts << QString();
        texts[162] = P(oldWord);
        texts[163] = P(newWord);
        TextTables().UiStrings = texts;
    }
    // What each item of a TagMarkText covers in a text.
    static QStringList Covered(const QString& text, const QString& marks) {
        // Items are separated by "|" and read "start,length,code", with starts counted from 0 in
        // characters, not bytes.
        QStringList out;
        for (const TagMarkItem& m : ReadTagMarkItems(marks))
            out << codepage::ToUnicode(CharMid(text, int(m.Start), int(m.Length)));
        return out;
    }
};

struct NameCase {
    const char* name;
    const char* oldWord;
    const char* newWord;
    const char* expected;
};

TEST_P(GodName, EveryMarkStillCoversItsWord) {
    // 起初神创造天地，神看光是好的。 marks: the first name, the word after it,
    // a span over the first name, the second name, the word after it.
    const QString text = "起初神创造天地，神看光是好的。";
    // In the first case the name grows by one character, so "2,1" must become "2,2", "3,2" become
    // "4,2", "0,8" become "0,9", "8,1" become "9,2" and "9,1" become "11,1".
    const QString marks = "2,1,D|3,2,B|0,8,I|8,1,D|9,1,B";
    const std::vector<NameCase> cases = {
        {"longer", "神", "上帝", "起初上帝创造天地，上帝看光是好的。"},
        {"same length", "神", "主", "起初主创造天地，主看光是好的。"},
        {"the new text holds the old one", "神", "神明", "起初神明创造天地，神明看光是好的。"},
        {"the new text begins with the old one twice", "神", "神神神", "起初神神神创造天地，神神神看光是好的。"},
    };
    for (const NameCase& c : cases) {
        Names(c.oldWord, c.newWord);
        // ReplaceGodName rewrites the marks in place, so each case starts from a fresh copy.
        QString m = marks;
        const QString replaced = ReplaceGodName(P(text), &m);
        EXPECT_EQ(codepage::ToUnicode(replaced), c.expected) << c.name;
        const QString name = c.newWord;
        // The span runs up to and including the first comma. For the longer name the comma is at
        // 8, so the span is nine characters.
        const QString span = QString(c.expected).left(QString(c.expected).indexOf("，") + 1);
        EXPECT_EQ(Covered(replaced, m), (QStringList{name, "创造", span, name, "看"})) << c.name;
    }
}

TEST_P(GodName, AShorterNameNarrowsTheMarksOverIt) {
    Names("上帝", "神");
    // Each replacement takes away one character. A mark after the first name moves back by one, as
    // 4 to 3, and one after both names by two, as 11 to 9. The span over the first name shrinks
    // from 9 to 8.
    QString marks = "2,2,D|4,2,B|0,9,I|9,2,D|11,1,B|5,1,C1-7";
    const QString replaced = ReplaceGodName(P("起初上帝创造天地，上帝看光是好的。"), &marks);
    EXPECT_EQ(codepage::ToUnicode(replaced), "起初神创造天地，神看光是好的。");
    EXPECT_EQ(marks, "2,1,D|3,2,B|0,8,I|8,1,D|9,1,B|4,1,C1-7")
        << "a commentary mark moves but keeps its label's length";
}

TEST_P(GodName, OnePassLeftToRightAndMarksOutsideLeftAlone) {
    Names("神", "神明");
    QString marks;
    // The new name holds the old one, so searching the inserted text again would give more than
    // the six characters expected here.
    EXPECT_EQ(codepage::ToUnicode(ReplaceGodName(P("神神神"), &marks)), "神明神明神明");
    EXPECT_TRUE(marks.isEmpty());
    marks = "0,2,B";
    EXPECT_EQ(codepage::ToUnicode(ReplaceGodName(P("起初"), &marks)), "起初");
    EXPECT_EQ(marks, "0,2,B") << "no name: the marks stay as they are";
    EXPECT_EQ(codepage::ToUnicode(ReplaceGodName(P("神"))), "神明") << "no marks given";
}

TEST_P(GodName, AnEmptyOrUnchangedNameReplacesNothing) {
    // An empty old name would match at every position, so it has to count as no name at all. With
    // equal names there is nothing to change. Both leave text and marks as they were.
    for (const auto& [oldWord, newWord] : {std::pair{"", "上帝"}, std::pair{"神", "神"}}) {
        Names(oldWord, newWord);
        QString marks = "2,1,D";
        EXPECT_EQ(codepage::ToUnicode(ReplaceGodName(P("起初神"), &marks)), "起初神");
        EXPECT_EQ(marks, "2,1,D");
    }
}

TEST_P(GodName, OffsetsMoveWithTheReplacement) {
    Names("神", "上帝");
    const QString text = P("起初神创造");
    // Offsets are in the text before replacement. The name's own start at 2 stays, the character
    // after it goes from 3 to 4, the end of the text from 5 to 6, and -1 comes back unchanged.
    const std::vector<std::pair<int, int>> offsets = {{0, 0}, {2, 2}, {3, 4}, {5, 6}, {-1, -1}};
    for (const auto& [before, after] : offsets) EXPECT_EQ(MapGodNameOffset(text, before), after) << before;
}

TEST_P(GodName, AByteOfOneCharacterAndOfTheNextIsNoMatch) {
    // In byte-pair text, 吧瘛 is B0 C9 F1 A1: its middle two bytes are the
    // bytes of 神 (C9 F1), which must not be taken for the name.
    Names("神", "上帝");
    // In byte pairs a plain search would hit at byte 1, while the real name starts at byte 4. Both
    // marks lie before that name, so they must not move.
    QString marks = "0,1,B|1,1,I";
    EXPECT_EQ(codepage::ToUnicode(ReplaceGodName(P("吧瘛神"), &marks)), "吧瘛上帝");
    EXPECT_EQ(marks, "0,1,B|1,1,I");
}

// Not run per edition. Only version 2 carries the identifier; 0 and 4 lie outside the three
// versions and must give false.
TEST(GodNameVersion, OnlyTheCunpgodVersion) {
    ResetLoaderState({"cunpshen", "cunpgod", "kjv"});
    EXPECT_FALSE(UsesGodName(1));
    EXPECT_TRUE(UsesGodName(2));
    EXPECT_FALSE(UsesGodName(3));
    EXPECT_FALSE(UsesGodName(0));
    EXPECT_FALSE(UsesGodName(4));
    ResetLoaderState({});
}

// The values are those SetEdition takes; the function turns them into readable endings for the
// test names.
INSTANTIATE_TEST_SUITE_P(Editions, GodName, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Ketrin" : "Palvo"; });

}  // namespace
