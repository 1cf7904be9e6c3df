/*
 * Runs the bookmark window over the list that BookMarkBas keeps: it lays out and paints the form,
 * and turns mouse, key and timer events into scrolling, selecting, adding, deleting and restoring.
 * Loading selects the font, measures, paints the frame and only then reads and fits the list,
 * since each step uses sizes set by the one before. Mouse moves record what lies under the
 * pointer, and presses and releases act on that record. Painting goes to the shell's device
 * context and is followed by RefreshWindow. The program-wide busy flag keeps handlers from running
 * into each other; it is set during loading and cleared at the first activation.
 */
#include "annotations/BookMarkFrm.h"

#include "annotations/BookMarkBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/StepLog.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace platform;

namespace BookMarkFrm {

BookMarkFrmState& FrmState() {
    static BookMarkFrmState state;
    return state;
}

namespace {

constexpr int kFormHeight = 170;
constexpr int kTitleHeading = 547;
constexpr int kDateHeading = 548;
constexpr int kHeadingRowY = 30;
constexpr int kButtonWidth = 52;
constexpr int kButtonHeight = 20;
constexpr int kAddButton = 1;
constexpr int kDeleteButton = 2;
constexpr int kGoButton = 3;
constexpr int kAddText = 44;
constexpr int kDeleteText = 45;
constexpr int kGoText = 46;
// This text is only measured, never painted: its width becomes the width of the title column.
constexpr int kTitleWidthText = 50;
constexpr int kScrollBarWidth = 11;
// Roughly half the 15-pixel thumb: a page press that turns into a drag holds the thumb near its
// middle.
constexpr int kDrawnGrabOffset = 8;
constexpr COLORREF kListEdgeDark = RGB(8, 32, 52);
constexpr COLORREF kListEdgeGrey = RGB(80, 80, 80);

// The window's resources, made at its load and freed at its unload.
struct FormResources {
    skin::TmpPict TmpPict;
    HBRUSH WhiteBrush = 0;
    // The font found in the device context at load, selected back at unload.
    HGDIOBJ OldFont = 0;
};

FormResources& Res() {
    static FormResources res;
    return res;
}

BookMarkFrmState& S() { return FrmState(); }
BookMarkState& B() { return BookMarkBas(); }

TOOL_WINDOW_SHELL("BookMarkFrm", B().BookMarkFrmOpen,
                  ToolWindowPlace{&B().BookMarkFrmLeft, &B().BookMarkFrmTop})
bool Busy() { return MainBas().BusyFlag == -1; }
void SetBusy(int flag) { MainBas().BusyFlag = flag; }

// All four edges are excluded, whereas InsideList includes them.
bool Inside(const RECT& r, int x, int y) { return r.left < x && x < r.right && r.top < y && y < r.bottom; }

void RefreshWindow() {
    if (Shell().Form()) Host().Refresh();
}

void SetCursorKind(int kind) { skin::SetCursorKind(Host(), S().CursorKind, kind); }

// ---- List geometry ----------------------------------------------------------------------

qint32 ListRight() { return B().ListLeft + B().ListWidth; }
qint32 ListBottom() { return B().ListTop + B().ListHeight; }

bool InsideList(int x, int y) {
    return B().ListLeft <= x && x <= ListRight() && B().ListTop <= y && y <= ListBottom();
}

// Right end of a row's band: short of the scroll bar when it shows.
qint32 RowRight() { return B().HasScroll == -1 ? ListRight() - kScrollBarWidth : ListRight(); }

int TrackLength() { return B().TrackRect.bottom - B().TrackRect.top; }
// The distance the thumb's top can travel, which is the track less the thumb itself.
int FreeTrackLength() { return TrackLength() - B().ThumbSize; }

// ---- Measuring and painting text -----------------------------------------------------------

SIZE Extent(const QString& text) { return GetTextExtentPoint32(Shell().Dc(), text); }

void DrawText(const QString& text, int x, int y, COLORREF color) {
    const HDC dc = Shell().Dc();
    // Without a transparent background the text would paint over the band of the selected row.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOut(dc, x, y, text);
}

// The longest start of `text`, in whole characters, no wider than `width`.
QString FitToWidth(const QString& text, int width) {
    if (Extent(text).cx <= width) return text;
    // Binary search in which `low` is a length known to fit, starting from none. `mid` is rounded
    // up because `low = mid` would otherwise never advance: with low 3 and high 4, rounding down
    // gives 3 forever.
    int low = 0, high = CharCount(text);
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (Extent(CharLeft(text, mid)).cx <= width) low = mid;
        else high = mid - 1;
    }
    return CharLeft(text, low);
}

// A picture that does not load counts as size 0, so the layout still goes on.
int PictureHeight(int picture) { return Res().TmpPict.Load(picture) ? Res().TmpPict.Height() : 0; }
int PictureWidth(int picture) { return Res().TmpPict.Load(picture) ? Res().TmpPict.Width() : 0; }

// ---- Size, face, buttons --------------------------------------------------------------------

void ComputeFormSize() {
    // Measures with the font selected in the device context, so FormLoad must select it first.
    // With columns of 200 and 110 the form is 343 wide and dates start at x 210 of the list. A row
    // beside the scroll bar ends at 326 and its date begins at 216, which leaves exactly the 110 a
    // date needs.
    BookMarkFrmState& s = S();
    s.TitleColWidth = Extent(UiString(kTitleWidthText)).cx;
    s.DateColWidth = Extent(BookMarkTimeStamp(QDateTime::currentDateTime())).cx;
    s.FormW = s.TitleColWidth + s.DateColWidth + 33;
    s.FormH = kFormHeight;
    // Must be set before ReadBookMark, which copies it into the date word of each line.
    B().BkMkDateX = s.TitleColWidth + 10;
}

void ClearFormBkg(int x, int y, int width, int height) {
    skin::ClearFormBkg(Shell().Dc(), Res().TmpPict, x, y, width, height);
}

void InitBkMkButton() {
    BookMarkState& b = B();
    const int w = S().FormW, h = S().FormH;
    const SIZE label = Extent(UiString(kAddText));
    // Three buttons of 52 make 156 and two gaps of 15 make 30, hence the step of 67 below. A form
    // 343 wide gives 78.5, rounded to the even 78, so the buttons start at 78, 145 and 212.
    const int firstX = skin::RoundHalfEven((w - 156 - 30) / 2.0);
    const int texts[] = {0, kAddText, kDeleteText, kGoText};
    for (int i = 1; i <= 3; ++i) {
        BkMkButton& button = b.Buttons[size_t(i)];
        button.ButtonText = UiString(texts[i]);
        button.X1 = firstX + (i - 1) * 67;
        button.X2 = button.X1 + kButtonWidth;
        button.Y2 = h - 4;
        button.Y1 = button.Y2 - kButtonHeight;
        // One measurement places all three labels.
        button.TextX = button.X1 + skin::RoundHalfEven((kButtonWidth - label.cx) / 2.0);
        button.TextY = button.Y1 + skin::RoundHalfEven((kButtonHeight - label.cy) / 2.0);
    }
    b.ButtonCount = 3;
    b.HoverButton = 0;
}

// Paints only; the caller must refresh the window afterwards. The state selects both the picture
// and the label colour.
void ShowButton(int index, int state) {
    const BkMkButton& button = B().Buttons[size_t(index)];
    skin::CopyPicture(Shell().Dc(), button.X1, button.Y1, Res().TmpPict, skin::kTextButton52 + state);
    DrawText(button.ButtonText, button.TextX, button.TextY + 1, skin::ButtonLabelColor(state));
}

void RemoveButton(int index) {
    const BkMkButton& button = B().Buttons[size_t(index)];
    if (button.Enabled != 0) return;
    ClearFormBkg(button.X1, button.Y1, button.X2 - button.X1, button.Y2 - button.Y1);
    RefreshWindow();
}

void DrawButton() {
    BookMarkState& b = B();
    for (int i = 1; i <= b.ButtonCount; ++i) {
        const BkMkButton& button = b.Buttons[size_t(i)];
        // A button that was just disabled still has its picture on the form, so the background is
        // painted over it.
        if (button.Enabled == 0) ClearFormBkg(button.X1, button.Y1, button.X2 - button.X1, button.Y2 - button.Y1);
    }
    for (int i = 1; i <= b.ButtonCount; ++i)
        if (b.Buttons[size_t(i)].Enabled == -1) ShowButton(i, skin::kButtonNormal);
}

// Delete and go are offered exactly while the list has a line.
void EnableListButtons() {
    const int enabled = B().LineCount > 0 ? -1 : 0;
    B().Buttons[kAddButton].Enabled = -1;
    B().Buttons[kDeleteButton].Enabled = enabled;
    B().Buttons[kGoButton].Enabled = enabled;
}

void ShowImgButn(int state) {
    skin::ShowImageButton(Shell().Dc(), Res().TmpPict, S().CloseRect, skin::kCloseButton, skin::kCloseButtonHot,
                          state);
    RefreshWindow();
}

void DrawHeadings() {
    // The x that parts the two columns; each heading is centred in its own part.
    const int split = S().TitleColWidth + 11;
    const int titleX = skin::RoundHalfEven((split - PictureWidth(kTitleHeading)) / 2.0);
    skin::CopyPicture(Shell().Dc(), titleX, 28, Res().TmpPict, kTitleHeading);
    const int dateX = split + skin::RoundHalfEven((S().FormW - split - PictureWidth(kDateHeading)) / 2.0);
    skin::CopyPicture(Shell().Dc(), dateX, 29, Res().TmpPict, kDateHeading);
}

void DrawListArea() {
    BookMarkState& b = B();
    b.ListLeft = 6;
    // The list starts below the date heading and ends 5 pixels above the buttons. With a heading
    // 16 high, the top is 48, the buttons start at 146, and the height is 146 - 5 - 48 = 93.
    b.ListTop = kHeadingRowY + PictureHeight(kDateHeading) + 2;
    b.ListWidth = S().FormW - 12;
    b.ListHeight = (S().FormH - 4 - kButtonHeight) - 5 - b.ListTop;
    const qint32 L = b.ListLeft, T = b.ListTop, R = ListRight(), Bm = ListBottom();
    // The list's right and bottom lines belong to it, while a filled rectangle stops short of its
    // own, hence the extra pixel.
    FillRect(Shell().Dc(), RECT{L, T, R + 1, Bm + 1}, Res().WhiteBrush);
    skin::DrawPolyline(Shell().Dc(), kListEdgeDark, {{R + 1, T - 1}, {L - 1, T - 1}, {L - 1, Bm + 1}});
    skin::DrawPolyline(Shell().Dc(), kListEdgeGrey, {{R + 1, T}, {R + 1, Bm + 1}, {L - 1, Bm + 1}});
}

void DrawForm() {
    BookMarkFrmState& s = S();
    const skin::ToolFrame frame = skin::ToolFrameOf(skin::ToolWindow::BookMarkFrm, s.FormW, s.FormH);
    const skin::FrameRects rects = skin::DrawToolFrame(Shell().Dc(), Res().TmpPict, frame);
    // The frame drawing decides where the close button and the drag area lie; the mouse handlers
    // test against these rectangles.
    s.CloseRect = rects.closeButton;
    s.DragRect = rects.dragArea;
    DrawHeadings();
    DrawListArea();
    skin::FrameRect(Shell().Dc(), RECT{0, 0, s.FormW, s.FormH}, skin::kFrameColor);
}

void InitScrollRect() {
    BookMarkState& b = B();
    // Reads the list area, so DrawListArea must have run. The track fills the space between the
    // arrows: a list 93 high has a track of 93 - 16 = 77 pixels, of which the thumb can travel 62.
    const qint32 T = b.ListTop, R = ListRight(), Bm = ListBottom();
    b.ArrowRects[1] = RECT{R - 9, T + 2, R - 3, T + 8};
    b.ArrowRects[2] = RECT{R - 9, Bm - 8, R - 3, Bm - 2};
    b.TrackRect = RECT{R - 10, T + 8, R - 1, Bm - 8};
    b.ThumbSize = 15;
}

void SetBookMarkLinesPerPage() {
    BookMarkState& b = B();
    b.RowHeight = Extent(CurrentEdition().godChar).cy;
    b.RowGap = 3;
    // Counted afresh at every opening.
    qint32 count = 0;
    // Starts at the same offset of 4 as the painting in ShowBkMk, and counts at least one row.
    // With rows 16 high, a gap of 3 and a list height of 93, rows start at 4, 23, 42 and 61; a
    // fifth at 80 would end at 96, so the page holds 4.
    int y = 4;
    do {
        ++count;
        y += b.RowHeight + b.RowGap;
    } while (y + b.RowHeight <= b.ListHeight);
    b.LinesPerPage = count;
}

void DisplayScroll() {
    BookMarkState& b = B();
    if (b.HasScroll != -1) return;
    const skin::ScrollBarGeometry bar{b.ArrowRects[1], b.ArrowRects[2], b.TrackRect};
    const RECT thumb = skin::DrawScrollBar(Shell().Dc(), Res().TmpPict, bar, b.Scroll.Value, b.Scroll.Min,
                                           b.Scroll.Max, skin::kWhiteColor);
    // Kept for PressOnScrollBar, which needs to know whether a press falls above, on or below the
    // thumb.
    b.ThumbRect = thumb;
}

void AddHotSpot(int line, const RECT& area) {
    BookMarkState& b = B();
    ++b.HotSpotCount;
    // Sizing to the new count makes the pushed entry land at index HotSpotCount; index 0 stays an
    // unused placeholder.
    b.HotSpots.resize(size_t(b.HotSpotCount));
    b.HotSpotLines.resize(size_t(b.HotSpotCount));
    b.HotSpots.push_back(HotSpot{int(area.left), int(area.top), int(area.right), int(area.bottom), {}, {}});
    b.HotSpotLines.push_back(line);
}

void DrawRow(int line, int y) {
    BookMarkState& b = B();
    const qint32 L = b.ListLeft, R = ListRight();
    // The band is filled first, or it would cover the text.
    if (line == b.SelLine) {
        const HBRUSH band = CreateSolidBrush(skin::kSelectedItemColor);
        FillRect(Shell().Dc(), RECT{L + 1, y - 3, RowRight(), y + b.RowHeight + 2}, band);
        DeleteObject(band);
    }
    const COLORREF color = skin::ListItemTextColor(line == b.HoverLine);
    // Covers the text height only, so a point in the gap between two rows belongs to neither.
    AddHotSpot(line, RECT{L, y, b.HasScroll == -1 ? R - kScrollBarWidth : R - 1, y + b.RowHeight});
    // The title may run to 5 pixels before the date. For a title column of 200 that is 210 - 5 - 5
    // = 200, the full column.
    const LineEntry& entry = b.Lines[size_t(line)];
    const WordEntry& title = b.Words[size_t(entry.FirstWord)];
    const WordEntry& date = b.Words[size_t(entry.LastWord)];
    // Each text stays within its column.
    DrawText(FitToWidth(title.Text, date.X - title.X - 5), L + title.X, y, color);
    DrawText(FitToWidth(date.Text, RowRight() - (L + date.X)), L + date.X, y, color);
}

// Paints the list rows, their hot spots and the scroll bar.
void ShowBkMk(bool refresh) {
    BookMarkState& b = B();
    const qint32 L = b.ListLeft, T = b.ListTop;
    FillRect(Shell().Dc(), RECT{L, T, ListRight() + 1, ListBottom() + 1}, Res().WhiteBrush);
    // Hot spots are rebuilt at each painting, so that RowAt matches the rows now on screen and not
    // those before a scroll.
    b.HotSpots.assign(1, HotSpot());
    b.HotSpotLines.assign(1, 0);
    b.HotSpotCount = 0;
    b.FirstShown = 0;
    b.LastShown = -1;
    if (b.LineCount > 0) {
        b.FirstShown = b.Scroll.Value;
        b.LastShown = std::min<int>(b.Scroll.Value + b.LinesPerPage - 1, b.LineCount);
        int y = T + 4;
        for (int line = b.FirstShown; line <= b.LastShown; ++line) {
            DrawRow(line, y);
            y += b.RowHeight + b.RowGap;
        }
        DisplayScroll();
    }
    if (refresh) RefreshWindow();
}

// ---- Moving through the list ----------------------------------------------------------------

void ArrowScrollValue(int direction) {
    BookMarkState& b = B();
    if ((direction != 1 && direction != 2) || Busy()) return;
    SetBusy(-1);
    // Records that this press has moved the list, so that its release does not step once more.
    S().SteppedFlag = -1;
    const int value = direction == 1 ? std::max(b.Scroll.Value - b.Scroll.Step, b.Scroll.Min)
                                     : std::min<int>(b.Scroll.Value + b.Scroll.Step, b.Scroll.Max);
    // At either end the value stays the same and nothing is repainted.
    if (value != b.Scroll.Value) {
        b.Scroll.Value = value;
        ShowBkMk(true);
    }
    SetBusy(0);
}

int ThumbOffsetOf(int value) {
    const BookMarkState& b = B();
    return skin::ThumbOffset(value, b.Scroll.Min, b.Scroll.Max, TrackLength(), b.ThumbSize);
}

// One page toward the pressed point (or the page key); a page that would
// carry the thumb past the point turns the press into a thumb drag.
void PageScrollValue() {
    BookMarkFrmState& s = S();
    BookMarkState& b = B();
    // TrackPressFlag must be -1 here; PageByKey sets it for the duration of its call.
    if (s.TrackPressFlag != -1 || Busy()) return;
    SetBusy(-1);
    s.SteppedFlag = -1;
    int value = b.Scroll.Value;
    bool passed = false;
    // The thumb top that would centre the 15-pixel thumb on the pressed point.
    const double target = s.TrackPos - 7.5;
    if (s.PageCode == skin::kPageTowardStart) {
        value = std::max(b.Scroll.Value - b.Scroll.Page, b.Scroll.Min);
        passed = ThumbOffsetOf(value) < target;
    } else if (s.PageCode == skin::kPageTowardEnd) {
        value = std::min<int>(b.Scroll.Value + b.Scroll.Page, b.Scroll.Max);
        passed = ThumbOffsetOf(value) > target;
    }
    // Only a held mouse press has the timer running. PageByKey and FormMouseUp stop it before they
    // page, so a key or a quick click moves a whole page and does not start a drag.
    if (passed && s.ArrowTimer.Enabled() && FreeTrackLength() > 0) {
        s.ArrowTimer.SetEnabled(false);
        value = skin::RoundHalfEven(target * double(b.Scroll.Max) / FreeTrackLength());
        s.GrabOffset = kDrawnGrabOffset;
        s.ThumbDragFlag = -1;
    }
    // The conversion can fall below the first line: a press near the top of the track gives a
    // negative target, which becomes Scroll.Min.
    value = std::clamp<int>(value, b.Scroll.Min, std::max<int>(b.Scroll.Min, b.Scroll.Max));
    if (value == b.Scroll.Value) {
        // Nothing is left to move, so the repeating ends even while the button is held.
        s.ArrowTimer.SetEnabled(false);
    } else {
        b.Scroll.Value = value;
        ShowBkMk(true);
    }
    SetBusy(0);
}

void ArrowTimerTick() {
    BookMarkFrmState& s = S();
    // The press sets a first delay of 500 ms; from the first tick on the steps follow every 100
    // ms.
    s.ArrowTimer.SetInterval(100);
    // PressOnScrollBar sets 100 for an arrow and 200 for the track; with another value there is
    // nothing to repeat, so the timer stops.
    if (s.RepeatMode == 100) {
        if (s.ArrowDir > 0) ArrowScrollValue(s.ArrowDir);
        else s.ArrowTimer.SetEnabled(false);
    } else if (s.RepeatMode == 200) {
        PageScrollValue();
    } else {
        s.ArrowTimer.SetEnabled(false);
    }
}

void DragThumb(int y) {
    BookMarkState& b = B();
    // GrabOffset keeps the grabbed point of the thumb under the pointer. The list is repainted
    // only when the drag reaches another line.
    const std::optional<int> value = skin::ThumbDragValue(y, b.TrackRect.top, S().GrabOffset, TrackLength(),
                                                          b.ThumbSize, b.Scroll.Min, b.Scroll.Max);
    if (value && *value != b.Scroll.Value) {
        SetBusy(-1);
        b.Scroll.Value = *value;
        ShowBkMk(true);
        SetBusy(0);
    }
}

// ---- Closing ------------------------------------------------------------------------------------

void CloseWindow() {
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    Unload();
}

void CloseByUser() {
    // Unlike CloseWindow, this holds the busy flag while the windows change places, so the
    // handlers here ignore input meanwhile. It is cleared before unloading because FormUnload does
    // not clear it.
    SetBusy(-1);
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    SetBusy(0);
    Unload();
}

// ---- Store operations -------------------------------------------------------------------------

void RunAdd() {
    BookMarkState& b = B();
    if (!AddBookMark()) {
        ReportStoreFailure(StoreFault::BookMarkAdd);  // the list shows no bookmark that is not stored
        return;
    }
    // One line now means the list was empty before, so delete and go must appear. DrawButton
    // paints the add button in its normal look, and the hover look is then put back because the
    // pointer is still on it.
    if (b.LineCount == 1) {
        EnableListButtons();
        DrawButton();
        ShowButton(kAddButton, skin::kButtonHover);
    }
    ShowBkMk(true);
}

void RunDelete() {
    BookMarkState& b = B();
    // Without a selection DeleteBookMark also returns false; leaving here keeps that from being
    // reported as a store failure.
    if (b.SelLine < 1 || b.SelLine > b.LineCount) return;
    if (!DeleteBookMark()) {
        ReportStoreFailure(StoreFault::BookMarkDelete);  // the bookmark stays listed, as it stays stored
        return;
    }
    if (b.LineCount == 0) {
        EnableListButtons();
        DrawButton();
        // The delete button has just vanished under the pointer. If it stayed recorded as hovered,
        // the next move would paint it again and the next release would run it.
        b.HoverButton = 0;
    }
    ShowBkMk(true);
}

void RunButton(int index) {
    // Set before DoEvents, so that input handled there cannot start a second action while this one
    // is under way.
    SetBusy(-1);
    ShowButton(index, skin::kButtonHover);
    RefreshWindow();
    DoEvents();
    switch (index) {
        case kAddButton: RunAdd(); break;
        case kDeleteButton: RunDelete(); break;
        case kGoButton: GotoBookMark(); break;
        default: break;
    }
    SetBusy(0);
}

// ---- Mouse ------------------------------------------------------------------------------------------

int RowAt(int x, int y) {
    const BookMarkState& b = B();
    for (int i = 1; i <= b.HotSpotCount; ++i) {
        const HotSpot& h = b.HotSpots[size_t(i)];
        // The hot spot index is a place on the page; HotSpotLines turns it into the list line,
        // which differs once the list is scrolled.
        if (h.X1 < x && x < h.X2 && h.Y1 < y && y < h.Y2) return b.HotSpotLines[size_t(i)];
    }
    return 0;
}

int EnabledButtonAt(int x, int y) {
    const BookMarkState& b = B();
    for (int i = 1; i <= b.ButtonCount; ++i) {
        const BkMkButton& button = b.Buttons[size_t(i)];
        // A blanked button is not hit, so it can be neither hovered nor run.
        if (button.Enabled == -1 && Inside(RECT{button.X1, button.Y1, button.X2, button.Y2}, x, y)) return i;
    }
    return 0;
}

void TrackCloseHover(bool over) {
    BookMarkFrmState& s = S();
    // Repaints only on a change, as this runs at each mouse move.
    if (over == (s.CloseHot != 0)) return;
    s.CloseHot = over ? -1 : 0;
    ShowImgButn(over ? skin::kButtonHover : skin::kButtonNormal);
}

void TrackButtonHover(int hit) {
    BookMarkState& b = B();
    if (hit == b.HoverButton) return;
    // The old button gets its normal look back before the new one is lit, so two are never lit at
    // once.
    if (b.HoverButton > 0) ShowButton(b.HoverButton, skin::kButtonNormal);
    if (hit > 0) ShowButton(hit, skin::kButtonHover);
    b.HoverButton = hit;
    RefreshWindow();
}

void TrackLineHover(int line) {
    if (line == B().HoverLine) return;
    B().HoverLine = line;
    ShowBkMk(true);
}

void LeaveWindow() {
    BookMarkFrmState& s = S();
    TrackCloseHover(false);
    // Leaving also ends a held scroll press or a thumb drag, not just the hover looks.
    s.ArrowTimer.SetEnabled(false);
    s.ThumbDragFlag = 0;
    TrackButtonHover(0);
    if (B().HoverLine != 0) TrackLineHover(0);
    SetCursorKind(skin::kCursorNone);
}

void FormMouseMove(int, int, int x, int y) {
    BookMarkFrmState& s = S();
    if (Busy()) return;
    MainFrm::PassedMouseMove();
    // Kept for FormDblClick, which receives no position of its own.
    s.MouseX = x;
    s.MouseY = y;
    // A move reported outside the form counts as leaving it, so dragging the thumb beyond the edge
    // ends the drag.
    if (x < 0 || y < 0 || x > s.FormW || y > s.FormH) {
        LeaveWindow();
        return;
    }
    // During a drag nothing else is tracked, so rows and buttons passed over do not light up.
    if (s.ThumbDragFlag == -1) {
        DragThumb(y);
        return;
    }
    const bool overClose = Inside(s.CloseRect, x, y);
    const int button = overClose ? 0 : EnabledButtonAt(x, y);
    int line = overClose || button ? 0 : RowAt(x, y);
    // The selected line never counts as hovered, which keeps HoverLine different from SelLine; a
    // click on it selects nothing anew.
    if (line == B().SelLine) line = 0;
    TrackCloseHover(overClose);
    TrackButtonHover(button);
    TrackLineHover(line);
    SetCursorKind(overClose || button || line ? skin::kCursorHand : skin::kCursorNone);
}

void FormMouseLeave() {
    if (!Busy()) LeaveWindow();
}

void PressOnScrollBar(int x, int y) {
    BookMarkFrmState& s = S();
    const BookMarkState& b = B();
    const bool inTrack = b.TrackRect.left < x && x < b.TrackRect.right;
    if (Inside(b.ArrowRects[1], x, y) || Inside(b.ArrowRects[2], x, y)) {
        s.ArrowDir = Inside(b.ArrowRects[1], x, y) ? 1 : 2;
        s.RepeatMode = 100;
    } else if (inTrack && ((b.TrackRect.top < y && y < b.ThumbRect.top) ||
                           (b.ThumbRect.bottom < y && y < b.TrackRect.bottom))) {
        s.PageCode = y < b.ThumbRect.top ? skin::kPageTowardStart : skin::kPageTowardEnd;
        s.RepeatMode = 200;
        // Measured from the top of the track, as PageScrollValue compares it with thumb offsets.
        s.TrackPos = y - b.TrackRect.top;
        s.TrackPressFlag = -1;
    } else if (inTrack && b.ThumbRect.top <= y && y <= b.ThumbRect.bottom) {
        s.GrabOffset = y - b.ThumbRect.top;
        // A press on the thumb starts a drag and needs no timer, so it returns before the repeat
        // is set up.
        s.ArrowTimer.SetEnabled(false);
        s.ThumbDragFlag = -1;
        SetCursorKind(skin::kCursorClosedHand);
        return;
    } else {
        return;
    }
    // Nothing moves at the press: the first step comes at the first tick or at the release.
    s.SteppedFlag = 0;
    s.ArrowTimer.SetInterval(500);
    s.ArrowTimer.SetEnabled(true);
}

void FormMouseDown(int, int, int x, int y) {
    BookMarkFrmState& s = S();
    if (Busy()) return;
    // The drag area is tested first, so a press there never reaches the buttons or the list.
    if (Inside(s.DragRect, x, y)) {
        Shell().DragByTitle();
        return;
    }
    if (B().HoverButton > 0) {
        // Only the look changes at the press; the action runs at the release, in FormMouseUp.
        ShowButton(B().HoverButton, skin::kButtonPressed);
        RefreshWindow();
        return;
    }
    if (!InsideList(x, y)) {
        s.ArrowTimer.SetEnabled(false);
        return;
    }
    if (B().HasScroll == -1) PressOnScrollBar(x, y);
}

void ReleaseOnScrollBar(int x, int y) {
    BookMarkFrmState& s = S();
    const BookMarkState& b = B();
    for (int d = 1; d <= 2; ++d) {
        if (!Inside(b.ArrowRects[size_t(d)], x, y)) continue;
        s.ArrowDir = -1;
        // A click shorter than the 500 ms delay saw no tick, so its single step is made here. The
        // mode check requires that the press began on an arrow.
        if (s.SteppedFlag == 0 && s.RepeatMode == 100) ArrowScrollValue(d);
        s.SteppedFlag = 0;
        return;
    }
    // The same for a short click in the track: one page, unless the timer has already paged.
    if (s.TrackPressFlag == -1 && s.SteppedFlag == 0 && s.RepeatMode == 200) PageScrollValue();
    s.TrackPressFlag = 0;
    s.SteppedFlag = 0;
}

void EndScrollPress() {
    BookMarkFrmState& s = S();
    s.ArrowTimer.SetEnabled(false);
    s.ArrowDir = -1;
    s.RepeatMode = 0;
    s.TrackPressFlag = 0;
    s.SteppedFlag = 0;
}

void EndThumbDrag() {
    S().ThumbDragFlag = 0;
    SetCursorKind(skin::kCursorNone);
    EndScrollPress();
}

void FormMouseUp(int button, int, int x, int y) {
    BookMarkFrmState& s = S();
    BookMarkState& b = B();
    if (Busy()) return;
    // A press of any button starts stepping, paging or a thumb drag; only the
    // left button acts at its release, but every release ends what its press
    // started, or the list would run on to its end.
    if (button != kLeftButton) {
        if (s.ThumbDragFlag == -1) EndThumbDrag();
        else EndScrollPress();
        return;
    }
    // Stopped before anything else, so no tick can add a step while the release is handled, and
    // PageScrollValue takes the page as a plain click.
    s.ArrowTimer.SetEnabled(false);
    if (s.ThumbDragFlag == -1) {
        EndThumbDrag();
        return;
    }
    if (s.CloseHot) {
        CloseByUser();
        return;
    }
    if (b.HoverButton > 0) {
        RunButton(b.HoverButton);
        return;
    }
    if (!InsideList(x, y)) {
        EndScrollPress();
        return;
    }
    // A hovered row is selected at the release and stops being hovered, as the two must differ.
    if (b.HoverLine > 0) {
        b.SelLine = b.HoverLine;
        b.HoverLine = 0;
        SetCursorKind(skin::kCursorNone);
        ShowBkMk(true);
    } else if (b.HasScroll == -1) {
        ReleaseOnScrollBar(x, y);
    }
    // Comes last because ReleaseOnScrollBar still reads the flags that this clears.
    EndScrollPress();
}

void FormDblClick() {
    BookMarkFrmState& s = S();
    BookMarkState& b = B();
    if (Busy()) return;
    const int x = s.MouseX, y = s.MouseY;
    // A double click in the top left corner closes the window.
    if (0 < x && x < 30 && 0 < y && y < 25) {
        CloseByUser();
        return;
    }
    if (!InsideList(x, y)) return;
    // The row is looked up afresh: the release of the first click has already selected it and
    // cleared HoverLine.
    const int line = RowAt(x, y);
    if (line == 0) return;
    SetBusy(-1);
    if (line != b.SelLine) {
        b.SelLine = line;
        b.HoverLine = 0;
        ShowBkMk(true);
    }
    GotoBookMark();
    SetBusy(0);
}

// ---- Keys ----------------------------------------------------------------------------------------

void PageByKey(int code) {
    BookMarkFrmState& s = S();
    // With the timer off PageScrollValue cannot turn the page into a drag, so a TrackPos left from
    // an earlier press does no harm.
    s.ArrowTimer.SetEnabled(false);
    s.PageCode = code;
    s.TrackPressFlag = -1;
    PageScrollValue();
    s.TrackPressFlag = 0;
    s.SteppedFlag = 0;
}

void FormKeyDown(int& keyCode, int) {
    if (Busy()) return;
    // The keys move the page, not the selection. A list that fits on one page ignores them, as its
    // Scroll.Max is not kept up to date.
    const bool scrolls = B().HasScroll == -1;
    switch (keyCode) {
        case VK_ESCAPE: CloseWindow(); break;
        case VK_PRIOR:
            if (scrolls) PageByKey(skin::kPageTowardStart);
            break;
        case VK_NEXT:
            if (scrolls) PageByKey(skin::kPageTowardEnd);
            break;
        case VK_LEFT:
        case VK_UP:
            if (scrolls) ArrowScrollValue(1);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            if (scrolls) ArrowScrollValue(2);
            break;
        default: break;
    }
}

// ---- Load, activation, unload -------------------------------------------------------------------

// First centred over the part of the main window right of its 70-pixel left strip.
void Place() {
    const BookMarkFrmState& s = S();
    Shell().PlaceHost(s.FormW, s.FormH, [&s] { return CentredRightOfStrip(s.FormW, s.FormH); });
}

void FormLoad() {
    BookMarkFrmState& s = S();
    BookMarkState& b = B();
    // Stays set until FormActivate clears it, so input arriving before the window is first shown
    // is ignored.
    SetBusy(-1);
    // Comes first, since all measuring below uses the font in the device context.
    Res().OldFont = SelectObject(Shell().Dc(), ProgramFonts().FontText);
    ComputeFormSize();
    Shell().BeginLoad();
    Place();
    Res().WhiteBrush = CreateSolidBrush(skin::kWhiteColor);
    InitBkMkButton();
    DrawForm();
    InitScrollRect();
    SetBookMarkLinesPerPage();
    // Needs the page size and the date position set above. On a later opening it returns at once,
    // and the list keeps its selection.
    ReadBookMark();
    // The page may differ from the one the list was last fitted to.
    b.Scroll.Page = b.LinesPerPage;
    ApplyBookMarkVisibility();
    EnableListButtons();
    b.HotSpots.assign(1, HotSpot());
    b.HotSpotLines.assign(1, 0);
    b.HotSpotCount = 0;
    b.HoverLine = 0;
    s.CloseHot = 0;
    s.ThumbDragFlag = 0;
    s.CursorKind = 0;
    // Clears whatever a scroll press left behind when the window was last closed.
    EndScrollPress();
    DrawButton();
    // No refresh here; FormActivate refreshes the window when it is first activated.
    ShowBkMk(false);
}

void FormActivate() {
    BookMarkFrmState& s = S();
    // Later activations change nothing; above all they must not clear a busy flag that another
    // action has set.
    if (!Shell().TakeFirstActivation()) return;
    RefreshWindow();
    s.CursorKind = 0;
    DoEvents();
    Host().SetFormCursor(0);
    SetHourglass(false);
    SetBusy(0);
}

void FormUnload() {
    FormResources& r = Res();
    BookMarkFrmState& s = S();
    // Stopped first, so that no tick paints with the brush and pictures released below.
    s.ArrowTimer.SetEnabled(false);
    s.ThumbDragFlag = 0;
    DeleteObject(r.WhiteBrush);
    r.WhiteBrush = 0;
    r.TmpPict.Clear();
    Host().SetFormCursor(0);
    s.CursorKind = 0;
    // The program's font is taken out of the device context again; it belongs to ProgramFonts and
    // is not deleted here.
    SelectObject(Shell().Dc(), r.OldFont);
    r.OldFont = 0;
    // Only the hover state is reset. The bookmarks, the selection and the scroll position stay in
    // BookMarkBas for the next opening.
    B().HoverButton = 0;
    B().HoverLine = 0;
}

ToolWindowEvents Events() {
    return {
        .caption = "BookMark",
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .mouseLeave = FormMouseLeave,
        .dblClick = FormDblClick,
        .unload = FormUnload,
        .extra = [](SkinForm&) { S().ArrowTimer.onTick = ArrowTimerTick; },
    };
}

}  // namespace

// ---- Public procedures ---------------------------------------------------------------------------

TOOL_WINDOW_CALLS
void Refresh() { RefreshWindow(); }

void ForgetPlace() { Shell().ForgetPlace(); }

// Gives null unless the window is loaded, so callers must test the result.
SkinForm* Form() { return IsLoaded() ? Shell().Form() : nullptr; }

}  // namespace BookMarkFrm
