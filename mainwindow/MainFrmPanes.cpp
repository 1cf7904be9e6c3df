// The chrome the main window paints around each pane: title strip and items,
// title arrows, pane number, active marker, lock, drop-down glyph and scroll
// bar. Everything goes onto the window's persistent image; the hit rectangles
// stored here are what the mouse handlers test.
#include "mainwindow/DIYFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "mainwindow/SkinBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Gdi.h"
#include "startup/ProgramFonts.h"

#include <algorithm>

namespace MainFrm {

using namespace platform;

namespace {

constexpr COLORREF kTitleStripColor = RGB(214, 221, 227);
constexpr COLORREF kTitleItemColor = RGB(107, 127, 143);
constexpr COLORREF kTitleTextHotColor = RGB(60, 250, 185);
constexpr COLORREF kTitleTextColor = RGB(255, 255, 255);
constexpr COLORREF kSwapIdColor = RGB(200, 0, 0);
constexpr COLORREF kIdColor = RGB(110, 76, 4);
constexpr COLORREF kTrackLineColor = RGB(140, 159, 173);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Pictures of the chrome.
constexpr int kTitleItemPicture = 526;
constexpr int kActiveMarker = 327;
constexpr int kLockLinked = 328, kLockLinkedMask = 620;
constexpr int kLockUnlinked = 329, kLockUnlinkedMask = 621;
constexpr int kDropDownOpenHot = 537, kDropDownOpen = 538, kDropDownOpenMask = 624;
constexpr int kDropDownShutHot = 539, kDropDownShut = 540, kDropDownShutMask = 625;
constexpr int kArrowUpHot = 319, kArrowUp = 320, kArrowDownHot = 321, kArrowDown = 322;

// Columns of the title item background 526.
constexpr int kCapWidth = 5;
constexpr int kMiddleLeft = 5;
constexpr int kMiddlePiece = 90;
constexpr int kRightCapLeft = 95;
constexpr int kArrowColumnLeft = 100;
constexpr int kArrowColumnWidth = 11;

constexpr int kLastTitleItem = 5;
constexpr int kLastTitleArrow = 10;

HDC Mem() { return MemSurface().MemDC; }

int PaneRight(const WindowRec& r) { return r.Left + r.Width; }
int PaneBottom(const WindowRec& r) { return r.Top + r.Height; }

bool StartsInPane(const WindowRec& r, int x, int y) {
    return x >= r.Left && x < PaneRight(r) && y >= r.Top && y < PaneBottom(r);
}

// A picture of w x h at (x, y) cut at the pane's right and bottom edges; an
// empty size (cx or cy <= 0) when nothing of it lies in the pane.
SIZE CutAtPane(const WindowRec& r, int x, int y, int w, int h) {
    return {std::min(w, PaneRight(r) - x), std::min(h, PaneBottom(r) - y)};
}

bool IsEmpty(SIZE size) { return size.cx <= 0 || size.cy <= 0; }

bool IsTextKind(const QString& nature) {
    return nature == "BIBLE" || nature == "PINYIN" || nature == "ZHUYIN";
}

bool HasWhiteGround(const WindowRec& r) { return COLORREF(r.BkgColor) == kWhite; }

void FillSolid(HDC dc, const RECT& area, COLORREF color) {
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, area, brush);
    DeleteObject(brush);
}

// Copies the top-left w x h of picture `number` to the window at (x, y).
void CopyPictureToForm(int number, int x, int y, SIZE size) {
    skin::TmpPict& pict = PanePict();
    if (!pict.Load(number)) return;
    BitBlt(FormDc(), x, y, size.cx, size.cy, pict.Dc(), 0, 0, SRCCOPY);
}

// Masked drawing at the top-left of MemDC over what it holds (the pane's
// brush first when `ground` is given), the cut result copied to (x, y).
void DrawMaskedToForm(int picture, int mask, int x, int y, SIZE size, HBRUSH ground) {
    skin::TmpPict& pict = PanePict();
    if (!pict.Load(picture)) return;
    if (ground) FillRect(Mem(), RECT{0, 0, pict.Width(), pict.Height()}, ground);
    skin::DrawMaskedOver(Mem(), 0, 0, pict, picture, mask);
    BitBlt(FormDc(), x, y, size.cx, size.cy, Mem(), 0, 0, SRCCOPY);
}

// The glyphs of the drop-down and the scroll bar: straight on a white pane,
// else through their masks over the pane's brush.
void DrawGlyphOverPane(const WindowRec& r, int picture, int mask, int x, int y, SIZE size) {
    if (HasWhiteGround(r)) CopyPictureToForm(picture, x, y, size);
    else DrawMaskedToForm(picture, mask, x, y, size, r.Brush);
}

SIZE PictureSize(int number) {
    skin::TmpPict& pict = PanePict();
    if (!pict.Load(number)) return {0, 0};
    return {pict.Width(), pict.Height()};
}

// ---- The title strip -----------------------------------------------------------------

// The background of one title item in MemDC from picture 526: the arrow column
// when the item has arrows, the left cap, the middle in pieces over the text
// width, the right cap.
void DrawTitleCell(const WindowRec& r, int item) {
    skin::TmpPict& pict = PanePict();
    if (!pict.Load(kTitleItemPicture)) return;
    const RECT& cell = r.TitleCells[item];
    const int h = pict.Height();
    int x = cell.left;
    const int y = cell.top;
    if (r.TitleArrows[2 * item - 1].W != 0) {
        BitBlt(Mem(), x, y, kArrowColumnWidth, h, pict.Dc(), kArrowColumnLeft, 0, SRCCOPY);
        x += kArrowColumnWidth;
    }
    BitBlt(Mem(), x, y, kCapWidth, h, pict.Dc(), 0, 0, SRCCOPY);
    x += kCapWidth;
    const int width = r.TitleItems[item].Width;
    for (int covered = 0; covered < width; covered += kMiddlePiece) {
        BitBlt(Mem(), x + covered, y, std::min(kMiddlePiece, width - covered), h, pict.Dc(), kMiddleLeft, 0,
               SRCCOPY);
    }
    x += std::max(width, 0);
    BitBlt(Mem(), x, y, kCapWidth, h, pict.Dc(), kRightCapLeft, 0, SRCCOPY);
}

int TitleItemsShown(const WindowRec& r) { return std::clamp(r.TitleItemCount, 0, kLastTitleItem); }

// A results pane's caption in the title strip.
void DrawSearchCaption(const WindowRec& r) {
    SelectObject(Mem(), ProgramFonts().FontText);
    SetTextColor(Mem(), RGB(0, 0, 0));
    TextOut(Mem(), r.TitleTextX, r.TitleTextY, r.TitleText);
}

// ---- The verse pointer ---------------------------------------------------------------

bool LineHoldsVerseStart(const WindowRec& r, int line) {
    if (line < 1 || line > r.LineCount || line >= int(r.Lines.size())) return false;
    const LineEntry& entry = r.Lines[line];
    for (qint32 w = std::max<qint32>(entry.FirstWord, 1); w <= entry.LastWord; ++w) {
        if (w > r.WordCount || w >= qint32(r.Words.size())) break;
        if (r.Words[w].Tags.contains("VERSE")) return true;
    }
    return false;
}

// The verse pointer stays where it is while its line is drawn; else it goes to
// the first drawn line that starts a verse (or the first drawn line).
void KeepVersePointerOnDrawnLine(WindowRec& r) {
    if (r.LineCount <= 0) return;
    if (r.CurVerseLine >= r.FirstDrawnLine && r.CurVerseLine <= r.LastDrawnLine) return;
    r.CurVerseLine = r.FirstDrawnLine;
    for (qint32 line = r.FirstDrawnLine; line <= r.LastDrawnLine; ++line) {
        if (LineHoldsVerseStart(r, line)) {
            r.CurVerseLine = line;
            return;
        }
    }
}

// ---- The scroll bar ------------------------------------------------------------------

// Display position 3 may sit in the window's bottom-right corner, over the
// bottom bar's buttons; its bar is not drawn there.
bool BarUnderBottomButtons(int position, const WindowRec& r) {
    if (position != 3) return false;
    const RECT& down = r.ArrowRects[2];
    const int W = FormWidth();
    auto inBand = [W](int x) { return x >= W - 170 && x <= W - 30; };
    return (inBand(down.left) || inBand(down.right)) && down.bottom > FormHeight() - 23;
}

void ClearScrollBar(const WindowRec& r) {
    const RECT& up = r.ArrowRects[1];
    const RECT& down = r.ArrowRects[2];
    if (r.TrackRect.left >= PaneRight(r) || up.top >= PaneBottom(r)) return;
    FillRect(FormDc(),
             RECT{r.TrackRect.left, up.top, std::min(r.TrackRect.right, PaneRight(r)),
                  std::min(down.bottom, PaneBottom(r))},
             r.Brush);
}

void DrawScrollDot(const WindowRec& r, const RECT& arrow) {
    if (!StartsInPane(r, arrow.left, arrow.top)) return;
    const SIZE picture = PictureSize(skin::kScrollDot);
    const SIZE size = CutAtPane(r, arrow.left, arrow.top, picture.cx, picture.cy);
    if (IsEmpty(size)) return;
    DrawGlyphOverPane(r, skin::kScrollDot, skin::kScrollDotMask, arrow.left, arrow.top, size);
}

void DrawTrackLine(const WindowRec& r) {
    const RECT& up = r.ArrowRects[1];
    const RECT& down = r.ArrowRects[2];
    const int x = up.left + 3;
    if (x >= PaneRight(r) || up.bottom > PaneBottom(r)) return;
    const HPEN pen = CreatePen(PS_SOLID, 1, kTrackLineColor);
    const HGDIOBJ old = SelectObject(FormDc(), pen);
    MoveToEx(FormDc(), x, up.bottom);
    LineTo(FormDc(), x, std::min(down.top, PaneBottom(r)));
    SelectObject(FormDc(), old);
    DeleteObject(pen);
}

// The thumb's offset on a track of `length`: at the top for the first line, at
// the bottom for the last, else in proportion, halves to even. A range without
// lines (Max 0) puts it at the top instead of dividing by zero, and a top line
// outside the range keeps it on the track.
int ThumbTop(const WindowRec& r, int length) {
    const ScrollRange& s = r.Scroll;
    const int free = length - r.ThumbSize;
    if (s.Value == s.Min) return 0;
    if (s.Value == s.Max) return free;
    if (s.Max <= 0) return 0;
    return std::clamp(skin::RoundHalfEven(double(s.Value) / s.Max * free), 0, free);
}

void DrawThumb(WindowRec& r) {
    r.ThumbShown = 0;
    const int length = r.TrackRect.bottom - r.TrackRect.top;
    if (length < r.ThumbSize) return;
    const int x = r.TrackRect.left;
    const int y = r.TrackRect.top + ThumbTop(r, length);
    if (!StartsInPane(r, x, y)) return;
    const SIZE picture = PictureSize(skin::kThumb);
    const SIZE size = CutAtPane(r, x, y, picture.cx, picture.cy);
    if (IsEmpty(size)) return;
    DrawGlyphOverPane(r, skin::kThumb, skin::kThumbMask, x, y, size);
    if (size.cx == picture.cx && size.cy == picture.cy) {
        r.ThumbShown = -1;
        r.ThumbRect.top = y;
        r.ThumbRect.bottom = y + picture.cy;
    }
}

}  // namespace

// ---- Public procedures ---------------------------------------------------------------

void DrawWindow(int position) {
    WindowRec& r = PaneAt(position);
    const int items = TitleItemsShown(r);
    {
        const MemOnFace onFace(r.Left, r.Top, r.Width, r.Height);
        FillSolid(Mem(), RECT{0, 0, r.Width, r.TitleHeight}, kTitleStripColor);
        FillRect(Mem(), RECT{0, r.TitleHeight, r.Width, r.Height}, r.Brush);
        for (int i = 1; i <= items; ++i) {
            const RECT& cell = r.TitleCells[i];
            if (cell.right - cell.left > 0) DrawTitleCell(r, i);
        }
        if (r.Nature == "SEARCH") DrawSearchCaption(r);
        if (!onFace.OnFace()) BitBlt(FormDc(), r.Left, r.Top, r.Width, r.Height, Mem(), 0, 0, SRCCOPY);
    }
    for (int i = 1; i <= items; ++i) {
        if (r.TitleItems[i].Width != 0) DisplayWindowTitle(position, i, false);
    }
    if (position == WindowBas().ActiveWin) SetActiveWindow(position, true);
    else DisplayWindowId(position);
}

void DisplayWindowTitle(int position, int item, bool hot) {
    if (item < 1 || item > kLastTitleItem) return;
    WindowRec& r = PaneAt(position);
    TitleItem& t = r.TitleItems[item];
    if (t.Width == 0) return;
    const SIZE size = CutAtPane(r, t.X, t.Y, t.Width, t.Height);
    if (IsEmpty(size)) {
        t.Width = 0;
        return;
    }
    // The title font stays selected: MemDCFont is left as it was.
    SelectObject(Mem(), r.FontTitle);
    FillSolid(Mem(), RECT{0, 0, size.cx, size.cy}, kTitleItemColor);
    SetTextColor(Mem(), hot ? kTitleTextHotColor : kTitleTextColor);
    const SIZE text = GetTextExtentPoint32(Mem(), t.Text);
    TextOut(Mem(), 0, skin::RoundHalfEven((r.TitleRowHeight - text.cy) / 2.0), t.Text);
    BitBlt(FormDc(), t.X, t.Y, size.cx, size.cy, Mem(), 0, 0, SRCCOPY);
    t.HitRect = {t.X, t.Y, t.X + size.cx, t.Y + size.cy};
}

void DisplayTitleButn(int position, int arrow, bool hot) {
    if (arrow < 1 || arrow > kLastTitleArrow) return;
    WindowRec& r = PaneAt(position);
    ShortRect& a = r.TitleArrows[arrow];
    if (a.W == 0) return;
    const bool up = arrow % 2 == 1;
    const int picture = up ? (hot ? kArrowUpHot : kArrowUp) : (hot ? kArrowDownHot : kArrowDown);
    const SIZE full = PictureSize(picture);
    const SIZE size = CutAtPane(r, a.X, a.Y, full.cx, full.cy);
    if (size.cx < 1 || size.cy < 1) {
        a.W = 0;
        return;
    }
    a.W = size.cx;
    a.H = size.cy;
    CopyPictureToForm(picture, a.X, a.Y, size);
}

void DisplayWindowId(int position) {
    if (position == 0) return;  // the outline pane has no number
    WindowRec& r = PaneAt(position);
    const QString text = QString::number(r.WinId);
    const HDC dc = FormDc();
    const HGDIOBJ oldFont = SelectObject(dc, ProgramFonts().FontPaneId);
    const COLORREF oldColor = SetTextColor(dc, position == WindowBas().SwapWin ? kSwapIdColor : kIdColor);
    const SIZE extent = GetTextExtentPoint32(dc, text);
    TextOut(dc, r.Left + 3, r.Top, text);
    SetTextColor(dc, oldColor);
    if (oldFont) SelectObject(dc, oldFont);
    r.IdRect = {r.Left, r.Top - 3, r.Left + 3 + extent.cx + 3, r.Top + extent.cy + 3};
}

void SetActiveWindow(int position, bool keepVerse) {
    WindowRec& r = PaneAt(position);
    const WindowBasState& panes = WindowBas();
    const int x = r.Left + 3;
    const int y = r.Top + 9;
    const SIZE marker = PictureSize(kActiveMarker);
    const SIZE size = CutAtPane(r, x, y, marker.cx, marker.cy);
    if (IsEmpty(size)) return;
    if (position == panes.ActiveWin) {
        const bool onlyPane = panes.WinCount == 1 && panes.FirstWin == 1;
        if (!onlyPane) CopyPictureToForm(kActiveMarker, x, y, size);
        if (keepVerse && IsTextKind(r.Nature)) {
            KeepVersePointerOnDrawnLine(r);
            DrawWindowText(position, false);
        }
    } else {
        FillSolid(FormDc(), RECT{x, r.Top, x + size.cx, y + size.cy}, kTitleStripColor);
        DisplayWindowId(position);
        // Drawn again without the verse pointer, which only the active pane shows.
        if (IsTextKind(r.Nature)) DrawWindowText(position, false);
    }
    DisplayWindowId(position);
    if (DIYFrm::IsLoaded()) DIYFrm::SetCurColor();
}

SIZE LockPictureSize(int position) {
    const bool linked = PaneAt(position).LockFlag != 0;
    return PictureSize(linked ? kLockLinked : kLockUnlinked);
}

void DisplayLock(int position, bool clearBackground) {
    WindowRec& r = PaneAt(position);
    const bool linked = r.LockFlag != 0;
    const int picture = linked ? kLockLinked : kLockUnlinked;
    const int mask = linked ? kLockLinkedMask : kLockUnlinkedMask;
    const int x = r.Left + 1;
    const int y = r.Top + r.TitleHeight + 1;
    if (y >= PaneBottom(r) || x >= PaneRight(r)) {
        r.LockRect.left = 0;
        r.LockRect.right = 0;
        return;
    }
    const SIZE full = PictureSize(picture);
    const SIZE size = CutAtPane(r, x, y, full.cx, full.cy);
    DrawMaskedToForm(picture, mask, x, y, size, clearBackground ? r.Brush : 0);
    r.LockRect = {x - 3, y - 3, x + size.cx + 3, y + size.cy + 3};
}

void DisplayDropdown(int position, bool hot) {
    WindowRec& r = PaneAt(position);
    const bool dropped = r.DropDownFlag != 0;
    const int picture =
        dropped ? (hot ? kDropDownOpenHot : kDropDownOpen) : (hot ? kDropDownShutHot : kDropDownShut);
    const int mask = dropped ? kDropDownOpenMask : kDropDownShutMask;
    const int x = r.Left + 13;
    const int y = r.Top + r.TitleHeight;
    const SIZE full = PictureSize(picture);
    const SIZE size = CutAtPane(r, x, y, full.cx, full.cy);
    if (IsEmpty(size)) {
        r.DropDownRect.W = 0;
        return;
    }
    DrawGlyphOverPane(r, picture, mask, x, y, size);
    r.DropDownRect = {x - 1, y - 3, size.cx + 8, size.cy + 8};
}

void DisplayScroll(int position) {
    WindowRec& r = PaneAt(position);
    if (BarUnderBottomButtons(position, r)) {
        r.ThumbShown = 0;
        return;
    }
    ClearScrollBar(r);
    if (!r.HasScroll) {
        // No thumb on the screen, so none to drag.
        r.ThumbShown = 0;
        return;
    }
    DrawScrollDot(r, r.ArrowRects[1]);
    DrawScrollDot(r, r.ArrowRects[2]);
    DrawTrackLine(r);
    DrawThumb(r);
}

}  // namespace MainFrm
