/*
 * Tests the making of phonetic text from its sources up to the database. Readings come from three
 * places: single characters, a phrase dictionary read from a syllable tree, and a hand-written
 * list of words. PhoneticOfChinese combines them, and the two counting functions must then agree
 * on how many characters the Chinese and the pinyin have. The helpers write small source files
 * into temporary folders, so the readers run on real files, and bad input is expected to raise an
 * error that names its file or line.
 */
#include "tools/databuilder/PhoneticData.h"
#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace databuilder;

namespace {

// The digit goes to the end of the syllable wherever the mark stood, so "ǹg" becomes "ng4". A
// syllable without a mark gets 5, ü becomes v, and an empty string stays empty: "lüè" gives
// "lve4".
TEST(PhoneticSource, UnihanSyllablesBecomeToneNumbers) {
    struct Case { const char* marked; const char* numbered; };
    const Case cases[] = {
        {"dì", "di4"},   {"shén", "shen2"}, {"chuàng", "chuang4"}, {"qiū", "qiu1"},  {"hǎo", "hao3"},
        {"lǜ", "lv4"},   {"lüè", "lve4"},   {"nǚ", "nv3"},         {"lü", "lv5"},    {"de", "de5"},
        {"Ā", "A1"},     {"ḿ", "m2"},       {"ǹg", "ng4"},         {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToneNumbered(QString::fromUtf8(c.marked)), QString(c.numbered)) << c.marked;
}

// 地 and 重 read differently alone than in the listed words 天地 and 重生, so a test can see which
// source was used.
MandarinReadings SmallReadings() {
    MandarinReadings r;
    const char* const pairs[][2] = {{"起", "qi3"},   {"初", "chu1"}, {"神", "shen2"}, {"創", "chuang4"},
                                    {"造", "zao4"},  {"天", "tian1"}, {"地", "de5"},    {"說", "shuo1"},
                                    {"要", "yao4"},  {"有", "you3"}, {"光", "guang1"}, {"重", "zhong4"},
                                    {"生", "sheng1"}, {"的", "de5"}};
    // Readings are keyed by code point, not by string, hence the conversion.
    for (const auto& p : pairs) r.byChar.insert(QString::fromUtf8(p[0]).toUcs4()[0], p[1]);
    r.words.push_back({QString::fromUtf8("天地"), {"tian1", "di4"}, 1});
    r.words.push_back({QString::fromUtf8("重生"), {"chong2", "sheng1"}, 2});
    return r;
}

// One number must hold for both counts. In "天……地" the ellipsis is two characters and its six dots
// count as two, so each side gives 1 + 2 + 1 = 4. In "重生的地" the listed word covers the first two
// characters, and 地 then falls back to its own reading, de5.
TEST(PhoneticSource, ChineseTextBecomesWordsSignsAndBlanksThatPairUp) {
    struct Case { const char* chinese; const char* phonetic; int characters; };
    const Case cases[] = {
        {"起初，　神創造天地。", "qi3 chu1, shen2 chuang4 zao4 tian1 di4.", 9},
        {"　神說：「要有光。」", "shen2 shuo1: \"yao4 you3 guang1.\"", 9},
        {"重生的地", "chong2 sheng1 de5 de5", 4},
        {"天……地", "tian1...... de5", 4},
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

// 魚 has no reading in the small table, while x and ＃ are neither characters with a reading nor
// known signs. The text is refused as a whole, not written with a gap.
TEST(PhoneticSource, CharacterWithoutReadingOrUnknownSignFails) {
    const MandarinReadings readings = SmallReadings();
    for (const char* chinese : {"起初魚", "光x", "光＃"})
        EXPECT_THROW(PhoneticOfChinese(QString::fromUtf8(chinese), readings), std::runtime_error) << chinese;
}

// A tone digit ends a syllable even with no blank after it, so "ni3men5" is 2. A syllable without
// a digit still counts, an apostrophe doesn't, and only a run of six dots is taken as a pair: five
// dots are 5.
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
    // EXPECT is used because an ASSERT can't stand in a function that returns a value. The file is
    // closed on return, so its content is complete before a reader opens it.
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

// The neutral tone is written "5": a syllable without digit is a typing slip.
TEST(PhoneticSource, OverrideSyllableWithoutToneDigitIsRejectedWithItsLine) {
    QTemporaryDir dir;
    // The three slips are a missing digit, a digit below the range, and a digit without letters.
    for (const char* pinyin : {"xiao3 de", "xiao3 de0", "xiao3 6"}) {
        const QString path =
            WriteFile(dir, "list.tsv", QByteArray("word\tpinyin\tnote\n地\tdi4\t\n曉得\t") + pinyin + "\t\n");
        try {
            ReadReadingOverrides(path);
            // Unlike FAIL, this doesn't leave the test, so the remaining spellings are still
            // tried.
            ADD_FAILURE() << pinyin << ": no error";
        } catch (const SourceError& e) {
            EXPECT_EQ(e.Line(), 3) << pinyin;
        }
    }
    EXPECT_EQ(ReadReadingOverrides(WriteFile(dir, "ok.tsv", "word\tpinyin\tnote\n曉得\txiao3 de5\t\n"))[0].syllables,
              QStringList({"xiao3", "de5"}));
}

// A phrase tree as libchewing3-data writes it: 8-byte records (16-bit key,
// two 24-bit numbers, little-endian), the root first, every node's children
// after it in one block, phrases (key 0) first; a phrase record holds the
// byte offset of its text in the phrase file and its frequency.
struct TreePhrase {
    // `keys` holds one key for each syllable, in order; they are the path from the root to the
    // phrase.
    const char* text;
    std::vector<quint16> keys;
    quint32 frequency;
};

// The tone takes the low 3 bits, the final the next 4, the medial 2 and the initial the rest.
// Nothing is masked, so a value too large for its field would spill into the next one. Key(17, 0,
// 10, 4) is 8704 + 80 + 4 = 8788.
quint16 Key(int initial, int medial, int final, int tone) {
    return quint16(initial << 9 | medial << 7 | final << 3 | tone);
}

// A node can both end phrases and lead on to longer ones. The map keeps the children in ascending
// order of key, which is the order they are written in.
struct TreeNode {
    std::map<quint16, TreeNode> children;
    std::vector<std::pair<quint32, quint32>> phrases;  // offset, frequency
};

// Overwrites a record that must already be in the array. Each number keeps its low 24 bits, lowest
// byte first.
void PutRecord(QByteArray& tree, qsizetype index, quint16 key, quint32 a, quint32 b) {
    const unsigned char bytes[8] = {uchar(key), uchar(key >> 8), uchar(a), uchar(a >> 8), uchar(a >> 16),
                                    uchar(b), uchar(b >> 8), uchar(b >> 16)};
    tree.replace(index * 8, 8, reinterpret_cast<const char*>(bytes), 8);
}

// Builds the tree in memory first, since a record needs the place of its children, and then writes
// it level by level.
void WriteChewingData(const QTemporaryDir& dir, const std::vector<TreePhrase>& phrases) {
    TreeNode root;
    QByteArray text;
    for (const TreePhrase& p : phrases) {
        TreeNode* node = &root;
        // Phrases that begin with the same syllables share nodes, and those with the same keys
        // throughout end at one node.
        for (quint16 key : p.keys) node = &node->children[key];
        // The offset is taken before the text is added, so it points at the phrase's first byte.
        // The zero byte added below ends the phrase: after the six bytes of 耶穌 the next one starts
        // at 7.
        node->phrases.emplace_back(quint32(text.size()), p.frequency);
        text += QByteArray(p.text) + '\0';
    }
    QByteArray tree(8, '\0');
    struct Pending { qsizetype index; quint16 key; TreeNode* node; };
    std::vector<Pending> queue{{0, 0xbd95, &root}};
    for (size_t at = 0; at < queue.size(); ++at) {
        // This must be a copy: adding to the queue below can move its elements. The node pointers
        // stay valid, because the map doesn't move its nodes and the tree is complete by now.
        const Pending p = queue[at];
        const qsizetype first = tree.size() / 8;
        const qsizetype count = qsizetype(p.node->phrases.size() + p.node->children.size());
        tree.append(count * 8, '\0');
        // Now that the block's place is known, the record reserved earlier is filled with the
        // index of its first child and the index after its last. With 耶穌 alone the root gets 1 and
        // 2, its first syllable 2 and 3, the second 3 and 4, and the phrase itself stands in
        // record 3.
        PutRecord(tree, p.index, p.key, quint32(first), quint32(first + count));
        qsizetype next = first;
        for (const auto& [offset, frequency] : p.node->phrases) PutRecord(tree, next++, 0, offset, frequency);
        // A child's record stays zero until its turn in the queue; its index is fixed here.
        for (auto& [key, child] : p.node->children) queue.push_back({next++, key, &child});
    }
    WriteFile(dir, "index_tree.dat", tree);
    WriteFile(dir, "dictionary.dat", text);
}

// The zhuyin keys carry no tone. ㄌㄡ must stay out of this table, as the 雨露 case below depends on
// its absence.
QHash<QString, QString> SmallZhuyinTable() {
    QHash<QString, QString> t;
    for (const auto& [zhuyin, pinyin] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ㄧㄝ", "ye"}, {"ㄙㄨ", "su"}, {"ㄕㄣ", "shen"}, {"ㄓ", "zhi"}, {"ㄕㄜ", "she"}, {"ㄇㄜ", "me"},
             {"ㄅㄨ", "bu"}, {"ㄕ", "shi"}, {"ㄩ", "yu"}, {"ㄌㄩ", "lv"}})
        t.insert(QString::fromUtf8(zhuyin), pinyin);
    return t;
}

// The tone field is not the pinyin digit throughout: 0 stands for the first tone and 1 for the
// neutral tone, written 5, while 2 to 4 are themselves.
const quint16 kYe1 = Key(0, 1, 4, 0), kSu1 = Key(21, 2, 0, 0), kShen4 = Key(17, 0, 10, 4),
              kZhi4 = Key(15, 0, 0, 4), kShe2 = Key(17, 0, 3, 2), kMe5 = Key(3, 0, 3, 1),
              kShen2 = Key(17, 0, 10, 2), kBu2 = Key(1, 2, 0, 2), kShi4 = Key(17, 0, 0, 4),
              kYu3 = Key(0, 3, 0, 3), kLv4 = Key(8, 3, 0, 4);

// Of nine phrases given, five remain. 甚麼 comes twice and keeps the reading of frequency 7 over
// that of 3. 不是 still has the dictionary's bu2 at this stage.
TEST(PhraseDictionary, PhrasesOfTheTreeReadInTonedPinyin) {
    QTemporaryDir dir;
    WriteChewingData(dir, {
        {"耶穌", {kYe1, kSu1}, 10},
        {"甚至", {kShen4, kZhi4}, 5},
        {"甚麼", {kShe2, kMe5}, 3},       // the less frequent reading loses
        {"甚麼", {kShen2, kMe5}, 7},
        {"不是", {kBu2, kShi4}, 9},
        {"甚", {kShen4}, 0},              // one character: Unihan's business
        {"雨露", {kYu3, Key(8, 0, 7, 4)}, 4},  // ㄌㄡ is not in the table
        {"語律", {kYu3, kLv4}, 1},
        {"耶", {kYe1, kSu1}, 1},          // characters and syllables do not pair
    });
    const PhraseDictionary d = ReadChewingPhrases(dir.path(), SmallZhuyinTable());
    struct Case { const char* phrase; const char* pinyin; };
    for (const Case& c : {Case{"耶穌", "ye1 su1"}, Case{"甚至", "shen4 zhi4"}, Case{"甚麼", "shen2 me5"},
                          Case{"不是", "bu2 shi4"}, Case{"語律", "yu3 lv4"}})
        EXPECT_EQ(d.syllables.value(QString::fromUtf8(c.phrase)).join(' '), QString(c.pinyin)) << c.phrase;
    for (const char* absent : {"甚", "雨露", "耶"}) EXPECT_FALSE(d.syllables.contains(QString::fromUtf8(absent))) << absent;
    // The size catches entries that the list of absent phrases doesn't name.
    EXPECT_EQ(d.syllables.size(), 5);
    EXPECT_EQ(d.longest, 2);
}

TEST(PhraseDictionary, MissingOrDamagedFilesAreNamedInTheError) {
    QTemporaryDir dir;
    EXPECT_THROW(ReadChewingPhrases(dir.path(), SmallZhuyinTable()), SourceError);
    WriteChewingData(dir, {{"耶穌", {kYe1, kSu1}, 10}});
    // With the tree in place and only the text file gone, the error has to name the text file.
    QFile::remove(dir.filePath("dictionary.dat"));
    try {
        ReadChewingPhrases(dir.path(), SmallZhuyinTable());
        FAIL() << "no error";
    } catch (const SourceError& e) {
        EXPECT_TRUE(e.File().endsWith("dictionary.dat"));
    }
    const QByteArray damaged[] = {
        QByteArray(12, '\0'),                                       // not whole records
        QByteArray::fromHex("95bd 000000 020000 0100 000000 000000"),  // children before their parent
        QByteArray::fromHex("95bd 010000 050000"),                    // children past the end
    };
    // The text file is put back first, so that the errors below can come only from the tree.
    WriteFile(dir, "dictionary.dat", "x");
    for (const QByteArray& tree : damaged) {
        WriteFile(dir, "index_tree.dat", tree);
        try {
            ReadChewingPhrases(dir.path(), SmallZhuyinTable());
            ADD_FAILURE() << tree.toHex().constData() << ": no error";
        } catch (const SourceError& e) {
            EXPECT_TRUE(e.File().endsWith("index_tree.dat")) << tree.toHex().constData();
        }
    }
    // A sound tree is written again, so the text without its closing zero byte is the one
    // remaining fault.
    WriteChewingData(dir, {{"耶穌", {kYe1, kSu1}, 10}});
    WriteFile(dir, "dictionary.dat", "耶穌");  // the phrase has no end
    EXPECT_THROW(ReadChewingPhrases(dir.path(), SmallZhuyinTable()), SourceError);
}

// ㄣ stands in two rows and keeps "en", the earlier one. The row for dair is passed over because
// its note is not "standard".
TEST(PhraseDictionary, ZhuyinTableTakesStandardRowsAndTheFirstOfTwo) {
    QTemporaryDir dir;
    const QString path = WriteFile(dir, "py_zy.tsv",
                                   "pinyin\tzhuyinbig5\tzhuyingb\tnote\n"
                                   "en\tㄣ\tㄣ\tstandard\nn\tㄣ\tㄣ\tstandard\n"
                                   "dair\tㄉㄞㄦ\tㄉㄞㄦ\terhua form of dai\nye\tㄧㄝ\tㄧㄝ\tstandard\n");
    const QHash<QString, QString> t = ReadZhuyinToPinyin(path);
    EXPECT_EQ(t.value(QString::fromUtf8("ㄣ")), QString("en"));
    EXPECT_EQ(t.value(QString::fromUtf8("ㄧㄝ")), QString("ye"));
    EXPECT_FALSE(t.contains(QString::fromUtf8("ㄉㄞㄦ")));
}

// Each character reads as the longest word at its place; the sample's list
// wins a tie with the dictionary and corrects its words inside longer
// phrases; 不 and 一 keep their own tone.
TEST(PhoneticSource, CharactersReadAsTheLongestWordAtTheirPlace) {
    MandarinReadings r;
    for (const auto& [ch, pinyin] : std::initializer_list<std::pair<const char*, const char*>>{
             {"耶", "ye2"}, {"穌", "su1"}, {"甚", "shen2"}, {"至", "zhi4"}, {"麼", "me5"}, {"不", "bu4"},
             {"是", "shi4"}, {"好", "hao3"}, {"一", "yi1"}, {"個", "ge4"}, {"水", "shui3"}, {"分", "fen1"},
             {"為", "wei2"}, {"開", "kai1"}, {"我", "wo3"}, {"模", "mo2"}, {"糊", "hu2"}, {"清", "qing1"}})
        r.byChar.insert(QString::fromUtf8(ch).toUcs4()[0], pinyin);
    // `longest` is raised along with each phrase, as it has to match the dictionary's longest
    // entry; 模糊不清 makes it 4 here.
    auto phrase = [&r](const char* chars, const char* pinyin) {
        r.phrases.syllables.insert(QString::fromUtf8(chars), QString(pinyin).split(' '));
        r.phrases.longest = std::max(r.phrases.longest, int(QString::fromUtf8(chars).size()));
    };
    phrase("耶穌", "ye1 su1");
    phrase("甚至", "shen4 zhi4");
    phrase("甚麼", "she2 me5");
    phrase("不是", "bu2 shi4");
    phrase("一個", "yi2 ge5");
    phrase("水分", "shui3 fen4");
    phrase("分為", "fen1 wei2");
    phrase("至好", "zhi4 hao3");
    phrase("為我", "wei4 wo3");
    phrase("模糊不清", "mo2 hu2 bu2 qing1");
    // The listed words go in from longest to shortest, the order in which ReadReadingOverrides
    // returns them.
    r.words.push_back({QString::fromUtf8("水分為"), {"shui3", "fen1", "wei2"}, 1});
    r.words.push_back({QString::fromUtf8("甚麼"), {"shen2", "me5"}, 2});
    r.words.push_back({QString::fromUtf8("模糊"), {"mo2", "hu5"}, 3});
    r.words.push_back({QString::fromUtf8("甚"), {"shen4"}, 4});
    r.words.push_back({QString::fromUtf8("為"), {"wei2"}, 5});
    struct Case { const char* chinese; const char* phonetic; };
    // In "甚至好" the phrase 甚至 uses up 至, so 至好 is never tried and 好 reads alone. "水分為" is three
    // characters in the list and beats the dictionary's 水分, which alone gives fen4. "一個" takes ge5
    // from the dictionary but yi1 from 一 itself. For "為我" the dictionary's two characters beat the
    // listed single 為.
    const Case cases[] = {
        {"耶穌", "ye1 su1"},             {"耶", "ye2"},
        {"甚至", "shen4 zhi4"},          {"甚好", "shen4 hao3"},
        {"甚麼", "shen2 me5"},           {"不是", "bu4 shi4"},
        {"一個", "yi1 ge5"},             {"水分", "shui3 fen4"},
        {"水分為", "shui3 fen1 wei2"},    {"甚至好", "shen4 zhi4 hao3"},
        {"耶穌，不是", "ye1 su1, bu4 shi4"},
        {"模糊不清", "mo2 hu5 bu4 qing1"}, // a listed word inside a longer phrase
        {"為我", "wei4 wo3"},            {"為", "wei2"},  // a listed character does not
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhoneticOfChinese(QString::fromUtf8(c.chinese), r), QString(c.phonetic)) << c.chinese;
}

TEST(PhoneticSource, VerseWhoseSyllablesDoNotPairFailsTheBuildNamingItsLine) {
    QTemporaryDir dir;
    BookTable books;
    // All 66 books get a table name, although the sample has verses in the first one only.
    for (int b = 1; b <= 66; ++b) books.tableName[b] = QString("B%1").arg(b);
    ChineseSample sample;
    sample.versesFile = "verses.tsv";
    // The last number is the verse's line in the source file, which the error below must report.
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
