// The shipped tables of the main database hold what the program reads from them.
#include "platform/CodePage.h"
#include "startup/StoreFailure.h"
#include "tests/databuilder/DataBuildFixture.h"

#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace databuilder_test;

namespace {

// Every interface text number the program names, gathered from the
// descriptions of its windows and modules.
const int kNamedUiTexts[] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  16,  17,  18,  19,  20,  21,
    31,  32,  33,  34,  35,  36,  37,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  55,
    56,  57,  58,  59,  60,  68,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,
    86,  88,  95,  96,  97,  98,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138,
    140, 141, 142, 143, 144, 146, 147, 148, 149, 150, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163,
    164, 165};

// One text in both scripts. Tests pick the column through a pointer to member, so the same check
// can run over both fields.
struct UiText {
    QString big5;
    QString gb;
};

// The table "string" read the way the program reads it: index "code".
QMap<int, UiText> ReadUiTexts(QList<int>* order = nullptr) {
    // Sets the index before the first read, so the rows arrive by code and "order" records that
    // sequence. A code present twice would leave one entry in the map but two in "order", which is
    // why the ordering test uses the list.
    auto rs = BuiltMainDb().OpenRecordset("string");
    rs->SetIndex("code");
    QMap<int, UiText> texts;
    for (; !rs->Eof(); rs->MoveNext()) {
        const int code = static_cast<int>(rs->Fields("code").Long());
        texts[code] = {rs->Fields("big5string").Text(), rs->Fields("gbstring").Text()};
        if (order) order->append(code);
    }
    return texts;
}

// Reads one field from every row as text. Without an index the rows keep the table's own order,
// which the sign lists depend on because their entries are found by position.
QStringList Column(const QString& table, const QString& field, const QString& index = {}) {
    auto rs = BuiltMainDb().OpenRecordset(table);
    if (!index.isEmpty()) rs->SetIndex(index);
    QStringList values;
    for (; !rs->Eof(); rs->MoveNext()) values << rs->Fields(field).Text();
    return values;
}

TEST(DataUiStrings, EveryNamedTextHasBothColumns) {
    const auto texts = ReadUiTexts();
    // Pins the length of the list, so a number added or dropped by mistake is noticed.
    EXPECT_EQ(std::size(kNamedUiTexts), 122u);
    for (int code : kNamedUiTexts) {
        // Stops at a missing code, because looking it up would merely yield two empty texts and
        // blur the cause.
        ASSERT_TRUE(texts.contains(code)) << "UI text " << code << " missing";
        EXPECT_FALSE(texts[code].big5.isEmpty()) << "UI text " << code;
        EXPECT_FALSE(texts[code].gb.isEmpty()) << "UI text " << code;
    }
}

TEST(DataUiStrings, EveryStoreMessageHasBothColumns) {
    const auto texts = ReadUiTexts();
    // Each fault's enum value is itself the number of its text in "string". The list is written
    // out by hand, so a new fault is checked only after it is added here.
    for (StoreFault fault :
         {StoreFault::MarkColor, StoreFault::BookMarkAdd, StoreFault::BookMarkDelete, StoreFault::ParaghEdit,
          StoreFault::NoteAdd, StoreFault::NoteIdsUsedUp, StoreFault::NoteText, StoreFault::NoteMove,
          StoreFault::NoteDelete, StoreFault::NoteNotToldApart, StoreFault::MarkRowDamaged,
          StoreFault::NoteRowsDamaged, StoreFault::BookMarkRowsDamaged, StoreFault::ParaghInUse}) {
        const int code = int(fault);
        ASSERT_TRUE(texts.contains(code)) << "UI text " << code << " missing";
        EXPECT_FALSE(texts[code].big5.isEmpty()) << "UI text " << code;
        EXPECT_FALSE(texts[code].gb.isEmpty()) << "UI text " << code;
    }
}

TEST(DataUiStrings, RowsComeInAscendingCodeOrderWithinSixteenBits) {
    QList<int> order;
    ReadUiTexts(&order);
    ASSERT_FALSE(order.isEmpty());
    // Strictly less, so a repeated code fails as well as a wrong order.
    for (int i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]);
    EXPECT_GE(order.first(), 0);
    // The order is proven above, so the first and last codes bound all the others; 32767 is the
    // largest signed 16-bit number.
    EXPECT_LE(order.last(), 32767);
}

TEST(DataUiStrings, EveryTextSurvivesTheGbkCodePage) {
    // The Palvo edition holds every text as GBK bytes: a character GBK lacks would show as "?".
    for (const auto& [code, text] : ReadUiTexts().asKeyValueRange()) {
        // Encoding a character that GBK lacks loses it, so the text that comes back differs from
        // the original. Both columns are tested, the traditional one too.
        for (const QString& s : {text.big5, text.gb})
            EXPECT_EQ(codepage::GbkToUnicode(codepage::UnicodeToGbk(s)), s) << "UI text " << code;
    }
}

TEST(DataUiStrings, GodWordReplacementEnds) {
    // cunpgod replaces text 162 by 163 and searches again from the start, so
    // 163 must not contain 162; the phonetic cells join 164 with the next
    // character to form 162, and the reading units join 165 to form 163.
    const auto texts = ReadUiTexts();
    // The rules must hold within each script, since a replacement works on the texts of one
    // column.
    for (auto column : {&UiText::big5, &UiText::gb}) {
        const QString shen = texts[162].*column, god = texts[163].*column;
        const QString joiner = texts[164].*column, godStart = texts[165].*column;
        // If 162 were "ab" and 163 "cab", replacing "ab" would give "cab", which holds "ab" again,
        // and the search would never end.
        EXPECT_FALSE(god.contains(shen));
        // One character here and the one after it make up the two of text 162, so both lengths are
        // fixed.
        EXPECT_EQ(joiner.size(), 1);
        EXPECT_EQ(shen.size(), 2);
        EXPECT_TRUE(shen.startsWith(joiner));
        EXPECT_EQ(godStart.size(), 1);
        EXPECT_TRUE(god.startsWith(godStart));
    }
}

TEST(DataUiStrings, ChapterUnitsAreShort) {
    const auto texts = ReadUiTexts();
    // Exactly one character each, checked in the simplified column.
    for (int code : {34, 35, 88}) EXPECT_EQ(texts[code].gb.size(), 1) << code;
    EXPECT_NE(texts[34].gb, texts[35].gb);  // Psalms have their own unit
}

// Chapters per book, in canonical order.
const int kChapters[66] = {50, 40, 27, 36, 34, 24, 21, 4,  31, 24, 22, 25, 29, 36, 10, 13, 10,
                           42, 150, 31, 12, 8, 66, 52, 5,  48, 12, 14, 3,  9,  1,  4,  7,  3,
                           3,  3,  2,  14, 4,  28, 16, 24, 21, 28, 16, 16, 13, 6,  6,  4,  4,
                           5,  3,  6,  4,  3,  1,  13, 5,  5,  3,  5,  1,  1,  1,  22};

TEST(DataBookTable, HoldsTheSixtySixBooksInOrder) {
    auto rs = BuiltMainDb().OpenRecordset("volume");
    rs->SetIndex("Primarykey");
    // The counter is also the zero-based index into kChapters, while the messages number the books
    // from 1.
    int book = 0, chapters = 0;
    QSet<QString> tableNames;
    for (; !rs->Eof(); rs->MoveNext()) {
        // Must come before the lookup in kChapters: a 67th row would otherwise read past the end
        // of the array.
        ASSERT_LT(book, 66) << "more than 66 rows";
        // Ties the row order to the canonical order: the 19th row, at index 18, must have the 150
        // chapters of Psalms.
        EXPECT_EQ(rs->Fields("chaptersum").Long(), kChapters[book]) << "book " << book + 1;
        chapters += static_cast<int>(rs->Fields("chaptersum").Long());
        const QString table = rs->Fields("tablename").Text();
        // The name also names "P_" + it in every version database.
        EXPECT_TRUE(QRegularExpression("^[A-Za-z][A-Za-z0-9]*$").match(table).hasMatch()) << table.toStdString();
        // Lower case makes "Gen" and "gen" one entry, so two names that differ only in case bring
        // the set below 66.
        tableNames.insert(table.toLower());
        for (const char* field : {"gbname", "gbsimname", "ename", "esimname"})
            EXPECT_FALSE(rs->Fields(field).Text().isEmpty()) << field << " of book " << book + 1;
        ++book;
    }
    // The assertion in the loop catches a row too many; this one catches missing rows.
    EXPECT_EQ(book, 66);
    EXPECT_EQ(chapters, 1189);
    EXPECT_EQ(tableNames.size(), 66);  // names match without regard to case
}

TEST(DataBookTable, NamesFirstAndLastBooks) {
    // Positions in these lists start at 0, so index 18 is book 19 and index 39 is book 40, the
    // first of the New Testament.
    const QStringList english = Column("volume", "ename", "Primarykey");
    const QStringList chinese = Column("volume", "gbname", "Primarykey");
    ASSERT_EQ(english.size(), 66);
    EXPECT_EQ(english[0], "Genesis");
    EXPECT_EQ(english[18], "Psalms");
    EXPECT_EQ(english[65], "Revelation");
    EXPECT_EQ(chinese[0], QString::fromUtf8("创世记"));
    EXPECT_EQ(chinese[39], QString::fromUtf8("马太福音"));
}

TEST(DataContentSigns, CodesZeroToTenEachOnceAndNonEmpty) {
    auto rs = BuiltMainDb().OpenRecordset("contentsign");
    rs->SetIndex("code");
    QList<int> codes;
    QMap<int, QString> gb;
    for (; !rs->Eof(); rs->MoveNext()) {
        const int code = static_cast<int>(rs->Fields("code").Long());
        codes << code;
        gb[code] = rs->Fields("gbstring").Text();
        EXPECT_FALSE(rs->Fields("big5string").Text().isEmpty()) << code;
        EXPECT_FALSE(gb[code].isEmpty()) << code;
    }
    // Comparing the whole list proves at once that no code is missing, repeated or beyond 10.
    EXPECT_EQ(codes, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Zhuyin tone marks: 1 neutral, 2 to 4 the tones.
    EXPECT_EQ(gb[1], QString::fromUtf8("˙"));
    EXPECT_EQ(gb[2], QString::fromUtf8("ˊ"));
    EXPECT_EQ(gb[3], QString::fromUtf8("ˇ"));
    EXPECT_EQ(gb[4], QString::fromUtf8("ˋ"));
    // The commentary pop-up turns 5 and 6 into "(" and ")" and searches again
    // from the start: a sign holding its own replacement would never end.
    EXPECT_FALSE(gb[5].contains('(') || gb[5].contains(')'));
    EXPECT_FALSE(gb[6].contains('(') || gb[6].contains(')'));
    // With equal signs, replacing one of them would also take the places meant for the other
    // bracket.
    EXPECT_NE(gb[5], gb[6]);
}

TEST(DataSignLists, HanziSignsHaveTheirPlacedEntries) {
    for (const char* column : {"big5string", "gbstring"}) {
        // No index is set: an entry's place in the table is what gives it its meaning, so moving
        // rows in the source would change it.
        const QStringList signs = Column("hzsign", column);
        // Must hold before the lookups below, the highest of which reads index 13. The messages
        // count from 1, so that is entry 14.
        ASSERT_GE(signs.size(), 14) << column;
        EXPECT_EQ(signs[0], QString::fromUtf8("、")) << "entry 1: list separator";
        EXPECT_EQ(signs[8], QString::fromUtf8("）")) << "entry 9: closing bracket";
        EXPECT_EQ(signs[9], QString::fromUtf8("（")) << "entry 10: opening bracket";
        EXPECT_EQ(signs[13], QString::fromUtf8("—")) << "entry 14: range dash";
        // A set keeps equal signs once, so any repeated sign makes it smaller than the list.
        EXPECT_EQ(QSet<QString>(signs.begin(), signs.end()).size(), signs.size()) << "duplicates";
    }
}

TEST(DataSignLists, ClosingSignsAreSingleSignsThatNeverOpen) {
    for (const char* column : {"big5string", "gbstring"}) {
        const QStringList closing = Column("rhzsign", column);
        const QStringList signs = Column("hzsign", column);
        ASSERT_FALSE(closing.isEmpty());
        // Every closing sign must be one character long and also stand in the general list of the
        // same column.
        for (const QString& s : closing) {
            EXPECT_EQ(s.size(), 1) << s.toStdString();
            EXPECT_TRUE(signs.contains(s)) << s.toStdString() << " is no sign";
        }
        // An opening bracket listed among the closing signs would be treated as one, so these five
        // must be absent and the five below present.
        for (const char* opening : {"（", "《", "〈", "【", "〔"})
            EXPECT_FALSE(closing.contains(QString::fromUtf8(opening))) << opening;
        for (const char* mustClose : {"，", "。", "、", "）", "》"})
            EXPECT_TRUE(closing.contains(QString::fromUtf8(mustClose))) << mustClose;
    }
}

TEST(DataSyllables, FullTableWithTheRowCountsOfTheSyllableTable) {
    const QStringList keys = Column("py_zy", "pinyin", "PrimaryKey");
    EXPECT_EQ(keys.size(), 430);
    QMap<QChar, int> perLetter;
    // A letter met for the first time starts at 0. Keys must not be empty, since the first
    // character is read without a check.
    for (const QString& k : keys) perLetter[k[0]]++;
    const QMap<QChar, int> expected{{'a', 5},  {'b', 16}, {'c', 35}, {'d', 26}, {'e', 5},  {'f', 9},
                                    {'g', 23}, {'h', 24}, {'j', 14}, {'k', 21}, {'l', 26}, {'m', 21},
                                    {'n', 27}, {'o', 2},  {'p', 17}, {'q', 14}, {'r', 14}, {'s', 35},
                                    {'t', 20}, {'w', 9},  {'x', 14}, {'y', 16}, {'z', 37}};
    // The expected counts add up to the 430 above. Comparing whole maps also fails on a key under
    // a letter not listed, such as "i", "u" or "v", which begin no syllable here.
    EXPECT_EQ(perLetter, expected);
    // Syllables with the added "r" are rows of their own; a lookup finds them by the full key, as
    // "gair" below.
    for (const char* erhua : {"gair", "dair", "kuair", "dianr", "hair", "genr", "tour", "kanr", "dunr",
                              "ganr", "gunr", "huanr", "huor", "menr", "yanr"})
        EXPECT_TRUE(keys.contains(erhua)) << erhua;
}

TEST(DataSyllables, SeekFindsTheZhuyin) {
    struct Case { const char* key; const char* zhuyin; };
    // The keys write ü as "v" after l, so "lve" gives ㄌㄩㄝ, but keep a plain "u" after j, so "ju"
    // gives ㄐㄩ.
    const Case cases[] = {{"ma", "ㄇㄚ"},   {"zhi", "ㄓ"},     {"ri", "ㄖ"},     {"lve", "ㄌㄩㄝ"},
                          {"ju", "ㄐㄩ"},   {"xiong", "ㄒㄩㄥ"}, {"bo", "ㄅㄛ"},  {"yuan", "ㄩㄢ"},
                          {"wei", "ㄨㄟ"},  {"er", "ㄦ"},      {"gair", "ㄍㄞㄦ"}, {"shuang", "ㄕㄨㄤ"}};
    auto rs = BuiltMainDb().OpenRecordset("py_zy");
    // Seek compares with the key of the current index, so the index is set once before the first
    // search.
    rs->SetIndex("PrimaryKey");
    for (const Case& c : cases) {
        rs->Seek("=", QString(c.key));
        ASSERT_FALSE(rs->NoMatch()) << c.key;
        // Zhuyin is the same in both scripts, so the two columns must hold equal text.
        EXPECT_EQ(rs->Fields("zhuyingb").Text(), QString::fromUtf8(c.zhuyin)) << c.key;
        EXPECT_EQ(rs->Fields("zhuyinbig5").Text(), QString::fromUtf8(c.zhuyin)) << c.key;
    }
    rs->Seek("=", QString("ma3"));  // keys carry no tone digit
    EXPECT_TRUE(rs->NoMatch());
}

TEST(DataTips, PicturesLoadAtThePictureAreaSize) {
    auto rs = BuiltMainDb().OpenRecordset("tips");
    rs->SetIndex("PrimaryKey");
    int count = 0;
    // The count rises together with the move to the next row, so it equals the number of pictures
    // checked.
    for (; !rs->Eof(); rs->MoveNext(), ++count) {
        const QString name = rs->Fields("name").Text();
        // The name is stored without a file extension.
        EXPECT_FALSE(name.contains('.')) << name.toStdString();
        QImage image;
        // No format is given, so Qt recognises it from the bytes. A picture that fails to load has
        // no size worth comparing, so the test stops here.
        ASSERT_TRUE(image.loadFromData(rs->Fields("photo").Bytes())) << name.toStdString();
        EXPECT_EQ(image.size(), QSize(310, 117));
    }
    EXPECT_GE(count, 3);
}

TEST(DataUserTables, ExistEmptyWithTheirIndexes) {
    // The fields listed are the least a table must have: a further field in the table does not
    // fail the test, a missing one does.
    struct Case { const char* table; std::vector<const char*> indexes; std::vector<const char*> fields; };
    const Case cases[] = {
        {"BookMark", {"PrimaryKey"}, {"id", "title", "date", "content"}},
        {"MarkColor", {"Id"}, {"id", "Nature", "Volume", "Chapter", "Version", "MarkArea", "Color", "status"}},
        {"NotePad", {"Id"}, {"id", "version", "nature", "volume", "chapter", "paraghid", "wordid", "X", "Y",
                             "status", "date", "content"}},
        {"find", {"PrimaryKey", "Date"}, {"id", "condition", "selfind", "version", "from", "to", "date"}},
    };
    for (const Case& c : cases) {
        auto rs = BuiltMainDb().OpenRecordset(c.table);
        // The row count and the position at the end are checked separately, and before an index is
        // chosen.
        EXPECT_EQ(rs->RecordCount(), 0) << c.table;
        EXPECT_TRUE(rs->Eof()) << c.table;
        for (const char* index : c.indexes) EXPECT_NO_THROW(rs->SetIndex(index)) << c.table << " " << index;
        QStringList names;
        // Both sides are lowered before comparing, so "paraghid" or "X" is found in whatever case
        // the table declares it.
        for (const QString& f : rs->FieldNames()) names << f.toLower();
        for (const char* field : c.fields)
            EXPECT_TRUE(names.contains(QString(field).toLower())) << c.table << "." << field;
    }
}

}  // namespace
