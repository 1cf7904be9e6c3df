// The verse and paragraph writers on a small English version: which rows of
// a range are written, rows of several verses, parts of verses, section
// titles, reference lines and the chapter walk over books.
#include "tests/export/ExportFixture.h"

#include "export/ExportBas.h"

#include <gtest/gtest.h>

namespace {

using databuilder::VersionText;
using fixture::FileLines;

// Genesis 3, 4, 5, 6, 13 and 50, Exodus 1, Obadiah (one chapter) and Jonah 1.
VersionText EdgeText() {
    VersionText text;
    auto& gen = text.books[1];
    gen.verses = {{3, "15-16", "a", ""}, {3, "17-18", "b", ""}, {3, "19", "c", ""},
                  {4, "1", "one.", ""}, {4, "2", "two.", ""}, {4, "3", "three.", ""},
                  {4, "4", "0123456789ABCDEFGHIJ", ""}, {4, "5", "five.", ""},
                  {5, "1", "a.", ""}, {5, "2-3", "bc.", ""}, {5, "4", "d.", ""},
                  {13, "1", "m", ""}, {50, "1", "z", ""}};
    gen.paragraphs = {{4, 1, "Title A", "1,2", ""}, {4, 2, "", "3,4:0-12", ""}, {4, 3, "Title B", "4:12-0,5", ""},
                      {4, 4, "", "4:3-10", ""}, {5, 1, "", "1,2-3", ""}, {5, 2, "", "4", ""},
                      {6, 1, "Lonely title", "9", ""}};
    text.books[2].verses = {{1, "1", "x", ""}};
    text.books[31].verses = {{1, "1", "o1", ""}, {1, "2", "o2", ""}};
    text.books[31].paragraphs = {{1, 1, "", "1,2", ""}};
    text.books[32].verses = {{1, "1", "j1", ""}, {1, "2", "j2", ""}};
    text.books[32].paragraphs = {{1, 1, "", "1,2", ""}};
    return text;
}

struct WriterCase {
    const char* name;
    QString item;
    QStringList lines;
};

void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class ExportWriters : public ::testing::TestWithParam<WriterCase> {
protected:
    void SetUp() override {
        if (!folder.Install(false)) GTEST_SKIP() << "the data set was not built";
        folder.WriteVersion("kjv.idx", EdgeText(), "VerseSum_kjv");
        ASSERT_TRUE(folder.Open());
    }
    fixture::ExportFolder folder;
};

TEST_P(ExportWriters, WriteTheRangeAsTheFileFormatGivesIt) {
    EXPECT_EQ(folder.Export({GetParam().item}), FileLines(GetParam().lines));
}

const QString kRef = QString(40, ' ') + "--Gen";

INSTANTIATE_TEST_SUITE_P(
    Ranges, ExportWriters,
    ::testing::Values(
        // A row of several verses is in when its last verse reaches the
        // range, and is written whole.
        WriterCase{"VerseRowsOfSeveralVerses", "kjv,verse,1:3:16,1:3:18",
                   {"Genesis 3:15-16  a", "Genesis 3:17-18  b", ""}},
        WriterCase{"VerseRowWrittenWhole", "kjv,verse,1:3:17", {"Genesis 3:17-18  b", ""}},
        // Chapter 3's rows are not chapter 13's.
        WriterCase{"VerseChapterIsNotAPrefix", "kjv,verse,1:3:19,1:3:25", {"Genesis 3:19  c", ""}},
        WriterCase{"VerseRangeOverTwoBooks", "kjv,verse,1:50:1,2:1:1", {"Genesis 50:1  z", "", "Exodus 1:1  x", ""}},
        WriterCase{"VerseBookOfOneChapter", "kjv,verse,31:1:1,31:1:2",
                   {"Obadiah 1:1  o1", "Obadiah 1:2  o2", ""}},
        // A paragraph beginning before the range loses its title; the parts
        // 4:0-12, 4:12-0 and 4:3-10 of verse 4; the reference after the
        // paragraph that reaches the range's end. English verse texts and
        // numbers stand one blank apart.
        WriterCase{"ParagraphPartsTitlesAndReference", "kjv,paragraph+titles+numbers,1:4:2,1:4:5",
                   {"2 two.", "", "3 three. 4 0123456789AB", "", "Title B", "CDEFGHIJ 5 five.", kRef + "4:2-5", "",
                    "3456789ABC", "", ""}},
        WriterCase{"ParagraphWithoutVerseNumbers", "kjv,paragraph+titles,1:4:1,1:4:2",
                   {"Title A", "one. two.", kRef + "4:1-2", "", ""}},
        WriterCase{"ParagraphReferenceOfOneVerse", "kjv,paragraph+titles+numbers,1:4:5",
                   {"5 five.", kRef + "4:5", "", ""}},
        // A row of verses 2-3 with the range ending at verse 2 is left out,
        // and the paragraph ends the range: its reference follows.
        WriterCase{"ParagraphEndsInARowBeyondTheRange", "kjv,paragraph+numbers,1:5:1,1:5:2",
                   {"1 a.", kRef + "5:1-2", "", ""}},
        WriterCase{"ParagraphRangeOverTwoChapters", "kjv,paragraph+numbers,1:4:5,1:5:2",
                   {"5 five.", kRef + "4:5-5", "", "", "1 a.", kRef + "5:1-2", "", ""}},
        // Over two books, the last chapter's reference runs from its verse 1
        // even when its number is the first chapter's.
        WriterCase{"ParagraphRangeOverTwoBooksOfTheSameChapterNumber", "kjv,paragraph+numbers,31:1:2,32:1:1",
                   {"2 o2", QString(40, ' ') + "--Obad1:2-2", "", "", "1 j1", QString(40, ' ') + "--Jonah1:1-1", "", ""}},
        // A title stands even when none of its paragraph's verses is found.
        WriterCase{"ParagraphTitleWithoutVerses", "kjv,paragraph+titles,1:6:1,1:6:9", {"Lonely title", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
