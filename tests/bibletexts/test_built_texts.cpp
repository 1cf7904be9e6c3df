// Checks of the Bible texts in the data set the build wrote: the verse counts,
// the paragraph lists, the cross-reference and footnote codes, the version
// list, and a few texts.
#include "tests/bibletexts/BuiltData.h"
#include "tools/databuilder/BibleTextsModel.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <set>

using namespace builtdata;
using databuilder::LeadingNumber;

namespace {

struct StoredVerse {
    QString content;
};

// chpver -> verse of one book table.
std::map<QString, StoredVerse> ReadBook(dao::Database& db, const QString& table) {
    // The keys sort as text, so "1:10" comes before "1:2". Rows with the same chpver fall together
    // into one entry, the last one read.
    std::map<QString, StoredVerse> verses;
    auto rs = db.OpenRecordset(table);
    for (; !rs->Eof(); rs->MoveNext()) verses[rs->Fields("chpver").Text()] = {rs->Fields("content").Text()};
    rs->Close();
    return verses;
}

// Looks up one verse by key. A verse not found gives "(missing)", so a failed comparison shows
// that the row is absent rather than empty.
QString VerseText(dao::Database& db, const QString& table, const QString& chpver) {
    auto rs = db.OpenRecordset(table);
    rs->SetIndex("PrimaryKey");
    rs->Seek("=", chpver);
    return rs->NoMatch() ? QString("(missing)") : rs->Fields("content").Text();
}

// Every mark item (start, length, code) of a TagMarkText or TagMarkLines text.
QStringList MarkItems(const QString& marks) {
    // Each line may start with its number and ")", which is dropped before the line is split:
    // "2)4,3,T1:1:1|9,0,C-5" gives the items "4,3,T1:1:1" and "9,0,C-5".
    QStringList items;
    for (QString line : marks.split("\r\n", Qt::SkipEmptyParts)) {
        static const QRegularExpression lineNo(R"(^\d+\))");
        line.remove(lineNo);
        items += line.split('|', Qt::SkipEmptyParts);
    }
    return items;
}

// Everything from the third field on, so "4,3,T1:1:1" gives "T1:1:1" and a comma inside the code
// would be kept.
QString CodeOf(const QString& item) { return item.section(',', 2); }

class BuiltTexts : public ::testing::Test {
protected:
    // A skip here also keeps the test's body from running, so the tests may use main_ without
    // checking it.
    void SetUp() override {
        if (DataDir().isEmpty()) GTEST_SKIP() << "the data set is not built (run the build's data target)";
        main_ = OpenMainDb();
        tables_ = BookTables(*main_);
        versions_ = ReadVersionList();
    }

    // Every version database with its identifier: Chinese ones in both scripts.
    std::vector<std::pair<QString, QString>> AllDatabases() const {
        std::vector<std::pair<QString, QString>> dbs;
        for (const auto& v : versions_) {
            dbs.push_back({v.Id(), VersionDbPath(v)});
            if (v.Chinese()) dbs.push_back({v.Id(), VersionDbPath(v, true)});
        }
        return dbs;
    }

    // The pointer leads into versions_. The tests dereference it unchecked, so they pass only ids
    // that the version list is expected to hold.
    const VersionEntry* Version(const QString& id) const {
        for (const auto& v : versions_)
            if (v.Id() == id) return &v;
        return nullptr;
    }

    std::unique_ptr<dao::Database> main_;
    // Indexed by book number 1..66; slot 0 is empty.
    std::array<QString, 67> tables_;
    std::vector<VersionEntry> versions_;
};

TEST_F(BuiltTexts, VersionListHasSevenFieldsPerLineAndEveryDatabaseExists) {
    ASSERT_EQ(versions_.size(), 4u);
    std::set<QString> ids;
    for (const auto& v : versions_) {
        // Stops the test on a wrong count, because the loops below index all seven fields: 0 to 3
        // are names that must be filled, 4 to 6 are flags.
        ASSERT_EQ(v.fields.size(), 7) << v.fields.join(',').toStdString();
        for (int f = 4; f < 7; ++f) EXPECT_TRUE(v.fields[f] == "0" || v.fields[f] == "1");
        for (int f = 0; f < 4; ++f) EXPECT_FALSE(v.fields[f].isEmpty());
        ids.insert(v.Id());
        EXPECT_TRUE(QFile::exists(VersionDbPath(v))) << VersionDbPath(v).toStdString();
        if (v.Chinese()) EXPECT_TRUE(QFile::exists(VersionDbPath(v, true)));
    }
    // Four lines and four different ids together rule out a duplicate id.
    EXPECT_EQ(ids, (std::set<QString>{"cunpshen", "cunpgod", "kjv", "gnt"}));
    EXPECT_TRUE(Version("cunpshen")->Chinese());
    EXPECT_EQ(Version("cunpshen")->fields[6], "1") << "the sample has an outline";
    EXPECT_FALSE(Version("gnt")->Chinese());
}

TEST_F(BuiltTexts, KingJamesVersionHasEveryVerse) {
    auto kjv = OpenVersionDb(VersionDbPath(*Version("kjv")));
    int verses = 0;
    // ReadBook keeps one entry per chpver, so a verse stored twice cannot make up for a missing
    // one.
    for (int b = 1; b <= 66; ++b) verses += static_cast<int>(ReadBook(*kjv, tables_[b]).size());
    EXPECT_EQ(verses, 31102);
}

TEST_F(BuiltTexts, VerseSumsReachTheLastVerseOfEveryChapter) {
    // The chooser and the export offer verses 1 to the count, so a chapter
    // whose text omits a verse (the WEB leaves out Luke 17:36) still counts
    // to its last verse.
    for (const auto& [id, path] : AllDatabases()) {
        auto db = OpenVersionDb(path);
        // Key of book and chapter -> highest verse number found, built in the form of the table's
        // chpkey so that the two maps can be compared directly.
        std::map<QString, int> rows;
        for (int b = 1; b <= 66; ++b) {
            for (const auto& [chpver, verse] : ReadBook(*db, tables_[b])) {
                // Two digits of book and three of chapter: Luke 17 becomes "42017". A new entry
                // starts at 0.
                int& last = rows[QString("%1%2").arg(b, 2, 10, QChar('0')).arg(LeadingNumber(chpver), 3, 10, QChar('0'))];
                // Takes the number after the last "-" and then after the last ":", so "3:16" gives
                // 16 and a joined verse "3:16-17" gives 17. The maximum is needed because the
                // verses come in text order, not by number.
                last = std::max(last, chpver.section('-', -1).section(':', -1).toInt());
            }
        }
        // Both Chinese editions share the one table "VerseSum_cunp".
        const QString table = "VerseSum_" + (id.startsWith("cunp") ? QString("cunp") : id);
        std::map<QString, int> sums;
        auto rs = main_->OpenRecordset(table);
        for (; !rs->Eof(); rs->MoveNext())
            sums[rs->Fields("chpkey").Text()] = static_cast<int>(rs->Fields("versesum").Long());
        // Comparing whole maps also catches a chapter that only one side has.
        EXPECT_EQ(rows, sums) << path.toStdString();
        // Two empty maps would compare equal, so the table must hold something.
        EXPECT_FALSE(sums.empty()) << table.toStdString();
        // The key the program seeks.
        auto keyed = main_->OpenRecordset(table);
        keyed->SetIndex("primarykey");
        // John 3 has 36 verses and Genesis 1 has 31.
        keyed->Seek("=", id.startsWith("cunp") ? "43003" : "01001");
        ASSERT_FALSE(keyed->NoMatch()) << table.toStdString();
        EXPECT_EQ(keyed->Fields("versesum").Long(), id.startsWith("cunp") ? 36 : 31);
        if (id == "gnt") {
            // Luke 17 must count to 37 although verse 36 is left out of this text.
            keyed->Seek("=", "42017");
            ASSERT_FALSE(keyed->NoMatch());
            EXPECT_EQ(keyed->Fields("versesum").Long(), 37);
        }
    }
}

// A paragraph item is either a whole verse, "3", or a part of one, "3:12-8", meaning 8 characters
// from offset 12 of verse 3. The chapter comes from the row's own key, so one row's items all lie
// in one chapter.
TEST_F(BuiltTexts, ParagraphListsCoverEveryVerseWithPartsInsideTheirVerses) {
    for (const auto& [id, path] : AllDatabases()) {
        auto db = OpenVersionDb(path);
        for (int b = 1; b <= 66; ++b) {
            const auto verses = ReadBook(*db, tables_[b]);
            std::set<QString> covered;
            auto rs = db->OpenRecordset("P_" + tables_[b]);
            for (; !rs->Eof(); rs->MoveNext()) {
                const QString key = rs->Fields("chpver").Text();
                // The paragraph key pads its numbers ("023:001") while the verse key does not
                // ("23:1"), so the chapter goes through a number first.
                const int chapter = LeadingNumber(key);
                for (const QString& item : rs->Fields("paragh").Text().split(',', Qt::SkipEmptyParts)) {
                    const QString chpver = QString("%1:%2").arg(chapter).arg(item.section(':', 0, 0));
                    const auto verse = verses.find(chpver);
                    // Must stop the test on a miss, since the verse is dereferenced below.
                    ASSERT_NE(verse, verses.end()) << path.toStdString() << " " << key.toStdString() << " "
                                                   << item.toStdString();
                    covered.insert(chpver);
                    if (!item.contains(':')) continue;
                    const QString part = item.section(':', 1);
                    const int start = LeadingNumber(part);
                    const int length = LeadingNumber(part.section('-', 1));
                    // In a verse of 20 characters "3:12-8" ends at 12 + 8 = 20 and passes.
                    // "3:20-0" would pass this check as well, but the next one refuses a part that
                    // starts at the verse's end.
                    EXPECT_LE(start + length, verse->second.content.size()) << item.toStdString();
                    EXPECT_LT(start, verse->second.content.size()) << item.toStdString();
                }
            }
            // Each covered key was found among the verses, so equal sizes mean that no verse is
            // left out.
            EXPECT_EQ(covered.size(), verses.size()) << path.toStdString() << " book " << b;
        }
    }
}

TEST_F(BuiltTexts, EveryCrossReferenceAndFootnoteCodePointsAtSomethingThatExists) {
    for (const auto& [id, path] : AllDatabases()) {
        auto db = OpenVersionDb(path);
        const QStringList commentIds = Column(*db, "comment", "id");
        const std::set<QString> comments(commentIds.begin(), commentIds.end());
        // Marks are gathered from all four places that hold them: verses, titles, introductions
        // and the footnotes themselves.
        QStringList items;
        for (const QString& m : Column(*db, "TagMark", "content")) items += MarkItems(m);
        for (const QString& m : Column(*db, "Title_TagMark", "content")) items += MarkItems(m);
        for (const QString& m : Column(*db, "Intro", "tagmark")) items += MarkItems(m);
        for (const QString& m : Column(*db, "comment", "tagmark")) items += MarkItems(m);
        int crossReferences = 0, footnotes = 0;
        // Books already read for this database, so that many references into one book read it
        // once. Each database starts afresh, because its verses may differ.
        std::map<int, std::map<QString, StoredVerse>> books;
        for (const QString& item : items) {
            const QString code = CodeOf(item).toUpper();
            // A code starting with C names a footnote by the text after its first "-", which must
            // be an id in "comment". One starting with T names a verse: "T43:3:16" is book 43, key
            // "3:16". Other codes are passed over.
            if (code.startsWith('C')) {
                ++footnotes;
                EXPECT_TRUE(comments.count(code.section('-', 1))) << path.toStdString() << " " << code.toStdString();
            } else if (code.startsWith('T')) {
                ++crossReferences;
                const QStringList target = code.mid(1).split(':');
                // The three parts are indexed below, so a malformed target ends the test here.
                ASSERT_EQ(target.size(), 3) << code.toStdString();
                const int book = target[0].toInt();
                ASSERT_TRUE(book >= 1 && book <= 66) << code.toStdString();
                if (!books.count(book)) books[book] = ReadBook(*db, tables_[book]);
                EXPECT_TRUE(books[book].count(target[1] + ":" + QString::number(LeadingNumber(target[2]))))
                    << path.toStdString() << " " << code.toStdString();
            }
        }
        // Lower bounds on the counts, since the checks above would also pass with no marks at all.
        if (id.startsWith("cunp")) {
            EXPECT_GE(crossReferences, 5) << path.toStdString();
            EXPECT_GE(footnotes, 4) << path.toStdString();
        }
        if (id == "gnt") EXPECT_GT(footnotes, 1000);
    }
}

TEST_F(BuiltTexts, VerseMarksLieInsideTheirVerses) {
    for (const auto& [id, path] : AllDatabases()) {
        auto db = OpenVersionDb(path);
        std::map<int, std::map<QString, StoredVerse>> books;
        auto rs = db->OpenRecordset("TagMark");
        int checked = 0;
        // At most the first 5000 rows of each database are checked.
        for (; !rs->Eof() && checked < 5000; rs->MoveNext(), ++checked) {
            const QString key = rs->Fields("tagkey").Text();
            const int book = LeadingNumber(key);
            if (!books.count(book)) books[book] = ReadBook(*db, tables_[book]);
            // A key such as "43:3:16" splits into book 43 and the verse key "3:16".
            const auto verse = books[book].find(key.section(':', 1));
            ASSERT_NE(verse, books[book].end()) << key.toStdString();
            // Starting at -1 lets the first mark sit at offset 0. Marks that share a start are
            // allowed.
            int lastStart = -1;
            for (const QString& item : MarkItems(rs->Fields("content").Text())) {
                const int start = item.section(',', 0, 0).toInt();
                const int length = item.section(',', 1, 1).toInt();
                const bool footnote = CodeOf(item).toUpper().startsWith('C');
                // A footnote counts as a point whose length is ignored, and it may stand right
                // after the last character. Other marks must end within the verse.
                EXPECT_LE(start + (footnote ? 0 : length), verse->second.content.size()) << key.toStdString();
                EXPECT_GE(start, lastStart) << "marks in ascending order: " << key.toStdString();
                lastStart = start;
            }
        }
        EXPECT_GT(checked, 0) << path.toStdString();
    }
}

TEST_F(BuiltTexts, ChineseEditionsAndScriptsShareTheirMarksAndVerseLengths) {
    // The program swaps the word for God at load time and keeps the marks, so
    // the four Chinese databases must agree on every mark and verse length.
    std::vector<std::unique_ptr<dao::Database>> dbs;
    for (const char* id : {"cunpshen", "cunpgod"})
        for (const bool simplified : {false, true}) dbs.push_back(OpenVersionDb(VersionDbPath(*Version(id), simplified)));
    // The first database, cunpshen in traditional script, is the measure for all four. Its list
    // must not be empty, or the comparisons would prove nothing.
    const QStringList marks = Column(*dbs[0], "TagMark", "content");
    ASSERT_FALSE(marks.isEmpty());
    for (const auto& db : dbs) {
        EXPECT_EQ(Column(*db, "TagMark", "content"), marks);
        EXPECT_EQ(Column(*db, "Title_TagMark", "content"), Column(*dbs[0], "Title_TagMark", "content"));
        for (const int book : {1, 19, 43, 46}) {
            const auto these = ReadBook(*db, tables_[book]);
            const auto first = ReadBook(*dbs[0], tables_[book]);
            // Equal sizes, together with at() below, which throws on a key that is not there, show
            // that both books hold the same verses.
            ASSERT_EQ(these.size(), first.size());
            // size() counts UTF-16 units, so a word swapped for a longer one changes it even where
            // the marks still agree.
            for (const auto& [chpver, verse] : these)
                EXPECT_EQ(verse.content.size(), first.at(chpver).content.size()) << book << " " << chpver.toStdString();
        }
    }
}

TEST_F(BuiltTexts, SpotChecksOfText) {
    const QString genesis = tables_[1];
    auto kjv = OpenVersionDb(VersionDbPath(*Version("kjv")));
    EXPECT_EQ(VerseText(*kjv, genesis, "1:1"), "In the beginning God created the heaven and the earth.");
    EXPECT_EQ(VerseText(*kjv, tables_[43], "11:35"), "Jesus wept.");
    auto web = OpenVersionDb(VersionDbPath(*Version("gnt")));
    EXPECT_EQ(VerseText(*web, genesis, "1:1"), "In the beginning, God created the heavens and the earth.");
    auto shen = OpenVersionDb(VersionDbPath(*Version("cunpshen")));
    // The ideographic space and 神 take two characters together, as 上帝 does, so a swap between the
    // two forms moves no mark.
    EXPECT_EQ(VerseText(*shen, genesis, "1:1"), "起初，\u3000神創造天地。");
    auto shenSimplified = OpenVersionDb(VersionDbPath(*Version("cunpshen"), true));
    EXPECT_EQ(VerseText(*shenSimplified, genesis, "1:1"), "起初，\u3000神创造天地。");
}

TEST_F(BuiltTexts, GodEditionStoresTheWordThatTheProgramSwapsAndSearches) {
    // cunpgod shows UI text 163 where its stored text has UI text 162, and a
    // search of cunpgod turns a typed 163 into 162 first: its databases hold
    // the 162 form, the same texts as cunpshen.
    auto strings = main_->OpenRecordset("string");
    // Seek looks in the index chosen here, so this must come before the loop.
    strings->SetIndex("code");
    // Slot 0 holds the traditional form and slot 1 the simplified one, so that the `simplified`
    // flag can serve as the index below.
    QString shenWord[2], godWord[2];
    for (const int code : {162, 163}) {
        strings->Seek("=", code);
        ASSERT_FALSE(strings->NoMatch()) << code;
        (code == 162 ? shenWord : godWord)[0] = strings->Fields("big5string").Text();
        (code == 162 ? shenWord : godWord)[1] = strings->Fields("gbstring").Text();
    }
    strings->Close();
    for (const bool simplified : {false, true}) {
        auto shen = OpenVersionDb(VersionDbPath(*Version("cunpshen"), simplified));
        auto god = OpenVersionDb(VersionDbPath(*Version("cunpgod"), simplified));
        const QString john316 = VerseText(*god, tables_[43], "3:16");
        // Both halves are needed: the stored verse opens with the 162 form, and the 163 form
        // appears nowhere in it.
        EXPECT_TRUE(john316.startsWith(shenWord[simplified])) << john316.toStdString();
        EXPECT_FALSE(john316.contains(godWord[simplified])) << john316.toStdString();
        for (const int book : {1, 19, 43, 46}) {
            // Column keeps the stored order, so the editions must agree row by row and not just in
            // the set of their texts.
            EXPECT_EQ(Column(*god, tables_[book], "content"), Column(*shen, tables_[book], "content")) << book;
            EXPECT_EQ(Column(*god, "P_" + tables_[book], "title"), Column(*shen, "P_" + tables_[book], "title")) << book;
        }
        EXPECT_EQ(Column(*god, "comment", "content"), Column(*shen, "comment", "content"));
    }
    auto god = OpenVersionDb(VersionDbPath(*Version("cunpgod")));
    QString shown = VerseText(*god, tables_[43], "3:2");
    // Makes the same swap by hand on the traditional text. replace() changes every occurrence, and
    // this verse has two.
    shown.replace(shenWord[0], godWord[0]);
    EXPECT_EQ(shown, "這人夜裏來見耶穌，說：「拉比，我們知道你是由上帝那裏來作師傅的；因為你所行的神蹟，若沒有上帝同在，無人能行。」");
}

TEST_F(BuiltTexts, EnglishTextsHoldNoLeftoverMarkup) {
    // Matches angle brackets, backslashes, the pilcrow sign (U+00B6), Strong's numbers, "lemma",
    // "morph=" and named entities such as "&amp;".
    static const QRegularExpression markup(R"([<>\\\x{00B6}]|strong:[HG]\d|lemma|morph=|&[a-z]+;)");
    for (const char* id : {"kjv", "gnt"}) {
        auto db = OpenVersionDb(VersionDbPath(*Version(id)));
        int verses = 0;
        for (int b = 1; b <= 66; ++b) {
            for (const auto& [chpver, verse] : ReadBook(*db, tables_[b])) {
                ++verses;
                EXPECT_FALSE(verse.content.contains(markup)) << id << " " << b << ":" << chpver.toStdString();
                // simplified() trims the ends and turns each run of white space into one blank, so
                // a text equal to its own result has neither.
                EXPECT_EQ(verse.content, verse.content.simplified()) << "blanks collapsed";
                EXPECT_FALSE(verse.content.isEmpty());
            }
        }
        // A floor rather than an exact count, as the two texts need not have the same verses:
        // "gnt" leaves out Luke 17:36.
        EXPECT_GT(verses, 31000) << id;
        for (const QString& note : Column(*db, "comment", "content"))
            EXPECT_FALSE(note.contains(markup)) << note.toStdString();
    }
}

TEST_F(BuiltTexts, WorldEnglishBibleHasFootnotesIntroductionsAndHeadings) {
    auto web = OpenVersionDb(VersionDbPath(*Version("gnt")));
    const QStringList intros = Column(*web, "Intro", "id");
    for (const char* book : {"01", "19", "43", "46"}) EXPECT_TRUE(intros.contains(book)) << book;
    auto paragraphs = web->OpenRecordset("P_" + tables_[19]);
    paragraphs->SetIndex("PrimaryKey");
    // Paragraph rows are keyed by chapter and verse with three digits each, so this is the
    // paragraph that opens Psalm 23.
    paragraphs->Seek("=", "023:001");
    ASSERT_FALSE(paragraphs->NoMatch());
    EXPECT_EQ(paragraphs->Fields("title").Text(), "A Psalm by David.");
    // Genesis opens with the book's title lines.
    paragraphs = web->OpenRecordset("P_" + tables_[1]);
    // The index belongs to the recordset, so the newly opened one needs its own before the Seek.
    paragraphs->SetIndex("PrimaryKey");
    paragraphs->Seek("=", "001:001");
    ASSERT_FALSE(paragraphs->NoMatch());
    // The line break in front requires at least one more title line, or an empty one, above
    // "Genesis".
    EXPECT_TRUE(paragraphs->Fields("title").Text().endsWith("\r\nGenesis"));
}

TEST_F(BuiltTexts, SampleOutlineCoversItsBooks) {
    auto rs = main_->OpenRecordset("outline_cunp");
    rs->SetIndex("PrimaryKey");
    for (const char* book : {"01", "19", "43", "46"}) {
        // Outlines are keyed by the book number in two digits, unlike the paragraph rows.
        rs->Seek("=", book);
        ASSERT_FALSE(rs->NoMatch()) << book;
        const QString outline = rs->Fields("content").Text();
        EXPECT_TRUE(outline.startsWith("<chp>")) << book;
        EXPECT_TRUE(outline.contains("</fr>")) << book;
    }
    rs->Seek("=", "43");
    // The text is compared whole, CR LF line ends included. Its three verse ranges, 1-21, 22-30
    // and 31-36, join without a gap and reach the last verse of John 3.
    EXPECT_EQ(rs->Fields("content").Text(),
              "<chp>3</chp>\r\n耶穌與尼哥底母（論重生）<fr>1-21</fr>\r\n施洗約翰為耶穌作見證<fr>22-30</fr>\r\n"
              "從天上來的<fr>31-36</fr>");
}

}  // namespace
