// The shared skin drawing, probed pixel by pixel on GDI surfaces.
#include <gtest/gtest.h>

#include <QImage>

#include "mainwindow/SkinBas.h"
#include "platform/Gdi.h"
#include "platform/Resources.h"

using namespace platform;
using namespace skin;

namespace {

// Checks the shared skin drawing by painting onto memory surfaces and comparing single pixels with
// the source pictures. Many tests first fill the surface with magenta, so that a pixel left
// unpainted, or painted outside its area, stands out. The drawing functions load pictures by
// number through a TmpPict that the caller supplies. Other tests need no surface and check the
// rules behind the drawing: hit tests, hover changes, thumb positions, pointer kinds and rounding.
// Colours are compared as opaque QRgb values, so both sides need the alpha byte set.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A memory surface of the given size filled with one colour.
class Surface {
 public:
  // The new bitmap must be selected before the fill, since a memory DC draws into the bitmap it
  // holds. The object selected before is kept for the destructor, and the brush is freed as soon
  // as the fill is done.
  Surface(int w, int h, COLORREF fill) {
    dc_ = CreateCompatibleDC();
    bitmap_ = CreateCompatibleBitmap(w, h);
    previous_ = SelectObject(dc_, bitmap_);
    const HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc_, RECT{0, 0, w, h}, brush);
    DeleteObject(brush);
  }
  // The order matters: a bitmap can't be deleted while a DC holds it, so the old object goes back
  // first and the bitmap is deleted last.
  ~Surface() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  // The alpha byte is forced to full because Rgb() gives opaque values, and a stored pixel may
  // carry another alpha.
  QRgb at(int x, int y) const { return DcSurface(dc_)->pixel(x, y) | 0xFF000000u; }
  QImage image() const { return DcImage(dc_); }

 private:
  HDC dc_ = 0;
  HBITMAP bitmap_ = 0;
  HGDIOBJ previous_ = 0;
};

constexpr COLORREF kMagenta = RGB(255, 0, 255);

QRgb PictureAt(int number, int x, int y) { return LoadResPicture(number).pixel(x, y) | 0xFF000000u; }

}  // namespace

// ---- Picture holder and tiling ----------------------------------------------------

TEST(TmpPict, LoadsByNumberAndEmptiesForAMissingPicture) {
  TmpPict pict;
  ASSERT_TRUE(pict.Load(546));
  EXPECT_EQ(pict.Number(), 546);
  EXPECT_EQ(pict.Width(), 20);
  EXPECT_EQ(pict.Height(), 23);
  EXPECT_FALSE(pict.Load(638));  // not in the set
  EXPECT_EQ(pict.Number(), 0);
  EXPECT_EQ(pict.Dc(), 0);
  Surface s(30, 30, kMagenta);
  EXPECT_FALSE(CopyPicture(s.dc(), 0, 0, pict, 638));
  EXPECT_EQ(s.at(0, 0), Rgb(kMagenta));  // nothing drawn, nothing failed
}

TEST(Tiling, TilesFromTheTopLeftAndCutsTheLastTile) {
  // Close button 546 is 20 x 23: a 50 x 30 area at (5, 4) takes tiles at
  // x 5, 25, 45 (the last 10 wide) and y 4, 27 (the last 7 high).
  Surface s(70, 50, kMagenta);
  TmpPict pict;
  TilePicture(s.dc(), pict, 546, RECT{5, 4, 55, 34});
  // px and py are the offsets from the area's corner modulo the tile size: (54, 33) lies 49 and 29
  // away, 49 mod 20 = 9 and 29 mod 23 = 6.
  const struct {
    int x, y, px, py;
  } probes[] = {
      {5, 4, 0, 0},    {24, 26, 19, 22}, {25, 4, 0, 0},  {44, 10, 19, 6},
      {45, 4, 0, 0},   {54, 26, 9, 22},  {5, 27, 0, 0},  {54, 33, 9, 6},
      {30, 30, 5, 3},
  };
  for (const auto& p : probes)
    EXPECT_EQ(s.at(p.x, p.y), PictureAt(546, p.px, p.py)) << p.x << "," << p.y;
  // Nothing beyond the area.
  for (const auto& outside : {QPoint(55, 4), QPoint(4, 4), QPoint(5, 34), QPoint(5, 3), QPoint(54, 34)})
    EXPECT_EQ(s.at(outside.x(), outside.y()), Rgb(kMagenta)) << outside.x() << "," << outside.y();
}

TEST(Tiling, ClearFormBkgStartsTheTextureAtTheRectangle) {
  Surface s(300, 150, kMagenta);
  TmpPict pict;
  // The last two arguments are a width and a height, so the area ends before x 10 + 260 = 270 and
  // y 25 + 120 = 145.
  ClearFormBkg(s.dc(), pict, 10, 25, 260, 120);
  EXPECT_EQ(s.at(10, 25), Rgb(kPanelColor));
  EXPECT_EQ(s.at(269, 144), Rgb(kPanelColor));
  EXPECT_EQ(s.at(270, 144), Rgb(kMagenta));
  EXPECT_EQ(s.at(10, 145), Rgb(kMagenta));
}

// ---- Masked pictures ------------------------------------------------------------------

TEST(MaskedDrawing, OnWhiteThePictureIsCopiedStraight) {
  Surface s(20, 20, kWhiteColor);
  TmpPict pict;
  DrawMaskedPicture(s.dc(), 3, 2, pict, kThumb, kThumbMask, kWhiteColor);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(s.at(3 + x, 2 + y), PictureAt(kThumb, x, y)) << x << "," << y;
}

TEST(MaskedDrawing, OnAColouredGroundTheShapeKeepsItsColoursAndTheRestTheGround) {
  const COLORREF ground = RGB(200, 60, 30);
  // The first entry has to spell out std::pair, which gives the list its element type; the bare
  // braces after it can't do that.
  for (const auto& [picture, mask] : {std::pair{328, 620}, {kThumb, kThumbMask}, {kScrollDot, kScrollDotMask}}) {
    Surface s(30, 30, kMagenta);
    TmpPict pict;
    DrawMaskedPicture(s.dc(), 4, 5, pict, picture, mask, ground);
    const QImage p = LoadResPicture(picture), m = LoadResPicture(mask);
    int shape = 0, ground_ = 0;
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        // Black in the mask marks the shape. The alpha byte is cut off first, as it would keep
        // black from comparing equal to 0.
        const bool inShape = (m.pixel(x, y) & 0xFFFFFF) == 0;
        const QRgb expected = inShape ? (p.pixel(x, y) | 0xFF000000u) : Rgb(ground);
        ASSERT_EQ(s.at(4 + x, 5 + y), expected) << picture << " at " << x << "," << y;
        (inShape ? shape : ground_)++;
      }
    // Both kinds of pixel must occur, or the loop above would have proved only one half of the
    // rule.
    EXPECT_GT(shape, 0);
    EXPECT_GT(ground_, 0);
    EXPECT_EQ(s.at(3, 5), Rgb(kMagenta));  // nothing outside the picture
  }
}

TEST(MaskedDrawing, OverAPatternTheUncoveredPixelsStay) {
  Surface s(12, 12, RGB(10, 200, 90));
  const HBRUSH stripe = CreateSolidBrush(RGB(250, 250, 20));
  FillRect(s.dc(), RECT{0, 0, 12, 3}, stripe);
  DeleteObject(stripe);
  // Taken before the drawing, since pixels outside the shape must keep the ground they had. The
  // dot spans rows 0 to 5, so it crosses from the stripe to the green at row 3.
  const QImage before = s.image();
  TmpPict pict;
  DrawMaskedOver(s.dc(), 0, 0, pict, kScrollDot, kScrollDotMask);
  const QImage m = LoadResPicture(kScrollDotMask), p = LoadResPicture(kScrollDot);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inShape = (m.pixel(x, y) & 0xFFFFFF) == 0;
      EXPECT_EQ(s.at(x, y), inShape ? (p.pixel(x, y) | 0xFF000000u) : (before.pixel(x, y) | 0xFF000000u));
    }
}

// ---- Frame of a tool window ----------------------------------------------------------

TEST(ToolFrame, PaintsTheFrameInOrderWithTheWindowsVariant) {
  struct Case {
    const char* name;
    ToolFrame frame;
    RECT close;
    RECT drag;
  };
  // The close button starts 21 pixels left of the right edge, 160 - 21 = 139, and the drag area
  // stops 5 pixels before it, at 134. The first entry leaves the trailing fields at their defaults
  // and gets a drag height of 30.
  const Case cases[] = {
      {"notes navigator", ToolFrame{160, 55, 566, 0, 25}, RECT{139, 1, 159, 24}, RECT{0, 0, 134, 30}},
      {"bookmarks", ToolFrame{240, 170, 545, 1, 26, true, 0, false, 50}, RECT{219, 1, 239, 24},
       RECT{0, 0, 214, 50}},
  };
  for (const Case& c : cases) {
    const int w = c.frame.width, h = c.frame.height;
    Surface s(w, h, kMagenta);
    TmpPict pict;
    const FrameRects rects = DrawToolFrame(s.dc(), pict, c.frame);
    EXPECT_EQ(rects.closeButton.left, c.close.left) << c.name;
    EXPECT_EQ(rects.closeButton.right, c.close.right) << c.name;
    EXPECT_EQ(rects.closeButton.bottom, c.close.bottom) << c.name;
    EXPECT_EQ(rects.dragArea.right, c.drag.right) << c.name;
    EXPECT_EQ(rects.dragArea.bottom, c.drag.bottom) << c.name;
    // Outline on all four edges.
    for (const QPoint& p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(w / 2, 0), QPoint(0, h / 2)})
      EXPECT_EQ(s.at(p.x(), p.y()), Rgb(kFrameColor)) << c.name;
    // Title picture at its place, title texture right of it, close button, band, body.
    const int ty = c.frame.titleY;
    // This probe moves down with titleY, so picture row 10 is expected at y 10 or 11. The next two
    // don't move: the texture and the close button stay in place when the title picture sits
    // lower.
    EXPECT_EQ(s.at(10, ty + 10), PictureAt(c.frame.titlePicture, 10, 10)) << c.name;
    EXPECT_EQ(s.at(w - 30, 12), PictureAt(551, 0, 12)) << c.name;
    EXPECT_EQ(s.at(w - 21 + 10, 12), PictureAt(546, 10, 11)) << c.name;
    EXPECT_EQ(s.at(w / 2, c.frame.bandY), PictureAt(521, 0, 0)) << c.name;
    EXPECT_EQ(s.at(w / 2, c.frame.bandY + 1), PictureAt(521, 0, 1)) << c.name;
    EXPECT_EQ(s.at(w / 2, h - 3), Rgb(kPanelColor)) << c.name;
    for (int x = 1; x < w - 1; ++x) ASSERT_NE(s.at(x, h / 2), Rgb(kMagenta)) << c.name;
  }
}

TEST(ToolFrame, ChooserAndBackgroundPictureVariants) {
  {
    Surface s(300, 200, kMagenta);
    TmpPict pict;
    const FrameRects r = DrawToolFrame(s.dc(), pict, ToolFrameOf(ToolWindow::SelBibleFrm, 300, 200));
    // Picture 342 starts at 300 - 46 = 254, which is also where the drag area ends. The close
    // button begins at 300 - 22 = 278, one pixel further left than in the frames above, and ends
    // at 25 instead of 24.
    EXPECT_EQ(s.at(300 - 46 + 30, 12), PictureAt(342, 30, 11));
    EXPECT_EQ(r.closeButton.left, 278);
    EXPECT_EQ(r.closeButton.top, 2);
    EXPECT_EQ(r.closeButton.bottom, 25);
    EXPECT_EQ(r.dragArea.right, 254);
    EXPECT_EQ(r.dragArea.bottom, 50);
  }
  {
    // The search window: one background picture, no band over it.
    Surface s(346, 409, kMagenta);
    TmpPict pict;
    // The width and height passed are 0, yet the outline is expected at (345, 408): this window's
    // frame brings its own size of 346 x 409.
    DrawToolFrame(s.dc(), pict, ToolFrameOf(ToolWindow::FindFrm, 0, 0));
    EXPECT_EQ(s.at(100, 200), PictureAt(619, 100, 200));
    EXPECT_EQ(s.at(100, 28), PictureAt(619, 100, 28));
    EXPECT_EQ(s.at(330, 12), PictureAt(546, 5, 11));
    EXPECT_EQ(s.at(345, 408), Rgb(kFrameColor));
  }
}

// The title picture continues the title strip: its last column matches the
// texture beside it, and a title picture placed one pixel lower leaves no
// strip-coloured stub on the body row above the band.
TEST(ToolFrame, TitlePictureJoinsTheStripAndTheBodyWithoutSeams) {
  for (ToolWindow window : {ToolWindow::SelBibleFrm, ToolWindow::BookMarkFrm, ToolWindow::MarkColorFrm,
                            ToolWindow::SelNotePadFrm, ToolWindow::ExportFrm, ToolWindow::TipsFrm}) {
    const ToolFrame frame = ToolFrameOf(window, 372, 200);
    Surface s(frame.width, frame.height, kMagenta);
    TmpPict pict;
    DrawToolFrame(s.dc(), pict, frame);
    const int titleWidth = LoadResPicture(frame.titlePicture).width();
    for (int y = 1; y < frame.bandY; ++y) {
      // Just right of the title picture lies the texture (or the body below row 24).
      const QRgb beside = s.at(titleWidth, y);
      EXPECT_EQ(s.at(titleWidth - 1, y), beside) << frame.titlePicture << " row " << y;
      EXPECT_EQ(s.at(1, y), beside) << frame.titlePicture << " row " << y;
    }
    // With the band at 26, row 25 belongs to the body and must be plain panel colour under the
    // title picture too; with the band at 25, that row is the band itself.
    if (frame.bandY > 25)
      for (int x = 1; x < frame.width - 1; ++x)
        ASSERT_EQ(s.at(x, 25), Rgb(kPanelColor)) << frame.titlePicture << " at " << x;
  }
}

TEST(ToolFrame, EachToolWindowHasItsVariant) {
  // A window here has either a title picture or a background picture, with 0 standing for none.
  // FindFrm still carries a bandY although its drawBand is false.
  const struct {
    ToolWindow window;
    int width, height, title, titleY, band, background, dragBottom;
    bool drawBand, chooser;
  } cases[] = {
      {ToolWindow::SelBibleFrm, 400, 300, 341, 0, 26, 0, 50, true, true},
      {ToolWindow::BookMarkFrm, 240, 170, 545, 1, 26, 0, 50, true, false},
      {ToolWindow::MarkColorFrm, 200, 120, 549, 0, 25, 0, 30, true, false},
      {ToolWindow::SelNotePadFrm, 160, 55, 566, 0, 25, 0, 30, true, false},
      {ToolWindow::ExportFrm, 372, 318, 571, 0, 25, 0, 30, true, false},
      {ToolWindow::TipsFrm, 324, 180, 612, 1, 26, 0, 30, true, false},
      {ToolWindow::DIYFrm, 300, 119, 0, 0, 26, 618, 30, true, false},
      {ToolWindow::FindFrm, 346, 409, 0, 0, 25, 619, 30, false, false},
  };
  for (const auto& c : cases) {
    const ToolFrame f = ToolFrameOf(c.window, c.width, c.height);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.titlePicture, c.title) << c.title;
    EXPECT_EQ(f.titleY, c.titleY) << c.title;
    EXPECT_EQ(f.bandY, c.band) << c.title;
    EXPECT_EQ(f.backgroundPicture, c.background) << c.title;
    EXPECT_EQ(f.dragBottom, c.dragBottom) << c.title;
    EXPECT_EQ(f.drawBand, c.drawBand) << c.title;
    EXPECT_EQ(f.chooserButtons, c.chooser) << c.title;
  }
}

// ---- Buttons ------------------------------------------------------------------------

TEST(Buttons, HitRuleIsStrictOnAllFourSides) {
  // Points on an edge are outside, so the span 10 to 30 takes x 11 to 29. That differs from the
  // usual RECT rule, where the left and top edges belong to the rectangle.
  const RECT b{10, 20, 30, 40};
  const struct {
    int x, y;
    bool inside;
  } cases[] = {{11, 21, true}, {29, 39, true}, {10, 25, false}, {30, 25, false},
               {20, 20, false}, {20, 40, false}, {20, 30, true}, {9, 30, false}};
  for (const auto& c : cases) EXPECT_EQ(InsideButton(b, c.x, c.y), c.inside) << c.x << "," << c.y;

  // Entry 0 is a filler, as buttons count from 1 and 0 means no hit; the count is the last index
  // looked at. Button 3 also covers (10, 10), and the answer is still 1, so the lowest matching
  // number wins.
  const RECT table[] = {{}, {0, 0, 20, 20}, {19, 0, 40, 20}, {0, 0, 100, 100}};
  EXPECT_EQ(HitButton(table, 3, 10, 10), 1);
  EXPECT_EQ(HitButton(table, 3, 20, 10), 2);   // on button 1's edge: not in it
  EXPECT_EQ(HitButton(table, 3, 50, 50), 3);
  EXPECT_EQ(HitButton(table, 2, 50, 50), 0);
}

TEST(Buttons, HoverRepaintsOnlyOnAChange) {
  // TrackHover writes the new number into hovered, so the variable carries the state from call to
  // call; a second report of button 2 is then no change.
  int hovered = 0;
  HoverChange c = TrackHover(hovered, 2);
  EXPECT_TRUE(c.changed);
  EXPECT_EQ(c.previous, 0);
  EXPECT_EQ(c.current, 2);
  EXPECT_FALSE(TrackHover(hovered, 2).changed);
  c = TrackHover(hovered, 0);
  EXPECT_TRUE(c.changed);
  EXPECT_EQ(c.previous, 2);
  EXPECT_EQ(hovered, 0);
}

TEST(Buttons, CloseButtonShowsTheHotPictureWhenHoveredOrPressed) {
  EXPECT_EQ(CloseButtonPicture(kButtonNormal), 546);
  EXPECT_EQ(CloseButtonPicture(kButtonHover), 339);
  EXPECT_EQ(CloseButtonPicture(kButtonPressed), 339);
  Surface s(40, 40, kMagenta);
  TmpPict pict;
  const RECT button{5, 6, 25, 29};
  ShowImageButton(s.dc(), pict, button, 546, 339, kButtonHover);
  EXPECT_EQ(s.at(5 + 10, 6 + 11), PictureAt(339, 10, 11));
  ShowImageButton(s.dc(), pict, button, 546, 339, kButtonNormal);
  EXPECT_EQ(s.at(5 + 10, 6 + 11), PictureAt(546, 10, 11));
}

namespace {

// The label's ink: pixels that differ from the button drawn without a label.
struct Ink {
  QRect box;
  QRgb darkest = 0;
};
// Draws the same button with and without the label and compares the two pixel by pixel, so the
// button's own picture drops out. Smoothed edges blend the text colour with the button, which is
// why the darkest differing pixel stands for the label's colour.
Ink LabelInk(int base, int state, bool lowerByOne) {
  LOGFONT lf;
  lf.lfHeight = 16;
  lf.lfFaceName = QStringLiteral("Verdana");
  const HFONT font = CreateFontIndirect(lf);
  const RECT button{4, 3, 56, 23};
  Surface bare(60, 26, kPanelColor), labelled(60, 26, kPanelColor);
  TmpPict pict;
  ShowTextButton(bare.dc(), pict, button, base, state, QString(), font);
  ShowTextButton(labelled.dc(), pict, button, base, state, QStringLiteral("Go"), font, lowerByOne);
  DeleteObject(font);
  Ink ink;
  // Starts at 768, above the largest possible sum of 3 x 255 = 765, so the first differing pixel
  // is taken.
  int darkest = 3 * 256;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 60; ++x) {
      const QRgb p = labelled.at(x, y);
      if (p == bare.at(x, y)) continue;
      ink.box |= QRect(x, y, 1, 1);
      const int sum = qRed(p) + qGreen(p) + qBlue(p);
      if (sum < darkest) darkest = sum, ink.darkest = p;
    }
  return ink;
}

int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

}  // namespace

TEST(Buttons, TextButtonShowsItsStatePictureAndAColouredCentredLabel) {
  for (int state : {kButtonNormal, kButtonHover, kButtonPressed}) {
    Surface s(60, 26, kPanelColor);
    TmpPict pict;
    ShowTextButton(s.dc(), pict, RECT{4, 3, 56, 23}, kTextButton52, state, QString(), 0);
    // The state is added to the base number, so the pictures for normal, hover and pressed must
    // follow one another in the order of the constants.
    EXPECT_EQ(s.at(4 + 26, 3 + 4), PictureAt(594 + state, 26, 4)) << state;
  }
  const Ink normal = LabelInk(594, kButtonNormal, true);
  const Ink hover = LabelInk(594, kButtonHover, true);
  const Ink pressed = LabelInk(594, kButtonPressed, true);
  ASSERT_FALSE(normal.box.isEmpty());
  EXPECT_LT(Distance(normal.darkest, Rgb(kTextColor)), 60);
  EXPECT_LT(Distance(hover.darkest, Rgb(kHoverTextColor)), 60);
  EXPECT_LT(Distance(pressed.darkest, Rgb(kHoverTextColor)), 60);
  EXPECT_GT(Distance(normal.darkest, hover.darkest), 80);
  // Centred across: equal margins within a pixel of rounding and glyph bearings.
  const int left = normal.box.left() - 4, right = 56 - 1 - normal.box.right();
  EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
  // One pixel lower than the plain centring (the operator buttons' form).
  const Ink plain = LabelInk(594, kButtonNormal, false);
  EXPECT_EQ(normal.box.translated(0, -1), plain.box);
}

// ---- Scroll bars and sliders -----------------------------------------------------------

TEST(Scroll, ThumbOffsetAtTheEndsAndBetween) {
  // Between the ends the offset is value / max x (track - thumb), without taking off the minimum.
  // The minimum is a case of its own: value 1 of 1..10 would come to 8.5 by that formula but must
  // give 0.
  const struct {
    int value, min, max, track, thumb, offset;
  } cases[] = {
      {1, 1, 10, 100, 15, 0},   // at the minimum: the track's top
      {10, 1, 10, 100, 15, 85}, // at the maximum: touching the bottom
      {5, 1, 10, 100, 15, 42},  // 5 / 10 x 85 = 42.5: a half to the even
      {0, 0, 0, 100, 15, 0},    // empty range
      {3, 0, 6, 20, 15, 2},     // 3 / 6 x 5 = 2.5 -> 2
      {128, 0, 255, 129, 9, 60},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThumbOffset(c.value, c.min, c.max, c.track, c.thumb), c.offset)
        << c.value << " of " << c.min << ".." << c.max;
}

TEST(Scroll, ThumbDragFormulaClampsAndRefusesAShortTrack) {
  // The offset is mouse - start - grab, held between 0 and track - thumb; the value is max x
  // offset / (track - thumb), rounded, and raised to min if below it. For the slider row that is
  // 210 - 150 - 4 = 56, and 255 x 56 / 120 = 119.
  const struct {
    int mouse, start, grab, track, thumb, min, max;
    std::optional<int> value;
  } cases[] = {
      {58, 50, 3, 115, 15, 1, 20, 1},      // offset 5 of 100: 20 x 5 / 100 = 1
      {100, 50, 0, 115, 15, 1, 20, 10},    // offset 50: 10
      {175, 50, 5, 115, 15, 1, 20, 20},    // offset 120 clamped to 100
      {20, 50, 5, 115, 15, 1, 20, 1},      // above the track: offset 0, value 0 -> minimum 1
      {57, 50, 0, 115, 15, 1, 20, 1},      // offset 7: 1.4 -> 1
      {60, 50, 0, 115, 15, 1, 20, 2},      // offset 10: 2
      {75, 50, 0, 115, 15, 0, 3, 1},       // offset 25: 0.75 -> 1
      {100, 50, 0, 15, 15, 1, 20, std::nullopt},  // track as long as the thumb: no drag
      {100, 50, 0, 10, 15, 1, 20, std::nullopt},  // shorter
      {150 + 60, 150, 4, 129, 9, 0, 255, 119},    // slider: offset 56 of 120 -> 119
  };
  for (const auto& c : cases)
    EXPECT_EQ(ThumbDragValue(c.mouse, c.start, c.grab, c.track, c.thumb, c.min, c.max), c.value)
        << "mouse " << c.mouse << " track " << c.track;
}

TEST(Scroll, ScrollBarDrawsDotsTrackLineAndThumb) {
  // The rectangles are the upper dot, the lower dot and the track. At the maximum the 15 high
  // thumb ends with the track at 142 and so starts at 127.
  const ScrollBarGeometry bar{RECT{91, 12, 97, 18}, RECT{91, 142, 97, 148}, RECT{90, 18, 99, 142}};
  for (COLORREF ground : {kWhiteColor, RGB(250, 240, 200)}) {
    Surface s(110, 160, kMagenta);
    TmpPict pict;
    const RECT thumb = DrawScrollBar(s.dc(), pict, bar, 10, 1, 10, ground);
    EXPECT_EQ(thumb.top, 142 - 15);
    EXPECT_EQ(thumb.bottom, 142);
    EXPECT_EQ(s.at(94, 60), Rgb(kFrameColor));                      // track line at arrow left + 3
    EXPECT_EQ(s.at(91 + 2, 12 + 2), PictureAt(337, 2, 2));          // a dot's shape
    // The corner pixel lies outside the dot's shape: on white it comes from the picture, on
    // another ground it must show that ground.
    EXPECT_EQ(s.at(91, 12), ground == kWhiteColor ? PictureAt(337, 0, 0) : Rgb(ground));
    EXPECT_EQ(s.at(90 + 4, 127 + 7), PictureAt(343, 4, 7));         // the thumb's inside
    EXPECT_EQ(s.at(90, 127), ground == kWhiteColor ? PictureAt(343, 0, 0) : Rgb(ground));
    EXPECT_EQ(s.at(98, 60), Rgb(ground));                           // cleared bar
    EXPECT_EQ(s.at(89, 60), Rgb(kMagenta));                         // nothing left of it
  }
}

TEST(Scroll, SliderThumbFollowsTheValue) {
  Surface s(300, 119, kMagenta);
  TmpPict pict;
  // The track is 129 wide and the thumb 9, so the thumb's left edge runs from 150 to 150 + 120 =
  // 270.
  const RECT track{150, 40, 279, 55};
  EXPECT_EQ(DrawSlider(s.dc(), pict, track, 47, 0, 0, 255).left, 150);
  const RECT end = DrawSlider(s.dc(), pict, track, 47, 255, 0, 255);
  EXPECT_EQ(end.left, 270);
  EXPECT_EQ(end.right, 279);
  EXPECT_EQ(s.at(200, 47), Rgb(kFrameColor));
  EXPECT_EQ(s.at(200, 45), Rgb(kPanelColor));
  EXPECT_EQ(s.at(270, 40), Rgb(kPanelColor));          // the thumb's transparent corner
  EXPECT_EQ(s.at(274, 47), PictureAt(343, 4, 7));
}

// ---- Lists and pointer --------------------------------------------------------------------

TEST(Lists, ItemColours) {
  EXPECT_EQ(ListItemTextColor(false), RGB(8, 32, 52));
  EXPECT_EQ(ListItemTextColor(true), RGB(58, 107, 149));
  EXPECT_EQ(kSelectedItemColor, RGB(221, 221, 249));
}

TEST(Pointer, ChangesOnlyWhenTheKindDiffers) {
  // SetCursorKind updates held and hands apply the number that belongs to the new kind. Four calls
  // leave three numbers, as the repeated hand loads nothing.
  int held = kCursorNone;
  QList<int> loaded;
  const auto apply = [&loaded](int number) { loaded.append(number); };
  EXPECT_TRUE(SetCursorKind(held, kCursorHand, apply));
  EXPECT_FALSE(SetCursorKind(held, kCursorHand, apply));
  EXPECT_TRUE(SetCursorKind(held, kCursorUpDown, apply));
  EXPECT_TRUE(SetCursorKind(held, kCursorClosedHand, apply));
  EXPECT_EQ(loaded, (QList<int>{203, 202, 208}));
  EXPECT_EQ(held, kCursorClosedHand);
  const struct {
    int kind, number;
  } kinds[] = {{10, 201}, {20, 203}, {30, 202}, {60, 207}, {70, 206}, {80, 208}, {90, 565}, {0, 0}};
  for (const auto& k : kinds) EXPECT_EQ(CursorNumberOfKind(k.kind), k.number) << k.kind;
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  // std::round would give 3 here. The thumb offsets tested above depend on the even rule: 42.5
  // becomes 42 and 2.5 becomes 2.
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(3.5), 4);
  EXPECT_EQ(RoundHalfEven(-0.5), 0);
  EXPECT_EQ(RoundHalfEven(-1.5), -2);
  EXPECT_EQ(RoundHalfEven(95.5), 96);
  EXPECT_EQ(RoundHalfEven(2.4999), 2);
  EXPECT_EQ(RoundHalfEven(2.51), 3);
}
