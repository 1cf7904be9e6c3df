/*
 * Checks the built phonetic database, py.dll, against the built Bible texts: verses must pair
 * character for character, characters with several readings must take that of their word, and
 * chosen verses and headings must read exactly as expected. Rows are matched by the book's table
 * and then by a verse key such as "3:16", so both databases must share table names and keys.
 * PhoneticUnits cuts the pinyin into units and CharacterIndex turns a position in the Chinese into
 * a unit number; together they find the syllables of a word. A last test compares data folders
 * byte by byte.
 */
#include "phonetics/PinyinSplit.h"
#include "startup/Passwords.h"
#include "tests/bibletexts/BuiltData.h"
#include "tools/databuilder/PhoneticData.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<dao::Database> OpenBuiltPhonetic() {
    return dao::OpenDatabase(QDir(builtdata::DataDir()).filePath("py.dll"), false, true, BibleDbConnect());
}

// The phonetic text as one entry per character it pairs with: a syllable
// (the builder writes one a word), a sign, or "......" twice; blanks dropped.
QStringList PhoneticUnits(const QString& phonetic) {
    // "qi3 chu1, shen2" gives the four units "qi3", "chu1", "," and "shen2".
    QStringList units;
    QString word;
    // Does nothing while no syllable is collected, so a blank after a sign adds no empty unit.
    auto endWord = [&] {
        if (!word.isEmpty()) units << word;
        word.clear();
    };
    for (qsizetype at = 0; at < phonetic.size(); ++at) {
        const QChar c = phonetic[at];
        // The six dots must be tried before the single signs, since "." is one of those too and
        // would give six units instead of two. The five added here and the loop's own step pass
        // over all six.
        if (phonetic.mid(at, 6) == "......") {
            endWord();
            units << "......" << "......";
            at += 5;
        } else if (c == ' ' || QStringLiteral(",:;\"()?!\\.").contains(c)) {
            endWord();
            if (c != ' ') units << QString(c);
        } else {
            word += c;
        }
    }
    // A text may end in a syllable with no sign or blank after it; without this call that syllable
    // would be lost.
    endWord();
    return units;
}

// Characters as the phonetic text pairs with them: the ideographic joining
// space and the character after it are one.
qsizetype CharacterIndex(const QString& chinese, qsizetype position) {
    qsizetype n = 0;
    for (qsizetype at = 0; at < position; ++at, ++n) {
        // A joining space at the very end has no character to join and counts by itself.
        if (chinese[at] == QChar(0x3000) && at + 1 < chinese.size()) ++at;
    }
    return n;
}

// The same pinyin row is compared with the verse of that key in each edition and script read here,
// so all of them must pair with one phonetic text.
TEST(BuiltPhoneticData, EveryVerseOfTheSampleHasPhoneticTextThatPairsWithItsCharacters) {
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    auto py = OpenBuiltPhonetic();
    const auto versions = builtdata::ReadVersionList();
    int verses = 0;
    for (const auto& v : versions) {
        if (!v.Id().startsWith("cunp")) continue;
        for (const bool simplified : {false, true}) {
            auto text = builtdata::OpenVersionDb(builtdata::VersionDbPath(v, simplified));
            // Book numbers start at 1 and index the table names directly.
            for (int b = 1; b <= 66; ++b) {
                auto chinese = text->OpenRecordset(tables[b]);
                auto phonetic = py->OpenRecordset(tables[b]);
                phonetic->SetIndex("PrimaryKey");
                for (; !chinese->Eof(); chinese->MoveNext(), ++verses) {
                    const QString key = chinese->Fields("chpver").Text();
                    // The index has to be set before the seek, and a failed seek leaves no record
                    // to read, hence the assertion before the fields are used.
                    phonetic->Seek("=", key);
                    ASSERT_FALSE(phonetic->NoMatch()) << v.Id().toStdString() << " " << b << " " << key.toStdString();
                    const QString content = chinese->Fields("content").Text();
                    const QString pinyin = phonetic->Fields("content").Text();
                    EXPECT_EQ(databuilder::PhoneticCharacterCount(pinyin), databuilder::PairedCharacterCount(content))
                        << key.toStdString() << " " << pinyin.toStdString();
                    // The neutral tone too has its digit, so zhuyin marks it.
                    for (const QString& unit : PhoneticUnits(pinyin)) {
                        // Signs are units too and have no tone; a letter at the start marks a
                        // syllable. Units are never empty, so the first and last characters can be
                        // read without a check.
                        if (unit[0].isLetter())
                            EXPECT_TRUE(unit.back() >= '1' && unit.back() <= '5') << key.toStdString() << " " << unit.toStdString();
                    }
                }
            }
        }
    }
    // Without this count the test would pass on empty tables, since the loops above would then
    // compare nothing. 86 verses in each edition and script make 344.
    EXPECT_EQ(verses, 4 * 86);  // two editions in two scripts
}

// Characters with more than one reading read as the word they stand in;
// readings checked by hand against standard Mandarin.
TEST(BuiltPhoneticData, CharactersReadAsTheWordTheyStandIn) {
    // `book` picks the table, `verse` is its key, and `pinyin` holds the units of `word` joined by
    // single blanks.
    struct Case { int book; const char* verse; const char* word; const char* pinyin; };
    const Case cases[] = {
        {43, "3:2", "耶穌", "ye1 su1"},                {19, "23:1", "耶和華", "ye1 he2 hua2"},
        {43, "3:16", "甚至", "shen4 zhi4"},            {1, "1:31", "甚好", "shen4 hao3"},
        {43, "3:29", "甚喜樂", "shen4 xi3 le4"},       {43, "3:27", "甚麼", "shen2 me5"},
        {43, "3:13", "人子", "ren2 zi3"},              {43, "3:16", "獨生子", "du2 sheng1 zi3"},
        {43, "3:36", "信子", "xin4 zi3"},              {1, "1:11", "結種子", "jie1 zhong3 zi5"},
        {1, "1:11", "結果子", "jie1 guo3 zi5"},        {1, "1:29", "果子", "guo3 zi5"},
        {43, "3:3", "實實在在地", "shi2 shi2 zai4 zai4 de5"},
        {19, "23:3", "為自己的名", "wei4 zi4 ji3 de5 ming2"},
        {43, "3:36", "得不着", "de2 bu4 zhao2"},       {1, "1:29", "看哪", "kan4 na5"},
        {43, "3:2", "我們", "wo3 men5"},               {43, "3:7", "你們", "ni3 men5"},
        {43, "3:17", "兒子", "er2 zi5"},               {46, "13:11", "孩子", "hai2 zi5"},
        {1, "1:14", "日子", "ri4 zi5"},                {46, "13:12", "鏡子", "jing4 zi5"},
        {43, "3:2", "因為", "yin1 wei4"},              {43, "3:7", "以為", "yi3 wei2"},
        {1, "1:5", "稱暗為", "cheng1 an4 wei2"},
        {1, "1:6", "水分為", "shui3 fen1 wei2"},       {1, "1:7", "水分開了", "shui3 fen1 kai1 le5"},
        {19, "23:5", "你為我擺設", "ni3 wei4 wo3 bai3 she4"},
        {43, "3:19", "行為", "xing2 wei2"},            {1, "1:10", "看着", "kan4 zhe5"},
        {43, "3:8", "隨着", "sui2 zhe5"},              {43, "3:8", "哪裏", "na3 li5"},
        {43, "3:8", "曉得", "xiao3 de5"},              {43, "3:17", "得救", "de2 jiu4"},
        {43, "3:3", "重生", "chong2 sheng1"},          {43, "3:28", "差遣", "chai1 qian3"},
        {43, "3:30", "興旺", "xing1 wang4"},           {43, "3:30", "衰微", "shuai1 wei1"},
        {46, "13:2", "知識", "zhi1 shi5"},             {46, "13:8", "止息", "zhi3 xi1"},
        {43, "3:9", "怎能", "zen3 neng2"},             {43, "3:14", "怎樣", "zen3 yang4"},
        {43, "3:17", "不是", "bu4 shi4"},              {43, "3:1", "一個", "yi1 ge4"},
        {1, "1:16", "兩個", "liang3 ge4"},             {1, "1:9", "露出來", "lou4 chu1 lai2"},
        {1, "1:3", "就有了光", "jiu4 you3 le5 guang1"}, {43, "3:4", "重生呢", "chong2 sheng1 ne5"},
        {43, "3:4", "出來嗎", "chu1 lai2 ma5"},        {43, "3:2", "神蹟", "shen2 ji4"},
        {43, "3:2", "知道", "zhi1 dao5"},              {43, "3:29", "朋友", "peng2 you5"},
        {46, "13:6", "喜歡", "xi3 huan5"},             {46, "13:12", "模糊", "mo2 hu5"},
        {46, "13:11", "時候", "shi2 hou5"},            {43, "3:10", "先生", "xian1 sheng5"},
        {43, "3:10", "明白", "ming2 bai5"},            {1, "1:15", "地上", "di4 shang4"},
        {1, "1:9", "旱地", "han4 di4"},                {43, "3:29", "喜樂滿足", "xi3 le4 man3 zu2"},
        {46, "13:4", "嫉妒", "ji2 du4"},               {43, "3:5", "聖靈", "sheng4 ling2"},
        {1, "1:4", "好的", "hao3 de5"},                {46, "13:1", "一般", "yi1 ban1"},
        {43, "3:3", "告訴", "gao4 su5"},               {43, "3:11", "告訴", "gao4 su5"},
        // The locative 裏 after a noun or 那/哪 is neutral.
        {43, "3:2", "夜裏", "ye4 li5"},                {1, "1:26", "海裏", "hai3 li5"},
        {1, "1:28", "海裏", "hai3 li5"},               {43, "3:2", "那裏來", "na4 li5 lai2"},
        {43, "3:22", "那裏居住", "na4 li5 ju1 zhu4"},  {43, "3:23", "那裏水多", "na4 li5 shui3 duo1"},
        {43, "3:26", "那裏去", "na4 li5 qu4"},         {43, "3:8", "從哪裏來", "cong2 na3 li5 lai2"},
    };
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    auto py = OpenBuiltPhonetic();
    const auto versions = builtdata::ReadVersionList();
    const auto shen = std::find_if(versions.begin(), versions.end(), [](const auto& v) { return v.Id() == "cunpshen"; });
    // The iterator is dereferenced below, so a list without this edition must end the test here.
    ASSERT_NE(shen, versions.end());
    auto text = builtdata::OpenVersionDb(builtdata::VersionDbPath(*shen));
    for (const Case& c : cases) {
        const QString word = QString::fromUtf8(c.word);
        auto chinese = text->OpenRecordset(tables[c.book]);
        chinese->SetIndex("PrimaryKey");
        chinese->Seek("=", QString(c.verse));
        ASSERT_FALSE(chinese->NoMatch()) << c.verse;
        const QString verse = chinese->Fields("content").Text();
        // Only the first place of the word in the verse is compared; a new case needs a word long
        // enough to meet the intended place first.
        const qsizetype at = verse.indexOf(word);
        // A position of -1 would become unit 0 and compare the verse's opening syllables instead.
        ASSERT_GE(at, 0) << c.word << " is not in " << c.verse;
        auto phonetic = py->OpenRecordset(tables[c.book]);
        phonetic->SetIndex("PrimaryKey");
        phonetic->Seek("=", QString(c.verse));
        ASSERT_FALSE(phonetic->NoMatch()) << c.verse;
        const QStringList units = PhoneticUnits(phonetic->Fields("content").Text());
        const qsizetype first = CharacterIndex(verse, at), count = CharacterIndex(verse, at + word.size()) - first;
        EXPECT_EQ(units.mid(first, count).join(QChar(0x20)).toStdString(), std::string(c.pinyin)) << c.word << " in " << c.verse;
    }
}

TEST(BuiltPhoneticData, KnownVersesAndHeadingsReadAsExpected) {
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    auto py = OpenBuiltPhonetic();
    auto genesis = py->OpenRecordset(tables[1]);
    genesis->SetIndex("PrimaryKey");
    genesis->Seek("=", QString("1:1"));
    ASSERT_FALSE(genesis->NoMatch());
    // The whole string is compared, so the blanks, which PhoneticUnits drops, are checked here as
    // well.
    EXPECT_EQ(genesis->Fields("content").Text(), QString("qi3 chu1, shen2 chuang4 zao4 tian1 di4."));
    auto titles = py->OpenRecordset("title");
    titles->SetIndex("PrimaryKey");
    // Keys of the title table include the book and are padded with zeros, unlike the "1:1" of a
    // book's own table.
    titles->Seek("=", QString("01:001:001"));
    ASSERT_FALSE(titles->NoMatch());
    EXPECT_EQ(titles->Fields("pinyin").Text(), QString("chuang4 zao4 tian1 di4"));
    titles->Seek("=", QString("43:003:001"));
    ASSERT_FALSE(titles->NoMatch());
    EXPECT_EQ(titles->Fields("pinyin").Text().split("\r\n").size(), 2);  // two heading lines
    EXPECT_TRUE(titles->Fields("pinyin").Text().contains("chong2 sheng1"));
    titles->Seek("=", QString("43:003:004"));
    ASSERT_FALSE(titles->NoMatch());
    EXPECT_EQ(titles->Fields("pinyin").Text(), QString("shi1 xi3 yue1 han4 wei4 ye1 su1 zuo4 jian4 zheng4"));
}

}  // namespace

namespace {

// A file that can't be opened and an empty file both give an empty array. Two missing files would
// therefore compare equal, so callers must also check that the bytes are not empty.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BuiltPhoneticData, ReleaseTwoFoldersHoldTheChineseVersionsByScript) {
    const QDir data(builtdata::DataDir());
    struct Case { const char* folder; const char* sameAs; };
    // Each case pairs a folder with the one whose databases it must repeat: big5 and palvo with
    // general, gb with chinese.
    for (const Case& c : {Case{"big5", "general"}, Case{"palvo", "general"}, Case{"gb", "chinese"}}) {
        for (const char* db : {"cunpshen.idx", "cunpgod.idx"}) {
            const QByteArray copy = FileBytes(data.filePath(QString(c.folder) + "/" + db));
            // Checked before the comparison, so that a missing copy is reported as such and can't
            // match a missing original.
            ASSERT_FALSE(copy.isEmpty()) << c.folder << "/" << db;
            EXPECT_EQ(copy, FileBytes(data.filePath(QString(c.sameAs) + "/" + db))) << c.folder << "/" << db;
        }
    }
    for (const char* folder : {"big5", "gb"}) {
        const QByteArray list = FileBytes(data.filePath(QString(folder) + "/version.txt"));
        EXPECT_FALSE(list.isEmpty()) << folder;
        // Both folders must carry the same list as the data folder itself, whatever their script.
        EXPECT_EQ(list, FileBytes(data.filePath("version.txt"))) << folder;
    }
}

}  // namespace
