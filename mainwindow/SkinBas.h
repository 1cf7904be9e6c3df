#pragma once
// What every skinned window draws the same way: pictures loaded by number
// through the window's picture holder `TmpPict`, tiled textures, masked
// pictures, the frame of a tool window, image and text buttons, owner-drawn
// scroll bars and sliders, list colours and the window pointer kinds.
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

#include "platform/Gdi.h"

namespace platform {
class SkinForm;
}

namespace skin {

using platform::COLORREF;
using platform::HDC;
using platform::HFONT;
using platform::RECT;
using platform::RGB;

// ---- Colours ---------------------------------------------------------------

constexpr COLORREF kFrameColor = RGB(140, 159, 173);      // frames, track lines
constexpr COLORREF kTextColor = RGB(8, 32, 52);           // text
constexpr COLORREF kHoverTextColor = RGB(58, 107, 149);   // hovered text
constexpr COLORREF kPanelColor = RGB(197, 208, 217);      // edit boxes, panels, body texture
constexpr COLORREF kTitleStripColor = RGB(214, 221, 227); // pane title strips, pane menu
constexpr COLORREF kMenuFrameColor = RGB(105, 132, 155);  // menu frame, selection band
constexpr COLORREF kSelectedItemColor = RGB(221, 221, 249);
constexpr COLORREF kSplitterColor = RGB(146, 167, 183);
constexpr COLORREF kWhiteColor = RGB(255, 255, 255);

// ---- Picture numbers shared by the tool windows -----------------------------

enum SkinPicture : int {
  kTitleTexture = 551,    // 200 x 25, tiled across the top
  kBodyTexture = 593,     // 227 x 113, tiled below the title strip
  kTitleBand = 521,       // tiled across under the title strip
  kCloseButton = 546,     // 20 x 23
  kCloseButtonHot = 339,  // under the mouse (also pressed)
  kChooserButtons = 342,  // go and close block of the chooser
  kScrollDot = 337,       // 6 x 6 scroll arrow
  kScrollDotMask = 623,
  kThumb = 343,           // 9 x 15
  kThumbMask = 622,
  kTextButton52 = 594,    // text button bases: base + state
  kTextButton74 = 597,
  kTextButton35 = 630,
  kTextButton56 = 615,
};

// ---- The picture holder ----------------------------------------------------

// `TmpPict`: a window's hidden picture holder. It holds one picture at a time,
// loaded by number, selected into a DC of its own from which it is copied.
class TmpPict {
 public:
  TmpPict() = default;
  TmpPict(const TmpPict&) = delete;
  TmpPict& operator=(const TmpPict&) = delete;
  ~TmpPict();

  // Loads picture `number` unless it is the one held; false (and the holder
  // emptied) when the set holds no such picture.
  bool Load(int number);
  void Clear();
  int Number() const { return number_; }
  int Width() const { return size_.cx; }
  int Height() const { return size_.cy; }
  HDC Dc() const { return dc_; }

 private:
  HDC dc_ = 0;
  platform::HBITMAP bitmap_ = 0;
  platform::HBITMAP previous_ = 0;
  int number_ = 0;
  platform::SIZE size_{};
};

// A one-pixel outline of `area` in `color`, drawn with a pen made for it; the
// DC's pen and brush are left as they were.
void FrameRect(HDC dc, const RECT& area, COLORREF color);

// An open one-pixel line in `color` through `points` in order, drawn with a
// pen made for it; the DC's pen is left as it was.
void DrawPolyline(HDC dc, COLORREF color, std::initializer_list<platform::POINT> points);

// Copies picture `number` whole to (x, y); false when there is no such picture.
bool CopyPicture(HDC dest, int x, int y, TmpPict& pict, int number);

// Tiles picture `number` over `area` from its top-left corner, the last tile
// of every row and column cut to what remains.
void TilePicture(HDC dest, TmpPict& pict, int number, const RECT& area);
// One row of tiles of the picture's own height at y, from x 0 over `width`.
void TileAcross(HDC dest, TmpPict& pict, int number, int y, int width);
// Paints again what TilePicture(dest, pict, number, area) paints within
// `part` only: text drawn there transparently can then be drawn anew exactly
// as the first time, instead of over itself.
void TilePictureWithin(HDC dest, TmpPict& pict, int number, const RECT& area, const RECT& part);

// Draws `picture` transparently through `mask` (a black shape on white) at
// (x, y). On a white ground the picture is copied straight; else the ground is
// filled in `work` (a scratch DC; one is made when 0), the picture combined
// with XOR, the mask with AND, the picture with XOR again, and the result
// copied to `dest`.
void DrawMaskedPicture(HDC dest, int x, int y, TmpPict& pict, int picture, int mask,
                       COLORREF ground, HDC work = 0);
// The same three steps straight onto what `dest` already holds.
void DrawMaskedOver(HDC dest, int x, int y, TmpPict& pict, int picture, int mask);

// ---- Frame of a tool window --------------------------------------------------

// What differs between the tool windows' frames.
struct ToolFrame {
  int width = 0;
  int height = 0;
  int titlePicture = 0;       // icon and caption; 0 when the background holds it
  int titleY = 0;             // 1 in BookMarkFrm and TipsFrm
  int bandY = 25;             // 26 in SelBibleFrm, BookMarkFrm, TipsFrm, DIYFrm
  bool drawBand = true;       // FindFrm's background holds its band
  int backgroundPicture = 0;  // FindFrm 619, DIYFrm 618: one picture, no textures
  bool chooserButtons = false;  // SelBibleFrm: block 342 instead of the close button
  int dragBottom = 30;        // 50 in BookMarkFrm and SelBibleFrm
};

// The tool windows and their frames as they paint them.
enum class ToolWindow { SelBibleFrm, BookMarkFrm, MarkColorFrm, FindFrm, SelNotePadFrm, DIYFrm, TipsFrm, ExportFrm };
// The frame of `window` at its size (FindFrm, DIYFrm and TipsFrm have fixed sizes
// and ignore width and height).
ToolFrame ToolFrameOf(ToolWindow window, int width, int height);

struct FrameRects {
  RECT closeButton;  // button 1 (the close button; the go button's block for the chooser)
  RECT dragArea;     // a press here moves the window
};

// `ClearFormBkg`: tiles the body texture over the rectangle from its own corner.
void ClearFormBkg(HDC dc, TmpPict& pict, int x, int y, int width, int height);

// `DrawForm`'s frame, in order: title texture across the top, body texture
// below it (or the one background picture), the title picture, the close
// button (or the chooser's block), the band, the 1-pixel outline.
FrameRects DrawToolFrame(HDC dc, TmpPict& pict, const ToolFrame& frame);

// ---- Buttons -----------------------------------------------------------------

enum ButtonState : int { kButtonNormal = 0, kButtonHover = 1, kButtonPressed = 2 };

// A point is inside a button when x1 < x < x2 and y1 < y < y2.
bool InsideButton(const RECT& button, int x, int y);
// The first of buttons[1..count] holding the point, 0 for none (entry 0 unused).
int HitButton(const RECT* buttons, int count, int x, int y);

// A change of the hovered button: repaint `previous` normal and `current`
// hovered, each only when above 0.
struct HoverChange {
  bool changed = false;
  int previous = 0;
  int current = 0;
};
HoverChange TrackHover(int& hovered, int hit);

// The close button's picture in a state (546 normal, 339 hovered or pressed).
int CloseButtonPicture(int state);

// `ShowImgButn` for an image button: picture `normal` in state 0, `hot` in
// states 1 and 2, at the button's top-left corner.
void ShowImageButton(HDC dc, TmpPict& pict, const RECT& button, int normal, int hot, int state);

// `ShowImgButn` for a text button: bitmap base + state at the button's
// top-left corner and the label centred in the rectangle, one pixel lower
// unless `lowerByOne` is false, in the hovered colour in states 1 and 2.
void ShowTextButton(HDC dc, TmpPict& pict, const RECT& button, int base, int state,
                    const QString& label, HFONT font, bool lowerByOne = true);
COLORREF ButtonLabelColor(int state);

// ---- Owner-drawn scroll bars and sliders --------------------------------------

// Offset of the thumb on its track: 0 at the minimum, trackLength -
// thumbLength at the maximum, else value / maximum of the free length, rounded.
int ThumbOffset(int value, int minimum, int maximum, int trackLength, int thumbLength);

// The value while the thumb is dragged: maximum x (mouse - track start - grab
// offset) / (track length - thumb length), the offset kept within the track and
// the value within minimum..maximum. No value (no drag) when the track is not
// longer than the thumb.
std::optional<int> ThumbDragValue(int mouse, int trackStart, int grabOffset, int trackLength,
                                  int thumbLength, int minimum, int maximum);

// A vertical owner-drawn scroll bar: the bar cleared with `ground`, the dots
// 337 at the arrows' top-left corners, the track line at the upper arrow's
// left + 3 between the arrows, and thumb 343 at the offset. Dots and thumb go
// through their masks unless the ground is white. Returns the thumb's rectangle.
struct ScrollBarGeometry {
  RECT upArrow;
  RECT downArrow;
  RECT track;
};
RECT DrawScrollBar(HDC dc, TmpPict& pict, const ScrollBarGeometry& bar, int value, int minimum,
                   int maximum, COLORREF ground);

// A horizontal slider: `track` covered with the body texture, the line at
// `lineY`, thumb 343 at the offset over the panel colour. Returns the thumb's rectangle.
RECT DrawSlider(HDC dc, TmpPict& pict, const RECT& track, int lineY, int value, int minimum,
                int maximum);

// Page codes of a press on the track.
constexpr int kPageTowardStart = 300;
constexpr int kPageTowardEnd = 400;

// ---- Lists ---------------------------------------------------------------------

// Text of an owner-drawn list item: hovered or not. A selected item lies on
// kSelectedItemColor.
COLORREF ListItemTextColor(bool hovered);

// ---- Pointer -------------------------------------------------------------------

// The kinds of custom pointer a window holds (`CursorKind`), 0 none.
enum CursorKind : int {
  kCursorNone = 0,
  kCursorLeftRight = 10,
  kCursorHand = 20,
  kCursorUpDown = 30,
  kCursorDiagonalNeSw = 60,
  kCursorDiagonalNwSe = 70,
  kCursorClosedHand = 80,
  kCursorNotePage = 90,
};
// The resource cursor of a kind (203 hand, 201, 202, 206, 207, 208, 565); 0 for none.
int CursorNumberOfKind(int kind);

// Sets the window's pointer to `wanted` only when `held` is another kind;
// `apply` receives the cursor number. True when the pointer changed.
bool SetCursorKind(int& held, int wanted, const std::function<void(int cursorNumber)>& apply);
bool SetCursorKind(platform::SkinForm& form, int& held, int wanted);

// Rounding of positions: to the nearest whole number, a half to the even one.
int RoundHalfEven(double value);

}  // namespace skin
