/*
 * Checks the turning of numbered pinyin into text with tone marks, either as characters for the
 * phonetic font or as Unicode letters. SyllableToGlyph and ToneGlyphOf are called without any
 * set-up, while the two converters of whole words run in a fixture that fills the pinyin table
 * first.
 */
#include "phonetics/PinyinBas.h"
#include "phonetics/ToneGlyph.h"

#include <gtest/gtest.h>

namespace {

TEST(ToneGlyph, SyllablesTakeTheMarkOnTheRightVowel) {
    struct Case { const char* syllable; const char* glyphs; };
    // In ui and iu the last vowel takes the mark, in ao and ou the first. Tone 5 only loses its
    // digit, the first of two digits counts (ma34 reads as ma3), and a small v without a mark
    // becomes +. LV4 and I4 come back unchanged, digit included.
    const Case cases[] = {
        {"hao3", "h2o"},   {"zhuang4", "zhu3ng"}, {"hui4", "hu#"}, {"liu2", "li%"}, {"er2", "9r"},
        {"An4", "/n"},     {"Ou1", "Ou"},         {"lv4", "l_"},   {"nv3", "n\\"},  {"lve4", "l+="},
        {"lv", "l+"},      {"LV4", "LV4"},        {"ng2", "ng"},   {"3", ""},       {"'an1", "'`n"},
        {"ni3hao3", "n@h2o"}, {"", ""},           {"ma5", "ma"},   {"Ai2", "vi"},   {"Er3", "}r"},
        {"xue2", "xu9"},   {"gou1", "g4u"},       {"lv1", "l*"},   {"nv2", "nI"},   {"Yi1", "Y~"},
        {"I4", "I4"},      {"shi", "shi"},        {"ma34", "m2"},  {"lv5", "l+"},   {"5", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SyllableToGlyph(c.syllable), QString(c.glyphs)) << c.syllable;
}

TEST(ToneGlyph, EveryKeyOfTheTableHasItsOwnCharacter) {
    QStringList seen;
    for (const char vowel : {'a', 'A', 'o', 'O', 'e', 'E', 'i', 'u', 'v'}) {
        for (const char tone : {'1', '2', '3', '4'}) {
            const QString glyph = ToneGlyphOf(QLatin1Char(vowel), QLatin1Char(tone));
            ASSERT_EQ(glyph.size(), 1) << vowel << tone;
            EXPECT_FALSE(seen.contains(glyph)) << vowel << tone;
            seen << glyph;
        }
    }
    EXPECT_EQ(seen.size(), 36);
    // The plus sign already stands for the v without a mark, as in "l+" for lv, so no toned vowel
    // may share it.
    EXPECT_FALSE(seen.contains("+"));
    EXPECT_TRUE(ToneGlyphOf('I', '1').isEmpty());
    EXPECT_TRUE(ToneGlyphOf('a', '5').isEmpty());
}

class PinyinToGlyphTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPinyinBasForTests();
        InitPinyinTable();
    }
    void TearDown() override { ResetPinyinBasForTests(); }
};

TEST_F(PinyinToGlyphTest, WordsAreSplitConvertedAndJoinedWithoutSpaces) {
    struct Case { const char* pinyin; const char* glyphs; };
    // The apostrophe and the hyphen stay in the result; the blank between syllables does not.
    const Case cases[] = {
        {"Xi1'an1", "X~'`n"}, {"ni3hao3", "n@h2o"}, {"ni3 hao3", "n@h2o"},
        {"shang4-di4", "sh3ng-d#"}, {"nv3er2", "n\\9r"}, {"lve4", "l+="}, {"", ""},
        {"ni3men5", "n@men"}, {"hai2zi5men5", "h1izimen"},
    };
    for (const Case& c : cases) EXPECT_EQ(PinyinToGlyph(c.pinyin), QString(c.glyphs)) << c.pinyin;
}

// Without the phonetic font the same vowels take Unicode's tone marks.
TEST_F(PinyinToGlyphTest, ToneMarksForAnyFontMarkTheSameVowels) {
    struct Case { const char* pinyin; const char* marked; };
    // In lve4 the e takes the mark and the v still becomes a plain ü.
    const Case cases[] = {
        {"hao3", "hǎo"}, {"zhuang4", "zhuàng"}, {"hui4", "huì"}, {"liu2", "liú"}, {"er2", "ér"},
        {"An4", "Àn"}, {"Ou1", "Ōu"}, {"lv4", "lǜ"}, {"nv3er2", "nǚér"}, {"lve4", "lüè"}, {"lv", "lü"},
        {"LV4", "LV4"}, {"ng2", "ng"}, {"Xi1'an1", "Xī'ān"}, {"shang4-di4", "shàng-dì"}, {"men5", "men"},
        {"ni3men5", "nǐmen"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PinyinToToneMarks(c.pinyin), QString::fromUtf8(c.marked)) << c.pinyin;
}

}  // namespace
