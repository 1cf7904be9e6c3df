// Drawing a pane: underlines, bands behind the text, the verse pointer, hot
// spots and their boxes, colours chosen by the style codes, the result tree's
// trunk, and the empty pane. Probed on MemDC, where the pane is composed.
#include "DrawFixture.h"

#include "annotations/ColorBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "panes/WindowDraw.h"
#include "search/FindBas.h"

#include <gtest/gtest.h>

using namespace drawtest;
using platform::COLORREF;
using platform::RGB;

namespace {

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpPane(); }
    void TearDown() override { TearDownPane(); }
    // The text's left edge in MemDC, whose x starts at the pane's left: 120 - 100 = 20. Hot spots
    // are in window coordinates instead and use TextRect.X itself.
    static int Xo() { return Pane().TextRect.X - Pane().Left; }
};

// Drops the alpha byte; the colour compared with it must be masked in the same way.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
QRgb Bg() { return Rgb(kBackground) & 0xFFFFFF; }

struct UnderlineCase {
    const char* tags;
    COLORREF solid;      // colour of the solid line at +1 (0xFFFFFFFF none)
    int dottedBelow;     // 0 none, else the dotted line's offset below the line
};

// The word has no text, so no letter can cover the probed pixels. The line's bottom is at 15 + 20
// = 35: a solid line lies at 36, and a dotted one at 36 when alone but at 39 when it shares the
// word with a solid one, whichever code comes first.
TEST_F(DrawTest, UnderlinesLieBelowTheLineInTheirPens) {
    const UnderlineCase cases[] = {
        {"A", RGB(0, 0, 0), 0},
        {"P", RGB(23, 119, 249), 0},
        {"D", 0xFFFFFFFF, 1},
        {"D,A", RGB(0, 0, 0), 4},
        {"P,D", RGB(23, 119, 249), 4},
    };
    for (const UnderlineCase& c : cases) {
        SetUpPane();
        AddLine({{10, "", c.tags, 30}});
        CloseRow();
        DrawWindowText(1, false);
        const QImage img = Surface();
        const int x1 = Xo() + 10;
        const int y = LineY(1) + Pane().LineHeight;
        SCOPED_TRACE(c.tags);
        if (c.solid != 0xFFFFFFFF) {
            EXPECT_EQ(At(img, x1, y + 1), Rgb(c.solid) & 0xFFFFFF);
            EXPECT_EQ(At(img, x1 + 29, y + 1), Rgb(c.solid) & 0xFFFFFF);
            // The end is exclusive: from x1 = 30 with width 30 the last painted pixel is 59.
            EXPECT_EQ(At(img, x1 + 30, y + 1), Bg()) << "the line ends before x1 + width";
        }
        if (c.dottedBelow) {
            const QRgb dotted = Rgb(RGB(110, 76, 4)) & 0xFFFFFF;
            EXPECT_EQ(At(img, x1, y + c.dottedBelow), dotted);
            EXPECT_EQ(At(img, x1 + 1, y + c.dottedBelow), Bg()) << "one on, one off";
            EXPECT_EQ(At(img, x1 + 2, y + c.dottedBelow), dotted);
        }
    }
}

// With spacing 8 the band takes 4 pixels on each side of the 20-pixel line, so it covers y 11 to
// 38 and, from the text origin, x 10 to 59. The probes sit on both sides of each edge.
TEST_F(DrawTest, ColourMarkBandReachesHalfTheSpacingAboveAndBelow) {
    AddLine({{0, "", "", 100}});
    CloseRow();
    WindowRec& r = Pane();
    MarkColorRec mark;
    mark.StartLine = mark.EndLine = 1;
    mark.FirstFromX = 10;
    mark.FirstToX = 60;
    mark.Color = RGB(248, 251, 172);
    // Marks count from 1: this lands at index 1, after the unused element, and ColorMarkCount
    // leaves that element out.
    r.ColorMarks.push_back(mark);
    r.ColorMarkCount = 1;
    DrawWindowText(1, false);
    const QImage img = Surface();
    const QRgb c = Rgb(mark.Color) & 0xFFFFFF;
    const int y = LineY(1);
    EXPECT_EQ(At(img, Xo() + 10, y - 4), c);
    EXPECT_EQ(At(img, Xo() + 59, y + 20 + 3), c);
    EXPECT_EQ(At(img, Xo() + 9, y), Bg());
    EXPECT_EQ(At(img, Xo() + 60, y), Bg());
    EXPECT_EQ(At(img, Xo() + 10, y - 5), Bg());
    EXPECT_EQ(At(img, Xo() + 10, y + 24), Bg());
}

// The First values belong to the upper line and the Last values to the lower one even when
// StartLine is greater than EndLine, so both passes expect the same pixels. The middle line has no
// x values of its own and is filled from the text origin to the end of its last word, 120.
TEST_F(DrawTest, SpanOverThreeLinesInEitherOrderAndSelectionOverMarks) {
    AddLine({{0, "", "", 100}});
    AddLine({{0, "", "", 120}});
    AddLine({{0, "", "", 100}});
    CloseRow();
    for (bool reversed : {false, true}) {
        WindowRec& r = Pane();
        MarkColorRec mark;
        mark.StartLine = reversed ? 3 : 1;
        mark.EndLine = reversed ? 1 : 3;
        mark.FirstFromX = 50;
        mark.FirstToX = 90;
        mark.LastFromX = 0;
        mark.LastToX = 30;
        mark.Color = RGB(203, 253, 228);
        // Drops the mark of the previous pass and puts back the unused element 0.
        r.ColorMarks.assign(1, MarkColorRec());
        r.ColorMarks.push_back(mark);
        r.ColorMarkCount = 1;
        WindowBas().CurSelection.Win = 1;
        WindowBas().CurSelection.AnchorLine = WindowBas().CurSelection.CurLine = 3;
        WindowBas().CurSelection.FirstFromX = 20;
        WindowBas().CurSelection.FirstToX = 25;
        DrawWindowText(1, false);
        const QImage img = Surface();
        const QRgb c = Rgb(mark.Color) & 0xFFFFFF;
        SCOPED_TRACE(reversed ? "lines reversed" : "lines in order");
        EXPECT_EQ(At(img, Xo() + 49, LineY(1)), Bg());
        EXPECT_EQ(At(img, Xo() + 50, LineY(1)), c);
        EXPECT_EQ(At(img, Xo() + 0, LineY(2)), c) << "a middle line from the text origin";
        EXPECT_EQ(At(img, Xo() + 119, LineY(2)), c) << "to the end of its last word";
        EXPECT_EQ(At(img, Xo() + 120, LineY(2)), Bg());
        EXPECT_EQ(At(img, Xo() + 29, LineY(3)), c);
        EXPECT_EQ(At(img, Xo() + 30, LineY(3)), Bg());
        EXPECT_EQ(At(img, Xo() + 22, LineY(3)), Rgb(RGB(215, 225, 245)) & 0xFFFFFF)
            << "the selection is painted over the marks";
    }
}

TEST_F(DrawTest, VersePointerOnlyInTheActiveBiblePane) {
    AddLine({{0, "1", "VERSE", 10}});
    AddLine({{0, "2", "VERSE", 10}});
    CloseRow();
    skin::TmpPict pict;
    ASSERT_TRUE(pict.Load(634));
    const QImage hand = platform::DcImage(pict.Dc());
    struct Case {
        const char* nature;
        int active;
        int winCount;
        bool shown;
    } cases[] = {{"BIBLE", 1, 1, true}, {"BIBLE", 2, 2, false}, {"INTRO", 1, 1, false}};
    // The pane is not set up anew between the cases, so the two without a pointer also show that
    // the hand drawn in the first one is gone after the next drawing.
    for (const Case& c : cases) {
        Pane().Nature = c.nature;
        Pane().CurVerseLine = 2;
        WindowBas().ActiveWin = c.active;
        WindowBas().WinCount = c.winCount;
        DrawWindowText(1, false);
        const QImage img = Surface();
        int darkened = 0;
        for (int y = 0; y < hand.height(); ++y) {
            for (int x = 0; x < hand.width(); ++x) {
                // The picture is combined with the background by AND, so its white pixels leave
                // the background as it was. Only pixels that change it can tell whether the hand
                // was drawn.
                const QRgb want = (Bg() & hand.pixel(x, y)) & 0xFFFFFF;
                if (want != Bg()) {
                    ++darkened;
                    EXPECT_EQ(At(img, 1 + x, LineY(2) + y), c.shown ? want : Bg());
                }
            }
        }
        // Without this a wholly white picture would pass with nothing compared.
        EXPECT_GT(darkened, 0);
    }
}

// Whether `picture` stands whole at (x, y) of `image`, masked onto the background.
bool PictureAt(const QImage& image, const QImage& picture, int x, int y) {
    // The picture must fit inside the image at (x, y), as QImage has no valid pixel beyond its
    // edges.
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if (At(image, x + px, y + py) != ((Bg() & picture.pixel(px, py)) & 0xFFFFFF)) return false;
    return true;
}

// The visited mark's arrow and the verse pointer's hand on one line: both
// stand whole in the margin, neither drawn over the other.
TEST_F(DrawTest, TheMarkPointerAndTheVersePointerOnOneLineStayApart) {
    for (int i = 0; i < 4; ++i) AddLine({{0, QString::number(i + 1), "VERSE", 10}});
    CloseRow();
    skin::TmpPict pict;
    ASSERT_TRUE(pict.Load(634));
    // Copied because the same pict loads the arrow next, and the hand must outlast that.
    const QImage hand = platform::DcImage(pict.Dc()).copy();
    ASSERT_TRUE(pict.Load(561));
    const QImage arrow = platform::DcImage(pict.Dc()).copy();
    Pane().Nature = "BIBLE";
    Pane().CurVerseLine = 2;
    WindowBas().ActiveWin = 1;
    WindowBas().WinCount = 1;
    CurMark().PointerWin = 1;
    CurMark().PointerLine = 2;
    DrawWindowText(1, false);
    const QImage img = Surface();
    // Tries each y from `from` to `to` at the margin's x of 1 and gives the first where the
    // picture stands unbroken, or -1. A picture partly drawn over by the other is therefore not
    // found.
    auto wholeIn = [&img](const QImage& picture, int from, int to) {
        for (int y = from; y <= to; ++y)
            if (PictureAt(img, picture, 1, y)) return y;
        return -1;
    };
    const int arrowY = wholeIn(arrow, LineY(2), LineY(3));
    // The hand may be moved down to make room, so its search goes further than the arrow's, by the
    // arrow's height.
    const int handY = wholeIn(hand, LineY(2), LineY(3) + arrow.height());
    EXPECT_EQ(arrowY, LineY(2)) << "the arrow at its line";
    EXPECT_GE(handY, LineY(2)) << "the hand whole, beside the arrow";
    // One picture must end before the other begins. A hand not found, at -1, could satisfy this
    // too, which is why the check above it is needed.
    EXPECT_TRUE(handY >= arrowY + arrow.height() || handY + hand.height() <= arrowY);
}

// Both words give a hot spot, in window coordinates. The reference's starts at the line's top,
// while the marker's is raised by 5 pixels or by the spacing if that is smaller: from 92 to 87 at
// spacing 8, and to 89 at spacing 3. Only the reference carries a Pos.
TEST_F(DrawTest, CrossReferenceAndRaisedCommentaryMarkerMakeHotSpots) {
    for (int spacing : {8, 3}) {
        SetUpPane();
        Pane().LineSpacing = spacing;
        AddLine({{0, "see", "T43:3:16", 40}, {50, "(a)", "CA-7", 25}});
        CloseRow("3:16");
        DrawWindowText(1, false);
        const WindowRec& r = Pane();
        ASSERT_EQ(r.HotSpotCount, 2);
        const HotSpot& ref = r.HotSpots[1];
        EXPECT_EQ(ref.Tag, "T43:3:16");
        EXPECT_EQ(ref.Pos, "1:0-3");
        EXPECT_EQ(ref.X1, r.TextRect.X);
        EXPECT_EQ(ref.Y1, r.TextRect.Y);
        EXPECT_EQ(ref.X2, r.TextRect.X + 40);
        EXPECT_EQ(ref.Y2, r.TextRect.Y + r.LineHeight);
        const HotSpot& note = r.HotSpots[2];
        EXPECT_EQ(note.Tag, "CA-7");
        EXPECT_EQ(note.Pos, "");
        EXPECT_EQ(note.X1, r.TextRect.X + 50);
        EXPECT_EQ(note.Y1, r.TextRect.Y - (spacing < 5 ? spacing : 5)) << "raised with the marker";
    }
}

// The first two cases hold the same codes in opposite order and differ in colour, so the last code
// decides. Hovering overrides both kinds of code: T5 when HotTag equals it, and CA-12 when
// HotCommentId is its number, 12; with 7 it keeps the colour of a comment marker.
TEST_F(DrawTest, LaterCodeDecidesTheColourAndHoverWins) {
    struct Case {
        const char* tags;
        const char* hotTag;
        QString hotComment;
        COLORREF want;
    } cases[] = {
        {"SEARCH,T5", "", "", RGB(139, 99, 16)},
        {"T5,SEARCH", "", "", RGB(150, 0, 35)},
        {"T5", "T5", "", RGB(255, 142, 80)},
        {"CA-12", "", "12", RGB(255, 142, 80)},
        {"CA-12", "", "7", RGB(0, 0, 255)},
        {"L1", "", "", RGB(0, 40, 70)},
    };
    for (const Case& c : cases) {
        SetUpPane();
        // HasColor wants the exact colour, so the letters need pixels that smoothing leaves
        // unblended; broad ones with straight stems offer many.
        AddLine({{0, "MMMMHHHH", c.tags, 120}});
        CloseRow();
        Pane().HotTag = c.hotTag;
        Pane().HotCommentId = c.hotComment;
        DrawWindowText(1, false);
        SCOPED_TRACE(c.tags);
        // The search starts 6 pixels above the line because the CA marker is drawn raised by up to
        // 5.
        EXPECT_TRUE(HasColor(Surface(), Xo(), LineY(1) - 6, Xo() + 120, LineY(1) + 20, c.want));
    }
}

TEST_F(DrawTest, EmptyPaneShowsOnlyItsBackgroundAndDropsOldHotSpots) {
    WindowRec& r = Pane();
    // A leftover spot at index 1, as an earlier drawing would leave it; the drawing has to reset
    // the count even when there are no lines.
    r.HotSpots.push_back(HotSpot{1, 1, 5, 5, "T1", ""});
    r.HotSpotCount = 1;
    DrawWindowText(1, false);
    EXPECT_EQ(r.HotSpotCount, 0);
    EXPECT_EQ(r.FirstDrawnLine, 0);
    // First 0 and last -1 make last - first + 1 come out as 0 drawn lines.
    EXPECT_EQ(r.LastDrawnLine, -1);
    const QImage img = Surface();
    EXPECT_EQ(At(img, 0, 0), Bg());
    // The lowest row of the pane in MemDC is 300 - 27 - 1 = 272, as the title bar is not part of
    // it.
    EXPECT_EQ(At(img, r.Width - 1, r.Height - r.TitleHeight - 1), Bg());
}

// The third line is indented like the second, yet the trunk does not go on to it, because open
// node 2 falls on the second line.
TEST_F(DrawTest, ResultTreeTrunkStopsAtTheOpenNode) {
    WindowRec& r = Pane();
    r.Nature = "SEARCH";
    AddLine({{0, "Genesis", "-,1,1", 80}});
    AddLine({{10, "Exodus", "+,2,2", 80}});
    AddLine({{10, "Leviticus", "+,2,3", 80}});
    CloseRow();
    FindBas().FindOpenNode = 2;
    DrawWindowText(1, false);
    const QImage img = Surface();
    const QRgb tree = Rgb(kText) & 0xFFFFFF;
    const int trunkX = Xo() + 5;  // the box is 10 wide: its middle
    const int glyphY1 = LineY(1) + 5;
    EXPECT_EQ(At(img, trunkX, glyphY1 + 12), tree) << "the trunk runs down from the first glyph";
    // The middle of the second line's glyph: the line starts at 43, the glyph 5 lower, and half
    // its height is 5 more, giving 53. The trunk is still there at 52 and gone at 56.
    const int ym2 = LineY(2) + 5 + 5;
    EXPECT_EQ(At(img, trunkX, ym2 - 1), tree);
    EXPECT_EQ(At(img, trunkX, ym2 + 3), Bg()) << "cut below the open node";
    EXPECT_EQ(At(img, Xo() + 10 - 1, ym2), tree) << "the connector reaches the trunk";
    ASSERT_EQ(r.HotSpotCount, 3);
    EXPECT_EQ(r.HotSpots[1].Tag, "RESULTHEAD,1");
    EXPECT_EQ(r.HotSpots[1].X1, r.Left + Xo());
    EXPECT_EQ(r.HotSpots[1].X2, r.Left + Xo() + 15 + 80)
        << "to the end of the line's last word, whose text follows the 10-pixel glyph and 5 pixels";
    EXPECT_EQ(r.HotSpots[2].Tag, "RESULTHEAD,2");
}

// Two words of one item share a single spot, from the first word's left edge at 120 to the last
// word's end at 100 + 20 + 15 + 60 = 195.
TEST_F(DrawTest, OutlineLineHasOneHotSpotOpenedAtItsFirstWord) {
    WindowRec& r = Pane();
    AddLine({{0, "", "EXPAND", 11}, {15, "Chapter 1", "OUTLINEVERSE", 60}});
    // Piece has no item number, so it is set on the stored words, which count from 1. The spot's
    // tag takes its 4 from here.
    r.Words[1].ItemNo = 4;
    r.Words[2].ItemNo = 4;
    CloseRow();
    DrawWindowText(1, false);
    ASSERT_EQ(r.HotSpotCount, 1);
    const HotSpot& spot = r.HotSpots[1];
    EXPECT_EQ(spot.Tag, "OUTLINE,4");
    EXPECT_EQ(spot.X1, r.TextRect.X);
    EXPECT_EQ(spot.X2, r.Left + Xo() + 15 + 60);
    // The spot also takes in the spacing below the line and one pixel more, 20 + 8 + 1 = 29 high,
    // so no gap is left before the next line.
    EXPECT_EQ(spot.Y2, spot.Y1 + r.LineHeight + r.LineSpacing + 1);
}

}  // namespace
