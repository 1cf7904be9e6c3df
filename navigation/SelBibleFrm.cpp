/*
 * Runs a skinned tool window with four linked lists, for version, book, chapter and verse, and a
 * strip of options below them, and sends the chosen passage to the main window or to a range in
 * the search window. Loading measures the texts, lays out and fills the lists, then paints the
 * face and the lists into the shell's device context, which a refresh brings to the screen. Mouse
 * moves record what lies under the pointer, and a release acts on that record. A new book rebuilds
 * the chapters and verses, a new chapter the verses. The busy flag in MainBas is -1 while work
 * runs, and the mouse and key handlers return early then.
 */
#include "navigation/SelBibleFrm.h"

#include "mainwindow/HookBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "navigation/SelBibleBas.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/StepLog.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QTimer>

#include <algorithm>
#include <memory>

using namespace platform;

namespace SelBibleFrm {

SelBibleFrmState& FrmState() {
    static SelBibleFrmState state;
    return state;
}

namespace {

constexpr int kTitlePicture = 341;
constexpr int kButtonBlock = 342;
constexpr int kGoHot = 340;
constexpr int kCloseHot = 339;
constexpr int kBulletSelected = 527;
constexpr int kListTop = 52;
constexpr COLORREF kListFrameDark = RGB(8, 32, 52);
constexpr COLORREF kListFrameLight = RGB(185, 185, 185);

// The window's resources, made at its load and freed at its unload.
struct FormResources {
    // One holder shared by the drawing helpers: loading a picture replaces the one before, so a
    // width must be read right after its own load.
    skin::TmpPict TmpPict;
    // Made in FormLoad before the first painting; list backgrounds, frames and scroll bar channels
    // are filled with it until FormUnload deletes it.
    HBRUSH WhiteBrush = 0;
    QPoint lastPointer;   // client pixels of the last mouse event (the double click's place)
    QPoint PressPoint;    // screen pixels at the height drag's press
    QRect StartRect;      // the window on the screen at that press
    // The outline shown during a height drag; its height at the release becomes the new window
    // height.
    QRect FocusRect;
    QRect ShownFocusRect;
};

FormResources& Res() {
    static FormResources res;
    return res;
}

SelBibleFrmState& S() { return FrmState(); }
SelBibleBasState& C() { return SelBibleBas(); }

// Its place is kept where a drag by the title strip ends and at its unload,
// not at every move.
TOOL_WINDOW_SHELL("SelBibleFrm", C().SelBibleFrmOpen,
                  ToolWindowPlace{&C().SelBibleFrmLeft, &C().SelBibleFrmTop,
                                  ToolWindowPlace::Kept::AtDragEnd})
int W() { return C().SelBibleFrmW; }
int H() { return C().SelBibleFrmH; }
// -1 means busy and 0 free. The flag belongs to MainBas, so a step that sets it must put it back
// to 0 on its way out, or this window stops answering the mouse and keys.
int Busy() { return MainBas().BusyFlag; }
void SetBusy(int flag) { MainBas().BusyFlag = flag; }

// ---- Small drawing helpers ----------------------------------------------------------

bool Inside(const RECT& r, int x, int y) { return r.left < x && x < r.right && r.top < y && y < r.bottom; }

void Paint(int picture, int x, int y) { skin::CopyPicture(Shell().Dc(), x, y, Res().TmpPict, picture); }

// Loads the picture to learn its width; a picture that does not load counts as 0 wide, so the
// layout simply closes up.
int PictureWidth(int picture) { return Res().TmpPict.Load(picture) ? Res().TmpPict.Width() : 0; }

void SetCursorKind(int kind) { skin::SetCursorKind(Host(), S().CursorKind, kind); }

void NormalPointer() {
    S().CursorKind = 0;
    Host().SetFormCursor(0);
}

// Without a form there is nothing to refresh, so calls before the load or after the unload do no
// harm.
void RefreshWindow() {
    if (Shell().Form()) Host().Refresh();
}

// ---- Bottom line ----------------------------------------------------------------------

COLORREF OptionColor(int option) { return skin::ListItemTextColor(S().HoverOption == option); }

// The body texture as the face was painted with it (ClearFormBkg below the title strip).
RECT BodyArea() { return RECT{0, 25, W(), H()}; }

// Draws an option's text at (x, y) over the bare body texture, so that a
// repaint (every hover change repaints a group) looks as the first painting
// did; returns its extent. A glyph's ink may reach one pixel past the extent
// on either side and above it (below it lies the window's outline).
SIZE OptionText(int option, int x, int y, const QString& text) {
    const HDC dc = Shell().Dc();
    const HGDIOBJ oldFont = SelectObject(dc, ProgramFonts().FontText);
    const SIZE extent = GetTextExtentPoint32(dc, text);
    // The text is drawn transparently, so the texture has to be laid again first; otherwise the
    // old colour's edges would show through the new one.
    skin::TilePictureWithin(dc, Res().TmpPict, skin::kBodyTexture, BodyArea(),
                            RECT{x - 1, y - 1, x + extent.cx + 1, y + extent.cy});
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, OptionColor(option));
    TextOut(dc, x, y, text);
    SelectObject(dc, oldFont);
    return extent;
}

int LineHeightL() { return SelList(1).LineHeight; }

// Lays the three choices from left to right on the upper of the two bottom lines, each starting 10
// pixels after the text before it, and notes where each can be hit.
void ShowTestamentOptions() {
    const int y = H() - 2 * LineHeightL() - 3;
    int x = 7;
    for (int i = 1; i <= 3; ++i) {
        const int picture = C().SelBibleAreaId == i ? 580 : 579;
        const int pictureX = x;
        Paint(picture, x, y);
        x += PictureWidth(picture) + 5;
        const SIZE t = OptionText(i, x, y, UiString(40 + i));
        RECT& r = S().OptionRects[i];
        if (C().SelBibleAreaId == i) {
            // The right edge still marks the end of the text: ShowFlagOption places option 5 by
            // that of option 1, and LayOutSizeZones starts a zone at that of option 3.
            r.left = x + t.cx + 1;  // empty: the current choice answers no pointer
            r.right = x + t.cx;
        } else {
            r = RECT{pictureX, y, x + t.cx, y + t.cy};
        }
        x += t.cx + 10;
    }
}

// Draws one of the two switches on the lowest line. Option 5 starts 11 pixels after the end of the
// first testament choice, so ShowTestamentOptions must have run before it.
void ShowFlagOption(int option) {
    const int y = H() - LineHeightL() - 1;
    const int flag = option == 4 ? C().SelBibleAbFlag : C().SelBibleJumpAtonce;
    // The switches hold -1 for on and 0 for off; the picture follows that value.
    const int picture = flag == -1 ? 530 : 529;
    int x = option == 4 ? 8 : S().OptionRects[1].right + 11;
    Paint(picture, x, y);
    x += PictureWidth(picture) + 5;
    const SIZE t = OptionText(option, x, y, UiString(option == 4 ? 36 : 37));
    S().OptionRects[option] = RECT{7, y, x + t.cx, y + t.cy};
}

// Numbers the panes from the right edge inward, highest first, so that pane 1 ends up leftmost.
// Pane b is option b + 5: with three panes, options 8, 7 and 6 are drawn in that order.
void ShowTargetOptions() {
    const int y = H() - LineHeightL() - 1;
    int x = W() - 10;
    for (int b = WindowBas().WinCount; b >= 1; --b) {
        RECT& r = S().OptionRects[b + 5];
        const QString number = QString::number(b);
        // The width is needed before drawing, because the text's left edge is found by going back
        // from its right edge.
        const HDC dc = Shell().Dc();
        const HGDIOBJ oldFont = SelectObject(dc, ProgramFonts().FontText);
        const SIZE t = GetTextExtentPoint32(dc, number);
        SelectObject(dc, oldFont);
        r.right = x;
        r.top = y - 2;
        r.bottom = y + t.cy;
        x -= t.cx;
        OptionText(b + 5, x, y - 2, number);
        const int picture = C().SelTargetWin == b ? 580 : 579;
        x = x - PictureWidth(picture) - 2;
        Paint(picture, x, y);
        r.left = x;
        x -= 5;
        // The pane already chosen gets an empty rectangle and so takes no click; its left edge
        // stays valid, since LayOutSizeZones reads that of option 6.
        if (C().SelTargetWin == b) r.right = r.left - 1;
    }
}

// Finds the two free areas beside the options where a press starts a height drag. It reads the
// option rectangles, so the bottom lines must be drawn first. When the least height reaches the
// greatest there is nothing to drag, and no zone is offered.
void LayOutSizeZones() {
    SelBibleFrmState& s = S();
    if (s.MinFrmH >= s.MaxFrmH) {
        s.SizeZoneCount = 0;
        return;
    }
    const ListArea& list = SelList(1);
    s.SizeZones[1] = RECT{s.OptionRects[3].right + 1, list.Top + list.Height + 1, W(), s.OptionRects[1].bottom};
    s.SizeZones[2] = RECT{s.OptionRects[5].right + 1, s.OptionRects[4].top, s.OptionRects[6].left - 1, H()};
    s.SizeZoneCount = 2;
}

// ---- Lists --------------------------------------------------------------------------

void DisplayScroll(int k) {
    ListArea& list = SelList(k);
    if (list.HasScroll != -1) return;
    const skin::ScrollBarGeometry bar{list.ArrowRects[1], list.ArrowRects[2], list.TrackRect};
    // Whitens the whole channel, from the first arrow's top to the second arrow's bottom, so that
    // the thumb's former place is wiped before the bar is drawn.
    FillRect(Shell().Dc(), RECT{list.TrackRect.left, list.ArrowRects[1].top, list.TrackRect.right, list.ArrowRects[2].bottom},
             Res().WhiteBrush);
    const RECT thumb = skin::DrawScrollBar(Shell().Dc(), Res().TmpPict, bar, list.Scroll.Value, list.Scroll.Min,
                                           list.Scroll.Max, skin::kWhiteColor);
    // Just the top and bottom are kept; the hit tests take the thumb's sides from the track.
    list.ThumbRect.top = thumb.top;
    list.ThumbRect.bottom = thumb.bottom;
}

// Draws item i into the memory surface and moves y on to the next item. In list 1 each further
// word takes a row of its own, L - 2 lower; in the other lists the words share one row. With L =
// 16, spacing 5 and two rows from y = 4, the second row is at 18, the hit area ends at 34 and the
// next item starts at 39.
void DrawListItem(ListArea& list, int k, int i, int& y, int right) {
    const HDC mem = MemSurface().MemDC;
    const int L = list.LineHeight;
    const int rows = list.Items[i].LastWord - list.Items[i].FirstWord + 1;
    // The band is filled before y moves down the rows, so the height of the further rows has to be
    // known in advance.
    const int extra = k == 1 ? (rows - 1) * (L - 2) : 0;
    if (i == list.SelItem) {
        const HBRUSH band = CreateSolidBrush(skin::kSelectedItemColor);
        FillRect(mem, RECT{1, y - 3, right - 1, y + extra + L + 2}, band);
        DeleteObject(band);
    }
    if (k == 1) skin::CopyPicture(mem, 4, y + 3, Res().TmpPict, i == list.SelItem ? kBulletSelected : skin::kScrollDot);
    SetTextColor(mem, skin::ListItemTextColor(i == list.HoverItem));
    ListItemRect rect;
    rect.X1 = list.Left;
    // y counts from the top of the memory surface, but the pointer comes in client pixels, hence
    // the list's own position is added.
    rect.Y1 = list.Top + y;
    // Stops short of the strip at the right where a scroll bar may stand, so that a press there is
    // not taken for an item.
    rect.X2 = list.Left + list.Width - 10;
    rect.Item = i;
    for (int w = list.Items[i].FirstWord; w <= list.Items[i].LastWord; ++w) {
        if (k == 1 && w > list.Items[i].FirstWord) y += L - 2;
        TextOut(mem, list.Words[w].X, y, list.Words[w].Text);
    }
    rect.Y2 = list.Top + y + L;
    list.ItemRects.push_back(rect);
    ++list.ItemRectCount;
    y += L + list.ItemSpacing;
}

// ---- The face -------------------------------------------------------------------------

void DrawListFrames() {
    const HDC dc = Shell().Dc();
    for (int k = 1; k <= 4; ++k) {
        const ListArea& l = SelList(k);
        FillRect(dc, RECT{l.Left, l.Top, l.Left + l.Width, l.Top + l.Height}, Res().WhiteBrush);
        const int right = l.Left + l.Width, bottom = l.Top + l.Height;
        // Dark lines above and to the left with light ones below and to the right make the lists
        // look sunken.
        skin::DrawPolyline(dc, kListFrameDark, {{right, l.Top}, {l.Left, l.Top}, {l.Left, bottom}});
        skin::DrawPolyline(dc, kListFrameLight, {{right, l.Top + 1}, {right, bottom}, {l.Left, bottom}});
    }
    const ListArea& first = SelList(1);
    const ListArea& last = SelList(4);
    const int y = first.Top + first.Height + 1;
    const int x = last.Left + last.Width + 1;
    skin::DrawPolyline(dc, skin::kWhiteColor, {{first.Left + 1, y}, {x, y}, {x, last.Top + 1}});
    // Pictures 522 to 525 stand above lists 1 to 4 in turn.
    for (int k = 1; k <= 4; ++k) Paint(521 + k, SelList(k).Left + 1, 31);
}

// Paints the background parts from the bottom layer up: the band at y = 26 and the list frames lie
// on the body texture, so they must come after ClearFormBkg. The outline goes last, so that
// nothing covers it.
void DrawForm() {
    SelBibleFrmState& s = S();
    skin::TileAcross(Shell().Dc(), Res().TmpPict, skin::kTitleTexture, 0, W());
    Paint(kTitlePicture, 0, 0);
    const RECT body = BodyArea();
    skin::ClearFormBkg(Shell().Dc(), Res().TmpPict, body.left, body.top, body.right - body.left, body.bottom - body.top);
    Paint(kButtonBlock, W() - 46, 1);
    // Button 1 closes and button 2 goes to the passage. The places follow the window's width,
    // which is known once InitListRect has run.
    s.ButnRects[1] = RECT{W() - 22, 2, W() - 2, 25};
    s.ButnRects[2] = RECT{W() - 44, 2, W() - 22, 25};
    // The block has just been painted plain, so no button counts as lit; the next hit on either
    // one differs from -1 and lights it.
    s.HoverButn = -1;
    skin::TileAcross(Shell().Dc(), Res().TmpPict, skin::kTitleBand, 26, W());
    DrawListFrames();
    skin::FrameRect(Shell().Dc(), RECT{0, 0, W(), H()}, skin::kFrameColor);
}

void ShowBottomLine(int item, bool refresh);

// The order matters: item 5 is placed by the rectangle item 1 leaves behind, and the size zones
// are cut from the rectangles of all the options. The lists' contents are wiped by this and need a
// ShowList afterwards.
void DrawWholeFace() {
    DrawForm();
    for (int item : {1, 4, 5, 6}) ShowBottomLine(item, false);
    LayOutSizeZones();
}

// Repaints both buttons plain and then lays the lit picture over one of them, so passing 0 simply
// puts out whichever was lit.
void ShowImgButn(int button) {
    const SelBibleFrmState& s = S();
    Paint(kButtonBlock, W() - 46, 1);
    if (button == 1 || button == 2)
        Paint(button == 1 ? kCloseHot : kGoHot, s.ButnRects[button].left, s.ButnRects[button].top);
    RefreshWindow();
}

// Any testament choice repaints all three, and any pane number repaints the whole row of numbers,
// because their places and the current mark depend on one another; options 4 and 5 are repainted
// singly.
void ShowBottomLine(int item, bool refresh) {
    if (item >= 1 && item <= 3) ShowTestamentOptions();
    else if (item == 4 || item == 5) ShowFlagOption(item);
    else if (item >= 6 && item <= 9) ShowTargetOptions();
    // Five fixed options and one for each pane; the hit test in FormMouseMove looks at this many
    // rectangles.
    S().OptionCount = WindowBas().WinCount + 5;
    if (refresh) RefreshWindow();
}

// Option 0 means that none is lit, and then nothing is drawn or refreshed.
void RepaintOption(int option, bool refresh) {
    if (option > 0) ShowBottomLine(option, refresh);
}

// ---- Geometry -------------------------------------------------------------------------

// The widest text a book or version column must hold, and the text line height.
SIZE WidestListText() {
    const HDC dc = MemSurface().MemDC;
    // The font stays selected on return, and InitListRect relies on that when it measures "150".
    SelectObject(dc, ProgramFonts().FontText);
    SIZE widest{0, 0};
    auto measure = [&](const QString& text) {
        const SIZE e = GetTextExtentPoint32(dc, text);
        widest.cx = std::max(widest.cx, e.cx);
        // One font measures every text, so the last height serves as the line height.
        widest.cy = e.cy;
    };
    const VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) {
        if (v.VersionTable[i].Chinese != 0) continue;
        // A long name is split at its spaces, so the column has to hold its widest word and not
        // the whole name.
        for (const QString& word : TrimSpaces(v.VersionTable[i].LongName).split(' ', Qt::SkipEmptyParts)) measure(word);
    }
    const BibleBasState& b = BibleBas();
    for (int i = 1; i <= 66; ++i) measure(b.VolGbName[i]);
    for (int i = 1; i <= 66; ++i)
        measure(b.VolGbSimName[i] + UiString(32) + UiString(33) + QString::number(b.VolChapterSum[i]) +
                UiString(i == 19 ? 35 : 34));
    return widest;
}

// Counts the items whose text fits into the height, and gives at least 1 even for a tiny list.
// With height 290, line height 16 and spacing 5, y goes 26, 47 and so on up to 278; there 278 + 16
// passes 290, and the answer is 13.
int ItemsPerPageOf(int height, int lineHeight, int spacing) {
    int y = 5, n = 0;
    do {
        ++n;
        y += lineHeight + spacing;
    } while (y + lineHeight <= height);
    return n;
}

// Gives the four lists what is left below the title part and above the two bottom lines: a window
// of 380 with a line height of 16 leaves 380 - 52 - 32 - 6 = 290. The line height and spacing of
// list 1 must be set before.
void LayOutListHeights() {
    const int L = SelList(1).LineHeight;
    const int height = H() - kListTop - 2 * L - 6;
    const int perPage = ItemsPerPageOf(height, L, SelList(1).ItemSpacing);
    for (int k = 1; k <= 4; ++k) {
        SelList(k).Height = height;
        SelList(k).ItemsPerPage = perPage;
        SelList(k).ItemSpacing = SelList(1).ItemSpacing;
    }
}

// Sets up the whole layout from measured text, then fills the lists from the target pane's
// passage. Widths come before left edges, and both before the scroll rectangles; Place and the
// painting need the window size found here.
void InitListRect() {
    SelBibleBasState& c = C();
    SelBibleFrmState& s = S();
    const SIZE widest = WidestListText();
    const int B = widest.cx, L = widest.cy;
    for (int k = 1; k <= 4; ++k) {
        SelList(k).Top = kListTop;
        SelList(k).LineHeight = L;
    }
    ListArea& versions = SelList(1);
    ListArea& books = SelList(2);
    books.TextWidth = B;
    books.Width = B + 20;
    books.ShortNames = c.SelBibleAbFlag;
    versions.TextWidth = B - 8;
    versions.Width = B + 20;
    versions.ShortNames = c.SelBibleAbFlag;
    versions.ItemSpacing = 5;
    const int numbers = GetTextExtentPoint32(MemSurface().MemDC, "150").cx + 20;
    SelList(3).Width = numbers;
    SelList(4).Width = numbers;
    s.MaxFrmH = 380;
    // The formula of LayOutListHeights turned round: at this height the lists are exactly as high
    // as GetVersionListHeight asks.
    s.MinFrmH = kListTop + GetVersionListHeight() + 2 * L + 6;
    // A kept height that is too small for the present versions is raised, and the raised value is
    // what stays in the settings.
    if (c.SelBibleFrmH < s.MinFrmH) c.SelBibleFrmH = s.MinFrmH;
    LayOutListHeights();
    versions.Left = 6;
    // Each left edge builds on the list before it. With a widest text of 100 and number columns of
    // 45, the lists start at 6, 130, 254 and 303, and the window becomes 355 wide.
    for (int k = 2; k <= 4; ++k) SelList(k).Left = SelList(k - 1).Left + SelList(k - 1).Width + 4;
    c.SelBibleFrmW = SelList(4).Left + SelList(4).Width + 7;
    for (int k = 1; k <= 4; ++k) SetListScrollRect(k);

    const WindowRec& pane = PaneAt(c.SelTargetWin);
    versions.SelItem = pane.Version;
    BuildVersionList(true);
    SetTestamentRange();
    // The pane's book may lie outside the kept testament choice, for instance book 19 with a range
    // of 40 to 66. The choice then goes to 3 and the range is taken anew.
    if (pane.Volume < c.SelFirstBook || pane.Volume > c.SelLastBook) {
        c.SelBibleAreaId = 3;
        SetTestamentRange();
    }
    const bool inRange = pane.Volume >= c.SelFirstBook && pane.Volume <= c.SelLastBook;
    // The book list counts from the first book of its range: book 42 in a range starting at 40 is
    // item 3. If the book is still out of range, book, chapter and verse start at 1.
    books.SelItem = inRange ? pane.Volume - c.SelFirstBook + 1 : 1;
    SelList(3).SelItem = inRange ? pane.Chapter : 1;
    SelList(4).SelItem = inRange ? pane.Verse : 1;
    // Books, chapters and verses are built in this order, since each builder is given the
    // selections of the lists before it.
    BuildBookList(true);
    BuildChapterList(books.SelItem);
    BuildVerseList(versions.SelItem, books.SelItem, SelList(3).SelItem);
    s.SizingFlag = 0;
}

// Puts the window at its kept place, which is stored in twips and turned into pixels here. It
// needs the width and height from InitListRect.
void Place() {
    SelBibleBasState& c = C();
    SkinForm& form = Host();
    int left = c.SelBibleFrmLeft / MainFrm::kTwipsPerPixel;
    int top = c.SelBibleFrmTop / MainFrm::kTwipsPerPixel;
    // A left of -1000 means that no place is kept. The window is then centred in the main window
    // without its leftmost 70 pixels: a main window 1000 wide at 0 and a chooser of 355 give 70 +
    // 575 / 2 = 357.
    if (c.SelBibleFrmLeft == -1000) {
        const QWidget* main = MainFrm::Widget();
        const QRect m = main ? main->geometry() : ScreenRect().value_or(QRect(0, 0, 800, 600));
        left = m.left() + 70 + (m.width() - 70 - W()) / 2;
        top = m.top() + (m.height() - H()) / 2;
    }
    form.MoveTo(left, top, W(), H());
    form.FitFaceToSize();
}

// ---- Scroll steps -------------------------------------------------------------------------

void ArrowScrollValue(int k, int direction) {
    // A direction other than 1 or 2 is refused, as is a step while another piece of work is
    // running.
    if ((direction != 1 && direction != 2) || Busy() == -1) return;
    SetBusy(-1);
    // Tells ReleaseOnScrollBar that the held press has already scrolled, so that letting go does
    // not add one more step.
    S().SteppedFlag = -1;
    ListArea& list = SelList(k);
    // The step is cut off at the ends of the range; when that leaves the value as it was, the list
    // is not redrawn.
    const int value = direction == 1 ? std::max(list.Scroll.Value - list.Scroll.Step, list.Scroll.Min)
                                     : std::min(list.Scroll.Value + list.Scroll.Step, list.Scroll.Max);
    if (value != list.Scroll.Value) {
        list.Scroll.Value = value;
        ShowList(k, true);
    }
    SetBusy(0);
}

}  // namespace

// One page step of a list's scroll bar toward the press (or the page key).
void PageScrollValue(int k) {
    // Does one page step, for the repeat timer, a short click and the page keys alike. The caller
    // must set TrackPressFlag to -1 and choose PageCode; without the flag nothing happens.
    SelBibleFrmState& s = S();
    if (s.TrackPressFlag != -1 || Busy() == -1) return;
    SetBusy(-1);
    s.SteppedFlag = -1;
    ListArea& list = SelList(k);
    const int T = list.TrackRect.bottom - list.TrackRect.top;
    const int S2 = list.ThumbSize;
    const int freeLength = T - S2;
    int v = 0;
    bool passed = false;
    // How far from the track's top the thumb stands for a given value, so that the step can be
    // compared with the pressed point.
    auto offsetOf = [&](int value) {
        return list.Scroll.Max > 0 ? skin::RoundHalfEven(double(value) * freeLength / list.Scroll.Max) : 0;
    };
    if (s.PageCode == skin::kPageTowardStart) {
        v = std::max(list.Scroll.Value - list.Scroll.Page, list.Scroll.Min);
        // True when the step would carry the middle of the thumb beyond the pressed point;
        // TrackPos counts from the top of the track.
        passed = s.TrackPos - S2 / 2.0 > offsetOf(v);
    } else if (s.PageCode == skin::kPageTowardEnd) {
        v = std::min(list.Scroll.Value + list.Scroll.Page, list.Scroll.Max);
        passed = s.TrackPos - S2 / 2.0 < offsetOf(v);
    }
    // While the button is held, the thumb stops under the pointer instead of jumping past it, and
    // the press turns into a thumb drag held at the middle. Track 200, thumb 40, Max 33, value 30,
    // page 20, press at 100: the step to 10 gives offset 48, short of 80, so the value becomes 80
    // * 33 / 160 = 16.5, rounded to 16.
    if (passed && s.ArrowTimer.Enabled()) {
        s.ArrowTimer.SetEnabled(false);
        s.GrabOffset = skin::RoundHalfEven(S2 / 2.0);
        s.ThumbDragFlag = -1;
        v = freeLength > 0 ? skin::RoundHalfEven(skin::RoundHalfEven(s.TrackPos - S2 / 2.0) * double(list.Scroll.Max) / freeLength) : v;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    v = std::clamp(v, list.Scroll.Min, std::max(list.Scroll.Min, list.Scroll.Max));
    // No movement left in this direction, so the repeat has nothing more to do.
    if (v == list.Scroll.Value) {
        s.ArrowTimer.SetEnabled(false);
    } else {
        list.Scroll.Value = v;
        ShowList(k, true);
    }
    SetBusy(0);
}

namespace {

// Repeats the step of a held press. The press sets the first wait to 500 ms; from the first tick
// on the steps come every 100 ms. A pointer that has left the lists makes CurList 0 and ends the
// repeat.
void ArrowTimerTick() {
    SelBibleFrmState& s = S();
    s.ArrowTimer.SetInterval(100);
    if (s.CurList == 0) {
        s.ArrowTimer.SetEnabled(false);
        return;
    }
    // Mode 100 is a held arrow and mode 200 a held track. ReleaseOnScrollBar sets ArrowDir to -1,
    // which stops the timer here.
    if (s.RepeatMode == 100) {
        if (s.ArrowDir > 0) ArrowScrollValue(s.CurList, s.ArrowDir);
        else s.ArrowTimer.SetEnabled(false);
    } else if (s.RepeatMode == 200) {
        PageScrollValue(s.CurList);
    }
}

// ---- Closing and going ----------------------------------------------------------------------

void CloseWindow() {
    // The unload comes last because it frees the brush and the pictures. Callers clear the busy
    // flag before they come here and do nothing with the window afterwards.
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    Unload();
}

bool PickingRange() { return FindFrm::IsLoaded() && FindBas().PickerMode != 0; }

// Writes the chosen book and chapter into the end of the search range being picked: mode 1 is its
// start, mode 2 its finish. In another mode the range stays as it is.
void WritePickedEnd() {
    FindBasState& f = FindBas();
    // Turns the list position back into a book number: item 3 in a range starting at 40 is book
    // 42.
    const int book = C().SelFirstBook + SelList(2).SelItem - 1;
    const int chapter = SelList(3).SelItem;
    const int mode = FindBas().PickerMode;
    if (mode == 1) {
        f.FromBook = book;
        f.FromChapter = chapter;
    } else if (mode == 2) {
        f.ToBook = book;
        f.ToChapter = chapter;
    } else {
        return;
    }
    FindFrm::ShowFromTo(mode);
    FindFrm::ClearBibleZone();
}

// Empties the end being picked, verse included; 0 stands for no choice.
void ClearPickedEnd() {
    FindBasState& f = FindBas();
    const int mode = FindBas().PickerMode;
    if (mode == 1) {
        f.FromBook = f.FromChapter = f.FromVerse = 0;
    } else if (mode == 2) {
        f.ToBook = f.ToChapter = f.ToVerse = 0;
    } else {
        return;
    }
    FindFrm::ShowFromTo(mode);
    FindFrm::SetBibleZone();
}

void GoToPassage() {
    MainFrm::GotoThatContent(SelList(1).SelItem, SelList(2).SelItem, SelList(3).SelItem, SelList(4).SelItem);
}

// With the search window loaded, the choice goes into its range and the text panes do not move;
// otherwise the passage is opened. Either way the chooser closes.
void GoButton() {
    SetBusy(-1);
    if (FindFrm::IsLoaded()) {
        WritePickedEnd();
    } else {
        NormalPointer();
        GoToPassage();
    }
    SetBusy(0);
    CloseWindow();
}

// Closing by this button also empties the range end being picked. Escape and the double click call
// CloseWindow directly and leave the range alone.
void CloseButton() {
    SetBusy(-1);
    if (FindFrm::IsLoaded()) ClearPickedEnd();
    NormalPointer();
    SetBusy(0);
    CloseWindow();
}

// ---- Option actions ---------------------------------------------------------------------------

void OptionAction(int option) {
    SelBibleBasState& c = C();
    SelBibleFrmState& s = S();
    if (option >= 1 && option <= 3) {
        // ResetVolumeList sets and clears the busy flag itself, so this branch leaves it alone.
        ResetVolumeList(option);
    } else if (option == 4) {
        c.SelBibleAbFlag = c.SelBibleAbFlag == -1 ? 0 : -1;
        SetBusy(-1);
        ShowBottomLine(4, false);
        // The lists carry their own copy of the switch, which must be changed before they are
        // rebuilt.
        SelList(1).ShortNames = SelList(2).ShortNames = c.SelBibleAbFlag;
        BuildVersionList(false);
        BuildBookList(false);
        // The first list is drawn without a refresh, and the second call brings both to the screen
        // at once.
        ShowList(1, false);
        ShowList(2, true);
        SetBusy(0);
    } else if (option == 5) {
        c.SelBibleJumpAtonce = c.SelBibleJumpAtonce == -1 ? 0 : -1;
        SetBusy(-1);
        ShowBottomLine(5, true);
        SetBusy(0);
    } else if (option >= 6 && option <= 9) {
        SetBusy(-1);
        c.SelTargetWin = option - 5;
        // The chosen number loses its hit area, so it must not be repainted in its hover colour.
        s.HoverOption = 0;
        ShowBottomLine(6, true);
        SetBusy(0);
    }
}

// ---- Height drag -------------------------------------------------------------------------------

QPoint ScreenPoint(int x, int y) { return Host().mapToGlobal(QPoint(x, y)); }

// The press is kept in screen pixels because the drag frame is drawn on the screen and the pointer
// may leave the window.
void BeginSizing(int x, int y) {
    FormResources& r = Res();
    r.PressPoint = ScreenPoint(x, y);
    r.StartRect = Host().geometry();
    r.FocusRect = r.StartRect;
    BeginDragFrame(r.FocusRect);
    r.ShownFocusRect = r.FocusRect;
}

// Moves only the frame; the window itself waits for the release. A press at 500 and a pointer now
// at 540 turn a height of 300 into 340.
void MoveSizing(int x, int y) {
    FormResources& r = Res();
    const QPoint now = ScreenPoint(x, y);
    const int bottom = r.StartRect.top() + r.StartRect.height() + now.y() - r.PressPoint.y();
    const int height = bottom - r.StartRect.top();
    // Beyond the limits the frame stays at the last height allowed, and that is what EndSizing
    // will read.
    if (height < S().MinFrmH || height > S().MaxFrmH) return;
    r.FocusRect.setHeight(height);
    MoveDragFrame(r.FocusRect);
    r.ShownFocusRect = r.FocusRect;
}

// Takes the frame away before the window is laid out anew, and skips the layout when the height
// has not changed.
void EndSizing() {
    FormResources& r = Res();
    EndDragFrame();
    const int height = r.FocusRect.height();
    if (height != C().SelBibleFrmH) {
        SetHourglass(true);
        C().SelBibleFrmH = height;
        AdjustFormSize();
        SetHourglass(false);
    }
    S().SizingFlag = 0;
}

// ---- Mouse ----------------------------------------------------------------------------------------

int ListAt(int x, int y) {
    for (int k = 1; k <= 4; ++k) {
        const ListArea& l = SelList(k);
        if (l.Left < x && x < l.Left + l.Width && l.Top < y && y < l.Top + l.Height) return k;
    }
    return 0;
}

// Searches the rectangles left by the last ShowList, so it finds items now on view. Items count
// from 1, and 0 means none.
int ItemAt(int k, int x, int y) {
    const ListArea& l = SelList(k);
    for (const ListItemRect& r : l.ItemRects)
        if (r.X1 < x && x < r.X2 && r.Y1 < y && y < r.Y2) return r.Item;
    return 0;
}

// Puts out the lit item of the list last hovered. With exceptCurrent, a list still under the
// pointer is left to TrackItemHover, which saves drawing it twice.
void ClearListHover(bool exceptCurrent) {
    SelBibleFrmState& s = S();
    if (s.HoverList <= 0 || (exceptCurrent && s.HoverList == s.CurList)) return;
    if (SelList(s.HoverList).HoverItem > 0) {
        SelList(s.HoverList).HoverItem = 0;
        ShowList(s.HoverList, true);
    }
    s.HoverList = 0;
}

// Drops every hover mark and also stops a running repeat or thumb drag, so dragging the thumb out
// of the window ends the drag.
void LeaveWindow() {
    SelBibleFrmState& s = S();
    if (s.HoverButn > 0) ShowImgButn(0);
    s.HoverButn = 0;
    s.ArrowTimer.SetEnabled(false);
    s.ThumbDragFlag = 0;
    ClearListHover(false);
    if (s.HoverOption != 0) {
        const int old = s.HoverOption;
        // Cleared before the repaint, because the text colour is chosen from this field.
        s.HoverOption = 0;
        RepaintOption(old, true);
    }
    NormalPointer();
}

void DragThumb(int y) {
    SelBibleFrmState& s = S();
    ListArea& list = SelList(s.CurList);
    SetBusy(-1);
    const std::optional<int> value =
        skin::ThumbDragValue(y, list.TrackRect.top, s.GrabOffset, list.TrackRect.bottom - list.TrackRect.top,
                             list.ThumbSize, list.Scroll.Min, list.Scroll.Max);
    // The drag may yield no value, and then the list stays where it is.
    if (value && *value != list.Scroll.Value) {
        list.Scroll.Value = *value;
        ShowList(s.CurList, true);
    }
    SetBusy(0);
}

void TrackOptionHover(int hit) {
    SelBibleFrmState& s = S();
    if (hit == s.HoverOption) return;
    const int old = s.HoverOption;
    s.HoverOption = 0;
    // The old option is drawn plain first. The refresh is left to the new option if there is one,
    // so the window is refreshed once.
    if (old > 0) RepaintOption(old, hit == 0);
    s.HoverOption = hit;
    if (hit > 0) RepaintOption(hit, true);
}

void TrackItemHover(int item) {
    SelBibleFrmState& s = S();
    if (item > 0) {
        ClearListHover(true);
        ListArea& list = SelList(s.CurList);
        if (item != list.HoverItem) {
            list.HoverItem = item;
            ShowList(s.CurList, true);
            s.HoverList = s.CurList;
        }
    } else {
        ClearListHover(false);
    }
}

void TrackButtonHover(int hit) {
    SelBibleFrmState& s = S();
    if (hit > 0 && hit != s.HoverButn) {
        s.HoverButn = hit;
        ShowImgButn(hit);
    } else if (hit == 0 && s.HoverButn > 0) {
        ShowImgButn(0);
        s.HoverButn = 0;
    }
}

// Finds what is under the pointer and stores it for the press and release handlers. Buttons come
// before options, options before list items, and the size zones are asked when none of these is
// hit.
void FormMouseMove(int, int, int x, int y) {
    SelBibleFrmState& s = S();
    Res().lastPointer = QPoint(x, y);
    if (Busy() == -1) return;
    // The main window drops its own hover look and tooltip.
    MainFrm::PassedMouseMove();
    // Must come before the bounds test: a height drag may go outside the window and would
    // otherwise be treated as leaving it.
    if (s.SizingFlag == -1) {
        MoveSizing(x, y);
        return;
    }
    s.SizeZone = 0;
    if (x < 0 || x > W() || y < 0 || y > H()) {
        LeaveWindow();
        return;
    }
    if (s.ThumbDragFlag == -1) {
        DragThumb(y);
        return;
    }
    s.CurList = 0;
    int button = 0, option = 0, item = 0;
    button = skin::HitButton(s.ButnRects.data(), 2, x, y);
    if (!button) option = skin::HitButton(s.OptionRects.data(), s.OptionCount, x, y);
    if (!button && !option) {
        s.CurList = ListAt(x, y);
        if (s.CurList) {
            item = ItemAt(s.CurList, x, y);
            // The selected item offers no hover, and so no click, unless jumping at once is on;
            // then a click on it can open the passage again.
            if (item == SelList(s.CurList).SelItem && C().SelBibleJumpAtonce == 0) item = 0;
        }
    }
    TrackOptionHover(option);
    TrackItemHover(item);
    TrackButtonHover(button);
    if (button || option || item) {
        SetCursorKind(skin::kCursorHand);
        return;
    }
    s.SizeZone = skin::HitButton(s.SizeZones.data(), s.SizeZoneCount, x, y);
    if (s.SizeZone > 0) SetCursorKind(skin::kCursorUpDown);
    else NormalPointer();
}

// Starts a height drag, a window drag, a scroll repeat or a thumb drag. Buttons, options and items
// wait for the release.
void FormMouseDown(int button, int, int x, int y) {
    SelBibleFrmState& s = S();
    Res().lastPointer = QPoint(x, y);
    if (Busy() == -1) return;
    if (button == kLeftButton && s.SizeZone > 0) {
        s.SizingFlag = -1;
        BeginSizing(x, y);
        return;
    }
    // The drag area reaches below the title strip down to the pictures above the lists, but leaves
    // out the two buttons at the right.
    if (0 < x && x < W() - 46 && 0 < y && y < 50) {
        Shell().DragByTitle();
        return;
    }
    s.CurList = ListAt(x, y);
    if (!s.CurList) return;
    // The arrow and page keys follow the list last pressed.
    C().SelFocusList = s.CurList;
    ListArea& list = SelList(s.CurList);
    if (list.HasScroll == 0) return;
    if (Inside(list.ArrowRects[1], x, y) || Inside(list.ArrowRects[2], x, y)) {
        s.ArrowDir = Inside(list.ArrowRects[1], x, y) ? 1 : 2;
        s.RepeatMode = 100;
        // Cleared at the press so that the release can tell whether the timer has stepped in the
        // meantime.
        s.SteppedFlag = 0;
    } else if (list.TrackRect.left < x && x < list.TrackRect.right &&
               ((list.TrackRect.top < y && y < list.ThumbRect.top) ||
                (list.ThumbRect.bottom < y && y < list.TrackRect.bottom))) {
        s.PageCode = y < list.ThumbRect.top ? skin::kPageTowardStart : skin::kPageTowardEnd;
        s.RepeatMode = 200;
        s.TrackPos = y - list.TrackRect.top;
        s.TrackPressFlag = -1;
        s.SteppedFlag = 0;
    } else if (list.TrackRect.left < x && x < list.TrackRect.right && list.ThumbRect.top < y &&
               y < list.ThumbRect.bottom) {
        // Keeps where on the thumb it was gripped, so that the thumb does not jump when the drag
        // begins.
        s.GrabOffset = y - list.ThumbRect.top;
        s.ArrowTimer.SetEnabled(false);
        s.ThumbDragFlag = -1;
        SetCursorKind(skin::kCursorClosedHand);
        return;
    } else {
        return;
    }
    // A press shorter than half a second gets no tick; its single step is made at the release.
    s.ArrowTimer.SetInterval(500);
    s.ArrowTimer.SetEnabled(true);
}

// Completes a short click on an arrow or the track. If the timer has already stepped, it just
// resets the flags.
void ReleaseOnScrollBar(int k, int x, int y) {
    SelBibleFrmState& s = S();
    ListArea& list = SelList(k);
    for (int d = 1; d <= 2; ++d) {
        if (!Inside(list.ArrowRects[d], x, y)) continue;
        s.ArrowDir = -1;
        if (s.SteppedFlag == 0) ArrowScrollValue(k, d);
        s.SteppedFlag = 0;
        return;
    }
    if (!(list.TrackRect.left < x && x < list.TrackRect.right)) return;
    const bool above = list.TrackRect.top < y && y < list.ThumbRect.top;
    const bool below = list.ThumbRect.bottom < y && y < list.TrackRect.bottom;
    if (!above && !below) return;
    if (s.SteppedFlag == 0) {
        s.PageCode = above ? skin::kPageTowardStart : skin::kPageTowardEnd;
        s.TrackPos = y - list.TrackRect.top;
        s.TrackPressFlag = -1;
        // FormMouseUp has stopped the timer by now, so this is a plain page step and cannot turn
        // into a thumb drag.
        PageScrollValue(k);
    }
    s.TrackPressFlag = 0;
    s.SteppedFlag = 0;
}

// Selects an item and brings the dependent lists along: a new book puts chapter and verse back to
// 1, a new chapter the verse. A new version leaves the other selections alone.
void ClickItem(int k, int item) {
    SetBusy(-1);
    if (k == 2) {
        SelList(3).SelItem = 1;
        BuildChapterList(item);
        SelList(4).SelItem = 1;
        BuildVerseList(SelList(1).SelItem, item, 1);
        ShowList(3, false);
        ShowList(4, false);
    } else if (k == 3) {
        SelList(4).SelItem = 1;
        BuildVerseList(SelList(1).SelItem, SelList(2).SelItem, item);
        ShowList(4, false);
    }
    SelList(k).HoverItem = 0;
    SelList(k).SelItem = item;
    ShowList(k, true);
    // While a range end is being picked, a click just selects; the range is written by the go
    // button.
    if (C().SelBibleJumpAtonce == -1 && !PickingRange()) GoToPassage();
    SetBusy(0);
}

// Acts on the hover marks set by the last mouse move, in the order height drag, buttons, options,
// lists. The timer is stopped first, so no repeat goes on after the release.
void FormMouseUp(int button, int, int x, int y) {
    SelBibleFrmState& s = S();
    Res().lastPointer = QPoint(x, y);
    if (Busy() == -1) return;
    s.ThumbDragFlag = 0;
    s.ArrowTimer.SetEnabled(false);
    if (s.SizingFlag == -1) {
        SetBusy(-1);
        EndSizing();
        SetBusy(0);
        return;
    }
    if (s.HoverButn == 1) {
        CloseButton();
        return;
    }
    if (s.HoverButn == 2) {
        GoButton();
        return;
    }
    if (s.HoverOption >= 1 && s.HoverOption <= 9) {
        OptionAction(s.HoverOption);
        return;
    }
    s.CurList = ListAt(x, y);
    if (!s.CurList || button == kRightButton) return;
    ListArea& list = SelList(s.CurList);
    // No lit item means a release on the scroll bar, on empty space or on the selected item; just
    // the first has an effect.
    if (list.HoverItem == 0) {
        if (list.HasScroll == -1) ReleaseOnScrollBar(s.CurList, x, y);
        return;
    }
    ClickItem(s.CurList, list.HoverItem);
}

void FormDblClick() {
    if (Busy() == -1) return;
    const QPoint p = Res().lastPointer;
    // The event brings no position, so the last pointer place is used. The area is the upper left
    // corner of the title strip, x from 1 to 29 and y from 1 to 24.
    if (!(0 < p.x() && p.x() < 30 && 0 < p.y() && p.y() <= 24)) return;
    SetBusy(-1);
    SetBusy(0);
    CloseWindow();
}

void FormKeyDown(int& keyCode, int) {
    SelBibleFrmState& s = S();
    if (Busy() == -1) return;
    int& focus = C().SelFocusList;
    // Keys work on lists 2 to 4; if the version list was pressed last, they fall back to the
    // books.
    if (focus < 2 || focus > 4) focus = 2;
    const bool scrolls = SelList(focus).HasScroll == -1;
    switch (keyCode) {
        case VK_ESCAPE:
            CloseWindow();
            break;
        case VK_PRIOR:
        case VK_NEXT:
            // A page key plays the part of a track press. With the timer off, PageScrollValue
            // takes a whole page and does not look for the pointer.
            s.TrackPressFlag = -1;
            s.PageCode = keyCode == VK_PRIOR ? skin::kPageTowardStart : skin::kPageTowardEnd;
            s.ArrowTimer.SetEnabled(false);
            if (scrolls) PageScrollValue(focus);
            s.TrackPressFlag = 0;
            s.SteppedFlag = 0;
            break;
        case VK_LEFT:
        case VK_UP:
            if (scrolls) ArrowScrollValue(focus, 1);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            if (scrolls) ArrowScrollValue(focus, 2);
            break;
        default:
            break;
    }
}

// ---- Load, activation, unload ---------------------------------------------------------------------

void FormLoad() {
    SelBibleFrmState& s = S();
    SelBibleBasState& c = C();
    SetHourglass(true);
    // Stays set after the load: FormActivate clears it at the first activation, and until then the
    // mouse and keys are ignored.
    SetBusy(-1);
    c.SelTargetWin = WindowBas().ActiveWin;
    // With no usable active pane, the first one becomes the target, since InitListRect reads that
    // pane's passage.
    if (c.SelTargetWin < 1 || c.SelTargetWin > WindowBas().WinCount) c.SelTargetWin = 1;
    s.HoverOption = 0;
    s.HoverList = 0;
    s.CurList = 0;
    Res().WhiteBrush = CreateSolidBrush(skin::kWhiteColor);
    // The order is fixed: the layout gives the size, Place uses it, and the face has to be painted
    // before the lists are drawn onto it.
    InitListRect();
    Place();
    DrawWholeFace();
    Shell().BeginLoad();
    s.CursorKind = 0;
    for (int k = 1; k <= 4; ++k) ShowList(k, false);
    s.ThumbDragFlag = 0;
    // A wheel notch makes the book, chapter or verse list under the pointer
    // the one its Up or Down key scrolls.
    HookBas().SelHwnd = Shell().Form();
    HookWindow(Shell().Form());
}

// Ends what FormLoad began: shows the painted face, gives the keys to the book list and lets input
// through. Later activations do nothing here.
void FormActivate() {
    if (!Shell().TakeFirstActivation()) return;
    RefreshWindow();
    C().SelFocusList = 2;
    SetBusy(0);
    SetHourglass(false);
}

void FormUnload() {
    FormResources& r = Res();
    SelBibleFrmState& s = S();
    UnhookWindow(Shell().Form());
    for (int k = 1; k <= 4; ++k) {
        ListArea& list = SelList(k);
        // One blank entry is left at index 0, as the items are numbered from 1.
        list.Words.assign(1, WordEntry());
        list.Items.assign(1, LineEntry());
        list.WordCount = list.ItemCount = 0;
        list.ItemRects.clear();
        list.ItemRectCount = 0;
        list.HoverItem = 0;
    }
    s.ArrowTimer.SetEnabled(false);
    // If the window closes in the middle of a height drag, its frame must not be left on the
    // screen.
    if (s.SizingFlag == -1) EndDragFrame();
    s.SizingFlag = 0;
    DeleteObject(r.WhiteBrush);
    r.WhiteBrush = 0;
    r.TmpPict.Clear();
    Host().SetFormCursor(0);
    Shell().RememberPlace();
}

// However the chooser closes, a range box it was picking for turns white.
void EndPicking() {
    // The mode is read before it is cleared: ShowFromTo must run with picking already over, yet
    // still needs to know which end to redraw.
    const int picked = FindBas().PickerMode;
    FindBas().PickerMode = 0;
    if (picked == 1 || picked == 2) FindFrm::ShowFromTo(picked);
}

ToolWindowEvents Events() {
    return {
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .mouseLeave =
            [] {
                // A leave event during work is ignored, since LeaveWindow would redraw lists that
                // may be half rebuilt.
                if (Busy() != -1) LeaveWindow();
            },
        .dblClick = FormDblClick,
        .unload = FormUnload,
        .afterRelease = EndPicking,
        .extra = [](SkinForm&) { S().ArrowTimer.onTick = ArrowTimerTick; },
    };
}

}  // namespace

// ---- Public procedures --------------------------------------------------------------------------

TOOL_WINDOW_CALLS
void Refresh() { RefreshWindow(); }

QWidget* Widget() { return IsLoaded() ? Shell().Form() : nullptr; }

// Draws the visible items on the memory surface and copies them over in one go, so the list does
// not flicker. A call without a form or with a list number outside 1 to 4 does nothing.
void ShowList(int k, bool refresh) {
    if (!Shell().Form() || k < 1 || k > 4) return;
    ListArea& list = SelList(k);
    const HDC mem = MemSurface().MemDC;
    SelectObject(mem, ProgramFonts().FontText);
    SetBkMode(mem, TRANSPARENT);
    // With a scroll bar, 11 pixels at the right are left out so that the copy does not cover it.
    const int right = list.HasScroll == -1 ? list.Width - 11 : list.Width - 1;
    const int bottom = list.Height - 2;
    FillRect(mem, RECT{0, 0, right, bottom}, Res().WhiteBrush);
    // Emptied here and filled again by DrawListItem, so the hit areas match the items now shown.
    list.ItemRects.clear();
    list.ItemRectCount = 0;
    list.FirstShown = list.Scroll.Value;
    // With a first item of 5, 13 to a page and 12 items, the sum gives 17 and the count cuts it to
    // 12.
    list.LastShown = std::min<int>(list.FirstShown + list.ItemsPerPage - 1, list.ItemCount);
    int y = 4;
    for (int i = std::max(list.FirstShown, 1); i <= list.LastShown; ++i) DrawListItem(list, k, i, y, right);
    BitBlt(Shell().Dc(), list.Left + 1, list.Top + 1, right, bottom, mem, 0, 0, SRCCOPY);
    DisplayScroll(k);
    if (refresh) RefreshWindow();
}

// Changes the testament choice and keeps the current book if the new range holds it; chapter and
// verse then stay too. Otherwise the three lists start again at 1.
void ResetVolumeList(int choice) {
    SelBibleBasState& c = C();
    SetBusy(-1);
    NormalPointer();
    // Must be worked out before SetTestamentRange moves the first book: item 3 with a first book
    // of 40 is book 42, which becomes item 42 in a range starting at 1.
    const int book = SelList(2).SelItem + c.SelFirstBook - 1;
    c.SelBibleAreaId = choice;
    S().HoverOption = 0;
    ShowBottomLine(1, false);
    SetTestamentRange();
    if (book >= c.SelFirstBook && book <= c.SelLastBook) {
        SelList(2).SelItem = book - c.SelFirstBook + 1;
        BuildBookList(true);
        ShowList(2, false);
    } else {
        SelList(2).SelItem = 1;
        BuildBookList(true);
        ShowList(2, false);
        SelList(3).SelItem = 1;
        BuildChapterList(1);
        ShowList(3, false);
        SelList(4).SelItem = 1;
        BuildVerseList(SelList(1).SelItem, 1, 1);
        ShowList(4, false);
    }
    RefreshWindow();
    SetBusy(0);
}

// Lays out and paints everything for a height already stored in SelBibleFrmH. The selections stay;
// the scroll ranges are worked out anew from the new page size.
void AdjustFormSize() {
    LayOutListHeights();
    for (int k = 1; k <= 4; ++k) {
        ListArea& list = SelList(k);
        SetListScrollRect(k);
        if (list.ItemCount <= list.ItemsPerPage) {
            list.Scroll.Value = 1;
            list.HasScroll = 0;
            continue;
        }
        // Pulls the view back so that a taller list has no gap at its end: 50 items, 13 to a page
        // and a first item of 45 give 38, which is also the new Max.
        if (list.Scroll.Value + list.ItemsPerPage - 1 > list.ItemCount) list.Scroll.Value = list.ItemCount - list.ItemsPerPage + 1;
        list.HasScroll = -1;
        list.Scroll.Min = 1;
        list.Scroll.Step = 1;
        list.Scroll.Page = list.ItemsPerPage;
        list.Scroll.Max = list.ItemCount - list.ItemsPerPage + 1;
    }
    Host().SetHeight(H());
    Host().FitFaceToSize();
    // Painting the face whitens the lists, so they are drawn again after it, and the last one
    // refreshes the window for all four.
    DrawWholeFace();
    for (int k = 1; k <= 3; ++k) ShowList(k, false);
    ShowList(4, true);
}

}  // namespace SelBibleFrm
