/*
 * Paints what the skinned windows have in common and works out button hits, hover changes, thumb
 * positions and pointer kinds. Pictures reach a DC through the caller's TmpPict, which holds one
 * at a time, so loading another number replaces the size and DC it gave before; several routines
 * here depend on which picture was loaded last. Nothing is remembered between calls in this code
 * itself: the holder, the hovered button and the held pointer kind belong to the caller and come
 * in by reference. Frames and bars are painted back to front, and their painters return rectangles
 * that InsideButton and HitButton can test.
 */
#include "mainwindow/SkinBas.h"

#include <algorithm>
#include <cmath>

#include "platform/Resources.h"
#include "platform/SkinForm.h"

namespace skin {

using namespace platform;

namespace {

// A brush made for one drawing step and deleted at its end.
void FillSolid(HDC dc, const RECT& area, COLORREF color) {
  const HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, area, brush);
  DeleteObject(brush);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF color) {
  const HPEN pen = CreatePen(PS_SOLID, 1, color);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0);
  LineTo(dc, x1, y1);
  // The old pen goes back in first, because GDI does not allow an object to be deleted while it is
  // selected in a DC.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

}  // namespace

void FrameRect(HDC dc, const RECT& area, COLORREF color) {
  const HPEN pen = CreatePen(PS_SOLID, 1, color);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  // Rectangle also fills its inside with the current brush; the null brush keeps what is already
  // painted there.
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

void DrawPolyline(HDC dc, COLORREF color, std::initializer_list<POINT> points) {
  const HPEN pen = CreatePen(PS_SOLID, 1, color);
  const HGDIOBJ oldPen = SelectObject(dc, pen);
  bool first = true;
  for (const POINT& p : points) {
    // The first point only sets the pen's position. The path is not closed, so a closed shape has
    // to repeat its first point at the end.
    if (first) MoveToEx(dc, p.x, p.y);
    else LineTo(dc, p.x, p.y);
    first = false;
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Works from the floor, so negative values follow the same rule: 2.5 gives 2, 3.5 gives 4, and
// -1.5 (floor -2, fraction 0.5) gives -2.
int RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return int(floor) + 1;
  if (fraction < 0.5) return int(floor);
  return (std::fmod(floor, 2.0) == 0.0) ? int(floor) : int(floor) + 1;
}

// ---- The picture holder ------------------------------------------------------

TmpPict::~TmpPict() { Clear(); }

// The bitmap must leave the DC before either is deleted, so the previous one is selected back
// first. Zeroing the fields makes a second call harmless and stops Load from taking the old number
// for a picture still held.
void TmpPict::Clear() {
  if (dc_) {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = 0;
  bitmap_ = 0;
  previous_ = 0;
  number_ = 0;
  size_ = {};
}

bool TmpPict::Load(int number) {
  // The DC is tested too because an emptied holder has number 0, which would otherwise match a
  // request for picture 0.
  if (number_ == number && dc_) return true;
  Clear();
  const QImage picture = LoadResPicture(number);
  if (picture.isNull()) return false;
  bitmap_ = CreateBitmapFromImage(picture);
  dc_ = CreateCompatibleDC();
  previous_ = SelectObject(dc_, bitmap_);
  number_ = number;
  size_ = {picture.width(), picture.height()};
  return true;
}

// On success the holder still has this picture, so a caller can read its size straight afterwards,
// as DrawToolFrame does for the close button.
bool CopyPicture(HDC dest, int x, int y, TmpPict& pict, int number) {
  if (!pict.Load(number)) return false;
  return BitBlt(dest, x, y, pict.Width(), pict.Height(), pict.Dc(), 0, 0, SRCCOPY);
}

void TilePicture(HDC dest, TmpPict& pict, int number, const RECT& area) {
  // The size test protects the loops: a step of 0 would never reach the far edge.
  if (!pict.Load(number) || pict.Width() <= 0 || pict.Height() <= 0) return;
  for (int y = area.top; y < area.bottom; y += pict.Height()) {
    // A 227 x 113 texture over an area 500 wide gives columns of 227, 227 and 46.
    const int h = std::min(pict.Height(), area.bottom - y);
    for (int x = area.left; x < area.right; x += pict.Width()) {
      const int w = std::min(pict.Width(), area.right - x);
      BitBlt(dest, x, y, w, h, pict.Dc(), 0, 0, SRCCOPY);
    }
  }
}

void TilePictureWithin(HDC dest, TmpPict& pict, int number, const RECT& area, const RECT& part) {
  if (!pict.Load(number) || pict.Width() <= 0 || pict.Height() <= 0) return;
  const int left = std::max(area.left, part.left), right = std::min(area.right, part.right);
  const int top = std::max(area.top, part.top), bottom = std::min(area.bottom, part.bottom);
  if (left >= right || top >= bottom) return;
  // The tiles that meet the part, each cut to it.
  const int firstX = area.left + (left - area.left) / pict.Width() * pict.Width();
  // The part was clipped to the area, so the difference is not negative and the division rounds
  // down to a tile's start. With area.top 25, tile height 113 and top 200, 175 / 113 is 1 and the
  // first row starts at 138.
  const int firstY = area.top + (top - area.top) / pict.Height() * pict.Height();
  for (int y = firstY; y < bottom; y += pict.Height()) {
    const int y0 = std::max(y, top), y1 = std::min(y + pict.Height(), bottom);
    for (int x = firstX; x < right; x += pict.Width()) {
      const int x0 = std::max(x, left), x1 = std::min(x + pict.Width(), right);
      // The source offset keeps the pattern in phase with the full tiling: a tile starting at 138
      // but cut at 200 is copied from its row 62.
      BitBlt(dest, x0, y0, x1 - x0, y1 - y0, pict.Dc(), x0 - x, y0 - y, SRCCOPY);
    }
  }
}

void TileAcross(HDC dest, TmpPict& pict, int number, int y, int width) {
  // Loaded here because the row's height comes from the picture; TilePicture's own Load then finds
  // it already held.
  if (!pict.Load(number)) return;
  TilePicture(dest, pict, number, RECT{0, y, width, y + pict.Height()});
}

// For ground D, picture P and mask M the result is ((D xor P) and M) xor P. Where the mask is
// black this leaves P; where it is white the two XORs cancel and D returns.
void DrawMaskedOver(HDC dest, int x, int y, TmpPict& pict, int picture, int mask) {
  if (!pict.Load(picture)) return;
  // The size is kept now, since loading the mask replaces the picture in the holder.
  const int w = pict.Width(), h = pict.Height();
  BitBlt(dest, x, y, w, h, pict.Dc(), 0, 0, SRCINVERT);
  if (pict.Load(mask)) BitBlt(dest, x, y, w, h, pict.Dc(), 0, 0, SRCAND);
  if (pict.Load(picture)) BitBlt(dest, x, y, w, h, pict.Dc(), 0, 0, SRCINVERT);
}

// The whole picture rectangle in dest is replaced, corners included, so `ground` has to match what
// surrounds it. A `work` DC passed in is overwritten from (0, 0) and needs room for the picture.
void DrawMaskedPicture(HDC dest, int x, int y, TmpPict& pict, int picture, int mask,
                       COLORREF ground, HDC work) {
  if (!pict.Load(picture)) return;
  const int w = pict.Width(), h = pict.Height();
  if (ground == kWhiteColor) {
    BitBlt(dest, x, y, w, h, pict.Dc(), 0, 0, SRCCOPY);
    return;
  }
  HDC scratch = work;
  HBITMAP scratchBitmap = 0;
  HGDIOBJ scratchPrevious = 0;
  if (!scratch) {
    scratch = CreateCompatibleDC();
    scratchBitmap = CreateCompatibleBitmap(w, h);
    scratchPrevious = SelectObject(scratch, scratchBitmap);
  }
  // Combining off screen keeps the half-finished XOR steps from showing in dest.
  FillSolid(scratch, RECT{0, 0, w, h}, ground);
  DrawMaskedOver(scratch, 0, 0, pict, picture, mask);
  BitBlt(dest, x, y, w, h, scratch, 0, 0, SRCCOPY);
  // Only a scratch DC made here is released; the caller's stays the caller's.
  if (!work) {
    SelectObject(scratch, scratchPrevious);
    DeleteDC(scratch);
    DeleteObject(scratchBitmap);
  }
}

// ---- Frame of a tool window ----------------------------------------------------

void ClearFormBkg(HDC dc, TmpPict& pict, int x, int y, int width, int height) {
  TilePicture(dc, pict, kBodyTexture, RECT{x, y, x + width, y + height});
}

// Each case sets only what differs from ToolFrame's defaults, so a window not setting a field gets
// title at 0, band at 25 and drag area down to 30.
ToolFrame ToolFrameOf(ToolWindow window, int width, int height) {
  ToolFrame frame;
  frame.width = width;
  frame.height = height;
  switch (window) {
    case ToolWindow::SelBibleFrm:
      frame.titlePicture = 341;
      frame.bandY = 26;
      frame.chooserButtons = true;
      frame.dragBottom = 50;
      break;
    case ToolWindow::BookMarkFrm:
      frame.titlePicture = 545;
      frame.titleY = 1;
      frame.bandY = 26;
      frame.dragBottom = 50;
      break;
    case ToolWindow::MarkColorFrm: frame.titlePicture = 549; break;
    case ToolWindow::SelNotePadFrm: frame.titlePicture = 566; break;
    case ToolWindow::ExportFrm: frame.titlePicture = 571; break;
    case ToolWindow::FindFrm:
      frame.width = 346;
      frame.height = 409;
      frame.backgroundPicture = 619;
      frame.drawBand = false;
      break;
    case ToolWindow::DIYFrm:
      frame.width = 300;
      frame.height = 119;
      frame.backgroundPicture = 618;
      frame.bandY = 26;
      break;
    case ToolWindow::TipsFrm:
      frame.width = 324;
      frame.height = 180;
      frame.titlePicture = 612;
      frame.titleY = 1;
      frame.bandY = 26;
      break;
  }
  return frame;
}

FrameRects DrawToolFrame(HDC dc, TmpPict& pict, const ToolFrame& frame) {
  const int w = frame.width, h = frame.height;
  if (frame.backgroundPicture) {
    CopyPicture(dc, 0, 0, pict, frame.backgroundPicture);
  } else {
    TileAcross(dc, pict, kTitleTexture, 0, w);
    // The body starts at 25 because the title texture is 25 pixels high.
    ClearFormBkg(dc, pict, 0, 25, w, h - 25);
  }
  if (frame.titlePicture) CopyPicture(dc, 0, frame.titleY, pict, frame.titlePicture);

  FrameRects rects{};
  if (frame.chooserButtons) {
    CopyPicture(dc, w - 46, 1, pict, kChooserButtons);
    rects.closeButton = RECT{w - 22, 2, w - 2, 25};
    rects.dragArea = RECT{0, 0, w - 46, frame.dragBottom};
  } else {
    const int closeX = w - 21;
    CopyPicture(dc, closeX, 1, pict, kCloseButton);
    // The size is that of the close button just copied, 20 x 23. At width 300 the button is (279,
    // 1) to (299, 24) and the drag area ends at x 274, 5 pixels before it.
    rects.closeButton = RECT{closeX, 1, closeX + pict.Width(), 1 + pict.Height()};
    rects.dragArea = RECT{0, 0, closeX - 5, frame.dragBottom};
  }
  if (frame.drawBand) TileAcross(dc, pict, kTitleBand, frame.bandY, w);
  // Drawn last, so that no texture or band covers the outline.
  FrameRect(dc, RECT{0, 0, w, h}, kFrameColor);
  return rects;
}

// ---- Buttons --------------------------------------------------------------------

bool InsideButton(const RECT& b, int x, int y) {
  // With edges excluded, two buttons that share an edge never both claim a point, and an empty
  // rectangle holds none.
  return b.left < x && x < b.right && b.top < y && y < b.bottom;
}

// The array needs count + 1 entries. Where buttons overlap, the lower index wins.
int HitButton(const RECT* buttons, int count, int x, int y) {
  for (int i = 1; i <= count; ++i)
    if (InsideButton(buttons[i], x, y)) return i;
  return 0;
}

// Moving from button 2 to empty space returns {true, 2, 0} and stores 0; the next call with 0
// reports no change, so moves within one place need no repainting.
HoverChange TrackHover(int& hovered, int hit) {
  if (hit == hovered) return {false, hovered, hovered};
  HoverChange change{true, hovered, hit};
  hovered = hit;
  return change;
}

int CloseButtonPicture(int state) { return state == kButtonNormal ? kCloseButton : kCloseButtonHot; }

void ShowImageButton(HDC dc, TmpPict& pict, const RECT& button, int normal, int hot, int state) {
  CopyPicture(dc, button.left, button.top, pict, state == kButtonNormal ? normal : hot);
}

COLORREF ButtonLabelColor(int state) {
  return state == kButtonNormal ? kTextColor : kHoverTextColor;
}

// The pictures for normal, hovered and pressed must have consecutive numbers: base 594 uses 594,
// 595 and 596.
void ShowTextButton(HDC dc, TmpPict& pict, const RECT& button, int base, int state,
                    const QString& label, HFONT font, bool lowerByOne) {
  CopyPicture(dc, button.left, button.top, pict, base + state);
  if (label.isEmpty()) return;
  // The font has to be selected before the label is measured, or the centring would use another
  // font's extent. With 0 the DC's own font serves.
  const HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
  const SIZE extent = GetTextExtentPoint32(dc, label);
  // A label 25 wide on a button from 10 to 62 gives 13.5 + 10 = 23.5, rounded to 24.
  const int x = RoundHalfEven((button.right - button.left - extent.cx) / 2.0 + button.left);
  const int y = RoundHalfEven((button.bottom - button.top - extent.cy) / 2.0 + button.top +
                              (lowerByOne ? 1 : 0));
  const COLORREF oldColor = SetTextColor(dc, ButtonLabelColor(state));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, x, y, label);
  SetTextColor(dc, oldColor);
  if (oldFont) SelectObject(dc, oldFont);
}

// ---- Scroll bars and sliders -----------------------------------------------------

int ThumbOffset(int value, int minimum, int maximum, int trackLength, int thumbLength) {
  const int free = trackLength - thumbLength;
  // Besides the thumb at rest, this catches a zero maximum before the division and a track with no
  // room to move.
  if (value == minimum || maximum == 0 || free <= 0) return 0;
  if (value >= maximum) return free;  // a page taken past the end shows the thumb at the end
  // The scale runs from 0 to maximum, as in ThumbDragValue. Value 10 of 40 on a track of 115 with
  // a thumb of 15 gives 25 of the 100 free pixels.
  return RoundHalfEven(double(value) / maximum * free);
}

std::optional<int> ThumbDragValue(int mouse, int trackStart, int grabOffset, int trackLength,
                                  int thumbLength, int minimum, int maximum) {
  const int free = trackLength - thumbLength;
  if (free <= 0) return std::nullopt;
  // Subtracting the grab offset keeps the thumb under the pointer at the point where it was
  // seized. Mouse 50, track start 20 and grab offset 5 give 25; with 100 free pixels and maximum
  // 40 the value is 10.
  const int offset = std::clamp(mouse - trackStart - grabOffset, 0, free);
  const int value = RoundHalfEven(double(maximum) * offset / free);
  // std::clamp requires a low bound not above the high one, hence the inner max when maximum is
  // below minimum.
  return std::clamp(value, minimum, std::max(minimum, maximum));
}

RECT DrawScrollBar(HDC dc, TmpPict& pict, const ScrollBarGeometry& bar, int value, int minimum,
                   int maximum, COLORREF ground) {
  FillSolid(dc, RECT{bar.track.left, bar.upArrow.top, bar.track.right, bar.downArrow.bottom}, ground);
  for (const RECT& arrow : {bar.upArrow, bar.downArrow})
    DrawMaskedPicture(dc, arrow.left, arrow.top, pict, kScrollDot, kScrollDotMask, ground);
  // Half of the 6-pixel dot, which puts the line at its middle.
  const int lineX = bar.upArrow.left + 3;
  Line(dc, lineX, bar.upArrow.bottom, lineX, bar.downArrow.top, kFrameColor);

  const int trackLength = bar.track.bottom - bar.track.top;
  if (!pict.Load(kThumb)) return RECT{};
  const int thumbLength = pict.Height();
  // A track too short for the thumb shows none, and the empty rectangle returned cannot be hit.
  if (trackLength < thumbLength) return RECT{};
  const int top = bar.track.top + ThumbOffset(value, minimum, maximum, trackLength, thumbLength);
  DrawMaskedPicture(dc, bar.track.left, top, pict, kThumb, kThumbMask, ground);
  // The width is still the thumb's: DrawMaskedPicture loads the picture again after the mask.
  return RECT{bar.track.left, top, bar.track.left + pict.Width(), top + thumbLength};
}

RECT DrawSlider(HDC dc, TmpPict& pict, const RECT& track, int lineY, int value, int minimum,
                int maximum) {
  // The texture's top-left part covers the track: it starts anew at the track.
  ClearFormBkg(dc, pict, track.left, track.top, track.right - track.left, track.bottom - track.top);
  Line(dc, track.left, lineY, track.right, lineY, kFrameColor);
  if (!pict.Load(kThumb)) return RECT{};
  // The thumb lies along a horizontal track here, so its width counts as its length.
  const int thumbLength = pict.Width();
  const int left = track.left + ThumbOffset(value, minimum, maximum, track.right - track.left, thumbLength);
  DrawMaskedPicture(dc, left, track.top, pict, kThumb, kThumbMask, kPanelColor);
  return RECT{left, track.top, left + thumbLength, track.top + pict.Height()};
}

// ---- Lists and pointer ------------------------------------------------------------

COLORREF ListItemTextColor(bool hovered) { return hovered ? kHoverTextColor : kTextColor; }

int CursorNumberOfKind(int kind) {
  switch (kind) {
    case kCursorLeftRight: return 201;
    case kCursorHand: return 203;
    case kCursorUpDown: return 202;
    case kCursorDiagonalNeSw: return 207;
    case kCursorDiagonalNwSe: return 206;
    case kCursorClosedHand: return 208;
    case kCursorNotePage: return 565;
    default: return 0;
  }
}

bool SetCursorKind(int& held, int wanted, const std::function<void(int cursorNumber)>& apply) {
  if (held == wanted) return false;
  // Stored before the call, and also when `apply` is empty.
  held = wanted;
  if (apply) apply(CursorNumberOfKind(wanted));
  return true;
}

bool SetCursorKind(SkinForm& form, int& held, int wanted) {
  // Compared before `held` is overwritten. Unlike the other overload, this one sets the form's
  // cursor even when the kind is the same.
  const bool changed = held != wanted;
  held = wanted;
  // The form keeps the custom pointer loaded and reloads only another number;
  // after the default pointer was shown this puts the custom one back.
  form.SetFormCursor(CursorNumberOfKind(wanted));
  return changed;
}

}  // namespace skin
