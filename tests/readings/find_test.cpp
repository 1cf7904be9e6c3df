// Finding the first voiced unit at a line or word of the playing pane, and the
// line a unit stands on, over a small laid-out pane.
#include "panes/WindowBas.h"
#include "phonetics/SoundBas.h"
#include "phonetics/SoundFind.h"

#include <gtest/gtest.h>

namespace {

// Four lines of two words each. Word 1 is a verse number pointing at the unit
// the next word makes; lines 4's words made no unit.
//   line 1: w1 (verse) -> 1, w2 -> units 1 "In" (voiced), 2 " ", 3 "the" (voiced)
//   line 2: w3 -> 4 "beginning" (voiced), w4 -> 5 ","
//   line 3: w5 -> 6 "God" (not voiced: the list ran out), w6 -> 7 "created" (not voiced)
//   line 4: w7, w8 -> no units
class FindVoiced : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowBasForTests();
        ResetSoundBasForTests();
        WindowBas().WinCount = 1;
        SoundBas().SoundPane = 1;
        WindowRec& r = PaneAt(1);
        r.Nature = "BIBLE";
        r.LineCount = 4;
        r.Lines.assign(5, LineEntry());
        for (int l = 1; l <= 4; ++l) r.Lines[size_t(l)] = {2 * l - 1, 2 * l, 0};
        r.WordCount = 8;
        r.Words.assign(9, WordEntry());
        const int first[] = {0, 1, 1, 4, 5, 6, 7, 0, 0};
        for (int w = 1; w <= 8; ++w) r.Words[size_t(w)].FirstSoundUnit = first[w];
        r.Words[1].Tags = "VERSE";
        struct U { const char* word; int source; qint32 start; int punct; };
        const U units[] = {{"In", 2, 10, 0}, {" ", 2, 0, -1}, {"the", 2, 20, 0}, {"beginning", 3, 30, 0},
                           {",", 4, 0, -1},  {"God", 5, 0, 0},  {"created", 6, 0, 0}};
        r.SoundUnits.assign(1, SoundUnit());
        for (const U& u : units) {
            SoundUnit s;
            s.Word = s.Upper = u.word;
            s.Source = u.source;
            s.StartPos = u.start;
            s.EndPos = u.start ? u.start + 5 : 0;
            s.Punct = u.punct;
            r.SoundUnits.push_back(s);
        }
        r.SoundUnitCount = 7;
    }
    void TearDown() override {
        ResetWindowBasForTests();
        ResetSoundBasForTests();
    }
};

TEST_F(FindVoiced, FromALineOrAWordAsTheLayoutAsks) {
    struct Case { int paragraph; qint32 line, word; int unit; };
    const Case cases[] = {
        {0, 1, 0, 1},   // the verse number's word points at the first unit
        {0, 2, 0, 4},
        {0, 3, 0, 1},   // nothing voiced from line 3 on: once more from unit 1
        {0, 4, 0, 1},   // no word with units from line 4 on: wraps to line 1
        {0, 2, 4, 4},   // verse layout: the word is not looked at
        {-1, 1, 3, 4},  // paragraph layout: from the word
        {-1, 1, 4, 0},  // from its unit on nothing is voiced, and the word form does not wrap
        {-1, 1, 7, 1},  // words without units up to the last: from unit 0 on
        {-1, 2, 0, 4},  // paragraph layout without a word: the line form
    };
    for (const Case& c : cases) {
        PaneAt(1).ParaghFlag = c.paragraph;
        EXPECT_EQ(FindVoicedUnitBible(c.line, c.word), c.unit)
            << "paragraph " << c.paragraph << " line " << c.line << " word " << c.word;
    }
}

TEST_F(FindVoiced, NoVoicedUnitGivesZeroWithoutWrappingFromLineOne) {
    WindowRec& r = PaneAt(1);
    for (SoundUnit& u : r.SoundUnits) u.StartPos = 0;
    EXPECT_EQ(FindVoicedUnitBible(1, 0), 0);
    EXPECT_EQ(FindVoicedUnitBible(3, 0), 0);
}

// The searches take their point by value: a pane field handed to them (the
// verse pointer, the first drawn line) keeps its value even when the search
// wraps to the top of the chapter.
TEST_F(FindVoiced, TheCallersLineIsNeverWrittenBack) {
    WindowRec& r = PaneAt(1);
    r.CurVerseLine = 4;
    r.FirstDrawnLine = 4;
    EXPECT_EQ(FindVoicedUnitBible(r.CurVerseLine, 0), 1);
    EXPECT_EQ(FindVoicedUnitBible(r.FirstDrawnLine, 0), 1);
    EXPECT_EQ(r.CurVerseLine, 4);
    EXPECT_EQ(r.FirstDrawnLine, 4);
}

TEST_F(FindVoiced, TheLineOfAUnitIsTheLineOfItsWord) {
    struct Case { int unit; qint32 line; };
    for (const Case c : {Case{1, 1}, Case{3, 1}, Case{4, 2}, Case{5, 2}, Case{7, 3}, Case{0, 0}, Case{8, 0}})
        EXPECT_EQ(GetSoundUnitLine(1, c.unit), c.line) << c.unit;
    PaneAt(1).Nature = "INTRO";
    EXPECT_EQ(GetSoundUnitLine(1, 1), 0);
    EXPECT_EQ(GetSoundUnitLine(2, 1), 0) << "a position not shown";
}

// A phonetic pane: cells on phonetic lines 1 and 3 (characters on 2 and 4).
TEST_F(FindVoiced, PhoneticPanesSearchByCell) {
    WindowRec& r = PaneAt(1);
    r.Nature = "PINYIN";
    r.ParaghFlag = 0;
    r.RowCount = 2;
    r.Rows.assign(3, VerseEntry());
    r.Rows[1].FirstLine = 1, r.Rows[1].LastLine = 2, r.Rows[1].FirstCell = 1, r.Rows[1].LastCell = 2;
    r.Rows[2].FirstLine = 3, r.Rows[2].LastLine = 4, r.Rows[2].FirstCell = 3, r.Rows[2].LastCell = 4;
    r.CellCount = 4;
    r.Cells.assign(5, PinyinCellRec());
    const int firstUnit[] = {0, 0, 1, 4, 6};  // cell 1 (a verse number) made no unit
    for (int c = 1; c <= 4; ++c) {
        r.Cells[size_t(c)].FirstSoundUnit = firstUnit[c];
        r.Cells[size_t(c)].PhoneticLine = c <= 2 ? 1 : 3;
        r.Cells[size_t(c)].CharLine = c <= 2 ? 2 : 4;
    }
    struct Case { qint32 line; int unit; };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 4}, Case{4, 4}, Case{5, 0}})
        EXPECT_EQ(FindVoicedUnitPinyin(c.line, 0), c.unit) << c.line;
    // Nothing voiced from cell 4 on: back to cell 1 once.
    EXPECT_EQ(r.Cells[4].FirstSoundUnit, 6);
    r.SoundUnits[6].StartPos = 0;
    r.SoundUnits[4].StartPos = 0;
    EXPECT_EQ(FindVoicedUnitPinyin(3, 0), 1);
    for (SoundUnit& u : r.SoundUnits) u.StartPos = 0;
    EXPECT_EQ(FindVoicedUnitPinyin(3, 0), 0);
    // Paragraph layout: the cell of the word, no wrap.
    r.ParaghFlag = -1;
    r.SoundUnits[1].StartPos = 10;
    r.Words[2].CellIndex = 3;
    EXPECT_EQ(FindVoicedUnitPinyin(1, 2), 0);
    EXPECT_EQ(FindVoicedUnitPinyin(1, 0), 1);
    EXPECT_EQ(GetSoundUnitLine(1, 4), 3) << "unit 4 came from cell 3, on phonetic line 3";
}

}  // namespace
