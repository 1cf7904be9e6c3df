// Each writer on the built data, compared byte for byte with the file it must
// write: a few KJV verses over a chapter end, WEB paragraphs with titles and
// verse numbers over a chapter end and with a title of several lines, the
// Chinese sample's Psalm 23 by paragraph and the "cunpgod" text in both
// editions, how a paragraph's verses are joined in English and in Chinese,
// notes, an introduction and footnotes.
#include "tests/export/ExportFixture.h"

#include "export/ExportBas.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using fixture::FileLines;

// Every case in both editions: the same bytes, UTF-8 without a byte-order mark.
class ExportGolden : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!folder.Install(true)) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(folder.Open(Palvo()));
    }
    bool Palvo() const { return GetParam(); }
    fixture::ExportFolder folder;
};

TEST_P(ExportGolden, KjvVerseByVerseOverAChapterEnd) {
    EXPECT_EQ(folder.Export({"kjv,scripture,43:3:35,43:4:1"}),
              FileLines({"John 3:35  The Father loveth the Son, and hath given all things into his hand.",
                         "John 3:36  He that believeth on the Son hath everlasting life: and he that believeth "
                         "not the Son shall not see life; but the wrath of God abideth on him.",
                         "",
                         "John 4:1  When therefore the Lord knew how the Pharisees had heard that Jesus made and "
                         "baptized more disciples than John,",
                         ""}));
    EXPECT_TRUE(ExportBas().RunFailures.isEmpty());
}

TEST_P(ExportGolden, WebByParagraphWithTitlesAndVerseNumbersOverAChapterEnd) {
    // Psalm 2's last paragraph begins before the range: no title; it ends the
    // chapter, so its reference follows. Psalm 3 begins with its title.
    EXPECT_EQ(folder.Export({"gnt,paragraph+titles+numbers,19:2:11,19:3:2"}),
              FileLines({"11 Serve Yahweh with fear, and rejoice with trembling. 12 Give sincere homage to the Son, "
                         "lest he be angry, and you perish on the way, for his wrath will soon be kindled. Blessed "
                         "are all those who take refuge in him.",
                         QString(40, ' ') + "--Ps2:11-12",
                         "",
                         "",
                         "A Psalm by David, when he fled from Absalom his son.",
                         "1 Yahweh, how my adversaries have increased! Many are those who rise up against me. 2 Many "
                         "there are who say of my soul, \u201cThere is no help for him in God.\u201d Selah.",
                         QString(40, ' ') + "--Ps3:1-2",
                         "",
                         ""}));
}

TEST_P(ExportGolden, WebTitleOfSeveralLinesWithoutVerseNumbers) {
    EXPECT_EQ(folder.Export({"gnt,paragraph+titles,1:1:1,1:1:2"}),
              FileLines({"The First Book of Moses,", "Commonly Called", "Genesis",
                         "In the beginning, God created the heavens and the earth. The earth was formless and "
                         "empty. Darkness was on the surface of the deep and God\u2019s Spirit was hovering over "
                         "the surface of the waters.",
                         QString(40, ' ') + "--Gen1:1-2", "", ""}));
}

TEST_P(ExportGolden, ChinesePsalmByParagraphAndTheCunpgodText) {
    const QByteArray bytes = folder.Export({"cunpshen,paragraph+titles+numbers,19:23:1,19:23:6",
                                            "cunpgod,verse,1:1:1,1:1:3"});
    // The psalm's title stands as part of verse 1: no number before it, the
    // number 1 before the verse's later part.
    EXPECT_EQ(bytes, FileLines({"耶和華是我的牧者",
                                "大衛的詩。",
                                "",
                                "1耶和華是我的牧者，我必不致缺乏。2他使我躺臥在青草地上，領我在可安歇的水邊。"
                                "3他使我的靈魂甦醒，為自己的名引導我走義路。",
                                "",
                                "4我雖然行過死蔭的幽谷，也不怕遭害，因為你與我同在；你的杖，你的竿，都安慰我。",
                                "",
                                "5在我敵人面前，你為我擺設筵席；你用油膏了我的頭，使我的福杯滿溢。"
                                "6我一生一世必有恩惠慈愛隨着我；我且要住在耶和華的殿中，直到永遠。",
                                QString(40, ' ') + "——诗23:1-6",
                                "",
                                "",
                                "",
                                "创1:1  起初，上帝創造天地。",
                                "创1:2  地是空虛混沌，淵面黑暗；上帝的靈運行在水面上。",
                                "创1:3  上帝說：「要有光」，就有了光。",
                                ""}));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

// A paragraph's verses joined as their language reads: an English verse (or
// verse number) stands one blank from the next, Chinese ones run on without
// one. The reference line stays as it is.
struct JoinCase {
    const char* name;
    QString item;
    QString paragraph;  // the paragraph line the item writes
    QString reference;  // its reference line, after the 40 blanks
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class ParagraphJoins : public ::testing::TestWithParam<std::tuple<JoinCase, bool>> {
protected:
    void SetUp() override {
        if (!folder.Install(true)) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(folder.Open(std::get<1>(GetParam())));
    }
    fixture::ExportFolder folder;
};

TEST_P(ParagraphJoins, VersesStandApartInEnglishAndRunOnInChinese) {
    const JoinCase& c = std::get<0>(GetParam());
    // As text, so that a failure shows where the verses meet.
    EXPECT_EQ(folder.Export({c.item}).toStdString(),
              FileLines({c.paragraph, QString(40, ' ') + c.reference, "", ""}).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ParagraphJoins,
    ::testing::Combine(
        ::testing::Values(
            JoinCase{"KjvVerses", "kjv,paragraph,43:3:14,43:3:15",
                     "And as Moses lifted up the serpent in the wilderness, even so must the Son of man be lifted "
                     "up: That whosoever believeth in him should not perish, but have eternal life.",
                     "--John3:14-15"},
            JoinCase{"KjvVersesWithNumbers", "kjv,paragraph+numbers,43:3:16,43:3:17",
                     "16 For God so loved the world, that he gave his only begotten Son, that whosoever believeth "
                     "in him should not perish, but have everlasting life. 17 For God sent not his Son into the "
                     "world to condemn the world; but that the world through him might be saved.",
                     "--John3:16-17"},
            JoinCase{"WebVerses", "gnt,paragraph,43:3:17,43:3:18",
                     "For God didn\u2019t send his Son into the world to judge the world, but that the world should be "
                     "saved through him. He who believes in him is not judged. He who doesn\u2019t believe has been "
                     "judged already, because he has not believed in the name of the only born Son of God.",
                     "--John3:17-18"},
            JoinCase{"WebVersesWithNumbers", "gnt,paragraph+numbers,43:3:14,43:3:15",
                     "14 As Moses lifted up the serpent in the wilderness, even so must the Son of Man be lifted "
                     "up, 15 that whoever believes in him should not perish, but have eternal life.",
                     "--John3:14-15"},
            JoinCase{"ChineseVerses", "cunpshen,paragraph,43:3:16,43:3:17",
                     "\u3000神愛世人，甚至將他的獨生子賜給他們，叫一切信他的，不至滅亡，反得永生。"
                     "因為\u3000神差他的兒子降世，不是要定世人的罪，乃是要叫世人因他得救。",
                     "——约3:16-17"},
            JoinCase{"ChineseVersesWithNumbers", "cunpshen,paragraph+numbers,43:3:16,43:3:17",
                     "16\u3000神愛世人，甚至將他的獨生子賜給他們，叫一切信他的，不至滅亡，反得永生。"
                     "17因為\u3000神差他的兒子降世，不是要定世人的罪，乃是要叫世人因他得救。",
                     "——约3:16-17"}),
        ::testing::Values(false, true)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Palvo" : "Ketrin");
    });

void AddNote(const QString& id, const QString& version, const QString& date, const QString& content) {
    auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
    rs->AddNew();
    rs->Fields("id") = id;
    rs->Fields("version") = version;
    rs->Fields("nature") = "BIBLE";
    rs->Fields("volume") = 43;
    rs->Fields("chapter") = 3;
    rs->Fields("status") = 1;
    rs->Fields("date") = date;
    rs->Fields("content") = content;
    rs->Update();
    rs->Close();
}

// Every note of the version, whatever the range, in the order of its date
// and time (the day is written first); blank notes are passed over; the
// item after a verse item begins with its empty line.
TEST_P(ExportGolden, NotesOfAVersionInDateOrder) {
    AddNote("000001", "kjv", "02/01/2026 09:30", "First note\r\nsecond line");
    AddNote("000002", "kjv", "01/02/2026 08:00", "  February note  ");
    AddNote("000003", "kjv", "15/01/2026 10:00", "   ");
    AddNote("000004", "gnt", "01/01/2026 00:00", "another version's note");
    AddNote("000005", "kjv", "02/01/2025 23:59", "last year");
    EXPECT_EQ(folder.Export({"kjv,verse,43:3:16", "kjv,notes"}),
              FileLines({"John 3:16  For God so loved the world, that he gave his only begotten Son, that "
                         "whosoever believeth in him should not perish, but have everlasting life.",
                         "", "",
                         "02/01/2025 23:59", "", "last year",
                         "02/01/2026 09:30", "", "First note", "second line",
                         "01/02/2026 08:00", "", "February note"}));
}

TEST_P(ExportGolden, IntroductionOfABook) {
    EXPECT_EQ(folder.Export({"gnt,intro,1:3:5"}),
              FileLines({"Genesis", "", "Genesis",
                         "The book of beginnings: the creation of the world, the first people, the flood, and the "
                         "fathers of Israel.",
                         "Outline", "1. Creation (1:1-2:3)", "a. The six days and the day of rest",
                         "2. The first people and their fall (2:4-5:32)", "3. Noah and the flood (6:1-11:32)",
                         "4. Abraham, Isaac, Jacob and Joseph (12:1-50:26)",
                         "Note: this introduction belongs to the data set, not to the translation.", ""}));
}

TEST_P(ExportGolden, FootnotesChapterByChapter) {
    // Palvo holds text in the GBK code page, which lacks the polytonic Greek
    // letters: they reach it, and its file, as "?".
    const QString alphaPsili = Palvo() ? "?" : "\u1f04";
    const QString upsilonPerispomeni = Palvo() ? "?" : "\u1fe6";
    EXPECT_EQ(folder.Export({"gnt,footnotes,43:3:1,43:4:1"}),
              FileLines({"John", "", "Chapter 3", "",
                         "3:3 The word translated \u201canew\u201d here and in John 3:7 (" + alphaPsili + "\u03bd\u03c9\u03b8\u03b5\u03bd) "
                         "also means \u201cagain\u201d and \u201cfrom above\u201d.",
                         "3:8 The same Greek word (\u03c0\u03bd\u03b5" + upsilonPerispomeni + "\u03bc\u03b1) means wind, breath, and spirit.",
                         "3:16 The phrase \u201conly born\u201d is from the Greek word \u201c\u03bc\u03bf\u03bd\u03bf\u03b3\u03b5\u03bd\u03b7\u201d, "
                         "which is sometimes translated \u201conly begotten\u201d or \u201cone and only\u201d.",
                         "3:36 The same word can be translated \u201cdisobeys\u201d or \u201cdisbelieves\u201d in this context.",
                         "", "Chapter 4", "", "4:6 noon",
                         "4:25 \u201cMessiah\u201d (Hebrew) and \u201cChrist\u201d (Greek) both mean \u201cAnointed One\u201d.",
                         "4:52 1:00 p.m.", ""}));
}

INSTANTIATE_TEST_SUITE_P(Editions, ExportGolden, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palvo" : "Ketrin"; });

}  // namespace
