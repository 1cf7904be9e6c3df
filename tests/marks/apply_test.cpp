// Applying a colour to a selection, checked character by character against
// painting the same spans in order (white erases), in both layouts; then read
// back from the database, and seen from the other layout.
#include "tests/marks/MarksFixture.h"

#include "annotations/ColorBas.h"
#include "panes/TextSelection.h"

#include <ostream>

namespace {

using fixture::CharColours;
using fixture::CharSpan;

// One stroke, carried out on the pane and on the expected map alike. Its rows are those of the
// layout loaded at the time, so the same numbers mean other text in the other layout.
struct Step {
    CharSpan span;
    int colour = 0;  // palette entry; 1 erases
};

// The mark count is kept apart from the colours because a character map cannot tell one joined
// mark from two that touch in the same colour.
struct ApplyCase {
    const char* name;
    std::vector<Step> steps;
    int marks;  // marks the pane holds at the end
};

// Lets GoogleTest print the case name in a failure instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ApplyCase& c) { return os << c.name; }

class ApplyMarks : public fixture::MarksTest, public ::testing::WithParamInterface<ApplyCase> {
protected:
    // Needs a loaded pane, as both Apply and Overlay take row lengths from it. The expected map is
    // built from the spans alone and never from the pane's marks, so an error in the marking
    // cannot slip into it.
    CharColours ApplyAll() {
        CharColours expected;
        for (const Step& step : GetParam().steps) {
            Apply(step.span, step.colour);
            expected = Overlay(expected, step.span, step.colour);
        }
        return expected;
    }
    // MarkedChars reads range text only and would accept a mark that never found its place on the
    // lines; a StartLine of 0 reveals such a mark.
    void ExpectPlaced() {
        const WindowRec& r = PaneAt(1);
        for (int i = 1; i <= r.ColorMarkCount; ++i)
            EXPECT_GT(r.ColorMarks[i].StartLine, 0) << r.ColorMarks[i].MarkArea.toStdString();
    }
};

// ---- verse by verse -------------------------------------------------------------

class ApplyInVerses : public ApplyMarks {};

TEST_P(ApplyInVerses, ColoursExactlyThePaintedCharactersStoresThemAndReadsThemBack) {
    WindowRec& r = Load(kKjv, 0);
    const CharColours expected = ApplyAll();
    EXPECT_EQ(MarkedChars(), expected);
    EXPECT_EQ(r.ColorMarkCount, GetParam().marks);
    // Compares ranges as well as colours, so the table has to hold the same pieces as the pane,
    // not just an equal painting.
    EXPECT_EQ(Stored(kVerseLayoutStatus), PaneMarks());

    // Loading again makes the pane take its marks from the table. The reference r is used on both
    // sides of this call, as Load hands back the record of pane 1.
    Load(kKjv, 0);
    EXPECT_EQ(MarkedChars(), expected);
    EXPECT_EQ(r.ColorMarkCount, GetParam().marks);
    ExpectPlaced();
}

// Ends are exclusive, which decides the counts. Colour 2 on 10 to 15 inside colour 4 on 3 to 30
// leaves 3-10, 10-15 and 15-30, three marks; white there leaves two. Spans 2-10 and 10-20 touch
// without overlapping: in one colour they join into 2-20, in two colours both stay whole. Marks
// 3-8 and 20-25 bridged by 5-22 become the single mark 3-25.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyInVerses,
    ::testing::Values(
        ApplyCase{"OneSpanMakesOneMark", {{{1, 3, 1, 10}, 4}}, 1},
        ApplyCase{"SameColourOverTheEndMerges", {{{1, 3, 1, 12}, 4}, {{1, 10, 1, 20}, 4}}, 1},
        ApplyCase{"SameColourInsideLeavesTheMarkAsItWas", {{{1, 3, 1, 30}, 4}, {{1, 10, 1, 15}, 4}}, 1},
        ApplyCase{"OtherColourOverTheEndCutsTheOldMark", {{{1, 3, 1, 12}, 4}, {{1, 10, 1, 20}, 2}}, 2},
        ApplyCase{"OtherColourOverTheStartCutsTheOldMark", {{{1, 10, 1, 20}, 4}, {{1, 3, 1, 12}, 2}}, 2},
        ApplyCase{"OtherColourInsideSplitsTheOldMarkInTwo", {{{1, 3, 1, 30}, 4}, {{1, 10, 1, 15}, 2}}, 3},
        ApplyCase{"WhiteInsideLeavesTwoParts", {{{1, 3, 1, 30}, 4}, {{1, 10, 1, 15}, 1}}, 2},
        ApplyCase{"WhiteOverAWholeMarkRemovesIt", {{{1, 3, 1, 30}, 4}, {{1, 0, 1, 40}, 1}}, 0},
        ApplyCase{"CoveringTwoMarksAndTheGapJoinsThem",
                  {{{1, 3, 1, 8}, 4}, {{1, 20, 1, 25}, 4}, {{1, 5, 1, 22}, 4}}, 1},
        ApplyCase{"EndingWhereASameColourMarkBeginsJoinsIt", {{{1, 10, 1, 20}, 4}, {{1, 2, 1, 10}, 4}}, 1},
        ApplyCase{"EndingWhereAnotherColourBeginsLeavesItWhole", {{{1, 10, 1, 20}, 4}, {{1, 2, 1, 10}, 2}}, 2},
        ApplyCase{"AcrossVersesSameColourJoinsTheMarksOfBoth",
                  {{{1, 3, 1, 8}, 4}, {{3, 5, 3, 9}, 4}, {{1, 6, 3, 7}, 4}}, 1},
        ApplyCase{"AcrossVersesOtherColourCutsTheMarksOfBoth",
                  {{{1, 3, 1, 30}, 4}, {{3, 5, 3, 40}, 4}, {{1, 20, 3, 10}, 2}}, 3},
        ApplyCase{"AOneLineSelectionInsideALongMarkCutsItInTwo", {{{1, 5, 3, 50}, 4}, {{2, 10, 2, 20}, 2}}, 3},
        ApplyCase{"ALongMarkCutAtItsFirstLine", {{{1, 5, 3, 50}, 4}, {{1, 2, 1, 9}, 2}}, 2},
        ApplyCase{"ALongMarkCutAtItsLastLine", {{{1, 5, 3, 50}, 4}, {{3, 45, 3, 60}, 2}}, 2},
        ApplyCase{"BeyondTheEndOfALongMarkOnItsLastLineJoins", {{{1, 5, 2, 30}, 4}, {{2, 25, 2, 60}, 4}}, 1},
        ApplyCase{"BeforeTheStartOfALongMarkOnItsFirstLineJoins", {{{1, 20, 3, 50}, 4}, {{1, 5, 1, 25}, 4}}, 1},
        ApplyCase{"InsideALongMarkInItsColourLeavesItWhole", {{{1, 5, 3, 50}, 4}, {{2, 10, 2, 20}, 4}}, 1},
        ApplyCase{"ALongSelectionOverTheStartOfALongMarkJoins", {{{2, 10, 4, 20}, 4}, {{1, 5, 2, 30}, 4}}, 1},
        ApplyCase{"ALongSelectionOverTheEndOfALongMarkJoins", {{{1, 5, 2, 30}, 4}, {{2, 10, 4, 20}, 4}}, 1},
        ApplyCase{"ALongSelectionOverTheEndOfALongMarkCutsIt", {{{1, 5, 3, 50}, 4}, {{2, 40, 4, 10}, 2}}, 2},
        ApplyCase{"ALongSelectionInsideALongMarkSplitsIt", {{{1, 5, 4, 50}, 4}, {{2, 40, 3, 10}, 2}}, 3},
        ApplyCase{"WhiteAcrossVersesLeavesTheEnds", {{{1, 5, 3, 50}, 4}, {{1, 50, 3, 10}, 1}}, 2}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

// ---- by paragraph -----------------------------------------------------------------
// Rows: 1 "Heading 1", 2 verses 1-6, 3 the empty row, 4 "Heading 7", 5 verses 7-12.

class ApplyInParagraphs : public ApplyMarks {};

TEST_P(ApplyInParagraphs, ColoursExactlyThePaintedCharactersAndTheVerseLayoutShowsTheirVerses) {
    WindowRec& r = Load(kKjv, -1);
    // The spans of the cases name rows by number, so a different paragraph layout would make them
    // meaningless.
    ASSERT_EQ(r.RowCount, 5);
    const CharColours expected = ApplyAll();
    EXPECT_EQ(MarkedChars(), expected);
    EXPECT_EQ(r.ColorMarkCount, GetParam().marks);
    EXPECT_EQ(Stored(kParaghLayoutStatus), PaneMarks());

    // Has to be taken while the paragraph layout is still loaded, because the map is read from the
    // pane's present rows. Heading characters find no verse and drop out, so a mark on a heading
    // alone must leave the verse layout without marks.
    const auto toVerse = ParaghToVerse();
    CharColours inVerses;
    for (const auto& [at, colour] : expected) {
        const auto it = toVerse.find(at);
        if (it != toVerse.end()) inVerses[it->second] = colour;
    }
    Load(kKjv, 0);
    // Only characters are compared here; the count in the case belongs to the paragraph layout.
    EXPECT_EQ(MarkedChars(), inVerses);
    ExpectPlaced();

    // Going back shows that the visit to the verse layout cost the paragraph marks nothing,
    // including the heading parts it cannot show.
    Load(kKjv, -1);
    EXPECT_EQ(MarkedChars(), expected);
    ExpectPlaced();
}

// A span from 2:600 to 5:30 takes the rest of row 2, the heading in row 4 and the first 30
// characters of row 5. Colour 2 from 2:650 to 5:10 then leaves 50 characters of the old mark in
// row 2 and 20 in row 5, three marks in all. White from 2:640 to 5:5 leaves 40 and 25, two marks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyInParagraphs,
    ::testing::Values(
        ApplyCase{"InsideOneVerseInTheMiddleOfAParagraph", {{{2, 300, 2, 320}, 4}}, 1},
        ApplyCase{"AcrossVersesOfOneParagraph", {{{2, 100, 2, 250}, 3}}, 1},
        ApplyCase{"AcrossParagraphsOverAHeading", {{{2, 600, 5, 30}, 4}}, 1},
        ApplyCase{"FromAHeadingIntoItsParagraph", {{{1, 2, 2, 40}, 5}}, 1},
        ApplyCase{"OnlyOnAHeading", {{{4, 1, 4, 6}, 5}}, 1},
        ApplyCase{"OtherColourAcrossParagraphsCutsTheOldMark", {{{2, 600, 5, 30}, 4}, {{2, 650, 5, 10}, 2}}, 3},
        ApplyCase{"SameColourAcrossParagraphsJoinsTwoMarks",
                  {{{2, 500, 2, 600}, 4}, {{5, 10, 5, 40}, 4}, {{2, 550, 5, 20}, 4}}, 1},
        ApplyCase{"WhiteAcrossParagraphsLeavesTheEnds", {{{2, 600, 5, 30}, 4}, {{2, 640, 5, 5}, 1}}, 2}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A selection dragged over exactly the characters of a mark may reach a
// pixel less far than the mark's own placing: laying white over it removes
// the whole mark, and no other colour leaves slivers of no character behind.
class ApplyOverAMarkFromInside : public fixture::MarksTest {};

TEST_F(ApplyOverAMarkFromInside, LeavesNoMarkWithoutCharacters) {
    // One span within a row and one across two rows, each with white and with another colour.
    const struct {
        CharSpan span;
        int colour;
    } cases[] = {{{2, 3, 2, 12}, 1}, {{2, 3, 3, 10}, 1}, {{2, 3, 2, 12}, 6}, {{2, 3, 3, 10}, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1:%2 to %3:%4 colour %5").arg(c.span.row1).arg(c.span.from).arg(c.span.row2)
                         .arg(c.span.to).arg(c.colour).toStdString());
        Load(kKjv, 0);
        // Marks of the previous round are still in the table, so white is laid over rows 1 to 11
        // first; the end at offset 0 leaves row 12 alone.
        Apply({1, 0, 12, 0}, 1);
        Apply(c.span, 4);
        ASSERT_EQ(PaneAt(1).ColorMarkCount, 1);
        WindowBasState& set = WindowBas();
        const QString range = RangeOf(c.span);
        TextSelection inside = RangeToSelection(1, range);
        inside.FirstFromX += 1;
        // The right edge sits in FirstToX when the selection stays on one line and in LastToX when
        // it ends on a later one.
        if (inside.AnchorLine == inside.CurLine) inside.FirstToX -= 1;
        else inside.LastToX -= 1;
        inside.Win = 1;
        // Without this check the narrower selection might have lost a character, and a remaining
        // sliver would then be correct.
        ASSERT_EQ(SelectionToRange(inside), range) << "the same characters";
        set.CurSelection = inside;
        set.CurSelection.Color = Palette(c.colour);
        ApplyMarkColor();
        set.CurSelection.Win = set.FirstWin - 1;
        // White has to remove the mark whole; another colour has to replace it whole, leaving one
        // mark and no remnant of colour 4 at either edge.
        const int expected = c.colour == 1 ? 0 : 1;
        EXPECT_EQ(PaneAt(1).ColorMarkCount, expected);
        EXPECT_EQ(Stored(kVerseLayoutStatus).size(), size_t(expected));
        // A mark made in one layout is stored for the other as well, so a sliver could survive in
        // either set of rows.
        EXPECT_EQ(Stored(kParaghLayoutStatus).size(), size_t(expected));
        // Starting from an empty map, white yields no characters and colour 6 yields exactly the
        // span.
        EXPECT_EQ(MarkedChars(), Overlay(CharColours(), c.span, c.colour));
    }
}

}  // namespace
