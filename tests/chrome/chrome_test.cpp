// The pane chrome painted by the main window: title strip and items, title
// arrows, pane number, active marker, lock, drop-down glyph and scroll bar.
// The real main window is loaded headless; each test lays a pane record out by
// hand and probes the window's persistent image pixel by pixel.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "mainwindow/TipsBas.h"
#include "panes/WindowBas.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "tests/startup/StartupFixture.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;

// Colours are matched exactly, so a repaint in a neighbouring shade fails a test. The title item
// colours, the pane number's two colours and the track line are expected results, while the two
// grounds and white are also handed to Pane as background colours.
constexpr COLORREF kStrip = RGB(214, 221, 227);
constexpr COLORREF kItemGround = RGB(107, 127, 143);
constexpr COLORREF kHotText = RGB(60, 250, 185);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSwapRed = RGB(200, 0, 0);
constexpr COLORREF kIdBrown = RGB(110, 76, 4);
constexpr COLORREF kTrackLine = RGB(140, 159, 173);
constexpr COLORREF kBlueGround = RGB(221, 236, 253);   // background colour 4
constexpr COLORREF kCreamGround = RGB(250, 251, 230);  // background colour 2
// Panes in these tests use other colours for their ground, so a pixel that still holds this value
// after a drawing call was left alone by it. Clipping checks rest on that.
constexpr COLORREF kSentinel = RGB(255, 0, 255);       // marks "not painted"

// COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the channels are taken apart
// and put together again. qRgb also sets alpha to 255, which the comparisons with image pixels
// need.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
// Alpha is forced to opaque so that only the colour channels of the resource picture decide a
// comparison.
QRgb PictureAt(int number, int x, int y) { return LoadResPicture(number).pixel(x, y) | 0xFF000000u; }

// What the three raster steps leave over a ground: picture XOR, mask AND, picture XOR.
QRgb Masked(QRgb ground, QRgb picture, QRgb mask) {
    // Where the mask is white the two XORs cancel and the ground stays; where it is black the
    // picture replaces the ground. With ground DDECFD and mask FFFFFF the result is DDECFD, with
    // mask 000000 it is the picture's own value. Alpha is cut off before the end because the XORs
    // and the AND scramble it, then set to opaque.
    return ((((ground ^ picture) & mask) ^ picture) & 0xFFFFFFu) | 0xFF000000u;
}

// Tests take a new image after each drawing call they want to judge.
QImage Face() { return DcImage(MainFrm::FormDc()); }

// Paints straight onto the window's surface, past the pane code, so a test knows what every pixel
// of the area held before the call it examines.
void PaintForm(const RECT& area, COLORREF color) {
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(MainFrm::FormDc(), area, brush);
    DeleteObject(brush);
}

// How many pixels of `area` on the window hold exactly `color`.
int CountColour(const QImage& face, const RECT& area, COLORREF color) {
    // Right and bottom are exclusive, as in FillRect. Only exact matches count, so blended pixels
    // at the edge of a letter are not taken for the text colour; tests on text therefore ask for
    // more than zero matches, not for a fixed number. The area has to lie inside the image.
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (face.pixel(x, y) == Rgb(color)) ++n;
    return n;
}

// An empty area gives 0 == 0 and passes. The clipping tests lean on this: when a 10 pixel wide
// glyph is cut only at the bottom, the strip to its right has no width and the check holds by
// itself.
bool AllColour(const QImage& face, const RECT& area, COLORREF color) {
    return CountColour(face, area, color) == (area.right - area.left) * (area.bottom - area.top);
}

// Compares the w x h top-left block of picture `number` (through `mask` over
// `ground` when a mask is given) with the window at (x, y), from picture row
// `fromRow` on; returns the first pixel that differs as text, empty when all match.
std::string CompareBlock(const QImage& face, int x, int y, int w, int h, int number, int mask = 0,
                         COLORREF ground = 0, int fromRow = 0) {
    // Starting at `fromRow` leaves out rows that something else shares, such as the pane number
    // above the marker. Picture and window row stay paired, since dy is added to y as well.
    for (int dy = fromRow; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            const QRgb picture = PictureAt(number, dx, dy);
            // Mask 0 means the picture is expected unchanged, and `ground` is then ignored.
            const QRgb want = mask ? Masked(Rgb(ground), picture, PictureAt(mask, dx, dy)) : picture;
            if (face.pixel(x + dx, y + dy) != want)
                return "picture " + std::to_string(number) + " differs at " + std::to_string(dx) + "," +
                       std::to_string(dy);
        }
    return {};
}

// Each test fills a pane record with Pane and AddItem, calls one MainFrm drawing method with the
// pane's position, then reads both the window's pixels and the hit areas that the method wrote
// back into the record. Handles made on the way belong to the fixture and live until TearDown.
class PaneChrome : public ::testing::Test {
protected:
    // The order matters: the state is reset first, then the path, texts and settings are put in
    // place, and only then is the window loaded, so that its startup code runs with these values.
    void SetUp() override {
        fixture::ResetProgramState(config_.path());
        MainBas().AppPath = app_.path() + "/";
        TipsBas().LoadTipsFlag = 0;
        // Indexes 0 to 160 all hold the same one-letter text, so no list lookup in that range
        // depends on a text file.
        TextTables().UiStrings = QStringList(161, QString("U"));
        WriteSetting("LoadTipsFlag", "False");
        fixture::ShowMainWindowUntilIdle();
        LOGFONT lf;
        lf.lfHeight = 16;
        lf.lfWeight = 700;
        lf.lfFaceName = "verdana";
        titleFont_ = CreateFontIndirect(lf);
        // Two text panes, the second active, none picked for an exchange.
        WindowBasState& w = WindowBas();
        // Slots and record indexes map each position to itself. Pane writes WinRec[position]
        // directly while the MainFrm calls receive a position, so a different mapping would make
        // the tests fill one record and draw another.
        w.WinSlot = {0, 1, 2, 3, 4};
        w.WinRecIdx = {0, 1, 2, 3, 4};
        w.WinCount = 2;
        w.FirstWin = 1;
        // Pane 1, which most tests draw, is therefore inactive by default. Tests about the marker
        // or the verse pointer set ActiveWin to 1 themselves.
        w.ActiveWin = 2;
        w.SwapWin = 0;
    }
    void TearDown() override {
        // The records are emptied before the brushes and the font are deleted, so none of them
        // still carries a deleted handle while the window unloads.
        for (int i = 0; i <= 4; ++i) WindowBas().WinRec[i] = WindowRec();
        for (HBRUSH b : brushes_) DeleteObject(b);
        DeleteObject(titleFont_);
        fixture::UnloadMainWindow();
    }

    // A pane record at `position` laid out as the title layout leaves it: its
    // rectangle, a one-row strip (27), its brush, title font, and the text
    // area and scroll bar below the strip. Title items are added with AddItem.
    WindowRec& Pane(int position, int left, int top, int width, int height, COLORREF ground = kBlueGround) {
        // The returned reference points into the shared record array. A second call for the same
        // position wipes that record and fills it again, which is how the loops start every case
        // afresh; references from earlier cases then see the new contents.
        WindowRec& r = WindowBas().WinRec[position];
        r = WindowRec();
        // Flags in these records are -1 for set and 0 for clear, not 1.
        r.Inited = -1;
        r.Left = left;
        r.Top = top;
        r.Width = width;
        r.Height = height;
        r.TitleHeight = 27;
        r.TitleRowHeight = 19;
        // The count stays 5 whatever a test adds; items it does not add keep the values of a fresh
        // record.
        r.TitleItemCount = 5;
        // A neutral kind: it gets no caption in the strip and its verse pointer is not moved.
        // Tests about those set Nature afterwards.
        r.Nature = "INTRO";
        r.WinId = position;
        r.BkgColor = qint32(ground);
        r.Brush = CreateSolidBrush(ground);
        // Loops call Pane several times, and each call makes a new brush while the record
        // remembers only the last one. This list keeps them all for TearDown.
        brushes_.push_back(r.Brush);
        r.FontTitle = titleFont_;
        // Comes after the position, size and strip height are set, because the text area and
        // scroll bar are placed from them. A test that changes Width or Height later moves the
        // pane's edge but leaves the scroll bar rectangles where they were.
        LayOutTextArea(r);
        return r;
    }

    // Measures with the same font the record gets as FontTitle, so the widths in the title items
    // agree with what is drawn.
    int TitleTextWidth(const QString& text) const {
        const HDC dc = CreateCompatibleDC();
        SelectObject(dc, titleFont_);
        const int width = GetTextExtentPoint32(dc, text).cx;
        DeleteDC(dc);
        return width;
    }

    // Title item k with its cell at (cellLeft, cellTop) in pane coordinates and
    // its two arrows, as the title layout places them.
    void AddItem(WindowRec& r, int k, const QString& text, int cellLeft, int cellTop = 4) const {
        const int width = TitleTextWidth(text);
        // The extra 21 pixels are the 11 pixel arrow column and two 5 pixel caps. For a text 30
        // wide at cellLeft 20 the cell spans 20 to 71: arrows from 20, left cap from 31, text from
        // 36, right cap from 66. Cells count from the pane's corner, while arrows and items below
        // are in window coordinates.
        r.TitleCells[k] = {cellLeft, cellTop, cellLeft + width + 21, cellTop + 19};
        // Item k owns arrows 2k-1 (upper) and 2k (lower), so item 1 has 1 and 2 and item 5 has 9
        // and 10. Index 0 is not used.
        r.TitleArrows[2 * k - 1] = {r.Left + cellLeft, r.Top + cellTop + 3, 11, 6};
        r.TitleArrows[2 * k] = {r.Left + cellLeft, r.Top + cellTop + 11, 11, 6};
        TitleItem& item = r.TitleItems[k];
        item.Text = text;
        item.Width = width;
        item.Height = 19;
        item.X = r.Left + cellLeft + 16;
        item.Y = r.Top + cellTop;
        item.Clickable = -1;
    }

    // Built from the item's current Width, which drawing sets to 0 when the item is dropped; the
    // area is then empty.
    static RECT ItemArea(const WindowRec& r, int k) {
        const TitleItem& t = r.TitleItems[k];
        return {t.X, t.Y, t.X + t.Width, t.Y + t.Height};
    }

    // The pane number's text extent in FontPaneId.
    static SIZE IdExtent(int winId) {
        // Uses the program's own number font instead of fixed sizes, so the expected boxes follow
        // whatever extent the font has on the machine running the tests.
        const HDC dc = CreateCompatibleDC();
        SelectObject(dc, ProgramFonts().FontPaneId);
        const SIZE size = GetTextExtentPoint32(dc, QString::number(winId));
        DeleteDC(dc);
        return size;
    }

    QTemporaryDir config_;
    QTemporaryDir app_;
    HFONT titleFont_ = 0;
    std::vector<HBRUSH> brushes_;
};

// ---- Title strip ---------------------------------------------------------------------

TEST_F(PaneChrome, DrawWindowPaintsStripBodyAndEachCellFromTheItemBackground) {
    WindowRec& r = Pane(1, 100, 60, 300, 200);
    AddItem(r, 1, "KJV", 20);
    // Each cell begins 2 pixels after the end of the one before it, and that end depends on the
    // measured text, so the items have to be added in order.
    AddItem(r, 2, "Genesis", r.TitleCells[1].right + 2);
    AddItem(r, 3, "12", r.TitleCells[2].right + 2);
    // Arrow 5 is the upper one of item 3 (2 * 3 - 1). Its lower partner keeps its width of 11, yet
    // the whole arrow column is expected to be gone: the upper arrow's width alone decides.
    r.TitleArrows[5].W = 0;  // item 3 shows no arrows
    PaintForm({0, 0, 600, 400}, kSentinel);
    MainFrm::DrawWindow(1);
    const QImage face = Face();

    EXPECT_EQ(face.pixel(r.Left + r.Width - 3, r.Top + 2), Rgb(kStrip));
    // Row 26 is the last of the 27 strip rows and row 27 the first of the body, so this pair of
    // checks fixes the border to the pixel.
    EXPECT_EQ(face.pixel(r.Left + 1, r.Top + 26), Rgb(kStrip));
    EXPECT_EQ(face.pixel(r.Left + 1, r.Top + 27), Rgb(kBlueGround));
    EXPECT_EQ(face.pixel(r.Left + 150, r.Top + 120), Rgb(kBlueGround));
    EXPECT_EQ(face.pixel(r.Left + r.Width - 1, r.Top + r.Height - 1), Rgb(kBlueGround));
    // The pane's right and bottom edges are exclusive: column Left + Width and row Top + Height no
    // longer belong to it.
    EXPECT_EQ(face.pixel(r.Left + r.Width, r.Top + 100), Rgb(kSentinel)) << "nothing right of the pane";
    EXPECT_EQ(face.pixel(r.Left + 100, r.Top + r.Height), Rgb(kSentinel)) << "nothing below the pane";

    // Items with arrows: the arrow column (526 columns 100-110), the left cap,
    // the item, the right cap (95-99).
    for (int k = 1; k <= 2; ++k) {
        const int x0 = r.Left + r.TitleCells[k].left;
        const int y0 = r.Top + r.TitleCells[k].top;
        // ASSERT is used inside the pixel loops so that a wrong picture ends the test at its first
        // bad pixel and does not report hundreds of them.
        for (int dy = 0; dy < 19; ++dy) {
            for (int dx = 0; dx < 11; ++dx)
                ASSERT_EQ(face.pixel(x0 + dx, y0 + dy), PictureAt(526, 100 + dx, dy)) << "item " << k;
            for (int dx = 0; dx < 5; ++dx) {
                ASSERT_EQ(face.pixel(x0 + 11 + dx, y0 + dy), PictureAt(526, dx, dy)) << "left cap " << k;
                ASSERT_EQ(face.pixel(r.TitleItems[k].X + r.TitleItems[k].Width + dx, y0 + dy), PictureAt(526, 95 + dx, dy))
                    << "right cap " << k;
            }
        }
    }
    // Without arrows the left cap starts the cell, the middle follows it.
    const int x3 = r.Left + r.TitleCells[3].left;
    const int y3 = r.Top + r.TitleCells[3].top;
    // Sixteen columns are the 5 of the cap plus 11 of the middle, which fill the space the arrows
    // would have taken. The text therefore starts 16 pixels into the cell with or without arrows.
    for (int dy = 0; dy < 19; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            ASSERT_EQ(face.pixel(x3 + dx, y3 + dy), PictureAt(526, dx, dy)) << dx << "," << dy;

    // Every item drawn in its normal look, with its hit rectangle.
    for (int k = 1; k <= 3; ++k) {
        const RECT area = ItemArea(r, k);
        EXPECT_GT(CountColour(face, area, kItemGround), 0) << "item " << k;
        EXPECT_GT(CountColour(face, area, kWhite), 0) << "item " << k;
        EXPECT_EQ(CountColour(face, area, kHotText), 0) << "item " << k;
        // HitRect holds left, top, right, bottom in window coordinates, and for an uncut item it
        // equals the drawn text area.
        const std::array<int, 4> hit{area.left, area.top, area.right, area.bottom};
        EXPECT_EQ(r.TitleItems[k].HitRect, hit) << "item " << k;
    }
}

TEST_F(PaneChrome, DrawWindowWritesAResultsPanesCaptionInBlack) {
    // INTRO comes second on the same window, so its count of zero also shows that the new drawing
    // wiped the caption left by SEARCH.
    for (const QString nature : {"SEARCH", "INTRO"}) {
        WindowRec& r = Pane(1, 100, 60, 300, 200);
        r.Nature = nature;
        r.TitleText = "HIHIH";
        r.TitleTextX = 40;
        r.TitleTextY = 5;
        MainFrm::DrawWindow(1);
        // The box starts at the caption's own origin and ends with the strip at row 27, which
        // keeps the pane number at the left out of the count.
        const RECT caption{r.Left + 40, r.Top + 5, r.Left + 120, r.Top + 27};
        const int black = CountColour(Face(), caption, RGB(0, 0, 0));
        if (nature == "SEARCH") EXPECT_GT(black, 0);
        else EXPECT_EQ(black, 0);
    }
}

TEST_F(PaneChrome, TitleItemHotAndNormalLooks) {
    WindowRec& r = Pane(1, 100, 60, 300, 200);
    AddItem(r, 1, "KJV", 20);
    // The looks are drawn over each other in turn, so each call has to remove the text colour of
    // the one before. Either look alone would not show leftovers.
    for (const bool hot : {true, false, true}) {
        MainFrm::DisplayWindowTitle(1, 1, hot);
        const QImage face = Face();
        const RECT area = ItemArea(r, 1);
        EXPECT_GT(CountColour(face, area, kItemGround), 0);
        EXPECT_GT(CountColour(face, area, hot ? kHotText : kWhite), 0) << "hot " << hot;
        EXPECT_EQ(CountColour(face, area, hot ? kWhite : kHotText), 0) << "hot " << hot;
    }
}

TEST_F(PaneChrome, TitleItemIsCutAtThePanesEdgesAndDroppedWhenOutside) {
    struct Case {
        int cutRight;   // pixels of item 2 left inside the pane (-1: the whole item)
        int height;     // pane height
        int wantWidth;  // the item's Width afterwards (0: dropped)
        int wantW, wantH;
    };
    // In the second case the pane is 15 high and the item starts at pane row 4, which leaves 15 -
    // 4 = 11 rows. A wantWidth or wantW of -1 stands for the full text width, known only after
    // measuring.
    const Case cases[] = {
        {10, 200, -1, 10, 19},  // cut at the right edge
        {-1, 15, -1, -1, 11},   // cut at the bottom (row from pane y 4)
        {0, 200, 0, 0, 0},      // starts at the right edge: nothing
        {-5, 200, 0, 0, 0},     // starts beyond it
    };
    for (const Case& c : cases) {
        WindowRec& probe = Pane(1, 100, 60, 300, c.height);
        AddItem(probe, 1, "KJV", 20);
        AddItem(probe, 2, "Genesis", probe.TitleCells[1].right + 2);
        // Both values are read before drawing, because a dropped item has its Width overwritten
        // with 0.
        const int itemX = probe.TitleItems[2].X;
        const int fullWidth = probe.TitleItems[2].Width;
        // Puts the pane's right edge cutRight pixels after the item's start. With 10 the item
        // keeps 10 columns, with 0 it starts exactly on the edge, with -5 the edge lies 5 pixels
        // to its left.
        if (c.cutRight != -1) probe.Width = itemX + c.cutRight - probe.Left;
        PaintForm({0, 0, 600, 400}, kSentinel);
        MainFrm::DisplayWindowTitle(1, 2, false);
        const TitleItem& t = probe.TitleItems[2];
        const QImage face = Face();
        if (c.wantWidth == 0) {
            EXPECT_EQ(t.Width, 0);
            EXPECT_EQ(t.HitRect, (std::array<int, 4>{0, 0, 0, 0}));
            EXPECT_EQ(CountColour(face, {0, 0, 600, 400}, kSentinel), 600 * 400) << "nothing drawn";
            continue;
        }
        const int w = c.wantW == -1 ? fullWidth : c.wantW;
        // Only the hit rectangle shrinks with the cut. Width stays the measured text width, so the
        // two must not be used in place of each other.
        EXPECT_EQ(t.Width, fullWidth) << "a cut item keeps its width";
        EXPECT_EQ(t.HitRect, (std::array<int, 4>{itemX, t.Y, itemX + w, t.Y + c.wantH}));
        // The first column and row past the cut must be untouched, while the last pixel inside
        // must be painted. Together they catch a cut that is one pixel off either way.
        EXPECT_EQ(face.pixel(itemX + w, t.Y + 1), Rgb(kSentinel));
        EXPECT_EQ(face.pixel(itemX, t.Y + c.wantH), Rgb(kSentinel));
        EXPECT_EQ(face.pixel(itemX + w - 1, t.Y + c.wantH - 1) == Rgb(kSentinel), false);
    }
}

// ---- Title arrows --------------------------------------------------------------------

TEST_F(PaneChrome, TitleArrowsShowTheirPictureByDirectionAndHover) {
    struct Case {
        int arrow;
        bool hot;
        int picture;
    };
    // Odd arrows use pictures 319 and 320, even ones 321 and 322, the lower number of each pair
    // being the hot look. Arrows 9 and 10 belong to item 5 and show that the choice depends on odd
    // or even, not on the item.
    const Case cases[] = {{1, true, 319}, {1, false, 320}, {2, true, 321},  {2, false, 322},
                          {9, true, 319}, {9, false, 320}, {10, true, 321}, {10, false, 322}};
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, 200);
        AddItem(r, 1, "KJV", 20);
        AddItem(r, 5, "U55", 150);
        MainFrm::DisplayTitleButn(1, c.arrow, c.hot);
        const ShortRect& a = r.TitleArrows[c.arrow];
        EXPECT_EQ(CompareBlock(Face(), a.X, a.Y, 11, 6, c.picture), "") << "arrow " << c.arrow;
        EXPECT_EQ(a.W, 11);
        EXPECT_EQ(a.H, 6);
    }
}

TEST_F(PaneChrome, TitleArrowIsCutAtThePaneAndDroppedWhenNothingFits) {
    struct Case {
        int insideRight;   // pixels of the arrow left of the pane's right edge
        int insideBottom;  // pixels of it above the pane's bottom edge
        int wantW, wantH;
    };
    // 100 only means "far inside" and is capped to 50 below. When nothing fits, W becomes 0 even
    // if it was the height that ran out, so a zero W is the one sign of a dropped arrow; wantH is
    // not compared in those cases.
    const Case cases[] = {{4, 100, 4, 6}, {100, 2, 11, 2}, {0, 100, 0, 6}, {100, 0, 0, 6}};
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, 200);
        AddItem(r, 1, "KJV", 20);
        ShortRect& a = r.TitleArrows[1];
        // The edges are set relative to the arrow. With insideRight 4 the pane ends at a.X + 4 and
        // four columns remain. Drawing writes the cut size back into the same record, so every
        // case builds its arrow again first.
        r.Width = a.X + std::min(c.insideRight, 50) - r.Left;
        r.Height = a.Y + std::min(c.insideBottom, 50) - r.Top;
        PaintForm({0, 0, 600, 400}, kSentinel);
        MainFrm::DisplayTitleButn(1, 1, true);
        EXPECT_EQ(a.W, c.wantW);
        if (c.wantW == 0) {
            EXPECT_EQ(CountColour(Face(), {0, 0, 600, 400}, kSentinel), 600 * 400);
            continue;
        }
        EXPECT_EQ(a.H, c.wantH);
        EXPECT_EQ(CompareBlock(Face(), a.X, a.Y, c.wantW, c.wantH, 319), "");
        // Checks the parts of the 11 x 6 picture that were cut off, first to the right, then
        // below. The one along a side that was not cut is empty.
        EXPECT_TRUE(AllColour(Face(), {a.X + c.wantW, a.Y, a.X + 11, a.Y + 6}, kSentinel));
        EXPECT_TRUE(AllColour(Face(), {a.X, a.Y + c.wantH, a.X + 11, a.Y + 6}, kSentinel));
    }
}

// ---- Pane number and active marker ---------------------------------------------------

TEST_F(PaneChrome, PaneNumberIsRedOnlyWhilePickedForAnExchange) {
    struct Case {
        int swapWin;
        int activeWin;
        COLORREF want, other;
    };
    const Case cases[] = {
        {1, 2, kSwapRed, kIdBrown},
        {0, 2, kIdBrown, kSwapRed},
        {2, 2, kIdBrown, kSwapRed},  // another pane picked
        {0, 1, kIdBrown, kSwapRed},  // the active pane is brown like the others
    };
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, 200);
        // Position 1 with number 4 keeps the two apart. The first case turns red with SwapWin 1,
        // so the exchange is matched against the position, while the text drawn is WinId.
        r.WinId = 4;  // the number shown, not the position
        WindowBas().SwapWin = c.swapWin;
        WindowBas().ActiveWin = c.activeWin;
        PaintForm({0, 0, 600, 400}, kStrip);
        MainFrm::DisplayWindowId(1);
        const SIZE text = IdExtent(4);
        const RECT box{r.Left + 3, r.Top, r.Left + 3 + text.cx, r.Top + text.cy};
        const QImage face = Face();
        EXPECT_GT(CountColour(face, box, c.want), 0) << "SwapWin " << c.swapWin;
        EXPECT_EQ(CountColour(face, box, c.other), 0) << "SwapWin " << c.swapWin;
        // The hit area is the text box, which starts at Left + 3 and Top, widened by 3 pixels on
        // every side. That brings its left edge back to Left and puts its top 3 pixels above the
        // pane.
        EXPECT_EQ(r.IdRect.left, r.Left);
        EXPECT_EQ(r.IdRect.top, r.Top - 3);
        EXPECT_EQ(r.IdRect.right, r.Left + 3 + text.cx + 3);
        EXPECT_EQ(r.IdRect.bottom, r.Top + text.cy + 3);
    }
}

TEST_F(PaneChrome, TheOutlinePaneHasNoNumber) {
    WindowRec& r = Pane(0, 100, 60, 300, 200);
    // Filled with recognisable values to show that for position 0 the method leaves the old
    // rectangle as it is and does not clear it.
    r.IdRect = {1, 2, 3, 4};
    PaintForm({0, 0, 600, 400}, kSentinel);
    MainFrm::DisplayWindowId(0);
    EXPECT_EQ(CountColour(Face(), {0, 0, 600, 400}, kSentinel), 600 * 400);
    EXPECT_EQ(r.IdRect.right, 3);
}

TEST_F(PaneChrome, ActiveMarkerIsDrawnUnlessThePaneIsTheOnlyOneShown) {
    struct Case {
        int winCount, firstWin;
        bool marker;
    };
    // The marker is missing only when one pane is counted and FirstWin is 1. With FirstWin 0
    // position 0 is shown too, so a count of 1 still leaves two panes to tell apart.
    const Case cases[] = {{2, 1, true}, {4, 1, true}, {1, 0, true}, {1, 1, false}};
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, 200);
        WindowBas().WinCount = c.winCount;
        WindowBas().FirstWin = c.firstWin;
        WindowBas().ActiveWin = 1;
        MainFrm::DrawWindow(1);
        const QImage face = Face();
        // The marker's rows below the number.
        const int below = r.IdRect.bottom - 3 - (r.Top + 9);
        // IdRect.bottom - 3 is the lower end of the number's text, and the marker starts at Top +
        // 9. For a text 16 high, `below` would be 16 - 9 = 7, leaving marker rows 7 to 13 free of
        // the number. The two asserts make sure that at least one such row exists; otherwise the
        // comparison would pass without looking at anything.
        ASSERT_GT(below, 0);
        ASSERT_LT(below, 14);
        const int x = r.Left + 3, y = r.Top + 9;
        if (c.marker) EXPECT_EQ(CompareBlock(face, x, y, 14, 14, 327, 0, 0, below), "") << c.winCount << "/" << c.firstWin;
        else EXPECT_TRUE(AllColour(face, {x, y + below, x + 14, y + 14}, kStrip));
        EXPECT_GT(CountColour(face, {x, r.Top, r.IdRect.right - 3, r.IdRect.bottom - 3}, kIdBrown), 0);
    }
}

TEST_F(PaneChrome, APaneThatLosesTheFocusLosesItsMarkerAndKeepsItsNumber) {
    WindowRec& r = Pane(1, 100, 60, 300, 200);
    WindowBas().ActiveWin = 1;
    MainFrm::DrawWindow(1);
    const int y = r.IdRect.bottom - 3;  // the marker's rows below the number
    // The marker has to be there first, otherwise its absence at the end would prove nothing.
    ASSERT_EQ(CompareBlock(Face(), r.Left + 3, r.Top + 9, 14, 14, 327, 0, 0, y - (r.Top + 9)), "");
    WindowBas().ActiveWin = 2;
    // The call names pane 1 while ActiveWin is already 2: the method repaints the given pane
    // according to ActiveWin, so the caller has to change ActiveWin before calling it for the pane
    // that lost the focus.
    MainFrm::SetActiveWindow(1, true);
    const QImage face = Face();
    EXPECT_TRUE(AllColour(face, {r.Left + 3, y, r.Left + 17, r.Top + 23}, kStrip));
    EXPECT_GT(CountColour(face, {r.Left + 3, r.Top, r.IdRect.right - 3, y}, kIdBrown), 0);
}

TEST_F(PaneChrome, ActiveMarkerIsCutAtANarrowPane) {
    // The marker starts 3 pixels into a pane 10 wide, so 7 of its 14 columns fit.
    WindowRec& r = Pane(1, 100, 60, 10, 200);
    WindowBas().ActiveWin = 1;
    PaintForm({0, 0, 600, 400}, kSentinel);
    MainFrm::SetActiveWindow(1, false);
    const QImage face = Face();
    // IdRect can be read only after the call, since a fresh record has no number area until the
    // number is drawn.
    const int below = r.IdRect.bottom - 3 - (r.Top + 9);  // the marker's rows below the number
    EXPECT_EQ(CompareBlock(face, r.Left + 3, r.Top + 9, 7, 14, 327, 0, 0, below), "");
    EXPECT_TRUE(AllColour(face, {r.Left + 10, r.Top + 9 + below, r.Left + 17, r.Top + 23}, kSentinel));
}

TEST_F(PaneChrome, KeepVerseBringsTheVersePointerBackAmongTheDrawnLines) {
    struct Case {
        const char* what;
        QString nature;
        bool keepVerse;
        int winCount;
        int lineCount;
        int curVerseLine;
        int want;
    };
    const Case cases[] = {
        {"inside the drawn lines: stays", "BIBLE", true, 2, 6, 3, 3},
        {"below them: first drawn verse start", "BIBLE", true, 2, 6, 9, 4},
        {"above them: first drawn verse start", "BIBLE", true, 2, 6, 1, 4},
        {"single pane: moved all the same", "BIBLE", true, 1, 6, 9, 4},
        {"not asked to keep it", "BIBLE", false, 2, 6, 9, 9},
        {"another kind", "INTRO", true, 2, 6, 9, 9},
        {"no lines", "BIBLE", true, 2, 0, 9, 9},
        {"phonetic panes too", "PINYIN", true, 2, 6, 9, 4},
    };
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, 200);
        r.Nature = c.nature;
        // Lines 1..6, drawn 2..5; line 1 and 4 start a verse, line 3 has a
        // lower-case tag that must not count.
        const char* tags[] = {"", "VERSE", "L1", "verse,L1", "I,VERSE", "L1", "VERSE"};
        for (int line = 1; line <= 6; ++line) {
            WordEntry word;
            word.Text = "w";
            word.Tags = tags[line];
            r.Words.push_back(word);
            r.Lines.push_back(LineEntry{line, line, 0});
        }
        r.WordCount = 6;
        // Six lines are stored even when the case says 0, so the "no lines" case shows that
        // LineCount is obeyed and not the size of the list.
        r.LineCount = c.lineCount;
        r.FirstDrawnLine = 2;
        r.LastDrawnLine = 5;
        r.CurVerseLine = c.curVerseLine;
        WindowBas().WinCount = c.winCount;
        WindowBas().ActiveWin = 1;
        MainFrm::SetActiveWindow(1, c.keepVerse);
        EXPECT_EQ(r.CurVerseLine, c.want) << c.what;
    }
}

TEST_F(PaneChrome, WithoutAVerseStartAmongTheDrawnLinesThePointerGoesToTheFirstOfThem) {
    WindowRec& r = Pane(1, 100, 60, 300, 200);
    r.Nature = "BIBLE";
    for (int line = 1; line <= 4; ++line) {
        r.Words.push_back(WordEntry{0, "w", "L1", 1, 0, 0});
        r.Lines.push_back(LineEntry{line, line, 0});
    }
    r.WordCount = r.LineCount = 4;
    r.FirstDrawnLine = 2;
    r.LastDrawnLine = 3;
    r.CurVerseLine = 0;
    WindowBas().ActiveWin = 1;
    MainFrm::SetActiveWindow(1, true);
    EXPECT_EQ(r.CurVerseLine, 2);
}

// ---- Lock ----------------------------------------------------------------------------

TEST_F(PaneChrome, LockShowsLinkedOrNotThroughItsMaskOverThePaneColour) {
    struct Case {
        int lockFlag;
        COLORREF ground;
        int picture, mask;
    };
    // The picture and mask change together with the flag. The white ground goes through the mask
    // as well, unlike the drop-down glyph and scroll bar, which expect the plain picture there.
    const Case cases[] = {{-1, kBlueGround, 328, 620}, {0, kBlueGround, 329, 621},
                          {-1, kCreamGround, 328, 620}, {0, kWhite, 329, 621}, {-1, kWhite, 328, 620}};
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, 200, c.ground);
        r.LockFlag = c.lockFlag;
        // The window holds the sentinel while the expected ground is the pane's own colour, so the
        // ground under the mask has to come from the record and not from what was on the window.
        PaintForm({0, 0, 600, 400}, kSentinel);
        MainFrm::DisplayLock(1, true);
        // One pixel in from the left edge and one row below the 27 row strip.
        const int x = r.Left + 1, y = r.Top + 28;
        const QImage face = Face();
        EXPECT_EQ(CompareBlock(face, x, y, 10, 11, c.picture, c.mask, c.ground), "") << "LockFlag " << c.lockFlag;
        EXPECT_EQ(face.pixel(x + 10, y), Rgb(kSentinel));
        EXPECT_EQ(face.pixel(x, y + 11), Rgb(kSentinel));
        // The clickable area reaches 3 pixels past the 10 x 11 glyph on each side.
        EXPECT_EQ(r.LockRect.left, x - 3);
        EXPECT_EQ(r.LockRect.top, y - 3);
        EXPECT_EQ(r.LockRect.right, x + 10 + 3);
        EXPECT_EQ(r.LockRect.bottom, y + 11 + 3);
    }
}

TEST_F(PaneChrome, LockWithoutClearingIsDrawnOverWhatTheSurfaceHolds) {
    WindowRec& r = Pane(1, 100, 60, 300, 200);
    const COLORREF held = RGB(10, 200, 30);
    const HBRUSH brush = CreateSolidBrush(held);
    // The glyph is put together in the top-left corner of the shared memory surface. Filling
    // exactly that 10 x 11 corner with a colour that is not the pane's shows that, without
    // clearing, the mask lets this colour through.
    FillRect(MemSurface().MemDC, {0, 0, 10, 11}, brush);
    DeleteObject(brush);
    MainFrm::DisplayLock(1, false);
    EXPECT_EQ(CompareBlock(Face(), r.Left + 1, r.Top + 28, 10, 11, 328, 620, held), "");
}

TEST_F(PaneChrome, LockOfANarrowOrShortPaneIsCutOrHasNoPlace) {
    struct Case {
        int width, height;
        bool shown;
        int w, h;
    };
    // The glyph starts at column 1 and row 28 of the pane. Width 6 leaves 6 - 1 = 5 columns and
    // height 33 leaves 33 - 28 = 5 rows; width 1 and height 28 leave none.
    const Case cases[] = {
        {1, 200, false, 0, 0},   // its place is the pane's right edge
        {300, 28, false, 0, 0},  // its place is the pane's bottom edge
        {6, 200, true, 5, 11},
        {300, 33, true, 10, 5},
    };
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, c.width, c.height);
        // Old values are planted so that a glyph without a place must actively empty its area;
        // otherwise an earlier hit area would go on taking clicks.
        r.LockRect = {7, 8, 9, 10};
        PaintForm({0, 0, 600, 400}, kSentinel);
        MainFrm::DisplayLock(1, true);
        const int x = r.Left + 1, y = r.Top + 28;
        const QImage face = Face();
        if (!c.shown) {
            EXPECT_EQ(r.LockRect.left, 0);
            EXPECT_EQ(r.LockRect.right, 0) << "an empty rectangle: clicks toggle nothing";
            EXPECT_EQ(CountColour(face, {0, 0, 600, 400}, kSentinel), 600 * 400);
            continue;
        }
        EXPECT_EQ(CompareBlock(face, x, y, c.w, c.h, 328, 620, kBlueGround), "");
        EXPECT_TRUE(AllColour(face, {x + c.w, y, x + 10, y + 11}, kSentinel));
        EXPECT_TRUE(AllColour(face, {x, y + c.h, x + 10, y + 11}, kSentinel));
        EXPECT_EQ(r.LockRect.left, x - 3);
        EXPECT_EQ(r.LockRect.top, y - 3);
        // The margin of 3 is added to the cut size, so the hit area of a narrow pane can reach
        // past the pane's edge.
        EXPECT_EQ(r.LockRect.right, x + c.w + 3);
        EXPECT_EQ(r.LockRect.bottom, y + c.h + 3);
    }
}

// ---- Drop-down glyph -----------------------------------------------------------------

TEST_F(PaneChrome, DropDownGlyphByStateAndHoverMaskedOrStraightOnWhite) {
    struct Case {
        int dropDownFlag;
        bool hot;
        int picture, mask;
    };
    const Case cases[] = {{-1, true, 537, 624}, {-1, false, 538, 624}, {0, true, 539, 625}, {0, false, 540, 625}};
    for (const Case& c : cases) {
        // On a white pane the picture is expected as it is, on another ground through the mask for
        // its state. Both grounds are drawn at the same place one after the other, so each drawing
        // must also cover the previous one.
        for (const COLORREF ground : {kBlueGround, kWhite}) {
            WindowRec& r = Pane(1, 100, 60, 300, 200, ground);
            r.DropDownFlag = c.dropDownFlag;
            MainFrm::DisplayDropdown(1, c.hot);
            const int x = r.Left + 13, y = r.Top + 27;
            if (ground == kWhite) EXPECT_EQ(CompareBlock(Face(), x, y, 11, 6, c.picture), "");
            else EXPECT_EQ(CompareBlock(Face(), x, y, 11, 6, c.picture, c.mask, ground), "");
            EXPECT_EQ(r.DropDownRect.X, x - 1);
            EXPECT_EQ(r.DropDownRect.Y, y - 3);
            // The area is stored as position and size: the 11 x 6 glyph plus 8 each way gives 19 x
            // 14, offset by 1 to the left and 3 upwards.
            EXPECT_EQ(r.DropDownRect.W, 19);
            EXPECT_EQ(r.DropDownRect.H, 14);
        }
    }
}

TEST_F(PaneChrome, DropDownGlyphIsCutAtThePaneAndHasNoHitAreaWhenOutside) {
    struct Case {
        int width, height;
        int w, h;  // drawn; w 0: nothing
    };
    // The glyph starts at column 13 and row 27. Width 20 leaves 7 columns and height 30 leaves 3
    // rows, while width 13 and height 27 put its start exactly on the edge, where nothing is left.
    const Case cases[] = {{20, 200, 7, 6}, {300, 30, 11, 3}, {13, 200, 0, 0}, {300, 27, 0, 0}};
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, c.width, c.height);
        r.DropDownRect = {1, 2, 3, 4};
        r.DropDownFlag = 0;
        PaintForm({0, 0, 600, 400}, kSentinel);
        MainFrm::DisplayDropdown(1, false);
        const int x = r.Left + 13, y = r.Top + 27;
        if (c.w == 0) {
            // W 0 is what marks the area as absent. The other fields are not checked, so code that
            // reads this rectangle should test W first.
            EXPECT_EQ(r.DropDownRect.W, 0);
            EXPECT_EQ(CountColour(Face(), {0, 0, 600, 400}, kSentinel), 600 * 400);
            continue;
        }
        EXPECT_EQ(CompareBlock(Face(), x, y, c.w, c.h, 540, 625, kBlueGround), "");
        EXPECT_TRUE(AllColour(Face(), {x + c.w, y, x + 11, y + 6}, kSentinel));
        EXPECT_TRUE(AllColour(Face(), {x, y + c.h, x + 11, y + 6}, kSentinel));
        EXPECT_EQ(r.DropDownRect.X, x - 1);
        EXPECT_EQ(r.DropDownRect.Y, y - 3);
        EXPECT_EQ(r.DropDownRect.W, c.w + 8);
        EXPECT_EQ(r.DropDownRect.H, c.h + 8);
    }
}

// ---- Scroll bar ----------------------------------------------------------------------

TEST_F(PaneChrome, ScrollBarShowsDotsTrackLineAndThumbOverThePaneColour) {
    for (const COLORREF ground : {kBlueGround, kWhite}) {
        WindowRec& r = Pane(1, 100, 60, 300, 200, ground);
        r.HasScroll = -1;
        // The values are Max, Min, two step fields not examined here, and Value. Value equal to
        // Min puts the thumb at the top of the track, where the comparison below expects it.
        r.Scroll = {100, 1, 10, 1, 1};
        PaintForm({0, 0, 600, 400}, kSentinel);
        MainFrm::DisplayScroll(1);
        const QImage face = Face();
        const RECT& up = r.ArrowRects[1];
        const RECT& down = r.ArrowRects[2];
        // A white pane gets the pictures without a mask, so 0 selects the plain comparison in
        // CompareBlock.
        const int mask = ground == kWhite ? 0 : 623;
        EXPECT_EQ(CompareBlock(face, up.left, up.top, 6, 6, 337, mask, ground), "");
        EXPECT_EQ(CompareBlock(face, down.left, down.top, 6, 6, 337, mask, ground), "");
        EXPECT_EQ(CompareBlock(face, r.TrackRect.left, r.TrackRect.top, 9, 15, 343, ground == kWhite ? 0 : 622, ground), "");
        // The line runs from the upper arrow's bottom to the lower arrow's top.
        const int lineX = up.left + 3;
        // Begins 15 rows down because the thumb at the top covers the first part of the line.
        EXPECT_TRUE(AllColour(face, {lineX, r.TrackRect.top + 15, lineX + 1, down.top}, kTrackLine));
        EXPECT_EQ(face.pixel(lineX - 1, r.TrackRect.top + 40), Rgb(ground)) << "the bar is cleared around it";
        EXPECT_EQ(face.pixel(r.TrackRect.left - 1, r.TrackRect.top + 40), Rgb(kSentinel));
    }
}

TEST_F(PaneChrome, ThumbSitsAtTheTopAtMinAtTheBottomAtMaxAndInProportionBetween) {
    struct Case {
        const char* what;
        int height;  // track length is height - 44
        int min, max, value;
        int want;  // thumb offset on the track
    };
    // The thumb can travel the track length less its own 15 pixels: for height 200 that is 200 -
    // 44 - 15 = 141. Between the ends the offset is Value / Max of that, without subtracting Min:
    // 6 / 8 * 141 = 105.75 gives 106, and exact halves go to the even number. Value 1 of 100 would
    // give 1, but being Min it gives 0. With Max 0 and Value 0 the match with Max wins over being
    // below Min.
    const Case cases[] = {
        {"at Min", 200, 1, 100, 1, 0},
        {"at Max: touches the track's bottom", 200, 1, 100, 100, 141},
        {"half of 141 is 70.5: to the even 70", 200, 1, 4, 2, 70},
        {"half of 143 is 71.5: to the even 72", 202, 1, 4, 2, 72},
        {"three quarters of 141", 200, 1, 8, 6, 106},
        {"Max 0 and Value 0: Value is Max", 200, 1, 0, 0, 141},
        {"Max 0 and another Value: no division by zero, top", 200, 1, 0, 5, 0},
        {"Value past Max: held at the bottom", 200, 1, 8, 12, 141},
        {"Value below Min: held at the top", 200, 1, 8, -3, 0},
        {"track exactly a thumb long", 59, 1, 8, 4, 0},
    };
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, c.height);
        r.HasScroll = -1;
        // The members are in the order Max, Min, then Value last, which differs from the order of
        // the case's fields.
        r.Scroll = {c.max, c.min, 10, 1, c.value};
        MainFrm::DisplayScroll(1);
        const int top = r.TrackRect.top + c.want;
        EXPECT_EQ(r.ThumbShown, -1) << c.what;
        EXPECT_EQ(r.ThumbRect.top, top) << c.what;
        EXPECT_EQ(r.ThumbRect.bottom, top + 15) << c.what;
        EXPECT_EQ(CompareBlock(Face(), r.TrackRect.left, top, 9, 15, 343, 622, kBlueGround), "") << c.what;
        // Holds for every case, including values past Max, where 12 / 8 of the travel would
        // otherwise carry the thumb off the track.
        EXPECT_LE(r.ThumbRect.bottom, r.TrackRect.bottom) << c.what;
    }
}

TEST_F(PaneChrome, ATrackShorterThanTheThumbShowsNoThumb) {
    WindowRec& r = Pane(1, 100, 60, 300, 58);  // track 14 long
    r.HasScroll = -1;
    // Set beforehand so that the call has to clear it. ThumbRect, in contrast, keeps its old
    // contents, so it means something only while ThumbShown is -1.
    r.ThumbShown = -1;
    r.Scroll = {8, 1, 10, 1, 1};
    r.ThumbRect = {0, 5, 0, 6};
    MainFrm::DisplayScroll(1);
    EXPECT_EQ(r.ThumbShown, 0);
    EXPECT_EQ(r.ThumbRect.top, 5);
    EXPECT_EQ(CompareBlock(Face(), r.ArrowRects[1].left, r.ArrowRects[1].top, 6, 6, 337, 623, kBlueGround), "");
    // This is where the thumb would have been. It holds the pane colour because the bar is still
    // cleared and its dots are still drawn.
    EXPECT_EQ(Face().pixel(r.TrackRect.left, r.TrackRect.top + 2), Rgb(kBlueGround));
}

TEST_F(PaneChrome, WithoutScrollingTheBarIsOnlyClearedAndNoThumbCanBeDragged) {
    WindowRec& r = Pane(1, 100, 60, 300, 200);
    r.HasScroll = 0;
    r.ThumbShown = -1;  // from an earlier drawing with more lines
    PaintForm({0, 0, 600, 400}, kSentinel);
    MainFrm::DisplayScroll(1);
    // The cleared area is as wide as the track and runs from the top of the upper arrow to the
    // bottom of the lower one, not just along the track itself.
    const RECT bar{r.TrackRect.left, r.ArrowRects[1].top, r.TrackRect.right, r.ArrowRects[2].bottom};
    EXPECT_TRUE(AllColour(Face(), bar, kBlueGround));
    EXPECT_EQ(Face().pixel(bar.left - 1, bar.top + 5), Rgb(kSentinel));
    EXPECT_EQ(r.ThumbShown, 0);
}

TEST_F(PaneChrome, AThumbCutAtThePanesBottomIsNotShownWhole) {
    struct Case {
        int pastBottom;  // how far the thumb's top lies above (-) or at/below the pane's bottom
        bool anyDrawn;
    };
    const Case cases[] = {{-5, true}, {0, false}, {3, false}};
    for (const Case& c : cases) {
        WindowRec& r = Pane(1, 100, 60, 300, 200);
        r.HasScroll = -1;
        r.Scroll = {8, 1, 10, 1, 8};
        // Value is Max, so the thumb's top lies 15 above the track's bottom, that is at the pane's
        // bottom plus pastBottom. With -5 five of its rows are inside, with 0 and 3 none. The
        // normal layout keeps the track inside the pane, so the rectangle is moved by hand.
        r.TrackRect.bottom = r.Top + r.Height + c.pastBottom + 15;  // the thumb at Max
        r.ThumbShown = -1;
        PaintForm({0, 0, 600, 400}, kSentinel);
        MainFrm::DisplayScroll(1);
        const int top = r.TrackRect.bottom - 15;
        // Even a thumb that is partly drawn counts as not shown; the flag is -1 only for a whole
        // one.
        EXPECT_EQ(r.ThumbShown, 0) << c.pastBottom;
        EXPECT_TRUE(AllColour(Face(), {r.TrackRect.left, r.Top + r.Height, r.TrackRect.left + 9, r.Top + r.Height + 20},
                              kSentinel));
        if (c.anyDrawn) EXPECT_EQ(CompareBlock(Face(), r.TrackRect.left, top, 9, 5, 343, 622, kBlueGround), "");
    }
}

TEST_F(PaneChrome, PositionThreeDrawsNoBarOverTheBottomBarsButtons) {
    const int W = MainFrm::Frame().formW;
    const int H = MainFrm::Frame().formH;
    struct Case {
        int position;
        int downLeft;    // the lower arrow's left, relative to W
        int downBottom;  // its bottom, relative to H
        bool drawn;
    };
    // The arrow is 6 wide and is blocked while it touches the span from W - 170 to W - 30: a left
    // edge at -30 is blocked and -29 is free, and at -176 the right edge is -170 and blocked, at
    // -177 it is -171 and free. It must also lie low enough: a bottom at H - 14 is blocked, at H -
    // 23 it is free. Position 2 at a blocked place is drawn normally.
    const Case cases[] = {
        {3, -60, -14, false}, {3, -30, -14, false}, {3, -170, -14, false}, {3, -176, -14, false},  // right edge W-170
        {3, -29, -14, true},  {3, -177, -14, true}, {3, -60, -23, true},   {2, -60, -14, true},
    };
    for (const Case& c : cases) {
        // A pane whose lower arrow lands where the case says.
        const int left = W + c.downLeft + 10 - 150;
        // The layout puts the lower arrow's left 10 pixels before the pane's right edge and its
        // bottom 4 above the pane's. For -60 and -14 the pane starts at W - 200 and H - 250 and
        // ends at W - 50 and H - 10, which brings the arrow to W - 60 and H - 14.
        const int top = H + c.downBottom + 4 - 240;
        WindowRec& r = Pane(c.position, left, top, 150, 240);
        // Guards the arithmetic above: if the layout's margins change, the test stops here and
        // does not go on to judge the wrong place.
        ASSERT_EQ(r.ArrowRects[2].left, W + c.downLeft);
        ASSERT_EQ(r.ArrowRects[2].bottom, H + c.downBottom);
        r.HasScroll = -1;
        r.Scroll = {8, 1, 10, 1, 1};
        r.ThumbShown = -1;
        PaintForm({r.Left, r.Top, r.Left + r.Width, r.Top + r.Height}, kSentinel);
        MainFrm::DisplayScroll(c.position);
        EXPECT_EQ(r.ThumbShown, c.drawn ? -1 : 0) << c.position << " " << c.downLeft << " " << c.downBottom;
        // Row 40 is below the thumb, which covers rows 0 to 14 at Min. A blocked bar is not even
        // cleared, so the sentinel stays, unlike a pane without scrolling, whose bar is cleared to
        // the pane colour.
        const QRgb atTrack = Face().pixel(r.TrackRect.left, r.TrackRect.top + 40);
        EXPECT_EQ(atTrack == Rgb(kSentinel), !c.drawn) << c.position << " " << c.downLeft << " " << c.downBottom;
    }
}

}  // namespace
