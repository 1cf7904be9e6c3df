// The phonetic text of a "PINYIN" or "ZHUYIN" pane's rows, as the chapter
// loaders read it from the phonetic database: each verse's pinyin, in the
// paragraph layout the pinyin of each verse part after its verse number, and
// each heading line's pinyin.
#include "tests/loaders/LoaderFixture.h"

#include "phonetics/PinyinBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"
#include "startup/TextTables.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace loaders_test;

namespace {

// Only fills the first of the two databases the fixture is given: the panes here open the Chinese
// one.
databuilder::VersionText PhoneticEnglishText() {
    databuilder::VersionText text;
    text.books[1].verses = {{1, "1", "In the beginning.", ""}};
    return text;
}

databuilder::VersionText PhoneticChineseText() {
    databuilder::VersionText text;
    auto& gen = text.books[1];
    gen.verses = {
        {1, "1", "起初，神創造天地。", "0,2,B"},
        {1, "2", "地是空虛混沌。", ""},
        {1, "3", "神說：要有光。", ""},
    };
    // Verse 2 is cut after 地是空, in the middle of its text, so its pinyin has to be cut there too.
    gen.paragraphs = {
        {1, 1, "創造\r\n天地", "1,2:0-3", ""},
        {1, 2, "", "2:3-0,3", ""},
    };
    return text;
}

// "py.dll" of the test: the pinyin of Genesis 1:1 and 1:2 (1:3 has none) and
// of the first heading's two lines.
class PhoneticDb {
public:
    // Verses are keyed by chapter and verse in a table named for the book, headings by padded
    // book, chapter and paragraph numbers in the table "title". The file is created with the
    // password that OpenPhonetics passes when it opens it.
    PhoneticDb() {
        path_ = dir_.filePath("py.dll");
        auto db = dao::CreateDatabase(path_, "loader12");
        db->CreateTable("bk1", {{"chpver", dao::FieldType::Text}, {"content", dao::FieldType::Memo}});
        auto verses = db->OpenRecordset("bk1");
        const std::pair<const char*, const char*> rows[] = {
            {"1:1", "qi3 chu1, shen2 chuang4 zao4 tian1 di4."},
            {"1:2", "di4 shi4 kong1 xu1 hun4 dun4."},
        };
        for (const auto& [key, pinyin] : rows) {
            verses->AddNew();
            verses->Fields("chpver") = QString(key);
            verses->Fields("content") = QString(pinyin);
            verses->Update();
        }
        verses->Close();
        db->CreateIndex("bk1", dao::IndexDef{"PrimaryKey", {"chpver"}, true});
        db->CreateTable("title", {{"chpver", dao::FieldType::Text}, {"pinyin", dao::FieldType::Memo}});
        auto titles = db->OpenRecordset("title");
        titles->AddNew();
        titles->Fields("chpver") = QString("01:001:001");
        // One record holds the pinyin of both heading lines, parted by the same break as the
        // title, so each line of one belongs to the line at the same place in the other.
        titles->Fields("pinyin") = QString("chuang4 zao4\r\ntian1 di4");
        titles->Update();
        titles->Close();
        db->CreateIndex("title", dao::IndexDef{"PrimaryKey", {"chpver"}, true});
        db->Close();
    }
    const QString& Path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

class PhoneticLoader : public TwoVersionSuite<PhoneticEnglishText, PhoneticChineseText> {
protected:
    // The phonetic database is not opened here: a test that needs it calls OpenPhonetics.
    void SetUp() override {
        TwoVersionSuite::SetUp();
        ResetPinyinBasForTests();
        InitPinyinTable();
    }
    // Closes the database while phonetic_ still exists, because that member's temporary folder is
    // removed, with the file in it, when the fixture is destroyed.
    void TearDown() override {
        if (PinyinBas().PyDb) PinyinBas().PyDb->Close();
        ResetPinyinBasForTests();
        TwoVersionSuite::TearDown();
    }
    void OpenPhonetics() {
        PinyinBas().PyDb = dao::OpenDatabase(phonetic_.Path(), true, true, ";pwd=loader12");
        PinyinBas().PyDbOpen = -1;
    }
    // The flag and the loader have to agree on the layout, so both follow from one argument. Book
    // and chapter stay at the defaults of PaneSpec.
    static WindowRec& Load(const QString& nature, bool paragraph) {
        ClosePane();
        PaneSpec spec;
        spec.dbPath = chinese_->Path();
        spec.version = 3;  // cunpshen
        spec.nature = nature;
        WindowRec& r = OpenPane(spec);
        r.ParaghFlag = paragraph ? -1 : 0;
        r.LabelWidth = 30;
        if (paragraph) LoadChapterParagraphs();
        else LoadChapterVerses();
        return r;
    }
    // Rows as "RowId|Text|Phonetic".
    static QStringList Rows(const WindowRec& r) {
        QStringList out;
        for (int i = 1; i <= r.RowCount; ++i)
            out << r.Rows[i].RowId + "|" + codepage::ToUnicode(r.Rows[i].Text) + "|" + r.Rows[i].Phonetic;
        return out;
    }
    PhoneticDb phonetic_;
};

TEST_P(PhoneticLoader, ParagraphRowsCarryTheirVersePartsPinyinAndHeadingsTheirLines) {
    OpenPhonetics();
    for (const char* nature : {"PINYIN", "ZHUYIN"}) {
        const WindowRec& r = Load(nature, true);
        // Pinyin is cut by syllables, one to a Chinese character, with punctuation not counted:
        // the first three characters of verse 2 take "di4 shi4 kong1", and the second part keeps
        // the space before "xu1", so the two parts together give the verse's whole pinyin. A
        // number comes as a ver tag only where the part prints it, and verse 3, which has no
        // pinyin, leaves just the tag. A ZHUYIN pane's rows hold the same pinyin.
        EXPECT_EQ(Rows(r), (QStringList{
                               "T001:001:1|創造|chuang4 zao4",
                               "T001:001:2|天地|tian1 di4",
                               "P001:001|1起初，神創造天地。2地是空|"
                               "<ver>1</ver>qi3 chu1, shen2 chuang4 zao4 tian1 di4.<ver>2</ver>di4 shi4 kong1",
                               "P001:002|虛混沌。3神說：要有光。| xu1 hun4 dun4.<ver>3</ver>",
                           }))
            << nature;
        EXPECT_TRUE(LaidOut(r)) << nature;
    }
}

TEST_P(PhoneticLoader, VerseRowsCarryTheirPinyinAndAVerseWithoutItNone) {
    OpenPhonetics();
    const WindowRec& r = Load("PINYIN", false);
    // Verse rows carry no ver tags; a verse missing from the phonetic table gets an empty string
    // and still shows its text.
    EXPECT_EQ(Rows(r), (QStringList{
                           "1:1|起初，神創造天地。|qi3 chu1, shen2 chuang4 zao4 tian1 di4.",
                           "1:2|地是空虛混沌。|di4 shi4 kong1 xu1 hun4 dun4.",
                           "1:3|神說：要有光。|",
                       }));
}

// Without the phonetic database a phonetic pane's rows hold only their verse
// numbers, so that the characters still show under them.
TEST_P(PhoneticLoader, OtherKindsAndAMissingPhoneticDatabaseLeaveNoPinyin) {
    struct Case { const char* nature; bool open; };
    // The order matters: the first case opens the database, the second closes and drops it, and
    // the third finds it gone. Nothing in this loop sets PyDbOpen back from -1, so it is PyDb that
    // tells the cases apart.
    for (const Case& c : {Case{"BIBLE", true}, Case{"PINYIN", false}, Case{"ZHUYIN", false}}) {
        if (c.open && !PinyinBas().PyDb) OpenPhonetics();
        if (!c.open && PinyinBas().PyDb) {
            PinyinBas().PyDb->Close();
            PinyinBas().PyDb.reset();
        }
        for (bool paragraph : {false, true}) {
            const WindowRec& r = Load(c.nature, paragraph);
            // Without a row the loop below would pass unchecked, and the last check would read
            // entry 0.
            ASSERT_GT(r.RowCount, 0);
            for (int i = 1; i <= r.RowCount; ++i) {
                QString phonetic = r.Rows[i].Phonetic;
                // Verse number tags are allowed in phonetic panes and are taken out first; a BIBLE
                // pane must not have even those.
                if (QString(c.nature) != "BIBLE") phonetic.remove(QRegularExpression("<ver>[0-9]+</ver>"));
                EXPECT_EQ(phonetic, QString()) << c.nature << " row " << i;
            }
            EXPECT_TRUE(codepage::ToUnicode(r.Rows[r.RowCount].Text).endsWith(QString::fromUtf8("要有光。")))
                << c.nature << " " << codepage::ToUnicode(r.Rows[r.RowCount].Text).toStdString();
        }
    }
}

TEST_P(PhoneticLoader, ABookThePhoneticDatabaseLacksLoadsWithoutPhoneticText) {
    OpenPhonetics();
    ClosePane();
    PaneSpec spec;
    spec.dbPath = chinese_->Path();
    spec.version = 3;
    spec.nature = "PINYIN";
    spec.book = 2;  // no table "bk2" in the phonetic database
    WindowRec& r = OpenPane(spec);
    // PhoneticChineseText gives book 2 no verses either, so the test asks only that both loaders,
    // run in turn on the same pane, return without throwing.
    r.ParaghFlag = -1;
    EXPECT_NO_THROW(LoadChapterParagraphs());
    EXPECT_NO_THROW(LoadChapterVerses());
}

INSTANTIATE_TEST_SUITE_P(Editions, PhoneticLoader, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Ketrin" : "Palvo"; });

}  // namespace
