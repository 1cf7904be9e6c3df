// Laying out a whole pane: row starts, verse labels, indents, the scroll
// state, the verse pointer and the re-wrap after a size change.
#include "tests/panes/LayoutFixture.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"

#include <gtest/gtest.h>

namespace {

// English pane in a monospace face: Latin characters are cw, a Chinese cell cc.
class PaneLayout : public ::testing::Test {
protected:
    void SetUp() override {
        pane_.SetFonts("DejaVu Sans Mono", 20);
        cw_ = pane_.Measure("M", pane_.Rec().FontNormal);
        cc_ = pane_.Rec().CellWidth;
        // Bold and normal characters must be equally wide here: the tests add up label and text
        // widths in cw_, though list labels are set in the bold face.
        ASSERT_EQ(pane_.Measure("L1 ", pane_.Rec().FontBold), 3 * cw_);
        pane_.SetTextWidth(10 * cw_);
    }
    WindowRec& Rec() { return pane_.Rec(); }
    // x of each line's first piece.
    std::vector<int> LineStarts() {
        std::vector<int> xs;
        for (qint32 l = 1; l <= Rec().LineCount; ++l) xs.push_back(Rec().Words[Rec().Lines[l].FirstWord].X);
        return xs;
    }
    void AddRows(int count, const QString& text) {
        // Row v carries label v, so tests can use a verse number directly as an index into Rows.
        for (int v = 1; v <= count; ++v) pane_.AddRow(text, QString::number(v), QString("3:%1").arg(v));
    }
    LayoutPane pane_;
    int cw_ = 0;
    int cc_ = 0;
};

// An empty text still takes a line of its own, so the row has a valid first and last line. Its
// verse number is not shown: the single piece has neither text nor the VERSE code, although the
// row was given label 2.
TEST_F(PaneLayout, AnEmptyRowIsOneLineWithOneEmptyPieceAndNoLabel) {
    Rec().LabelWidth = 3 * cw_;
    pane_.AddRow("aa", "1", "3:1");
    pane_.AddRow("", "2", "3:2");
    pane_.AddRow("bb", "3", "3:3");
    pane_.Layout();
    ASSERT_EQ(pane_.Lines(), QStringList({"1|aa", "", "3|bb"}));
    const LineEntry& empty = Rec().Lines[2];
    EXPECT_EQ(empty.FirstWord, empty.LastWord);
    EXPECT_EQ(Rec().Words[empty.FirstWord].Text, "");
    EXPECT_EQ(Rec().Words[empty.FirstWord].Tags, "");
    EXPECT_EQ(Rec().Rows[2].FirstLine, 2);
    EXPECT_EQ(Rec().Rows[2].LastLine, 2);
}

TEST_F(PaneLayout, ALabelWithNoRoomForACellStandsAloneAndTheTextContinuesAtZero) {
    Rec().LabelWidth = 10 * cw_ - cc_ + 1;  // label + one cell passes the width
    pane_.AddRow("ab cd efgh", "16", "3:16");
    pane_.Layout();
    EXPECT_EQ(pane_.Faults(), QStringList());
    EXPECT_EQ(pane_.Lines().first(), "16");
    // The first text line keeps the label's indent although it stands below the label; from the
    // third line on the text starts at 0 and has the whole width.
    EXPECT_EQ(Rec().Words[Rec().Lines[2].FirstWord].X, Rec().LabelWidth);
    for (qint32 l = 3; l <= Rec().LineCount; ++l) EXPECT_EQ(Rec().Words[Rec().Lines[l].FirstWord].X, 0) << l;
    EXPECT_GE(Rec().LineCount, 3);
}

// The label leaves 8 of the 10 character widths: "aaaa " takes 5 and "bbbb" would bring it to 9,
// so a line holds one word. The label piece gets the full LabelWidth, not the one character that
// "7" measures, which puts the text at 2 * cw_.
TEST_F(PaneLayout, ContinuationLinesOfAVerseAlignWithItsText) {
    Rec().LabelWidth = 2 * cw_;
    pane_.AddRow("aaaa bbbb cccc", "7", "3:7");
    pane_.Layout();
    EXPECT_EQ(pane_.Lines(), QStringList({"7|aaaa ", "bbbb ", "cccc"}));
    EXPECT_EQ(LineStarts(), std::vector<int>({0, 2 * cw_, 2 * cw_}));
    EXPECT_EQ(Rec().Words[1].Width, Rec().LabelWidth);
    EXPECT_EQ(Rec().Words[1].Tags, "VERSE");
}

// The indent is kept if at least one cell fits behind it. At a width of 2 * cc_ - 1 an English
// indent of cc_ would leave cc_ - 1, one pixel short, so the text starts at 0; a Chinese row meets
// the same limit at 3 * cc_ - 1.
TEST_F(PaneLayout, FirstLineIndentsByKindOfRowAndPane) {
    struct IndentCase {
        const char* name;
        bool chinese;
        QString rowId;
        int width;
        int x;
    };
    const IndentCase cases[] = {
        {"English paragraph: one cell", false, "P003:001", 10 * cw_, cc_},
        {"Chinese paragraph: two cells", true, "P003:001", 10 * cw_, 2 * cc_},
        {"section title: none", false, "T003:001:1", 10 * cw_, 0},
        {"section title in a Chinese pane: none", true, "T003:001:1", 10 * cw_, 0},
        {"no room for a cell after the indent: none", false, "P003:001", 2 * cc_ - 1, 0},
        {"Chinese, no room after two cells: none", true, "P003:001", 3 * cc_ - 1, 0},
    };
    for (const IndentCase& c : cases) {
        pane_.ClearRows();
        Rec().Chinese = c.chinese ? -1 : 0;
        pane_.SetTextWidth(c.width);
        pane_.AddRow("a", "", c.rowId);
        pane_.Layout();
        ASSERT_EQ(Rec().LineCount, 1) << c.name;
        EXPECT_EQ(Rec().Words[1].X, c.x) << c.name;
    }
}

// H1, L0, L1 and K1 cancel the paragraph indent, L2 replaces it with one cell if another cell fits
// behind that, and B leaves it alone.
TEST_F(PaneLayout, ListCodesMoveTheFirstPieceOnlyAtTheStartOfALine) {
    struct CodeCase {
        QString code;
        int withoutLabel;
        int width;
    };
    // A Chinese pane: its rows otherwise begin two cells in.
    const CodeCase cases[] = {
        {"H1", 0, 10 * cw_}, {"L0", 0, 10 * cw_}, {"L1", 0, 10 * cw_},
        {"K1", 0, 10 * cw_}, {"L2", cc_, 10 * cw_}, {"L2", 0, 2 * cc_ - 1},
        {"B", 2 * cc_, 10 * cw_},
    };
    Rec().Chinese = -1;
    for (const CodeCase& c : cases) {
        pane_.ClearRows();
        pane_.SetTextWidth(c.width);
        // The second half of the previous round left a label width of 2 * cw_.
        Rec().LabelWidth = 0;
        pane_.AddRow("ab", "", "P001:001", {{0, 2, c.code}});
        pane_.Layout();
        EXPECT_EQ(Rec().Words[1].X, c.withoutLabel) << c.code.toStdString();
        // In a verse row the label stands on the line already: the text stays after it.
        pane_.ClearRows();
        Rec().LabelWidth = 2 * cw_;
        pane_.SetTextWidth(10 * cw_);
        pane_.AddRow("ab", "1", "3:1", {{0, 2, c.code}});
        pane_.Layout();
        EXPECT_EQ(Rec().Words[2].X, 2 * cw_) << c.code.toStdString();
    }
}

// "1. " is three characters, so an L1 label ends at 3 * cw_ and an L2 label, which starts one cell
// in, at cc_ + 3 * cw_. With SEARCH on the same characters the code list is no longer just L1, and
// later lines go back to 0.
TEST_F(PaneLayout, ListLabelsGiveTheRowAHangingIndent) {
    struct HangCase {
        const char* name;
        std::vector<MarkEntry> marks;
        std::vector<int> starts;
    };
    const HangCase cases[] = {
        {"L1 label: later lines begin where it ends", {{0, 3, "L1"}}, {0, 3 * cw_, 3 * cw_}},
        {"L2 label: from one cell, later lines where it ends", {{0, 3, "L2"}}, {cc_, cc_ + 3 * cw_, cc_ + 3 * cw_}},
        {"K1: later lines one cell in", {{0, 3, "K1"}}, {0, cc_, cc_}},
        {"L1 together with another code: no hanging indent", {{0, 3, "L1"}, {0, 3, "SEARCH"}}, {0, 0, 0}},
    };
    for (const HangCase& c : cases) {
        pane_.ClearRows();
        pane_.AddRow("1. aaaa bbbb cccc dddd eeee", "", "P001:001", c.marks);
        pane_.Layout();
        EXPECT_EQ(pane_.Faults(), QStringList()) << c.name;
        const std::vector<int> starts = LineStarts();
        ASSERT_GE(starts.size(), 3u) << c.name;
        EXPECT_EQ(std::vector<int>(starts.begin(), starts.begin() + 3), c.starts) << c.name;
    }
}

// The label leaves 2 pixels, less than a cell. Layout then drops the lines and switches the scroll
// bar off but keeps the top line and the verse pointer, so the reading position is not lost.
// LayoutWidth still records the width that was tried.
TEST_F(PaneLayout, APaneTooNarrowForTheLabelOrACellHasNoLines) {
    Rec().LabelWidth = 4 * cw_;
    Rec().Scroll.Value = 7;
    Rec().CurVerseLine = 5;
    Rec().HasScroll = -1;
    AddRows(3, "aaaa");
    pane_.SetTextWidth(4 * cw_ + 2);
    pane_.Layout();
    EXPECT_EQ(Rec().LineCount, 0);
    EXPECT_EQ(Rec().WordCount, 0);
    EXPECT_EQ(Rec().HasScroll, 0);
    EXPECT_EQ(Rec().Scroll.Value, 7);
    EXPECT_EQ(Rec().CurVerseLine, 5);
    EXPECT_EQ(Rec().LayoutWidth, 4 * cw_ + 2);
}

// MemDCFont remembers which face the drawing surface holds. Here the surface has the bold face
// while the cache says normal, so a layout that skipped the selection on the cache's word would
// measure in bold.
TEST_F(PaneLayout, AFaceSelectedBehindTheCacheIsNeverAssumed) {
    pane_.SetFonts("verdana", 22);
    WindowRec& r = Rec();
    pane_.SetTextWidth(2000);
    platform::SelectObject(MemSurface().MemDC, r.FontBold);  // drawing selects directly
    MemSurface().MemDCFont = r.FontNormal;                   // while the cache names another
    pane_.AddRow("Blessed are the undefiled", "", "P119:001");
    pane_.Layout();
    ASSERT_EQ(r.WordCount, 1);
    EXPECT_EQ(r.Words[1].Width, pane_.Measure("Blessed are the undefiled", r.FontNormal));
}

TEST_F(PaneLayout, WordsAndLinesGrowWithoutLimit) {
    QString text;
    for (int i = 0; i < 3000; ++i) text += "aaaa ";
    pane_.AddRow(text, "", "P001:001");
    pane_.AddRow("end", "", "P001:002");
    pane_.Layout();
    EXPECT_EQ(Rec().Rows[1].LastLine, 1501);
    EXPECT_EQ(Rec().Rows[2].FirstLine, 1502);
    EXPECT_EQ(pane_.Faults(), QStringList());
}

TEST_F(PaneLayout, ACharacterWiderThanTheTextAreaStillGetsALine) {
    // Halving the cell lets the pane pass the room-for-a-cell test although a character is one
    // pixel too wide for it. The wrap must then place one character per line anyway, or it would
    // never advance.
    Rec().CellWidth = cw_ / 2;
    pane_.SetTextWidth(cw_ - 1);
    pane_.AddRow("ab(c", "", "T001:001:1");
    pane_.Layout();
    EXPECT_EQ(pane_.Lines(), QStringList({"a", "b", "(", "c"}));
}

// ---- Scroll state, top line, verse pointer ----------------------------------------

TEST_F(PaneLayout, APageThatHoldsEveryLineHasNoScrollBarAndStartsAtLineOne) {
    Rec().Nature = "INTRO";
    Rec().LinesPerPage = 10;
    Rec().Scroll = ScrollRange{99, 2, 3, 4, 5};
    Rec().HasScroll = -1;
    AddRows(3, "aaaa");
    pane_.Layout();
    EXPECT_EQ(Rec().HasScroll, 0);
    EXPECT_EQ(Rec().Scroll.Value, 1);
    EXPECT_EQ(Rec().Scroll.Max, 99);  // the other fields keep their values
    EXPECT_EQ(Rec().Scroll.Page, 3);
    EXPECT_EQ(Rec().CurVerseLine, 0);  // not a Bible pane
}

// The last top line is the one that still fills a page: 20 - 6 + 1 = 15. A FirstLoad of -1 makes
// the layout use CurSaveLine, where 0 counts as none, and clamp it to that range, so 19 becomes
// 15.
TEST_F(PaneLayout, MoreLinesThanAPageGiveAScrollRangeAndAClampedTopLine) {
    struct TopCase {
        const char* name;
        int firstLoad;
        int savedLine;
        qint32 top;
    };
    // 20 rows of one line each, 6 lines per page: the range ends at line 15.
    const TopCase cases[] = {
        {"saved line at the first load", -1, 9, 9},
        {"saved line past the last page is clamped", -1, 19, 15},
        {"no saved line: the verse's line (1 outside Bible panes)", -1, 0, 1},
        {"after the first load the saved line is ignored", 0, 9, 1},
    };
    for (const TopCase& c : cases) {
        pane_.ClearRows();
        Rec().Nature = "INTRO";
        Rec().LinesPerPage = 6;
        WindowBas().FirstLoad = c.firstLoad;
        Rec().CurSaveLine = c.savedLine;
        for (int i = 0; i < 20; ++i) pane_.AddRow("aaaa", "", "P001:001");
        pane_.Layout();
        EXPECT_EQ(Rec().HasScroll, -1) << c.name;
        EXPECT_EQ(Rec().Scroll.Min, 1) << c.name;
        EXPECT_EQ(Rec().Scroll.Step, 1) << c.name;
        EXPECT_EQ(Rec().Scroll.Page, 6) << c.name;
        EXPECT_EQ(Rec().Scroll.Max, 15) << c.name;
        EXPECT_EQ(Rec().Scroll.Value, c.top) << c.name;
    }
}

TEST_F(PaneLayout, TheVersePointerIsOnTheVersesLabelFromTheTopLineOn) {
    struct PointerCase {
        const char* name;
        int verse;
        int savedTop;
        qint32 line;
    };
    // Rows 1..12 of two lines each ("aaaa bbbb" after a 2-character label), labels
    // 1..11 and "12-14"; 4 lines per page.
    const PointerCase cases[] = {
        {"the verse's first line", 5, 3, 9},
        {"a range label reads its first number", 12, 3, 23},
        {"a verse above the top line is not taken: the first label below", 2, 5, 5},
        {"no such verse: the first label from the top line", 40, 6, 7},
    };
    for (const PointerCase& c : cases) {
        pane_.ClearRows();
        Rec().LabelWidth = 2 * cw_;
        Rec().LinesPerPage = 4;
        Rec().Nature = "BIBLE";
        Rec().Verse = c.verse;
        WindowBas().FirstLoad = -1;
        Rec().CurSaveLine = c.savedTop;
        for (int v = 1; v <= 12; ++v) {
            pane_.AddRow("aaaa bbbb", v == 12 ? "12-14" : QString::number(v), QString("3:%1").arg(v));
        }
        pane_.Layout();
        ASSERT_EQ(Rec().LineCount, 24) << c.name;
        EXPECT_EQ(Rec().CurVerseLine, c.line) << c.name;
    }
}

// Paragraph rows have no label pieces, so there is nothing to match verse 3 against, and the
// pointer falls back to the top line rather than to 0.
TEST_F(PaneLayout, WithoutVerseLabelsThePointerIsTheTopLine) {
    Rec().Nature = "BIBLE";
    Rec().LinesPerPage = 2;
    Rec().Verse = 3;
    WindowBas().FirstLoad = -1;
    Rec().CurSaveLine = 2;
    for (int i = 0; i < 5; ++i) pane_.AddRow("aaaa", "", "P003:001");
    pane_.Layout();
    EXPECT_EQ(Rec().Scroll.Value, 2);
    EXPECT_EQ(Rec().CurVerseLine, 2);
}

// Verse 7 starts at 2 * 7 - 1 = 13. Verse 20 starts at 39, but the top line stops at 40 - 6 + 1 =
// 35; the verse pointer is not clamped with it and stays on 39.
TEST_F(PaneLayout, ABiblePaneOpensAtTheLineOfItsVerseWithinTheLastPage) {
    struct VerseCase {
        int verse;
        qint32 top;
    };
    // 20 verses of two lines each, 6 lines per page: the range ends at line 35.
    const VerseCase cases[] = {{1, 1}, {7, 13}, {17, 33}, {20, 35}};
    for (const VerseCase& c : cases) {
        pane_.ClearRows();
        Rec().LabelWidth = 2 * cw_;
        Rec().LinesPerPage = 6;
        Rec().Verse = c.verse;
        WindowBas().FirstLoad = 0;
        AddRows(20, "aaaa bbbb");
        pane_.Layout();
        ASSERT_EQ(Rec().LineCount, 40);
        EXPECT_EQ(Rec().Scroll.Value, c.top) << c.verse;
        EXPECT_EQ(Rec().Scroll.Max, 35) << c.verse;
        EXPECT_EQ(Rec().CurVerseLine, Rec().Rows[c.verse].FirstLine) << c.verse;
    }
}

TEST_F(PaneLayout, ARewrapKeepsTheVerseAtTheTopOfABiblePane) {
    Rec().LabelWidth = 2 * cw_;
    Rec().LinesPerPage = 6;
    Rec().Verse = 1;
    AddRows(20, "aaaa bbbb");
    pane_.Layout();
    Rec().FirstDrawnLine = Rec().Rows[9].FirstLine;  // what drawing last showed at the top
    pane_.SetTextWidth(20 * cw_);                     // every verse now takes one line
    pane_.Relayout();
    ASSERT_EQ(Rec().LineCount, 20);
    EXPECT_EQ(Rec().Verse, 9);
    EXPECT_EQ(Rec().Scroll.Value, 9);
}

TEST_F(PaneLayout, ARelayoutAtTheSameWidthKeepsThePiecesAndClampsTheTopLine) {
    Rec().Nature = "INTRO";
    Rec().LinesPerPage = 4;
    WindowBas().FirstLoad = -1;
    Rec().CurSaveLine = 12;
    for (int i = 0; i < 20; ++i) pane_.AddRow("aaaa", "", "P001:001");
    pane_.Layout();
    ASSERT_EQ(Rec().Scroll.Value, 12);
    const QStringList before = pane_.Lines();
    Rec().Words[3].Text = "marker";  // a relayout at the same width must not rebuild

    Rec().LinesPerPage = 10;  // a taller pane: the range ends at 11
    pane_.Relayout();
    EXPECT_EQ(Rec().Words[3].Text, "marker");
    EXPECT_EQ(Rec().Scroll.Max, 11);
    EXPECT_EQ(Rec().Scroll.Page, 10);
    EXPECT_EQ(Rec().Scroll.Value, 11);
    EXPECT_EQ(Rec().HasScroll, -1);

    Rec().LinesPerPage = 30;  // every line fits
    pane_.Relayout();
    EXPECT_EQ(Rec().Scroll.Value, 1);
    EXPECT_EQ(Rec().HasScroll, 0);
    EXPECT_EQ(Rec().Words[3].Text, "marker");
    EXPECT_EQ(Rec().Verse, 1);  // the top verse of a pane that is not a Bible pane
}

// "aaaa bbbb " fills the 10 character widths exactly, its trailing space included; at 5, a word
// and its space fill a line.
TEST_F(PaneLayout, ARelayoutAtAnotherWidthWrapsAgain) {
    Rec().Nature = "INTRO";
    pane_.AddRow("aaaa bbbb cccc dddd", "", "T001:001:1");
    pane_.Layout();
    ASSERT_EQ(pane_.Lines(), QStringList({"aaaa bbbb ", "cccc dddd"}));
    pane_.SetTextWidth(5 * cw_);
    pane_.Relayout();
    EXPECT_EQ(pane_.Lines(), QStringList({"aaaa ", "bbbb ", "cccc ", "dddd"}));
    EXPECT_EQ(Rec().LayoutWidth, 5 * cw_);
}

}  // namespace
