// Cutting a row into styled runs, the sign-list tests and the face of a code list.
#include "tests/panes/LayoutFixture.h"

#include "platform/CodePage.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

namespace {

// An expected run is its text, a slash and its codes joined by commas, so "/B" is an empty run
// that carries B.
struct CutCase {
    const char* name;
    QString text;
    std::vector<MarkEntry> marks;
    QStringList runs;  // "text/tags"
};

// CutRowIntoRuns leaves its result in the shared ParseBas state, numbered from 1, so it is copied
// out before the next cut. The row holds its mark count apart from Marks, so both are filled.
QStringList CutRuns(const QString& unicode, const std::vector<MarkEntry>& marks) {
    VerseEntry row;
    row.Text = codepage::ToProgramText(unicode);
    for (const MarkEntry& m : marks) row.Marks.push_back(m);
    row.MarkCount = int(marks.size());
    CutRowIntoRuns(row);
    QStringList runs;
    const ParseBasState& s = ParseBas();
    for (int i = 1; i <= s.RunCount; ++i) {
        runs << codepage::ToUnicode(s.RunTable[i].Text) + "/" + s.RunTable[i].Tags;
    }
    return runs;
}

class RunCutting : public ::testing::Test {
protected:
    LayoutPane pane_;
};

TEST_F(RunCutting, MarksCutTheTextIntoRunsCarryingEveryCoveringCode) {
    const CutCase cases[] = {
        {"no marks", "In the beginning", {}, {"In the beginning/"}},
        {"text before and after a mark", "abcdefgh", {{2, 3, "B"}}, {"ab/", "cde/B", "fgh/"}},
        {"mark from the first character", "abcdef", {{0, 2, "H1"}}, {"ab/H1", "cdef/"}},
        {"zero-length mark yields no run", "abcdef", {{2, 0, "B"}, {4, 1, "I"}}, {"ab/", "cd/", "e/I", "f/"}},
        {"two marks on the same characters", "abcdef", {{1, 2, "B"}, {1, 2, "T1"}}, {"a/", "bc/B,T1", "def/"}},
        {"overlapping marks", "abcdefgh", {{1, 4, "B"}, {3, 4, "I"}},
         {"a/", "bc/B", "de/B,I", "fg/I", "h/"}},
        {"mark inside a mark", "abcdefgh", {{0, 8, "L1"}, {2, 2, "SEARCH"}},
         {"ab/L1", "cd/L1,SEARCH", "efgh/L1"}},
        {"mark past the end of the text", "abcd", {{2, 5, "C1"}}, {"ab/", "cd/C1"}},
        {"mark wholly past the end", "ab", {{4, 2, "B"}}, {"ab/", "/B"}},
        {"Chinese text by characters", QString::fromUtf8("起初，神創造"), {{3, 1, "B"}},
         {QString::fromUtf8("起初，/"), QString::fromUtf8("神/B"), QString::fromUtf8("創造/")}},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(CutRuns(c.text, c.marks), c.runs) << c.name;
    }
}

// Counted in code units, start 3 would fall in the middle of the second character; counted in
// characters, it is X. The mark of length 3 further down covers characters 1 to 3, six code units.
TEST_F(RunCutting, PalvoCountsABytePairAsOneCharacterSoNoMarkSplitsIt) {
    pane_.SetEdition(2);
    // Two Chinese characters (four code units) and a letter: start 3 falls after the letter.
    EXPECT_EQ(CutRuns(QString::fromUtf8("神創aXY"), {{3, 1, "B"}}),
              QStringList({QString::fromUtf8("神創a/"), "X/B", "Y/"}));
    EXPECT_EQ(CutRuns(QString::fromUtf8("起初，神創造"), {{1, 3, "I"}}),
              QStringList({QString::fromUtf8("起/"), QString::fromUtf8("初，神/I"), QString::fromUtf8("創造/")}));
}

// Each mark covers the "a" of one pair and leaves the "b" bare, so 1500 marks must give 3000 runs.
TEST_F(RunCutting, RowsWithMoreThanFiveHundredMarksAndAThousandRunsAreCutWhole) {
    QString text;
    std::vector<MarkEntry> marks;
    for (int i = 0; i < 1500; ++i) {
        text += "ab";
        marks.push_back({2 * i, 1, i % 2 ? "B" : "I"});
    }
    const QStringList runs = CutRuns(text, marks);
    ASSERT_EQ(runs.size(), 3000);
    EXPECT_EQ(runs.first(), "a/I");
    EXPECT_EQ(runs.last(), "b/");
    EXPECT_EQ(ParseBas().TagMarkCount, 1500);
}

// A run holds at most 9999 characters, so 12000 split into 9999 and 2001, both with B. The 2 added
// to the size is for "/B".
TEST_F(RunCutting, MarksLongerThanTheRunLimitGiveSeveralRunsOfTheSameCodes) {
    const QString text(12000, 'x');
    const QStringList runs = CutRuns(text, {{0, 12000, "B"}});
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].size(), 9999 + 2);
    EXPECT_TRUE(runs[1].endsWith("/B"));
}

// Marks that the loaders never write but damaged data can hold: cutting
// still ends and loses no character.
TEST_F(RunCutting, NegativeOrUnsortedMarksStillEndWithEveryCharacterKept) {
    const CutCase cases[] = {
        {"negative length", "abcdef", {{0, -3, "B"}}, {"abcdef/"}},
        {"start before the text", "abcdef", {{-2, 4, "B"}}, {"ab/B", "cdef/"}},
        {"marks out of order", "abcdef", {{4, 1, "I"}, {1, 1, "B"}}, {"a/", "b/B", "cd/", "e/I", "f/"}},
        {"huge length past the end", "ab", {{1, 2000000000, "C9"}}, {"a/", "b/C9", "/C9"}},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(CutRuns(c.text, c.marks), c.runs) << c.name;
        // Bounds the work on the huge length: cut to its end in runs of 9999, a mark of 2000000000
        // would give some 200000 empty runs.
        EXPECT_LT(ParseBas().RunCount, 10) << c.name;
    }
}

// A match returns -1 and a miss 0. The three functions read separate lists, so a sign known to
// IsHzSign can be unknown to IsRhzSign, and the whole text is compared with case respected.
TEST_F(RunCutting, SignListsMatchWholeTextsExactlyAndAnEmptyListNever) {
    TextTables().HanziSigns = {QString::fromUtf8("，"), QString::fromUtf8("「")};
    TextTables().RHanziSigns = {QString::fromUtf8("」")};
    TextTables().PinyinSigns = {"a", "ng"};
    EXPECT_EQ(IsHzSign(QString::fromUtf8("，")), -1);
    EXPECT_EQ(IsHzSign(QString::fromUtf8("「")), -1);
    EXPECT_EQ(IsHzSign(QString::fromUtf8("，，")), 0);
    EXPECT_EQ(IsHzSign(""), 0);
    EXPECT_EQ(IsRhzSign(QString::fromUtf8("」")), -1);
    EXPECT_EQ(IsRhzSign(QString::fromUtf8("「")), 0);
    EXPECT_EQ(IsPySign("ng"), -1);
    EXPECT_EQ(IsPySign("NG"), 0);
    EXPECT_EQ(IsPySign("n"), 0);
    TextTables().PinyinSigns.clear();
    EXPECT_EQ(IsPySign("a"), 0);
}

TEST_F(RunCutting, WordFontFollowsTheCodesWithoutMovingTheCursor) {
    pane_.SetFonts("verdana", 22);
    const WindowRec& r = pane_.Rec();
    struct FaceCase {
        QString tags;
        platform::HFONT face;
    };
    const FaceCase cases[] = {
        {"", r.FontNormal},         {"SEARCH", r.FontNormal},     {"T12", r.FontNormal},
        {"B", r.FontBold},          {"H1", r.FontBold},           {"L1", r.FontBold},
        {"L2", r.FontBold},         {"L0", r.FontNormal},         {"K1", r.FontNormal},
        {"I", r.FontBoldItalic},    {"B,I", r.FontBoldItalic},    {"INOTB", r.FontItalic},
        {"VERSE", r.FontSmall},     {"VERSE,B", r.FontSmall},     {"C12", r.FontArial},
        {"VERSE,C3", r.FontArial},  {"C3,VERSE", r.FontSmall},    {"SEARCH,I", r.FontBoldItalic},
    };
    ParseBas().CurX = 77;
    for (const FaceCase& c : cases) EXPECT_EQ(GetWordFont(1, c.tags), c.face) << c.tags.toStdString();
    EXPECT_EQ(ParseBas().CurX, 77);
}

}  // namespace
