// The notes navigator window: its face, its strip over the notes list, and
// the input that moves through the list and deletes from it.
#include "annotations/SelNotePadFrm.h"

#include "annotations/NavigatorWindow.h"
#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "panes/WindowDraw.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QFontMetrics>
#include <QFrame>

#include <array>
#include <memory>

using namespace platform;

namespace SelNotePadFrm {

// Runs a small window over the notes list through one Navigator, which calls back into the load,
// mouse and Enter handlers defined here. Painting also lays out: drawing the strip sets the arrow
// rectangles and the button count that hit testing reads, so the strip must be redrawn whenever
// the list changes. Hovering records the current button, and press and release act on that record.
// Moves store the new number in the list's state before asking for the note to be shown. Place
// holds the open flag and position that the Navigator is built with.
NavigatorPlace& Place() {
    static NavigatorPlace place;
    return place;
}

namespace {

using annotation_windows::kLeftArrow;
using annotation_windows::kRightArrow;
using annotation_windows::Navigator;

constexpr int kClose = annotation_windows::kCloseButton;
// These numbers index ButnRects, and ButtonAt tries them from 1 up to ButnCount, so a count of 1
// leaves only the close button live.
constexpr int kDelete = 2;
constexpr int kPrevious = 3;
constexpr int kNext = 4;
constexpr int kDeleteText = 45;
constexpr int kStripTop = 30;
constexpr int kStripHeight = 20;

using annotation_windows::NavigatorState;

// Declared ahead because the helpers below use it, while its definition needs the handlers that
// are built on those helpers.
Navigator& Nav();
NavigatorState& S() { return Nav().S(); }
ToolWindowShell& Shell() { return Nav().Shell(); }

bool Busy() { return Nav().Busy(); }
void SetBusy(int flag) { Nav().SetBusy(flag); }
NoteListState& L() { return NoteListBas(); }

void RefreshWindow() { Nav().RefreshWindow(); }
void SetCursorKind(int kind) { Nav().SetCursorKind(kind); }
SIZE Extent(const QString& text) { return Nav().Extent(text); }
void DrawText(const QString& text, int x, int y) { Nav().DrawText(text, x, y); }

// Dividing by 2.0 keeps the half for rounding to even: a height of 11 gives 4.5, rounded to 4, so
// the top is 34.
int CentredTop(int height) { return skin::RoundHalfEven((kStripHeight - height) / 2.0) + kStripTop; }

void ClearFormBkg(int x, int y, int width, int height) {
    skin::ClearFormBkg(Shell().Dc(), S().TmpPict, x, y, width, height);
}

// ---- Painting -----------------------------------------------------------------------

void ShowImgButn(int button, int state) {
    NavigatorState& s = S();
    // The clamp keeps the index inside the array; a number that is no button then falls to the
    // default case and paints nothing.
    const RECT& r = s.ButnRects[size_t(std::clamp(button, 0, 4))];
    const HDC dc = Shell().Dc();
    switch (button) {
        case kClose: skin::ShowImageButton(dc, s.TmpPict, r, skin::kCloseButton, skin::kCloseButtonHot, state); break;
        case kDelete:
            skin::ShowTextButton(dc, s.TmpPict, r, skin::kTextButton52, state, UiString(kDeleteText),
                                 ProgramFonts().FontText);
            break;
        case kPrevious:
        // The arrows have two looks only, so hover and pressed are drawn alike.
        case kNext: Nav().ShowArrow(button, button == kPrevious, state != skin::kButtonNormal); break;
        default: break;
    }
    RefreshWindow();
}

// The extra "9" leaves room for one digit more than the count has: for 250 notes the box is as
// wide as "2509". The size comes from the box's own font, not the one selected for painting.
QSize BoxSizeFor(int count) {
    const QFontMetrics metrics(S().Text1->Widget()->font());
    const QString text = QString::number(count) + "9";
    return {metrics.horizontalAdvance(text), metrics.height()};
}

// The left edge of the strip's previous arrow in a window `formW` wide, for
// a number box `boxWidth` wide: the strip centred right of the delete button.
int StripLeft(int formW, int boxWidth) {
    // A box 30 wide makes m 88, so in a window 200 wide the strip starts at 26 + 60 = 86. The
    // floor of 61 keeps it clear of the delete button, which ends at 60.
    const int m = skin::RoundHalfEven(2.0 * boxWidth + 28);
    return std::max(skin::RoundHalfEven((formW - 60 - m) / 2.0) + 60, 61);
}

// How far right of StripLeft the strip for `count` notes reaches: the arrows
// with their buttons, the number box, "/" and the count.
int StripReach(int count) {
    // The sum repeats the steps of DrawNotePadSum: 14 runs from the arrow's left edge to the box,
    // and 6 + 8 is the next arrow with its button margin. Change both together, or FormWidthFor
    // measures the wrong strip.
    const int box = BoxSizeFor(count).width();
    return 14 + box + 3 + int(Extent("/").cx) + 3 + int(Extent(QString::number(count)).cx) + 3 + 6 + 8;
}

// The window's width: room for "9999 / 9999", and more when the count has
// more digits, so that the whole count and the next arrow stay inside the
// frame (its edge is 2 pixels wide).
int FormWidthFor(int count) {
    int width = 60 + 5 + 8 + 8 + int(Extent("9999 / 9999").cx) + 5;
    if (count < 1) return width;
    // Each pixel of added width moves the centred strip right by only about half a pixel, so the
    // window's edge outruns the strip and the loop ends.
    const int box = BoxSizeFor(count).width(), reach = StripReach(count);
    while (StripLeft(width, box) + reach > width - 2) ++width;
    return width;
}

void DrawForm();

// A count that has outgrown the window (notes added while it is open) widens
// it, drawn anew; true when it did.
bool WidenForCount() {
    NavigatorState& s = S();
    const int width = FormWidthFor(L().NoteListCount);
    // The window only grows; a count that has shrunk keeps the wider window.
    if (width <= s.FormW) return false;
    s.FormW = width;
    Nav().PlaceWindow();
    DrawForm();
    RefreshWindow();
    return true;
}

void DrawNotePadSum() {
    NavigatorState& s = S();
    const NoteListState& l = L();
    // With an empty list the clearing starts at the left border and wipes the delete button too,
    // which is why DrawForm and ResetNotePad paint that button before the strip.
    const int x0 = l.NoteListCount == 0 ? 3 : s.ButnRects[kDelete].right + 1;
    ClearFormBkg(x0, kStripTop, s.FormW - 2 - x0, kStripHeight);
    if (l.NoteListCount == 0) {
        const SIZE e = Extent("0 / 0");
        DrawText("0 / 0", skin::RoundHalfEven((s.FormW - e.cx) / 2.0), CentredTop(e.cy));
        // Only the close button stays active, so the arrow rectangles left from an earlier drawing
        // cannot be hit.
        s.ButnCount = 1;
        s.Text1->SetVisible(false);
        return;
    }
    const QSize box = BoxSizeFor(l.NoteListCount);
    const int boxTop = skin::RoundHalfEven((kStripHeight - box.height()) / 2.0) + kStripTop;
    int x = StripLeft(s.FormW, box.width());
    const int arrowTop = CentredTop(11);
    // The clickable area reaches 5 pixels beyond the 6 by 11 arrow on every side: with x at 86 it
    // runs from 81 to 97.
    s.ButnRects[kPrevious] = RECT{x - 5, arrowTop - 5, x + 6 + 5, arrowTop + 11 + 5};
    skin::CopyPicture(Shell().Dc(), x, arrowTop, s.TmpPict, kLeftArrow);
    const int boxLeft = s.ButnRects[kPrevious].right + 3;
    s.Text1->Move(boxLeft, boxTop, box.width(), box.height());
    const SIZE slash = Extent("/");
    x = box.width() + boxLeft + 3;
    DrawText("/", x, CentredTop(slash.cy));
    x += slash.cx + 3;
    const QString total = QString::number(l.NoteListCount);
    const SIZE t = Extent(total);
    DrawText(total, x, CentredTop(t.cy));
    x += t.cx + 3;
    skin::CopyPicture(Shell().Dc(), x, arrowTop, s.TmpPict, kRightArrow);
    s.ButnRects[kNext] = RECT{x - 5, kStripTop - 1, x + 6 + 8, kStripTop + kStripHeight};
    s.ButnCount = 4;
    // Any redraw of the strip replaces a typed number with the current one.
    s.Text1->SetText(QString::number(l.CurNoteNo));
    s.Text1->SetVisible(true);
}

void DrawForm() {
    Nav().DrawFrame();
    ShowImgButn(kDelete, skin::kButtonNormal);
    DrawNotePadSum();
}

// ---- Moving through the list and deleting -------------------------------------------

int BoxNumber() { return Nav().BoxNumber(); }

void ShowNumber(int n) { Nav().ShowNumber(n); }

void GoTo(int n) {
    // GotoSelectedNote takes no number, so the current one must be stored before the call.
    L().CurNoteNo = n;
    ShowNumber(n);
    GotoSelectedNote();
}

// n clamped to 1..count, the box showing the clamped number when it moved.
int ClampedShown(int n) {
    const int count = L().NoteListCount;
    // The upper bound is at least 1 because std::clamp needs its bounds in order, even for an
    // empty list. In a list of 40, 57 becomes 40 and 0 becomes 1.
    const int clamped = std::clamp(n, 1, std::max(count, 1));
    if (clamped != n) ShowNumber(clamped);
    return clamped;
}

void RunDelete(int n) {
    SetBusy(-1);
    ShowImgButn(kDelete, skin::kButtonHover);
    DoEvents();
    SetBusy(0);
    // The count is read after DoEvents, since the events handled there may have changed the list.
    const int count = L().NoteListCount;
    SetBusy(-1);
    // With note 5 current, 5 in the box deletes it. With 8 in the box of a list of 12, the first
    // click only goes to note 8 and a second one deletes it.
    if (n >= 1 && n <= count && n == L().CurNoteNo) {
        DeleteSelectedNote();
    } else {
        const int target = n >= 1 && n <= count ? n : ClampedShown(n);
        // If note 12 of 12 is current and 99 is typed, the box goes back to 12 and nothing is
        // deleted or shown anew.
        if (target != L().CurNoteNo) {
            L().CurNoteNo = target;
            GotoSelectedNote();
        }
    }
    SetBusy(0);
}

void Step(int button, int n) {
    // The step starts from the number in the box, not from the current note, so a typed number
    // counts even without Enter.
    const int target = Navigator::StepTarget(button == kPrevious, n, L().NoteListCount);
    SetBusy(-1);
    GoTo(target);
    SetBusy(0);
}

// ---- Input --------------------------------------------------------------------------

int ButtonAt(int x, int y) {
    const NavigatorState& s = S();
    for (int b = 1; b <= s.ButnCount; ++b) {
        if (!skin::InsideButton(s.ButnRects[size_t(b)], x, y)) continue;
        // The delete button needs a current note.
        return b == kDelete && L().CurNoteNo == 0 ? 0 : b;
    }
    return 0;
}

void Unhover() {
    NavigatorState& s = S();
    // The old button is repainted before CurButn is cleared, as that field is the only record of
    // which one is lit.
    if (s.CurButn > 0) ShowImgButn(s.CurButn, skin::kButtonNormal);
    s.CurButn = 0;
}

// Buttons are repainted only when the one under the mouse changes, so movement inside a button
// draws nothing.
void Hover(int x, int y) {
    NavigatorState& s = S();
    const int hit = ButtonAt(x, y);
    if (hit == 0) Unhover();
    else if (hit != s.CurButn) {
        if (s.CurButn > 0) ShowImgButn(s.CurButn, skin::kButtonNormal);
        s.CurButn = hit;
        ShowImgButn(hit, skin::kButtonHover);
    }
    SetCursorKind(hit ? skin::kCursorHand : skin::kCursorNone);
}

void Leave() {
    Unhover();
    SetCursorKind(skin::kCursorNone);
}

void Press() {
    if (S().CurButn == kDelete) {
        SetBusy(-1);
        ShowImgButn(kDelete, skin::kButtonPressed);
        SetBusy(0);
    }
}

// The release position is ignored: the button last recorded by hovering decides, so a release
// after the mouse has left the buttons does nothing.
void LeftRelease(int, int) {
    const NavigatorState& s = S();
    const int n = BoxNumber();
    switch (s.CurButn) {
        case kClose: Nav().CloseByUser(); break;
        case kDelete: RunDelete(n); break;
        case kPrevious:
        case kNext: Step(s.CurButn, n); break;
        default: break;
    }
}

void Text1Enter() {
    SetBusy(-1);
    GoTo(ClampedShown(BoxNumber()));
    SetBusy(0);
}

// ---- Load and unload -------------------------------------------------------------------

void LoadNavigator() {
    NavigatorState& s = S();
    LoadNoteList(ChapterOrder::WhenNeeded);
    // SelectObject returns the font it replaces, kept so that it can be selected back.
    s.OldFont = SelectObject(Shell().Dc(), ProgramFonts().FontText);
    SetBkMode(Shell().Dc(), TRANSPARENT);
    s.ButnRects[kDelete] = RECT{8, kStripTop, 60, kStripTop + kStripHeight};
    s.FormW = FormWidthFor(L().NoteListCount);
    s.FormH = 50 + 5;
    Nav().PlaceWindow();
    DrawForm();
}

// Unless the note editor is open, no pane keeps a current note.
void DropCurrentNotes() {
    if (NotePadBas().NotePadFrmOpen == -1) return;
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        // Panes without a current note are skipped, which spares them a redraw.
        if (PaneAt(k).CurNote <= 0) continue;
        PaneAt(k).CurNote = 0;
        DrawWindowText(k, true);
    }
}

// Built once, on the first call, and kept for the run; loading and unloading the window reuse the
// same object.
Navigator& Nav() {
    static Navigator nav(
        {
            .name = "SelNotePadFrm",
            .caption = "SelNotePad",
            .frame = skin::ToolWindow::SelNotePadFrm,
            .textColor = skin::kTextColor,
            .enter = Text1Enter,
            .load = LoadNavigator,
            .hover = Hover,
            .leave = Leave,
            .press = Press,
            .release = LeftRelease,
            .eraseList = EraseNoteList,
            .afterRelease = DropCurrentNotes,
        },
        Place().SelNotePadFrmOpen, Place().SelNotePadFrmLeft, Place().SelNotePadFrmTop);
    return nav;
}

}  // namespace

TOOL_WINDOW_CALLS
void Refresh() { RefreshWindow(); }

void ForgetPlace() { Nav().ForgetPlace(); }

void ResetNotePad() {
    // The list may change while the window is not loaded; there is then nothing to draw on.
    if (!IsLoaded() || !S().Text1) return;
    // Everything is redrawn in its normal look below, so the hover record is dropped to match; the
    // next mouse move sets it again.
    S().CurButn = 0;
    // Widening has already redrawn the whole window, strip included.
    if (WidenForCount()) return;
    ShowImgButn(kDelete, skin::kButtonNormal);
    DrawNotePadSum();
    RefreshWindow();
}

SkinForm* Form() { return Nav().Form(); }
TextBox* Text1() { return Nav().Text1(); }

NavigatorButtons ButtonRect(int button) {
    // A number outside 1 to 4, or a window not loaded, gives a rectangle of zeros.
    if (!IsLoaded() || button < 1 || button > 4) return {};
    const RECT& r = S().ButnRects[size_t(button)];
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

int ButtonCount() { return Nav().ButtonCount(); }

}  // namespace SelNotePadFrm
