#include "tools/databuilder/PhoneticData.h"
#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace databuilder;

namespace {

TEST(PhoneticSource, UnihanSyllablesBecomeToneNumbers) {
    struct Case { const char* marked; const char* numbered; };
    const Case cases[] = {
        {"dì", "di4"},   {"shén", "shen2"}, {"chuàng", "chuang4"}, {"qiū", "qiu1"},  {"hǎo", "hao3"},
        {"lǜ", "lv4"},   {"lüè", "lve4"},   {"nǚ", "nv3"},         {"lü", "lv"},     {"de", "de"},
        {"Ā", "A1"},     {"ḿ", "m2"},       {"ǹg", "ng4"},         {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToneNumbered(QString::fromUtf8(c.marked)), QString(c.numbered)) << c.marked;
}

MandarinReadings SmallReadings() {
    MandarinReadings r;
    const char* const pairs[][2] = {{"起", "qi3"},   {"初", "chu1"}, {"神", "shen2"}, {"創", "chuang4"},
                                    {"造", "zao4"},  {"天", "tian1"}, {"地", "de"},    {"說", "shuo1"},
                                    {"要", "yao4"},  {"有", "you3"}, {"光", "guang1"}, {"重", "zhong4"},
                                    {"生", "sheng1"}, {"的", "de"}};
    for (const auto& p : pairs) r.byChar.insert(QString::fromUtf8(p[0]).toUcs4()[0], p[1]);
    r.words.push_back({QString::fromUtf8("天地"), {"tian1", "di4"}, 1});
    r.words.push_back({QString::fromUtf8("重生"), {"chong2", "sheng1"}, 2});
    return r;
}

TEST(PhoneticSource, ChineseTextBecomesWordsSignsAndBlanksThatPairUp) {
    struct Case { const char* chinese; const char* phonetic; int characters; };
    const Case cases[] = {
        {"起初，　神創造天地。", "qi3 chu1, shen2 chuang4 zao4 tian1 di4.", 9},
        {"　神說：「要有光。」", "shen2 shuo1: \"yao4 you3 guang1.\"", 9},
        {"重生的地", "chong2 sheng1 de de", 4},
        {"天……地", "tian1...... de", 4},
        {"（光）", "(guang1)", 3},
    };
    const MandarinReadings readings = SmallReadings();
    for (const Case& c : cases) {
        const QString chinese = QString::fromUtf8(c.chinese);
        const QString phonetic = PhoneticOfChinese(chinese, readings);
        EXPECT_EQ(phonetic, QString(c.phonetic)) << c.chinese;
        EXPECT_EQ(PairedCharacterCount(chinese), c.characters) << c.chinese;
        EXPECT_EQ(PhoneticCharacterCount(phonetic), c.characters) << c.chinese;
    }
}

TEST(PhoneticSource, CharacterWithoutReadingOrUnknownSignFails) {
    const MandarinReadings readings = SmallReadings();
    for (const char* chinese : {"起初魚", "光x", "光＃"})
        EXPECT_THROW(PhoneticOfChinese(QString::fromUtf8(chinese), readings), std::runtime_error) << chinese;
}

TEST(PhoneticSource, PhoneticCountsFollowTheRubyCells) {
    struct Case { const char* phonetic; int characters; };
    const Case cases[] = {
        {"ni3men5", 2}, {"Xi1'an1", 2}, {"ni3 hao3, ma!", 5}, {"......", 2}, {".....", 5},
        {"  ", 0},      {"", 0},        {"\"a\"", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(PhoneticCharacterCount(c.phonetic), c.characters) << c.phonetic;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(PhoneticSource, OverrideWhoseSyllablesDoNotPairIsRejectedWithItsLine) {
    QTemporaryDir dir;
    const QString good = WriteFile(dir, "good.tsv", "# note\nword\tpinyin\tnote\n天地\ttian1 di4\tx\n地\tdi4\t\n");
    const auto words = ReadReadingOverrides(good);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].chars, QString::fromUtf8("天地"));  // longest first
    const QString bad = WriteFile(dir, "bad.tsv", "word\tpinyin\tnote\n地\tdi4\t\n天地\ttian1\tx\n");
    try {
        ReadReadingOverrides(bad);
        FAIL() << "no error";
    } catch (const SourceError& e) {
        EXPECT_EQ(e.Line(), 3);
    }
}

TEST(PhoneticSource, VerseWhoseSyllablesDoNotPairFailsTheBuildNamingItsLine) {
    QTemporaryDir dir;
    BookTable books;
    for (int b = 1; b <= 66; ++b) books.tableName[b] = QString("B%1").arg(b);
    ChineseSample sample;
    sample.versesFile = "verses.tsv";
    sample.verses.push_back({1, 1, "1", QString::fromUtf8("起初，　神創造天地。"), 7});
    sample.verses.push_back({1, 1, "2", QString::fromUtf8("光"), 8});
    MandarinReadings readings = SmallReadings();
    // Pairs up: the phonetic text is written.
    WritePhoneticDatabase(dir.filePath("py.dll"), "pw", books, sample, readings);
    auto db = dao::OpenDatabase(dir.filePath("py.dll"), false, true, ";pwd=pw");
    auto rs = db->OpenRecordset("B1");
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", QString("1:2"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Fields("content").Text(), QString("guang1"));
    rs->Close();
    db->Close();
    // A reading of two syllables for one character does not.
    readings.byChar.insert(QString::fromUtf8("光").toUcs4()[0], "guang1ming2");
    try {
        WritePhoneticDatabase(dir.filePath("py2.dll"), "pw", books, sample, readings);
        FAIL() << "no error";
    } catch (const SourceError& e) {
        EXPECT_EQ(e.Line(), 8);
        EXPECT_EQ(e.File(), QString("verses.tsv"));
    }
}

}  // namespace
