// Hit tests, drag updates, the selected part of a line and the range text.
#include "tests/selection/SelectionFixture.h"

#include "panes/TextSelection.h"
#include "platform/CodePage.h"
#include "startup/Public.h"

namespace seltest {
namespace {

// Checks how a mouse drag over a text pane becomes a selection, which characters that selection
// copies, and how it turns into a short range text and back. The fixture lays out three verse rows
// on five drawn lines, and the tests steer through shared state: the mouse position, the pane
// record and the current selection that a drag fills in. An item of the range text has the form
// row:offset-length, counted in characters from the row's start with the verse number included.
class Selection : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        AddRow("3:1", {{"#1", "In the beginning "}, {"was the Word, "}});
        AddRow("3:2", {{"#2", "and the Word was "}, {"with God."}});
        AddRow("3:3", {{"#3", "All things were made."}});
    }
    const WindowRec& Pane() const { return drawtest::Pane(); }
    int EndOf(int line) const {
        const WindowRec& r = Pane();
        const WordEntry& w = r.Words[r.Lines[line].LastWord];
        return w.X + w.Width;
    }
};

// Band of line n (page from line 1): from (n-1)*28 to (n-1)*28 + 20; 8 pixels of spacing.
TEST_F(Selection, HitTestAtTheEdgesOfLinesAndOfTheText) {
    const int bottom = 5 * 28 - 8;  // lower edge of the last line's band (5 lines)
    struct Case {
        const char* what;
        int x, y, line;
    } cases[] = {
        {"5 left of the first word", kLeft - 5, MidY(2), 2},
        {"6 left of the first word", kLeft - 6, MidY(2), -1},
        {"5 right of the end", EndOf(2) + 5, MidY(2), 2},
        {"6 right of the end", EndOf(2) + 6, MidY(2), -1},
        {"1 above the text", 20, -1, 1},
        {"14 above the text", 20, -14, 1},
        {"15 above the text", 20, -15, -1},
        {"9 below the last band", 20, bottom + 9, 5},
        {"10 below the last band", 20, bottom + 10, -1},
        {"in the spacing above line 3", 20, 2 * 28 - 3, 3},
        {"on the top edge of line 3's band", 20, 2 * 28, 3},
        {"on the lower edge of line 2's band", 20, 28 + 20, 2},
    };
    for (const Case& c : cases) {
        MousePos() = {c.x, c.y};
        EXPECT_EQ(HitTestTextLine(1), c.line) << c.what;
    }
}

TEST_F(Selection, APaneWithoutLinesNeverHitsAndKeepsTheSelection) {
    WindowRec& r = drawtest::Pane();
    r.LineCount = 0;
    MousePos() = {20, MidY(1)};
    EXPECT_EQ(HitTestTextLine(1), -1);
    TextSelection& s = WindowBas().CurSelection;
    s.Win = 1;
    s.AnchorLine = s.CurLine = 2;
    s.FirstFromX = 11;
    s.FirstToX = 40;
    // The drag point lies on another line and at another x than the stored end, so a change to the
    // selection would show in CurLine or FirstToX.
    UpdateDragSelection(30, float(MidY(1)));
    EXPECT_EQ(s.CurLine, 2);
    EXPECT_EQ(s.FirstToX, 40);
}

TEST_F(Selection, DragWithinOneLineSelectsBetweenThePoints) {
    // Dragged from right to left, yet FirstFromX holds the smaller x: the ends are stored in text
    // order, not in drag order.
    Drag(60, MidY(1), 30, MidY(1));
    const TextSelection& s = WindowBas().CurSelection;
    EXPECT_EQ(s.AnchorLine, 1);
    EXPECT_EQ(s.CurLine, 1);
    EXPECT_EQ(s.FirstFromX, 30);
    EXPECT_EQ(s.FirstToX, 60);
}

TEST_F(Selection, TheSpacingEndsADownwardDragOnTheUpperLineAndAnUpwardOneOnTheLower) {
    const int spacingAfterLine2 = 28 + 20 + 4;
    Drag(20, MidY(1), 40, spacingAfterLine2);
    EXPECT_EQ(WindowBas().CurSelection.CurLine, 2);
    Drag(20, MidY(5), 40, spacingAfterLine2);
    EXPECT_EQ(WindowBas().CurSelection.CurLine, 3);
}

TEST_F(Selection, DraggingPastTheTextSelectsToTheEdgesOfTheDrawnLines) {
    Drag(40, MidY(3), 30, -30);  // above the text from a lower line
    TextSelection s = WindowBas().CurSelection;
    EXPECT_EQ(s.CurLine, 1);
    EXPECT_EQ(s.FirstFromX, 0) << "the whole first drawn line";
    EXPECT_EQ(s.FirstToX, EndOf(1));

    Drag(40, MidY(1), 30, -30);  // above the text from the first line itself
    s = WindowBas().CurSelection;
    EXPECT_EQ(s.CurLine, 1);
    EXPECT_EQ(s.FirstFromX, 0);
    EXPECT_EQ(s.FirstToX, 40) << "from the line's start to the anchor";

    Drag(40, MidY(4), 30, 5 * 28 + 30);  // below the last drawn line
    s = WindowBas().CurSelection;
    EXPECT_EQ(s.CurLine, 5);
    EXPECT_EQ(s.LastToX, EndOf(5)) << "to the end of the last line";
}

TEST_F(Selection, ACharacterCountsOnlyWhenTheBandCoversItsMiddle) {
    WindowBas().CurSelection.Win = 1;
    const int start = XAfter(2, 4);      // "was |the Word"
    const int tEnd = XAfter(2, 5);       // after "t"
    const int middleOfT = (start + tEnd) / 2;
    EXPECT_EQ(GetLineSelectText(2, start, middleOfT - 1, kSelectTextMode), "");
    EXPECT_EQ(GetLineSelectText(2, start, tEnd, kSelectTextMode), "t");
    // One pixel more on either side reaches into the neighbouring characters but not to their
    // middles, so the text stays the same three letters.
    EXPECT_EQ(GetLineSelectText(2, start - 1, XAfter(2, 7) + 1, kSelectTextMode), "the");
    EXPECT_EQ(GetLineSelectText(2, start, XAfter(2, 7), kSelectSpanMode), "22-3")
        << "the row's characters before line 2 (1 + 17) and before the part (4)";
}

TEST_F(Selection, AWholeVerseNumberCopiesAsChapterAndNumberInVerseLayoutOnly) {
    WindowBas().CurSelection.Win = 1;
    EXPECT_EQ(GetLineSelectText(3, 0, XAfter(3, 5), kSelectTextMode), "3:2 and ");
    // This flag stays set for the last check, which therefore shows PlainCopyFlag dropping the
    // number that is still copied without verse layout.
    drawtest::Pane().ParaghFlag = -1;
    EXPECT_EQ(GetLineSelectText(3, 0, XAfter(3, 5), kSelectTextMode), "2and ");
    WindowBas().PlainCopyFlag = -1;
    EXPECT_EQ(GetLineSelectText(3, 0, XAfter(3, 5), kSelectTextMode), "and ");
}

TEST_F(Selection, ASelectionAcrossThreeVersesGivesTheFirstAndTheLastRow) {
    Drag(XAfter(1, 4), MidY(1), XAfter(5, 6), MidY(5));
    // The drag starts after 4 of row 1's 32 characters, which leaves 28, and ends after 6
    // characters of row 3. Row 2 lies wholly between and isn't listed.
    EXPECT_EQ(SelectionToRange(WindowBas().CurSelection), "1:4-28,3:0-6");
    EXPECT_EQ(IsSameVerseEntry(1, 1, 2), true);
    EXPECT_EQ(IsSameVerseEntry(1, 2, 3), false);
}

TEST_F(Selection, AnEmptyOneLineSelectionGivesNoRangeAndAnEmptyRangeNoLines) {
    TextSelection s;
    s.Win = 1;
    s.AnchorLine = s.CurLine = 2;
    s.FirstFromX = s.FirstToX = 30;
    EXPECT_EQ(SelectionToRange(s), "");
    const TextSelection none = RangeToSelection(1, "");
    EXPECT_EQ(none.AnchorLine, 0);
    EXPECT_EQ(none.CurLine, 0);
    EXPECT_EQ(none.FirstFromX + none.FirstToX + none.LastFromX + none.LastToX, 0);
}

TEST_F(Selection, TheRangeTextPlacesTheSameCharactersAgain) {
    Drag(XAfter(3, 3), MidY(3), XAfter(4, 4), MidY(4));
    TextSelection& s = WindowBas().CurSelection;
    const QString range = SelectionToRange(s);
    EXPECT_EQ(range, "2:3-19");
    const TextSelection placed = RangeToSelection(1, range);
    EXPECT_EQ(placed.AnchorLine, 3);
    EXPECT_EQ(placed.CurLine, 4);
    EXPECT_EQ(placed.FirstFromX, XAfter(3, 3));
    EXPECT_EQ(placed.FirstToX, EndOf(3)) << "a span wrapped over two lines: to the end of the first";
    EXPECT_EQ(placed.LastFromX, 0);
    EXPECT_EQ(placed.LastToX, XAfter(4, 4));

    // A span is read in its own pane, whatever the current selection is.
    TextSelection again = placed;
    again.Win = 1;
    // s refers to the current selection itself, so this moves it to another pane while again stays
    // in pane 1.
    s.Win = WindowBas().FirstWin - 1;
    EXPECT_EQ(SelectionToRange(again), range);
}

// A drag that ends in the margin before a verse's number holds nothing of
// that verse: its range ends in an empty item, which still names the line.
TEST_F(Selection, ASelectionEndingBeforeAVerseNumberKeepsItsLinesThroughTheRangeText) {
    Drag(XAfter(1, 4), MidY(1), kLeft - 5, MidY(5));
    TextSelection& s = WindowBas().CurSelection;
    const QString range = SelectionToRange(s);
    ASSERT_EQ(range, "1:4-28,3:0-0");
    s.RangeText = range;
    UpdateSelectionFromRange();
    EXPECT_EQ(s.AnchorLine, 1);
    EXPECT_EQ(s.CurLine, 5);
    EXPECT_EQ(s.FirstFromX, XAfter(1, 4));
    EXPECT_EQ(s.FirstToX, EndOf(1));
    EXPECT_EQ(s.LastFromX, 0);
    EXPECT_EQ(s.LastToX, kLeft) << "the end stays before the number";
    EXPECT_EQ(SelectionToRange(s), range) << "the same characters again";
    EXPECT_EQ(GetLineSelectText(5, s.LastFromX, s.LastToX, kSelectTextMode), "");
}

// One bad item voids the whole text, even after a good one. The cases are a missing row 9, a
// length past row 2's 27 characters, a letter, row 0 although rows count from 1, rows in falling
// order, a negative offset, and offsets past the row's end, which fail even with length 0.
TEST_F(Selection, ARangeThatDoesNotFitThePaneIsRefusedWhole) {
    for (const char* range :
         {"9:0-3", "2:0-999", "2:x-3", "0:0-1", "3:0-2,1:0-2", "2:-4-3", "2:999-0", "1:4-28,3:99-0"}) {
        const TextSelection placed = RangeToSelection(1, range);
        EXPECT_EQ(placed.AnchorLine, 0) << range;
        EXPECT_EQ(placed.CurLine, 0) << range;
    }
}

TEST_F(Selection, APalvoChineseCharacterCountsOnceInEveryOffset) {
    // With 2 set, program text holds two units per Chinese character, hence 14 for seven. Offsets
    // still count characters: the span starts at 3, where counting units would give 5.
    codepage::SetCharsPerHanzi(2);
    WindowRec& r = drawtest::Pane();
    // SetUp has already added its three rows, so the pane is reset and built again before the
    // Chinese row goes in as row 1.
    ResetWindowBasForTests();
    drawtest::SetUpPane();
    r.Chapter = 1;
    const QString text = codepage::ToProgramText(QString::fromUtf8("起初神创造天地"));
    ASSERT_EQ(text.size(), 14);
    AddRow("1:1", {{"#1", text}});
    WindowBas().CurSelection.Win = 1;
    const int from = XAfter(1, 1 + 2);  // after "1" and two characters
    const int to = XAfter(1, 1 + 5);
    EXPECT_EQ(GetLineSelectText(1, from, to, kSelectSpanMode), "3-3");
    EXPECT_EQ(codepage::ToUnicode(GetLineSelectText(1, from, to, kSelectTextMode)), QString::fromUtf8("神创造"));
    Drag(from, MidY(1), to, MidY(1));
    EXPECT_EQ(SelectionToRange(WindowBas().CurSelection), "1:3-3");
    const TextSelection placed = RangeToSelection(1, "1:3-3");
    EXPECT_EQ(placed.FirstFromX, from);
    EXPECT_EQ(placed.FirstToX, to);
}

}  // namespace
}  // namespace seltest
