/*
 * Tries GetPinyinOfRange, which cuts from a verse's pinyin the part read over a stretch of its
 * Chinese characters. The stretch is a zero-based start and a count in characters, and a count of
 * 0 runs to the end of the verse. The call uses up the pinyin and Chinese variables it is given,
 * so the table loops make fresh copies for each case. UiStrings 164, the joining space, has to be
 * held in the same form as the Chinese text, as one character or as a byte pair.
 */
#include "phonetics/PinyinBas.h"
#include "phonetics/PinyinRange.h"
#include "platform/CodePage.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

namespace {

class PinyinRangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPinyinBasForTests();
        ResetTextTablesForTests();
        InitPinyinTable();
        QStringList& ui = TextTables().UiStrings;
        while (ui.size() <= 164) ui << QString();
        ui[164] = QString::fromUtf8("\u3000");
    }
    void TearDown() override {
        ResetPinyinBasForTests();
        ResetTextTablesForTests();
        // The byte-held test leaves this global setting at 2, so it goes back to 1 before another
        // test runs.
        codepage::SetCharsPerHanzi(1);
    }
};

TEST_F(PinyinRangeTest, PartsOfAVerseTakeTheirOwnPinyin) {
    struct Case { const char* pinyin; const char* chinese; int start; int count; const char* part; };
    const Case cases[] = {
        {"  qi3 chu1,   shen2 chuang4 zao4.", "起初，\u3000神創造。", 0, 0, "qi3 chu1, shen2 chuang4 zao4."},
        {"qi3 chu1, shen2 chuang4 zao4.", "起初，\u3000神創造。", 3, 0, " shen2 chuang4 zao4."},
        {"qi3 chu1, shen2 chuang4 zao4.", "起初，\u3000神創造。", 0, 3, "qi3 chu1,"},
        {"qi3 chu1, shen2 chuang4 zao4.", "起初，\u3000神創造。", 3, 3, " shen2 chuang4"},  // the joined space is one of the three
        {"hao3 ni3men5", "好你們", 0, 2, "hao3 ni3"},
        {"hao3 ni3men5", "好你們", 2, 0, "men5"},     // begins inside a word
        {"hao3 ni3men5", "好你們", 2, 1, "men5"},
        {"ni3men5 hao3", "你們好", 0, 1, "ni3"},      // the first token is tested too
        {"a......b", "甲……乙", 1, 2, "......"},
        {"", "甲乙", 0, 0, ""},
        {"", "甲乙", 1, 1, ""},
    };
    for (const Case& c : cases) {
        QString pinyin = c.pinyin;
        QString chinese = QString::fromUtf8(c.chinese);
        int count = c.count;
        EXPECT_EQ(GetPinyinOfRange(pinyin, chinese, c.start, count), QString(c.part))
            << c.pinyin << " " << c.start << "+" << c.count;
        // The pinyin is used up even where the part ends early, as with start 0 and count 1 of
        // "ni3men5 hao3", while the count comes back as it was.
        EXPECT_TRUE(pinyin.isEmpty());
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(PinyinRangeTest, ChineseKeepsWhatNoTokenTook) {
    QString pinyin = "ni3 hao3";
    QString chinese = QString::fromUtf8("你好嗎");
    int count = 0;
    // The two syllables take 你 and 好 off the front, so 嗎 stays behind in the variable.
    GetPinyinOfRange(pinyin, chinese, 0, count);
    EXPECT_EQ(chinese, QString::fromUtf8("嗎"));
}

// Palvo holds each Chinese character as the two characters of its GBK bytes:
// a pair is one character of the count, and the joining space is a pair too.
TEST_F(PinyinRangeTest, ByteHeldCharactersCountAsOneEach) {
    struct Case { const char* pinyin; const char* chinese; int start; int count; const char* part; const char* left; };
    const Case cases[] = {
        {"qi3 chu1, shen2 chuang4 zao4.", "起初，\u3000神創造。", 3, 3, " shen2 chuang4", ""},
        {"qi3 chu1, shen2 chuang4 zao4.", "起初，\u3000神創造。", 0, 3, "qi3 chu1,", ""},
        {"hao3 ni3men5", "好你們嗎", 1, 1, " ni3", "嗎"},
    };
    for (int edition : {1, 2}) {
        codepage::SetCharsPerHanzi(edition);
        // ToProgramText follows the edition set just above, so the joining space has to be
        // converted again on each round.
        TextTables().UiStrings[164] = codepage::ToProgramText(QString::fromUtf8("\u3000"));
        for (const Case& c : cases) {
            QString pinyin = c.pinyin;
            QString chinese = codepage::ToProgramText(QString::fromUtf8(c.chinese));
            int count = c.count;
            EXPECT_EQ(GetPinyinOfRange(pinyin, chinese, c.start, count), QString(c.part))
                << "edition " << edition << ": " << c.pinyin << " " << c.start << "+" << c.count;
            EXPECT_EQ(codepage::ToUnicode(chinese), QString::fromUtf8(c.left)) << "edition " << edition;
        }
    }
}

}  // namespace
