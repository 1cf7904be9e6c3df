// The drawing layer: exact pixels of shapes and raster copies, object
// selection, font mapping and text in both editions' text forms.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <algorithm>
#include <memory>

#include <sys/resource.h>

#include "platform/CodePage.h"
#include "platform/FontMap.h"
#include "platform/Gdi.h"

using namespace platform;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Fixture for the pixel tests. Tests select freshly made pens, brushes, fonts and bitmaps inline
// and mostly leave them undeleted, so the reset before and after each test is what keeps handles
// and live counts from spilling into the next one. The characters-per-hanzi setting is global
// state too: several tests switch it to 2, and it has to be back at 1 before text is measured as
// plain Unicode.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGdiForTests();
    codepage::SetCharsPerHanzi(1);
  }
  void TearDown() override {
    codepage::SetCharsPerHanzi(1);
    ResetGdiForTests();
  }

  // A memory DC over a new bitmap filled with `ground`.
  HDC MakeSurface(int w, int h, COLORREF ground = kWhite) {
    // The new bitmap's handle is not kept: it stays selected in the DC and goes with the reset.
    // The fill is needed because a fresh bitmap is black, while most tests look for ink on a white
    // ground.
    HDC dc = CreateCompatibleDC();
    SelectObject(dc, CreateCompatibleBitmap(dc, w, h));
    Fill(dc, w, h, ground);
    return dc;
  }
  // The right and bottom edges are exclusive, so {0, 0, w, h} covers exactly w by h pixels. The
  // brush is passed as an argument and not selected into the DC, so it can be deleted at once.
  static void Fill(HDC dc, int w, int h, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, RECT{0, 0, w, h}, brush);
    DeleteObject(brush);
  }
  // Reads the DC's live image, so the DC must have one: DcSurface returns null for a DC over an
  // image without pixels. The QRgb carries an alpha byte, and rebuilding the value with RGB drops
  // it so that it can be compared with COLORREF constants.
  static COLORREF Pixel(HDC dc, int x, int y) {
    QRgb p = DcSurface(dc)->pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
  }
  // Writes straight into the surface behind the const pointer and so bypasses the drawing calls.
  // Raster-copy tests can then prepare their source pixels without relying on another operation
  // under test.
  static void SetPixel(HDC dc, int x, int y, COLORREF c) {
    const_cast<QImage*>(DcSurface(dc))->setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
  }
  // Bounding box of the pixels that differ from `ground`; empty when none.
  static QRect InkBox(HDC dc, COLORREF ground) {
    // The box starts null, and uniting a null QRect with another gives the other, so the first
    // differing pixel sets it. QRect corners are inclusive, which is why expectations are written
    // as two QPoints: a fill of {3, 4, 8, 9} gives (3, 4) to (7, 8). Ink of the same colour as the
    // ground is not found.
    const QImage& image = *DcSurface(dc);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (Pixel(dc, x, y) != ground) box = box.united(QRect(x, y, 1, 1));
    return box;
  }
  // A positive height asks for the whole cell height and a negative one for the em height, so 16
  // and -16 give fonts of different size. Fields not set here keep the LOGFONT defaults.
  static HFONT MakeFont(const QString& face, int height, int weight = 400) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfFaceName = face;
    return CreateFontIndirect(lf);
  }
};

// ---- shapes ----

TEST_F(GdiTest, FillRectCoversLeftTopButNotRightBottomAndClips) {
  HDC dc = MakeSurface(20, 20);
  HBRUSH red = CreateSolidBrush(RGB(200, 10, 20));
  FillRect(dc, RECT{3, 4, 8, 9}, red);
  EXPECT_EQ(Pixel(dc, 3, 4), RGB(200, 10, 20));
  EXPECT_EQ(Pixel(dc, 7, 8), RGB(200, 10, 20));
  EXPECT_EQ(Pixel(dc, 8, 8), kWhite);
  EXPECT_EQ(Pixel(dc, 7, 9), kWhite);
  EXPECT_EQ(Pixel(dc, 2, 4), kWhite);
  EXPECT_EQ(InkBox(dc, kWhite), QRect(QPoint(3, 4), QPoint(7, 8)));

  // Partly outside: only the visible part is filled.
  HDC dc2 = MakeSurface(10, 10);
  // Clipping to the 10 by 10 surface turns columns -5 to 29 into 0 to 9 and rows 7 to 39 into 7 to
  // 9.
  FillRect(dc2, RECT{-5, 7, 30, 40}, red);
  EXPECT_EQ(InkBox(dc2, kWhite), QRect(QPoint(0, 7), QPoint(9, 9)));
  // Empty and inverted rectangles fill nothing.
  HDC dc3 = MakeSurface(10, 10);
  FillRect(dc3, RECT{5, 5, 5, 9}, red);
  FillRect(dc3, RECT{6, 6, 2, 2}, red);
  EXPECT_TRUE(InkBox(dc3, kWhite).isEmpty());
}

TEST_F(GdiTest, RectangleOutlinesWithPenAndFillsWithBrush) {
  HDC dc = MakeSurface(20, 20);
  const COLORREF penColor = RGB(140, 159, 173), brushColor = RGB(197, 208, 217);
  SelectObject(dc, CreatePen(PS_SOLID, 1, penColor));
  SelectObject(dc, CreateSolidBrush(brushColor));
  // Right and bottom are exclusive for the outline as well: the pen draws columns 2 and 9 and rows
  // 3 and 11, and the brush fills columns 3 to 8 and rows 4 to 10. The probes at (10, 7) and (5,
  // 12) lie just past those edges and must stay white.
  ASSERT_TRUE(Rectangle(dc, 2, 3, 10, 12));
  struct Probe { int x, y; COLORREF expected; };
  const Probe probes[] = {
      {2, 3, penColor},    {9, 3, penColor},    {2, 11, penColor},  {9, 11, penColor},
      {5, 3, penColor},    {9, 7, penColor},    {5, 11, penColor},  {2, 7, penColor},
      {3, 4, brushColor},  {8, 10, brushColor}, {10, 7, kWhite},    {5, 12, kWhite},
      {1, 7, kWhite},      {5, 2, kWhite},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(dc, p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(GdiTest, RectangleWithNullPenFillsOnePixelLessAndNullBrushLeavesInside) {
  HDC dc = MakeSurface(20, 20);
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, CreateSolidBrush(RGB(1, 2, 3)));
  // With a drawn outline this rectangle would reach column and row 7. Without a pen the fill stops
  // at 6, so a caller that wants the full area must pass bounds one larger or use FillRect.
  Rectangle(dc, 2, 2, 8, 8);
  EXPECT_EQ(InkBox(dc, kWhite), QRect(QPoint(2, 2), QPoint(6, 6)));

  HDC dc2 = MakeSurface(20, 20);
  // No pen is selected here, so the outline comes from the black stock pen that a new DC starts
  // with.
  SelectObject(dc2, GetStockObject(NULL_BRUSH));
  Rectangle(dc2, 2, 2, 8, 8);
  EXPECT_EQ(Pixel(dc2, 2, 2), kBlack);
  EXPECT_EQ(Pixel(dc2, 7, 7), kBlack);
  EXPECT_EQ(Pixel(dc2, 4, 4), kWhite);
}

TEST_F(GdiTest, LineToExcludesEndPointAndMovesCurrentPosition) {
  HDC dc = MakeSurface(20, 20);
  MoveToEx(dc, 2, 5);
  // The end point (8, 5) is left undrawn but becomes the current position. The next LineTo
  // therefore starts by drawing it, and joined segments neither leave a gap nor paint the joint
  // twice.
  LineTo(dc, 8, 5);
  EXPECT_EQ(InkBox(dc, kWhite), QRect(QPoint(2, 5), QPoint(7, 5)));
  LineTo(dc, 8, 9);  // continues from (8, 5)
  EXPECT_EQ(Pixel(dc, 8, 5), kBlack);
  EXPECT_EQ(Pixel(dc, 8, 8), kBlack);
  EXPECT_EQ(Pixel(dc, 8, 9), kWhite);
  POINT previous;
  // The fourth argument receives the position before the move, here the end of the last LineTo,
  // although that pixel itself was not drawn.
  MoveToEx(dc, 0, 0, &previous);
  EXPECT_EQ(previous.x, 8);
  EXPECT_EQ(previous.y, 9);

  HDC diagonal = MakeSurface(10, 10);
  MoveToEx(diagonal, 0, 0);
  LineTo(diagonal, 4, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(diagonal, i, i), kBlack) << i;
  EXPECT_EQ(Pixel(diagonal, 4, 4), kWhite);
  // Backwards lines exclude their end too; lines off the image are clipped.
  HDC back = MakeSurface(10, 10);
  MoveToEx(back, 7, 2);
  LineTo(back, 1, 2);
  EXPECT_EQ(InkBox(back, kWhite), QRect(QPoint(2, 2), QPoint(7, 2)));
  MoveToEx(back, -5, 9);
  EXPECT_TRUE(LineTo(back, 50, 9));
  EXPECT_EQ(Pixel(back, 9, 9), kBlack);
}

TEST_F(GdiTest, DottedPenIsOneOnOneOff) {
  HDC dc = MakeSurface(20, 6);
  const COLORREF dotted = RGB(110, 76, 4);
  SelectObject(dc, CreatePen(PS_DOT, 1, dotted));
  MoveToEx(dc, 3, 2);
  LineTo(dc, 14, 2);
  for (int x = 0; x < 20; ++x) {
    // The dots count from the start of the line and not from the surface's edge: from x = 3 the
    // pixels 3, 5, 7, 9, 11 and 13 are on, and the excluded end at 14 stays white.
    bool on = x >= 3 && x < 14 && (x - 3) % 2 == 0;
    EXPECT_EQ(Pixel(dc, x, 2), on ? dotted : kWhite) << x;
  }
  MoveToEx(dc, 1, 0);
  LineTo(dc, 1, 6);
  EXPECT_EQ(Pixel(dc, 1, 0), dotted);
  EXPECT_EQ(Pixel(dc, 1, 1), kWhite);
  EXPECT_EQ(Pixel(dc, 1, 4), dotted);
  // A run from far outside keeps its phase (and is cut to the visible part).
  MoveToEx(dc, -1000000, 4);
  LineTo(dc, 100000000, 4);
  // The start, -1000000, is even, so even columns are on. The check begins at column 2 because
  // column 1 already carries the dots of the vertical line above.
  for (int x = 2; x < 20; ++x) EXPECT_EQ(Pixel(dc, x, 4), x % 2 == 0 ? dotted : kWhite) << x;
  // This line runs upwards, so the distance from its start is 300000000 - y and even rows are on.
  // The dot that the first line left at (5, 2) falls on an even row and so agrees with the
  // pattern.
  MoveToEx(dc, 5, 300000000);
  LineTo(dc, 5, -7);
  for (int y = 0; y < 6; ++y) EXPECT_EQ(Pixel(dc, 5, y), (300000000 - y) % 2 == 0 ? dotted : kWhite) << y;
}

TEST_F(GdiTest, WidePenDrawsItsWidth) {
  HDC dc = MakeSurface(20, 20);
  SelectObject(dc, CreatePen(PS_SOLID, 3, kBlack));
  // The pixels from 5 to 11 grow by one in every direction: rows 9 to 11, and columns 4 to 12. A
  // wide line therefore also reaches one pixel past its ends, and column 12 is inked although the
  // end point is exclusive.
  MoveToEx(dc, 5, 10);
  LineTo(dc, 12, 10);
  EXPECT_EQ(InkBox(dc, kWhite), QRect(QPoint(4, 9), QPoint(12, 11)));
}

// ---- raster copies ----

TEST_F(GdiTest, BitBltRasterOpsAreExactPerPixel) {
  struct Case { std::uint32_t rop; COLORREF dest, src, expected; };
  // The operations work bit by bit in each channel. For the second case 0xF0 & 0x3C = 0x30, 0x0F &
  // 0x3C = 0x0C and 0xFF & 0x81 = 0x81; for the third 0xF0 ^ 0x3C = 0xCC. The last two cases are
  // the identities masked drawing rests on: equal values cancel to black under XOR, and white
  // leaves the other operand unchanged under AND.
  const Case cases[] = {
      {SRCCOPY, RGB(1, 2, 3), RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
      {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x81), RGB(0x30, 0x0C, 0x81)},
      {SRCINVERT, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0x3C, 0x81), RGB(0xCC, 0x33, 0x7E)},
      {SRCINVERT, RGB(9, 9, 9), RGB(9, 9, 9), kBlack},
      {SRCAND, kWhite, RGB(23, 119, 249), RGB(23, 119, 249)},
  };
  for (const Case& c : cases) {
    HDC dest = MakeSurface(4, 4, c.dest);
    HDC src = MakeSurface(4, 4, c.src);
    // The block covers columns and rows 1 and 2 of a 4 by 4 surface, so the corners (0, 0) and (3,
    // 3) show whether the copy spilled over.
    ASSERT_TRUE(BitBlt(dest, 1, 1, 2, 2, src, 0, 0, c.rop));
    EXPECT_EQ(Pixel(dest, 1, 1), c.expected) << std::hex << c.rop;
    EXPECT_EQ(Pixel(dest, 2, 2), c.expected) << std::hex << c.rop;
    EXPECT_EQ(Pixel(dest, 0, 0), c.dest);
    EXPECT_EQ(Pixel(dest, 3, 3), c.dest);
  }
}

TEST_F(GdiTest, BitBltClipsAtBothImagesEdges) {
  // Source pixel (x, y) holds RGB(x, y, 7).
  HDC src = MakeSurface(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) SetPixel(src, x, y, RGB(x, y, 7));
  struct Case { int x, y, w, h, sx, sy; };
  const Case cases[] = {
      {-2, -1, 5, 5, 0, 0},   // off the destination's top-left
      {6, 4, 9, 9, 0, 0},     // past the destination's right and bottom
      {1, 1, 9, 9, 2, 1},     // past the source's right and bottom
      {2, 2, 4, 4, -1, -2},   // from before the source's top-left
      {0, 0, 3, 3, 10, 10},   // wholly outside the source
      {0, 0, -3, 2, 0, 0},    // negative size
  };
  for (const Case& c : cases) {
    HDC dest = MakeSurface(8, 6, kWhite);
    ASSERT_TRUE(BitBlt(dest, c.x, c.y, c.w, c.h, src, c.sx, c.sy, SRCCOPY));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // Maps a destination pixel back to the source pixel it should hold. For the case {2, 2, 4,
        // 4, -1, -2}, destination (3, 4) gives source (0, 0), the first one that exists; (2, 2)
        // gives (-1, -2) and must stay white. Clipping must therefore shift both sides together.
        // With a negative width no x satisfies the block test, so nothing is copied, yet the call
        // still reports success.
        int fx = x - c.x + c.sx, fy = y - c.y + c.sy;
        bool inBlock = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        bool inSource = fx >= 0 && fx < 5 && fy >= 0 && fy < 4;
        COLORREF expected = inBlock && inSource ? RGB(fx, fy, 7) : kWhite;
        ASSERT_EQ(Pixel(dest, x, y), expected) << "case " << (&c - cases) << " at " << x << "," << y;
      }
  }
}

TEST_F(GdiTest, BitBltWithinOneSurfaceReadsTheSourceBeforeWriting) {
  HDC dc = MakeSurface(6, 1);
  for (int x = 0; x < 6; ++x) SetPixel(dc, x, 0, RGB(x, 0, 0));
  // Source columns 0 to 4 overlap destination columns 1 to 5. Copying in place from left to right
  // would carry pixel 0 through the whole row and give 0, 0, 0, 0, 0, 0 in place of the shifted
  // values.
  BitBlt(dc, 1, 0, 5, 1, dc, 0, 0, SRCCOPY);
  const int expected[] = {0, 0, 1, 2, 3, 4};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(Pixel(dc, x, 0), RGB(expected[x], 0, 0)) << x;
}

TEST_F(GdiTest, MaskedDrawGivesPictureUnderBlackMaskAndGroundUnderWhite) {
  const int w = 6, h = 4;
  const COLORREF ground = RGB(214, 221, 227);
  HDC picture = MakeSurface(w, h);
  HDC mask = MakeSurface(w, h, kWhite);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      SetPixel(picture, x, y, RGB(40 * x, 60 * y, 255 - 30 * x));
      if ((x + y) % 3 == 0) SetPixel(mask, x, y, kBlack);
    }
  HDC dest = MakeSurface(w + 2, h + 2, kWhite);
  HBRUSH brush = CreateSolidBrush(ground);
  FillRect(dest, RECT{0, 0, w + 2, h + 2}, brush);
  // The order of the three steps matters. XOR mixes picture and ground, AND clears the pixels
  // under black mask and keeps the mix under white, and the second XOR puts the picture on the
  // cleared pixels and removes it from the mixed ones. For a ground red of 214 and a picture red
  // of 40: 214 ^ 40 = 254, then 254 ^ 40 = 214 under white, and 0 ^ 40 = 40 under black.
  BitBlt(dest, 1, 1, w, h, picture, 0, 0, SRCINVERT);
  BitBlt(dest, 1, 1, w, h, mask, 0, 0, SRCAND);
  BitBlt(dest, 1, 1, w, h, picture, 0, 0, SRCINVERT);
  for (int y = 0; y < h + 2; ++y)
    for (int x = 0; x < w + 2; ++x) {
      // The destination is one pixel larger than the picture on each side, so this frame must
      // still hold the ground colour after all three copies.
      bool inside = x >= 1 && x <= w && y >= 1 && y <= h;
      bool shape = inside && Pixel(mask, x - 1, y - 1) == kBlack;
      EXPECT_EQ(Pixel(dest, x, y), shape ? Pixel(picture, x - 1, y - 1) : ground) << x << "," << y;
    }
}

TEST_F(GdiTest, BitBltRefusesBadHandlesAndOtherRops) {
  HDC a = MakeSurface(2, 2), b = MakeSurface(2, 2);
  EXPECT_FALSE(BitBlt(a, 0, 0, 2, 2, 12345, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(a, 0, 0, 2, 2, b, 0, 0, 0x00EE0086 /* SRCPAINT */));
  HBITMAP bitmap = CreateCompatibleBitmap(2, 2);
  // Handle types convert into one another, so the compiler accepts a bitmap where a DC is
  // expected, and the kind has to be checked at run time.
  EXPECT_FALSE(BitBlt(a, 0, 0, 2, 2, bitmap, 0, 0, SRCCOPY));  // not a DC
}

// ---- objects ----

TEST_F(GdiTest, SelectObjectReturnsThePreviousObjectOfTheSameKind) {
  HDC dc = CreateCompatibleDC();
  HBITMAP b1 = CreateCompatibleBitmap(dc, 3, 3), b2 = CreateCompatibleBitmap(dc, 4, 4);
  HPEN p1 = CreatePen(PS_SOLID, 1, kBlack), p2 = CreatePen(PS_DOT, 1, kBlack);
  HBRUSH r1 = CreateSolidBrush(kWhite);
  HFONT f1 = MakeFont("Verdana", 16), f2 = MakeFont("Arial", 14);

  // A DC holds one object of each kind, and a new one already has a default in every slot.
  // Selecting a font thus leaves the pen alone, and the returned handle is what a caller must
  // select again to restore the earlier state.
  HBITMAP defaultBitmap = SelectObject(dc, b1);
  EXPECT_NE(defaultBitmap, 0);
  EXPECT_EQ(SelectObject(dc, b2), b1);
  EXPECT_EQ(GetBitmapSize(b2).cx, 4);
  EXPECT_EQ(DcSurface(dc)->width(), 4);
  EXPECT_EQ(SelectObject(dc, p1), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, p2), p1);
  EXPECT_EQ(SelectObject(dc, r1), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, f1), GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(SelectObject(dc, f2), f1);
  EXPECT_EQ(SelectObject(dc, f2), f2);
  // Handles are distinct per object; bad handles select nothing.
  EXPECT_NE(f1, f2);
  EXPECT_EQ(SelectObject(dc, 999999), 0);
  EXPECT_EQ(SelectObject(dc, dc), 0);
  EXPECT_EQ(SelectObject(999999, f1), 0);
}

TEST_F(GdiTest, DeletedObjectsAreFreedOnceReleasedAndHandlesAreNeverReused) {
  HDC dc = CreateCompatibleDC();
  HFONT font = MakeFont("Verdana", 16);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  SelectObject(dc, font);
  // Taken after the DC, font and pen exist, so the later comparisons show changes against that
  // state. Stock objects do not count, since the total at the end of the test is zero.
  const int live = LiveGdiObjectCount();

  // Deleted while selected: still measures, freed when replaced.
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetTextExtentPoint32(dc, "Word").cy, 16);
  EXPECT_EQ(SelectObject(dc, font), 0);  // a deleted handle is no longer valid
  // The deleted font is still counted, because the DC goes on using it until another font replaces
  // it. Making the next font raises the count by one, and selecting it releases the old one, which
  // brings the count back to the same value.
  EXPECT_EQ(LiveGdiObjectCount(), live);
  HFONT next = MakeFont("Verdana", 16);
  EXPECT_NE(next, font);
  SelectObject(dc, next);
  EXPECT_EQ(LiveGdiObjectCount(), live);  // `font` freed, `next` added
  EXPECT_FALSE(DeleteObject(font));

  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_FALSE(DeleteObject(dc));  // DCs go with DeleteDC

  HBITMAP bitmap = CreateCompatibleBitmap(5, 5);
  SelectObject(dc, bitmap);
  // The font is deleted while selected, so it is the DC's own deletion that frees it. The bitmap,
  // which was selected but not deleted, outlives the DC and still needs its own DeleteObject
  // before the count can reach zero.
  DeleteObject(next);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetBitmapSize(bitmap).cx, 5);  // not deleted: only deselected
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(LiveGdiObjectCount(), 0);
}

TEST_F(GdiTest, DcFromImageDrawsIntoTheOwnersImage) {
  QImage back(10, 8, QImage::Format_ARGB32);
  back.fill(Qt::white);
  // The owner's image is converted in place to a format without alpha, and the DC keeps drawing
  // into that same object. The DC refers to the QImage by address, so assigning a new image to
  // `back` is picked up, but the variable itself has to stay alive as long as the DC does.
  HDC dc = DcFromImage(&back);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(back.format(), QImage::Format_RGB32);
  HBRUSH brush = CreateSolidBrush(RGB(146, 167, 183));
  FillRect(dc, RECT{1, 1, 3, 3}, brush);
  EXPECT_EQ(back.pixel(2, 2), qRgb(146, 167, 183));
  EXPECT_EQ(DcSurface(dc), &back);
  // The surface belongs to the image's owner, so this kind of DC refuses to have a bitmap selected
  // into it.
  EXPECT_EQ(SelectObject(dc, CreateCompatibleBitmap(2, 2)), 0);
  // The owner replaces its image (a resize): the DC follows it.
  back = QImage(20, 20, QImage::Format_RGB32);
  back.fill(Qt::white);
  FillRect(dc, RECT{15, 15, 16, 16}, brush);
  EXPECT_EQ(back.pixel(15, 15), qRgb(146, 167, 183));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(back.pixel(15, 15), qRgb(146, 167, 183));
  EXPECT_EQ(DcFromImage(nullptr), 0);
}

TEST_F(GdiTest, DcFromImageTakesAnImageThatGetsItsPixelsLater) {
  // A window makes its DC before its first placement gives the image a size.
  QImage face;
  const HDC dc = DcFromImage(&face);
  ASSERT_NE(dc, 0);
  const HBRUSH brush = CreateSolidBrush(RGB(146, 167, 183));
  FillRect(dc, RECT{0, 0, 4, 4}, brush);  // nothing to draw on yet
  EXPECT_TRUE(face.isNull());
  // A DC can thus be valid and still have no surface; code that reads pixels through DcSurface has
  // to allow for null until the owner gives the image a size.
  EXPECT_EQ(DcSurface(dc), nullptr);
  face = QImage(6, 5, QImage::Format_RGB32);
  face.fill(Qt::white);
  FillRect(dc, RECT{2, 2, 3, 3}, brush);
  EXPECT_EQ(face.pixel(2, 2), qRgb(146, 167, 183));
  EXPECT_EQ(face.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_TRUE(DeleteDC(dc));
  DeleteObject(brush);
}

// Minor page faults of the calling thread so far.
long ThreadPageFaults() {
  rusage usage{};
  // RUSAGE_THREAD is specific to Linux and counts this thread alone, so page faults of other
  // threads in the process do not disturb the measurement.
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

TEST_F(GdiTest, ANewBitmapIsBlackAndCostsMemoryOnlyWhereItIsDrawnOn) {
  // The window-sized scratch surface: 4000 x 4000 pixels are 15,625 pages.
  const long before = ThreadPageFaults();
  const HBITMAP bitmap = CreateCompatibleBitmap(4000, 4000);
  const HDC dc = CreateCompatibleDC();
  SelectObject(dc, bitmap);
  FillRect(dc, RECT{0, 0, 100, 10}, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Read before any pixel is checked, because reading an untouched page can fault too. The filled
  // ten rows are 10 x 4000 x 4 = 160,000 bytes, about 40 pages, far below the limit of 3906;
  // clearing the bitmap explicitly would touch all 15,625.
  const long faults = ThreadPageFaults() - before;
  // (A sanitized build writes its own bookkeeping for the block, an eighth
  // of its size.)
  EXPECT_LT(faults, 15625 / 4) << "the bitmap's untouched rows stay untouched";
  const QImage* surface = DcSurface(dc);
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->size(), QSize(4000, 4000));
  EXPECT_EQ(surface->format(), QImage::Format_RGB32);
  EXPECT_EQ(surface->pixel(50, 5), qRgb(255, 255, 255));
  // The points lie just right of the filled strip, just below it, at the last pixel and in the
  // middle. QImage reports alpha 255 for this format, so memory that is all zero compares equal to
  // qRgb(0, 0, 0).
  for (const QPoint p : {QPoint(100, 5), QPoint(0, 10), QPoint(3999, 3999), QPoint(2000, 1234)})
    EXPECT_EQ(surface->pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
  // Copied out through a raster copy it is plain black too.
  const HDC target = MakeSurface(2, 1);
  BitBlt(target, 0, 0, 2, 1, dc, 3000, 3000, SRCCOPY);
  EXPECT_EQ(DcImage(target).pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(GdiTest, ABitmapOverASurfaceDrawsInItsRectangleOnlyAndHoldsNoPixelsOfItsOwn) {
  const HDC surface = MakeSurface(10, 8);
  // The view's origin is (2, 3) on the surface and it covers columns 2 to 5 and rows 3 and 4. Both
  // share the same pixels, so the surface pixel (3, 4) filled later is the view's (1, 1).
  const HBITMAP view = CreateBitmapOver(surface, 2, 3, 4, 2);
  ASSERT_NE(view, 0);
  EXPECT_EQ(GetBitmapSize(view).cx, 4);
  EXPECT_EQ(GetBitmapSize(view).cy, 2);
  const HDC dc = CreateCompatibleDC();
  SelectObject(dc, view);
  EXPECT_EQ(DcSurface(dc)->pixel(0, 0), qRgb(255, 255, 255)) << "it shows the surface's pixels";
  // Drawn past its edges: only the rectangle on the surface changes.
  FillRect(dc, RECT{-5, -5, 50, 50}, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const QImage* after = DcSurface(surface);  // not a copy: the view holds the surface's pixels by address
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
      EXPECT_EQ(after->pixel(x, y), inside ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
    }
  // Copied out of it, the surface's pixels come back from the rectangle.
  const HBRUSH mark = CreateSolidBrush(RGB(10, 20, 30));
  FillRect(surface, RECT{3, 4, 4, 5}, mark);
  const HDC target = MakeSurface(2, 2);
  BitBlt(target, 0, 0, 2, 2, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(DcSurface(target)->pixel(1, 1), qRgb(10, 20, 30));
  EXPECT_TRUE(DeleteDC(dc));
  // Deleting the view gives up only the window onto the pixels; the surface still owns them and
  // keeps the mark.
  EXPECT_TRUE(DeleteObject(view));
  EXPECT_EQ(DcImage(surface).pixel(3, 4), qRgb(10, 20, 30)) << "the surface keeps its pixels";
  DeleteObject(mark);
}

TEST_F(GdiTest, ABitmapOverASurfaceIsRefusedOutsideIt) {
  const HDC surface = MakeSurface(10, 8);
  // A view that does not fit is refused and not cut down: 8 + 3 = 11 exceeds the width of 10, and
  // 7 + 2 = 9 exceeds the height of 8. Reaching the edges exactly, as the last view does, is
  // allowed.
  EXPECT_EQ(CreateBitmapOver(surface, 8, 0, 3, 2), 0) << "past the right edge";
  EXPECT_EQ(CreateBitmapOver(surface, 0, 7, 2, 2), 0) << "past the bottom";
  EXPECT_EQ(CreateBitmapOver(surface, -1, 0, 2, 2), 0);
  EXPECT_EQ(CreateBitmapOver(surface, 0, 0, 0, 2), 0) << "empty";
  EXPECT_EQ(CreateBitmapOver(0, 0, 0, 2, 2), 0) << "no DC";
  const HBITMAP whole = CreateBitmapOver(surface, 0, 0, 10, 8);
  EXPECT_NE(whole, 0) << "the whole surface";
  EXPECT_TRUE(DeleteObject(whole));
}

// ---- fonts ----

TEST_F(GdiTest, FacesMapToInstalledFamiliesWithACjkFallback) {
  struct Case { const char* face; const char* family; };
  // Matching ignores letter case, the family name DejaVu Serif maps to itself, and an unknown or
  // empty face falls back to DejaVu Sans. The expected families must be installed on the machine
  // that runs the test, which the loop checks separately from the mapping.
  const Case cases[] = {
      {"Verdana", "DejaVu Sans"},          {"Times New Roman", "Liberation Serif"},
      {"Arial", "Liberation Sans"},        {"MS Sans Serif", "DejaVu Sans"},
      {"MingLiU", "Noto Serif CJK TC"},    {"verdana", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"},    {"No Such Face", "DejaVu Sans"},
      {"", "DejaVu Sans"},
  };
  const QStringList installed = QFontDatabase::families();
  for (const Case& c : cases) {
    EXPECT_EQ(MapFontFace(c.face), c.family) << c.face;
    EXPECT_TRUE(installed.contains(MapFontFace(c.face))) << c.face;
  }
  const QString cjk = CjkFallbackFamily();
  ASSERT_FALSE(cjk.isEmpty());
  // QRawFont looks at the one font file, so a glyph that Qt would borrow from another family
  // cannot make this pass.
  EXPECT_TRUE(QRawFont::fromFont(QFont(cjk)).supportsCharacter(QChar(0x6211)));
  // The mapped family comes first and the Chinese one directly after it, so Latin letters keep
  // their face and only missing characters fall through. A face that itself maps to the Chinese
  // family must not list it twice.
  EXPECT_EQ(FontFamiliesFor("Verdana").mid(0, 2), QStringList({"DejaVu Sans", cjk}));
  EXPECT_EQ(FontFamiliesFor("Verdana").count("DejaVu Sans"), 1);
  EXPECT_EQ(FontFamiliesFor("MingLiU").count(cjk), 1);
  // The font actually made resolves to the mapped family.
  LOGFONT lf;
  lf.lfHeight = 16;
  lf.lfFaceName = "Times New Roman";
  // QFontInfo reports the family that was really resolved, whereas QFont would repeat the one
  // asked for.
  EXPECT_EQ(QFontInfo(FontFromHandle(CreateFontIndirect(lf))).family(), "Liberation Serif");
}

TEST_F(GdiTest, TextExtentGrowsWithTextAndHeightAndCyIsTheCellHeight) {
  HDC dc = MakeSurface(10, 10);
  int previousWidth = 0;
  for (int height : {12, 14, 16, 18, 24, 36}) {
    SelectObject(dc, MakeFont("Verdana", height));
    SIZE one = GetTextExtentPoint32(dc, "In");
    SIZE two = GetTextExtentPoint32(dc, "In the beginning");
    EXPECT_EQ(one.cy, height);
    EXPECT_EQ(two.cy, height);
    EXPECT_GT(two.cx, one.cx);
    EXPECT_GT(two.cx, previousWidth) << height;
    previousWidth = two.cx;
    // Whole-pixel advances: a text measures as the sum of its pieces.
    EXPECT_EQ(two.cx, one.cx + GetTextExtentPoint32(dc, " the beginning").cx);
    EXPECT_EQ(GetTextExtentPoint32(dc, "").cx, 0);
    EXPECT_EQ(GetTextExtentPoint32(dc, "").cy, height);
  }
  // Bold is wider than regular; a negative height is an em height.
  SelectObject(dc, MakeFont("Times New Roman", 16, 400));
  int regular = GetTextExtentPoint32(dc, "Genesis").cx;
  SelectObject(dc, MakeFont("Times New Roman", 16, 700));
  EXPECT_GT(GetTextExtentPoint32(dc, "Genesis").cx, regular);
  SelectObject(dc, MakeFont("Verdana", -16));
  EXPECT_GT(GetTextExtentPoint32(dc, "x").cy, 16);
  EXPECT_EQ(GetTextExtentPoint32(12345, "x").cx, 0);
}

// Words that shaping would join into ligatures ("fi", "fl", "ff", "ffl")
// measure exactly as the sum of their letters in every mapped Latin face; a
// Chinese character from the fallback face keeps its width inside a text.
TEST_F(GdiTest, AWordMeasuresAsTheSumOfItsLetters) {
  const char* const words[] = {"firmament", "office", "affliction", "baffled", "flee"};
  const QString hanzi = QString::fromUtf8("神");
  HDC dc = MakeSurface(10, 10);
  for (const char* face : {"Verdana", "Times New Roman", "Arial", "MS Sans Serif"}) {
    for (int height : {11, 16, 22, 36}) {
      SelectObject(dc, MakeFont(face, height));
      // Measures one QChar at a time, which suits the letters and the single hanzi used here; a
      // character outside the basic plane would be split into its two surrogates.
      const auto letterSum = [&](const QString& text) {
        int sum = 0;
        for (QChar c : text) sum += GetTextExtentPoint32(dc, QString(c)).cx;
        return sum;
      };
      for (const char* word : words) {
        EXPECT_EQ(GetTextExtentPoint32(dc, word).cx, letterSum(word)) << face << " " << height << " " << word;
      }
      const int alone = GetTextExtentPoint32(dc, hanzi).cx;
      // A lower bound on the hanzi's width, 12 pixels at height 16, so that a narrow substitute
      // glyph would fail.
      EXPECT_GE(alone, height * 3 / 4) << face << " " << height;
      const QString around = QString::fromUtf8("fi神ffl");
      EXPECT_EQ(GetTextExtentPoint32(dc, around).cx, letterSum(around)) << face << " " << height;
      EXPECT_EQ(GetTextExtentPoint32(dc, around).cx,
                GetTextExtentPoint32(dc, "fi").cx + alone + GetTextExtentPoint32(dc, "ffl").cx)
          << face << " " << height;
    }
  }
}

TEST_F(GdiTest, TextDrawsInTheTextColourInsideItsExtentOnly) {
  const COLORREF ink = RGB(8, 32, 52);
  for (const char* face : {"Verdana", "Times New Roman", "Arial", "MS Sans Serif", "MingLiU"}) {
    HDC dc = MakeSurface(300, 60);
    SelectObject(dc, MakeFont(face, 18));
    // The setters return the previous value, so these two checks also fix the defaults of a new
    // DC: black text and an opaque background.
    EXPECT_EQ(SetTextColor(dc, ink), kBlack);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    const QString text = QString::fromUtf8("Hello, Wg|j 1:16 神愛世人。");
    ASSERT_TRUE(TextOut(dc, 20, 15, text));
    SIZE extent = GetTextExtentPoint32(dc, text);
    QRect ink_box = InkBox(dc, kWhite);
    ASSERT_FALSE(ink_box.isEmpty()) << face;
    EXPECT_TRUE(QRect(20, 15, extent.cx, extent.cy).contains(ink_box))
        << face << " ink " << ink_box.x() << "," << ink_box.y() << " " << ink_box.width() << "x"
        << ink_box.height() << " extent " << extent.cx << "x" << extent.cy;
    // Ink spans most of the extent; every inked pixel is a blend of the text
    // colour with the ground, and solid strokes are exactly the colour (the
    // fine strokes of a Ming face are mostly blended).
    EXPECT_GT(ink_box.width(), extent.cx * 8 / 10) << face;
    int exact = 0, foreign = 0;
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    for (int y = ink_box.top(); y <= ink_box.bottom(); ++y)
      for (int x = ink_box.left(); x <= ink_box.right(); ++x) {
        COLORREF p = Pixel(dc, x, y);
        exact += p == ink;
        // Antialiasing may mix the ink with the white ground, so each channel has to lie between
        // the ink's value and 255. A red below 8, for example, could not come from such a mix and
        // counts as foreign.
        foreign += !(between(GetRValue(p), GetRValue(ink), 255) && between(GetGValue(p), GetGValue(ink), 255) &&
                     between(GetBValue(p), GetBValue(ink), 255));
      }
    EXPECT_EQ(foreign, 0) << face;
    EXPECT_GT(exact, QByteArray(face) == "MingLiU" ? 0 : 20) << face;
  }
}

TEST_F(GdiTest, TextIsTransparentOverTheGround) {
  const COLORREF ground = RGB(214, 221, 227);
  HDC dc = MakeSurface(100, 30, ground);
  SelectObject(dc, MakeFont("Verdana", 16));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 2, 2, "i");
  SIZE extent = GetTextExtentPoint32(dc, "i");
  // Most of the cell of a thin glyph keeps the ground.
  int ground_pixels = 0;
  for (int y = 2; y < 2 + extent.cy; ++y)
    for (int x = 2; x < 2 + extent.cx; ++x) ground_pixels += Pixel(dc, x, y) == ground;
  // An opaque background box would have replaced the ground over the whole cell, so more than half
  // of it keeping its colour shows that only the strokes were painted.
  EXPECT_GT(ground_pixels, extent.cx * extent.cy / 2);
}

// Boxes for missing glyphs would make different characters draw alike.
TEST_F(GdiTest, ChineseDrawsDistinctVisibleGlyphsInEveryFace) {
  for (const char* face : {"Verdana", "Times New Roman", "MingLiU"}) {
    QImage drawn[2];
    const QString chars[2] = {QString::fromUtf8("我"), QString::fromUtf8("神")};
    for (int i = 0; i < 2; ++i) {
      HDC dc = MakeSurface(40, 40);
      SelectObject(dc, MakeFont(face, 22));
      TextOut(dc, 5, 5, chars[i]);
      QRect box = InkBox(dc, kWhite);
      EXPECT_GT(box.width(), 10) << face;
      EXPECT_GT(box.height(), 10) << face;
      drawn[i] = DcImage(dc);
      // The advance has to be near the full cell, at least 18 for a height of 22, besides the ink
      // being visible, or neighbouring characters would overlap.
      EXPECT_GE(GetTextExtentPoint32(dc, chars[i]).cx, 18) << face;
    }
    EXPECT_NE(drawn[0], drawn[1]) << face;
  }
}

TEST_F(GdiTest, BothEditionsTextFormsMeasureAndDrawAlike) {
  const QString unicode = QString::fromUtf8("創世記 1:1 起初，神創造天地。我 John");
  struct Drawn { SIZE extent; QImage image; };
  auto draw = [&](int charsPerHanzi) {
    // The setting comes first because both the conversion and the later drawing calls depend on
    // it: the same string is one character per hanzi under 1 and two under 2. It is left changed
    // when the lambda returns, and the fixture's TearDown restores it.
    codepage::SetCharsPerHanzi(charsPerHanzi);
    const QString text = codepage::ToProgramText(unicode);
    HDC dc = MakeSurface(400, 40);
    SelectObject(dc, MakeFont("Verdana", 18));
    SetTextColor(dc, RGB(139, 99, 16));
    TextOut(dc, 3, 4, text);
    return Drawn{GetTextExtentPoint32(dc, text), DcImage(dc)};
  };
  Drawn ketrin = draw(1);
  Drawn palvo = draw(2);
  // The forms differ (byte pairs), the results do not.
  codepage::SetCharsPerHanzi(2);
  const auto wide = std::count_if(unicode.begin(), unicode.end(), [](QChar c) { return c.unicode() >= 0x80; });
  // Every character from 0x80 up takes one extra place in byte-pair form, so the length grows by
  // exactly their number. Without this check the comparison below could pass on two identical
  // inputs.
  ASSERT_EQ(codepage::ToProgramText(unicode).size(), unicode.size() + wide);
  EXPECT_GT(ketrin.extent.cx, 200);
  EXPECT_EQ(palvo.extent.cx, ketrin.extent.cx);
  EXPECT_EQ(palvo.extent.cy, ketrin.extent.cy);
  EXPECT_EQ(palvo.image, ketrin.image);

  // Face names are program text too.
  codepage::SetCharsPerHanzi(2);
  LOGFONT lf;
  lf.lfHeight = 16;
  lf.lfFaceName = codepage::ToProgramText(QString::fromUtf8("細明體"));
  EXPECT_EQ(QFontInfo(FontFromHandle(CreateFontIndirect(lf))).family(), "Noto Serif CJK TC");
}

TEST_F(GdiTest, ChineseCellHeightIsTheFontHeight) {
  HDC dc = MakeSurface(10, 10);
  for (int height : {16, 22, 36}) {
    SelectObject(dc, MakeFont("Verdana", height));
    SIZE cell = GetTextExtentPoint32(dc, QString::fromUtf8("我"));
    EXPECT_EQ(cell.cy, height);
    // The glyph comes from the fallback family, yet the cell height is still that of the requested
    // font. The width may vary within bounds: for height 22, from 16 to 24 pixels.
    EXPECT_GE(cell.cx, height * 3 / 4);
    EXPECT_LE(cell.cx, height + 2);
  }
}

// ---- right-to-left text and marks ----

// A text holding Hebrew draws as its pieces drawn one by one from the left, in
// the order the bidirectional algorithm gives on a left-to-right line: a
// Hebrew word right to left, the text around it left to right, whatever the
// text begins with.
TEST_F(GdiTest, HebrewIsOrderedRightToLeftOnALeftToRightLine) {
  const QString alef = QString::fromUtf8("א"), bet = QString::fromUtf8("ב");
  struct Case {
    QString text;
    QStringList shownFromTheLeft;
  };
  // The strings are in reading order, alef before bet, while the pieces are listed as seen from
  // the left, bet before alef. The second and third cases begin with a Hebrew letter and with a
  // neutral quotation mark; neither may turn the whole line right to left, so the Latin part stays
  // on the right.
  const Case cases[] = {
      {alef + bet, {bet, alef}},
      {alef + bet + " (Elohim).", {bet, alef, " (Elohim)."}},
      {QString::fromUtf8("“") + alef + bet + QString::fromUtf8("” (Elohim)."),
       {QString::fromUtf8("“"), bet, alef, QString::fromUtf8("” (Elohim).")}},
      {"God is " + alef + bet + ".", {"God is ", bet, alef, "."}},
  };
  for (const char* face : {"Verdana", "Times New Roman"}) {
    for (const Case& c : cases) {
      HDC whole = MakeSurface(300, 40);
      HDC pieces = MakeSurface(300, 40);
      for (HDC dc : {whole, pieces}) SelectObject(dc, MakeFont(face, 18));
      TextOut(whole, 4, 8, c.text);
      int x = 4, sum = 0;
      for (const QString& piece : c.shownFromTheLeft) {
        // Each piece is placed at the sum of the widths before it, and the images must then match
        // exactly. This ties ordering and measuring together: a wrong order or a width that is off
        // by one pixel makes them differ.
        TextOut(pieces, x, 8, piece);
        x += GetTextExtentPoint32(pieces, piece).cx;
        sum += GetTextExtentPoint32(pieces, piece).cx;
      }
      EXPECT_EQ(GetTextExtentPoint32(whole, c.text).cx, sum) << face << " " << c.text.toStdString();
      EXPECT_EQ(DcImage(whole), DcImage(pieces)) << face << " " << c.text.toStdString();
    }
  }
}

// Every point and cantillation mark is drawn on its letter in a face that has
// it: the marks below the letter reach lower than the bare letter, and all the
// ink stays within the text's extent (a missing glyph's box, or a mark drawn
// in another face beside its letter, would not).
TEST_F(GdiTest, HebrewMarksAreDrawnOnTheirLetter) {
  const QString he = QString::fromUtf8("ה");
  // The two marks are tried alone and then stacked, and both sit below the letter, so the lowest
  // ink row is enough to show that they were drawn.
  const QString marks[] = {QString::fromUtf8("\u05B4"), QString::fromUtf8("\u0591"), QString::fromUtf8("\u05B4\u0591")};
  for (const char* face : {"Verdana", "Times New Roman", "Arial"}) {
    for (int weight : {400, 700}) {
      HDC bare = MakeSurface(80, 60);
      SelectObject(bare, MakeFont(face, 28, weight));
      TextOut(bare, 20, 10, he);
      const QRect letter = InkBox(bare, kWhite);
      ASSERT_FALSE(letter.isEmpty()) << face;
      for (const QString& mark : marks) {
        HDC marked = MakeSurface(80, 60);
        SelectObject(marked, MakeFont(face, 28, weight));
        TextOut(marked, 20, 10, he + mark);
        const QRect ink = InkBox(marked, kWhite);
        const SIZE extent = GetTextExtentPoint32(marked, he + mark);
        const std::string what =
            std::string(face) + " " + std::to_string(weight) + " " + QString::number(mark.back().unicode(), 16).toStdString();
        // The lowest row must be at least two pixels beneath that of the bare letter, so that a
        // slight change in antialiasing does not pass for a mark.
        EXPECT_GT(ink.bottom(), letter.bottom() + 1) << what << ": the mark is drawn below";
        EXPECT_GE(ink.left(), 20) << what;
        EXPECT_LE(ink.right(), 20 + extent.cx) << what;
        // Marks must not advance the pen; the two pixels are a tolerance. A mark set beside the
        // letter as a glyph of its own would widen the text by more.
        EXPECT_LE(extent.cx, GetTextExtentPoint32(bare, he).cx + 2) << what << ": marks take no width";
      }
    }
  }
}

// Cuts between drawing calls: never within a letter and its marks, nor
// within a right-to-left word; anywhere in plain text, and never within a
// Chinese character's byte pair.
TEST_F(GdiTest, TextIsCutOnlyWhereItDrawsTheSameInPieces) {
  // Nine characters, four of them marks, forming one right-to-left word, so every inner position
  // from 1 to 8 is refused. With a quotation mark in front, the word occupies 1 to 9 and cuts are
  // allowed at 1, 10 and 11, that is, at its edges and after the closing mark.
  const QString elohim = QString::fromUtf8("אֱלֹהִ֑ים");
  struct Case {
    int charsPerHanzi;
    QString text;
    QList<qsizetype> allowed, refused;
  };
  const Case cases[] = {
      {1, "God", {0, 1, 2, 3}, {}},
      {1, QString::fromUtf8("e\u0301x"), {0, 2, 3}, {1}},
      {1, elohim, {0, elohim.size()}, {1, 2, 3, 4, 5, 6, 7, 8}},
      {1, QString::fromUtf8("“") + elohim + QString::fromUtf8("” (E"), {1, 1 + elohim.size(), 2 + elohim.size()}, {2, 6}},
      {1, QString::fromUtf8("אב גד"), {2, 3}, {1, 4}},
      {2, codepage::ToProgramText(QString::fromUtf8("神a")), {0, 2, 3}, {1}},
  };
  for (const Case& c : cases) {
    codepage::SetCharsPerHanzi(c.charsPerHanzi);
    for (qsizetype at : c.allowed) EXPECT_TRUE(TextCutAllowed(c.text, at)) << c.text.toStdString() << " at " << at;
    for (qsizetype at : c.refused) EXPECT_FALSE(TextCutAllowed(c.text, at)) << c.text.toStdString() << " at " << at;
  }
}

}  // namespace
