/*
 * Checks how a pinyin syllable is reduced to a lookup key and a tone, and how that key finds its
 * zhuyin in the table "py_zy". The lookup tests run on a small database in a temporary folder,
 * handed to the program's global state. Each test opens the table itself, so that it can change
 * the charset kind or drop the table beforehand.
 */
#include "panes/WindowBas.h"
#include "phonetics/Zhuyin.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ZhuyinKey, LowerCaseWithoutToneDigitsApostropheAndErhuaR) {
    struct Case { const char* syllable; const char* key; int tone; };
    // Tone 1 and a missing digit both give 0, while tone 5 gives 1. The digits 0 and 7 are no
    // tones and stay in the key. Only the first apostrophe is removed, and gair2 keeps the r that
    // gair4 loses.
    const Case cases[] = {
        {"ma1", "ma", 0},     {"ma", "ma", 0},       {"ma5", "ma", 1},     {"ma3", "ma", 3},
        {"Ma3", "ma", 3},     {"gair4", "gai", 4},   {"gair2", "gair", 2}, {"dianr3", "dian", 3},
        {"huanr1", "huan", 0}, {"yanr3", "yan", 3},  {"ma31", "ma", 3},    {"ma25", "ma", 1},
        {"ma0", "ma0", 0},    {"ma7", "ma7", 0},     {"'an4", "an", 4},    {"a'n''4", "an''", 4},
        {"", "", 0},          {"LV4", "lv", 4},
    };
    for (const Case& c : cases) {
        // Starts at a value that is no valid result, so a tone left unset is noticed even where 0
        // is expected.
        int tone = -1;
        EXPECT_EQ(ZhuyinKey(c.syllable, tone), QString(c.key)) << c.syllable;
        EXPECT_EQ(tone, c.tone) << c.syllable;
    }
}

// A main database with a few rows of "py_zy" whose two columns differ.
class ZhuyinLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        auto db = dao::CreateDatabase(dir_.filePath("main.idx"), "");
        db->CreateTable("py_zy", {{"pinyin"}, {"zhuyinbig5"}, {"zhuyingb"}});
        db->CreateIndex("py_zy", {"PrimaryKey", {"pinyin"}, true});
        auto rs = db->OpenRecordset("py_zy");
        for (const auto& [pinyin, zhuyin] : {std::pair{"ma", "ㄇㄚ"}, {"gai", "ㄍㄞ"}, {"gair", "ㄍㄞㄦ"}, {"an", "ㄢ"}}) {
            rs->AddNew();
            rs->Fields("pinyin") = QString(pinyin);
            // The added B makes the two columns differ, so a result shows which one was read.
            rs->Fields("zhuyinbig5") = QString::fromUtf8(zhuyin) + "B";
            rs->Fields("zhuyingb") = QString::fromUtf8(zhuyin);
            rs->Update();
        }
        rs->Close();
        MainBas().MainDb = std::move(db);
        MainBas().CharsetKind = 2;
        for (int t = 1; t <= 4; ++t) WindowBas().ContentSign[t] = QString("<%1>").arg(t);
    }
    void TearDown() override {
        // The table is closed before the database it belongs to. The database can be null here,
        // because TearDown also runs when the assertion in SetUp fails.
        CloseZhuyinTable();
        if (MainBas().MainDb) MainBas().MainDb->Close();
        MainBas().MainDb.reset();
        ResetMainBasForTests();
        ResetWindowBasForTests();
        ResetZhuyinForTests();
    }
    QTemporaryDir dir_;
};

TEST_F(ZhuyinLookupTest, FindsTheZhuyinAndAppendsTheToneMark) {
    OpenZhuyinTable();
    struct Case { const char* syllable; const char* zhuyin; };
    // A syllable that is not found gives an empty text without a tone mark, as xyz3 shows.
    const Case cases[] = {
        {"ma1", "ㄇㄚ"},        {"ma", "ㄇㄚ"},        {"ma5", "ㄇㄚ<1>"},     {"Ma3", "ㄇㄚ<3>"},
        {"gair4", "ㄍㄞ<4>"},   {"gair2", "ㄍㄞㄦ<2>"}, {"'an4", "ㄢ<4>"},       {"xyz3", ""},
        {"", ""},               {"ma0", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PinyinToZhuyin(c.syllable), QString::fromUtf8(c.zhuyin)) << c.syllable;
}

TEST_F(ZhuyinLookupTest, CharsetKindOneReadsTheBig5Column) {
    MainBas().CharsetKind = 1;
    OpenZhuyinTable();
    EXPECT_EQ(PinyinToZhuyin("ma2"), QString::fromUtf8("ㄇㄚB<2>"));
}

TEST_F(ZhuyinLookupTest, ClosedOrMissingTableGivesNoZhuyinInsteadOfFailing) {
    EXPECT_EQ(PinyinToZhuyin("ma2"), QString());  // never opened
    OpenZhuyinTable();
    CloseZhuyinTable();
    EXPECT_EQ(PinyinToZhuyin("ma2"), QString());
    MainBas().MainDb->DropTable("py_zy");
    OpenZhuyinTable();
    EXPECT_EQ(PinyinToZhuyin("ma2"), QString());
}

}  // namespace
