#pragma once
// A small GDI-like drawing layer over QImage (Format_RGB32). It keeps the call
// names and argument order of the Windows drawing calls the program is written
// against, and holds none of the program's own logic.
//
// Handles are 32-bit integers into one object table (0 = none / failure), so
// they fit the Long fields of records and compare by identity: callers keep
// "select the font only when it differs" by comparing handles. Every handle
// kind (DC, bitmap, font, pen, brush) shares the same numbering.
//
// Colours are COLORREF values 0x00BBGGRR, made with RGB(r, g, b).
//
// Text: every text argument is program text (platform/CodePage.h). In the
// edition with CharsPerHanzi() == 2 a Chinese character arrives as two
// characters (its GBK bytes); measuring and drawing decode them first, so both
// editions give the same glyphs and the same widths. There is no separate
// "A" form: TextOutA/GetTextExtentPoint32A are the same calls under the
// names the code page conversion came from.
//
// A QGuiApplication must exist before fonts are created, measured or drawn.
// Everything runs on the UI thread.
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>

namespace platform {

using COLORREF = std::uint32_t;
using HGDIOBJ = std::int32_t;
using HDC = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HFONT = HGDIOBJ;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;

constexpr COLORREF RGB(int r, int g, int b) {
  return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Four Longs, right and bottom exclusive.
struct RECT {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
  std::int32_t x = 0, y = 0;
};
struct SIZE {
  std::int32_t cx = 0, cy = 0;
};

// Logical font description. Only height, weight, italic, underline, strike-out
// and face name change the result; the other fields are kept so callers can
// fill the description as written.
struct LOGFONT {
  std::int32_t lfHeight = 0;  // > 0: pixel height of the character cell; < 0: em height; 0: 16
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 400;  // 100..900; 0 means 400
  std::uint8_t lfItalic = 0;    // non-zero: italic
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 1;  // DEFAULT_CHARSET
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  QString lfFaceName;  // at most 31 characters are used (the 32-character field)
};

// Raster operations of BitBlt (exact per-pixel on the RGB bits).
enum RasterOp : std::uint32_t {
  SRCCOPY = 0x00CC0020,    // dest = src
  SRCAND = 0x008800C6,     // dest = dest AND src
  SRCINVERT = 0x00660046,  // dest = dest XOR src
};

// Pen styles of CreatePen.
enum PenStyle : int {
  PS_SOLID = 0,
  PS_DOT = 2,   // one pixel on, one off, starting on at the line's first pixel
  PS_NULL = 5,  // draws nothing
};

// Background modes of SetBkMode. Text is always drawn transparently; the mode
// is only stored and returned.
enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

// Stock objects of GetStockObject (never freed; DeleteObject ignores them).
enum StockObject : int {
  WHITE_BRUSH = 0,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  DEFAULT_GUI_FONT = 17,
};
HGDIOBJ GetStockObject(int which);

// ---- Device contexts and bitmaps ----------------------------------------

// A new memory DC. Its defaults: a 1x1 black bitmap, BLACK_PEN, WHITE_BRUSH,
// DEFAULT_GUI_FONT, text colour black, mode OPAQUE, position (0, 0).
// `like` is accepted for the call's shape and ignored (every surface is RGB32).
HDC CreateCompatibleDC(HDC like = 0);

// A DC over an image its owner keeps (a window's persistent back image).
// Drawing goes straight into *image; the QImage object must outlive the DC.
// The owner may assign a new image to it (a resize): the DC draws into
// whatever it holds, converted to Format_RGB32 on use. A null image (one the
// owner has not given pixels yet) draws nothing. SelectObject of a bitmap
// into this DC is refused (0). 0 for a null pointer.
// Free with DeleteDC (the image itself is left alone).
HDC DcFromImage(QImage* image);

// Frees a DC (not the objects selected into it, except those already deleted
// while selected). Returns false for a handle that is not a live DC.
bool DeleteDC(HDC dc);

// A new black bitmap of width x height pixels (at least 1 x 1). `dc` is
// accepted for the call's shape and ignored.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateCompatibleBitmap(int width, int height);

// A bitmap whose pixels are those of the rectangle (x, y, width, height) of
// the surface `dc` draws on: drawing on the bitmap draws there, and it ends at
// the rectangle's edges. 0 when `dc` is no DC or the rectangle does not lie
// wholly within its surface. It holds the surface's pixels by address, so it
// must be deleted before that surface is resized, replaced or freed, and the
// surface must not be copied (a QImage copy shares its pixels, and a write
// would then move them) while the view lives.
HBITMAP CreateBitmapOver(HDC dc, int x, int y, int width, int height);

// A bitmap holding a copy of `image` (converted to RGB32): how a picture
// loaded by number is put into a picture holder's DC. 0 for a null image.
HBITMAP CreateBitmapFromImage(const QImage& image);

// Selects a bitmap, font, pen or brush into `dc` and returns the object of the
// same kind selected before (0 when `dc` or `obj` is not valid).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);

// Frees a bitmap, font, pen or brush (true). Stock objects and unknown handles
// are ignored (false). An object still selected into a DC stays usable there
// and is freed once no DC holds it. Handle numbers are never reused, so a
// stale handle kept by a caller can never compare equal to a new object.
bool DeleteObject(HGDIOBJ obj);

// The surface of `dc`: the selected bitmap's image or the wrapped image;
// nullptr for an invalid DC. Windows paint it; it changes as drawing goes on.
const QImage* DcSurface(HDC dc);
// A copy of the surface (null image for an invalid DC). For tests and paints.
QImage DcImage(HDC dc);
// Size of a bitmap in pixels ({0, 0} for an invalid handle).
SIZE GetBitmapSize(HBITMAP bitmap);

// ---- Pens, brushes and shapes -------------------------------------------

// A pen of `style` (PS_SOLID, PS_DOT, PS_NULL), `width` pixels (0 means 1;
// PS_DOT is always 1 wide) and colour.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);

// Fills left..right-1 x top..bottom-1 with `brush` (the DC's selection is not
// used or changed). Nothing happens for an empty rectangle or bad handle.
void FillRect(HDC dc, const RECT& rect, HBRUSH brush);

// Outline with the selected pen, inside filled with the selected brush, over
// left..right-1 x top..bottom-1 (a 1-pixel pen draws on the outermost pixels).
bool Rectangle(HDC dc, int left, int top, int right, int bottom);

// Moves the current position; `previous` (optional) receives the old one.
bool MoveToEx(HDC dc, int x, int y, POINT* previous = nullptr);
// Draws with the selected pen from the current position to (x, y), the end
// point excluded, and makes (x, y) the current position.
bool LineTo(HDC dc, int x, int y);

// ---- Raster copies ------------------------------------------------------

// Copies the w x h block at (sx, sy) of `src` onto (x, y) of `dest` with
// `rop`, clipped at both surfaces' edges. `src` may equal `dest` (overlap is
// handled). False for an invalid DC or an unsupported rop.
bool BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, std::uint32_t rop);

// ---- Fonts and text -----------------------------------------------------

// A font from the description. Faces are mapped to installed fonts of similar
// metrics (see FontMap.h); Chinese characters fall back to an installed CJK
// face. A positive height is the cell height: the text extent's cy, and the
// band its Chinese is drawn in. A CJK face of its own (MingLiU, SimSun) keeps
// all its ink, ideographs and Latin letters alike, inside the cell; widths are
// whole pixels and add up character by character. 0 only if no font can be made.
HFONT CreateFontIndirect(const LOGFONT& lf);
inline HFONT CreateFontIndirectA(const LOGFONT& lf) { return CreateFontIndirect(lf); }

// The Qt font behind a font handle (the default font for an invalid handle),
// for the few Qt controls (text and combo boxes) that show a program font.
QFont FontFromHandle(HFONT font);

// Both return the previous value.
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

// Draws `text` in the selected font and text colour with the top-left corner of
// its character cell at (x, y), transparently. Tabs and line breaks are not
// interpreted (they draw as the font draws them).
bool TextOut(HDC dc, int x, int y, const QString& text);
inline bool TextOutA(HDC dc, int x, int y, const QString& text) { return TextOut(dc, x, y, text); }

// A text holding right-to-left letters is ordered as the Unicode
// bidirectional algorithm orders it on a left-to-right line, and a letter with
// its combining marks, or a right-to-left word, is drawn in one face that has
// all of it (the first of the font's chain), as the Windows text calls do.

// Width and cell height in pixels of `text` in the selected font; cy is the
// cell height even for empty text. {0, 0} for an invalid DC. Left-to-right
// text without combining marks measures as the sum of its characters.
SIZE GetTextExtentPoint32(HDC dc, const QString& text);
inline SIZE GetTextExtentPoint32A(HDC dc, const QString& text) { return GetTextExtentPoint32(dc, text); }

// Whether program text may be cut at code unit `position` between two drawing
// calls and still be drawn as a whole would: not within a character and its
// combining marks, nor within a right-to-left word (its letters are ordered
// as one). 0 and text.size() always may.
bool TextCutAllowed(const QString& text, qsizetype position);

// ---- For tests ----------------------------------------------------------

// Number of live non-stock objects and DCs (leak checks).
int LiveGdiObjectCount();
// Frees every object and DC (stock objects are remade on demand).
void ResetGdiForTests();

}  // namespace platform
