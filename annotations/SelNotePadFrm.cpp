// The notes navigator window: its face, its strip over the notes list, and
// the input that moves through the list and deletes from it.
#include "annotations/SelNotePadFrm.h"

#include "annotations/AnnotationWindows.h"
#include "annotations/ColorBas.h"
#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/ToolWindowShell.h"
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

NavigatorPlace& Place() {
    static NavigatorPlace place;
    return place;
}

namespace {

constexpr int kClose = 1;
constexpr int kDelete = 2;
constexpr int kPrevious = 3;
constexpr int kNext = 4;
constexpr int kDeleteText = 45;
constexpr int kLeftArrow = 557;
constexpr int kRightArrow = 558;
constexpr int kLeftArrowHot = 559;
constexpr int kRightArrowHot = 560;
constexpr int kStripTop = 30;
constexpr int kStripHeight = 20;

// Alive from load to unload.
struct NavigatorState {
    std::array<RECT, 5> ButnRects{};
    int ButnCount = 1;
    int CurButn = -1;
    RECT DragRect{};
    int FormW = 0, FormH = 0;
    HGDIOBJ OldFont = 0;
    int CursorKind = 0;
    int MouseX = 0, MouseY = 0;
    std::unique_ptr<TextBox> Text1;
    skin::TmpPict TmpPict;
};

NavigatorState& S() {
    static NavigatorState state;
    return state;
}

TOOL_WINDOW_SHELL("SelNotePadFrm", Place().SelNotePadFrmOpen,
                  ToolWindowPlace{&Place().SelNotePadFrmLeft, &Place().SelNotePadFrmTop})

bool Busy() { return MainBas().BusyFlag == -1; }
void SetBusy(int flag) { MainBas().BusyFlag = flag; }
NoteListState& L() { return NoteListBas(); }

void RefreshWindow() {
    if (Shell().Form()) Host().Refresh();
}

void SetCursorKind(int kind) { skin::SetCursorKind(Host(), S().CursorKind, kind); }

SIZE Extent(const QString& text) { return GetTextExtentPoint32(Shell().Dc(), text); }

void DrawText(const QString& text, int x, int y) {
    const HDC dc = Shell().Dc();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, skin::kTextColor);
    TextOut(dc, x, y, text);
}

int CentredTop(int height) { return skin::RoundHalfEven((kStripHeight - height) / 2.0) + kStripTop; }

void ClearFormBkg(int x, int y, int width, int height) {
    skin::ClearFormBkg(Shell().Dc(), S().TmpPict, x, y, width, height);
}

// ---- Painting -----------------------------------------------------------------------

void ShowImgButn(int button, int state) {
    NavigatorState& s = S();
    const RECT& r = s.ButnRects[size_t(std::clamp(button, 0, 4))];
    const HDC dc = Shell().Dc();
    switch (button) {
        case kClose: skin::ShowImageButton(dc, s.TmpPict, r, skin::kCloseButton, skin::kCloseButtonHot, state); break;
        case kDelete:
            skin::ShowTextButton(dc, s.TmpPict, r, skin::kTextButton52, state, UiString(kDeleteText),
                                 ProgramFonts().FontText);
            break;
        case kPrevious:
        case kNext: {
            const bool previous = button == kPrevious;
            const int picture = state == skin::kButtonNormal ? (previous ? kLeftArrow : kRightArrow)
                                                             : (previous ? kLeftArrowHot : kRightArrowHot);
            skin::CopyPicture(dc, r.left + 5, r.top + 5, s.TmpPict, picture);
            break;
        }
        default: break;
    }
    RefreshWindow();
}

QSize BoxSizeFor(int count) {
    const QFontMetrics metrics(S().Text1->Widget()->font());
    const QString text = QString::number(count) + "9";
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void DrawNotePadSum() {
    NavigatorState& s = S();
    const NoteListState& l = L();
    const int x0 = l.NoteListCount == 0 ? 3 : s.ButnRects[kDelete].right + 1;
    ClearFormBkg(x0, kStripTop, s.FormW - 2 - x0, kStripHeight);
    if (l.NoteListCount == 0) {
        const SIZE e = Extent("0 / 0");
        DrawText("0 / 0", skin::RoundHalfEven((s.FormW - e.cx) / 2.0), CentredTop(e.cy));
        s.ButnCount = 1;
        s.Text1->SetVisible(false);
        return;
    }
    const QSize box = BoxSizeFor(l.NoteListCount);
    const int boxTop = skin::RoundHalfEven((kStripHeight - box.height()) / 2.0) + kStripTop;
    const int m = skin::RoundHalfEven(2.0 * box.width() + 28);
    int x = std::max(skin::RoundHalfEven((s.FormW - 60 - m) / 2.0) + 60, 61);
    const int arrowTop = CentredTop(11);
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
    s.Text1->SetText(QString::number(l.CurNoteNo));
    s.Text1->SetVisible(true);
}

void DrawForm() {
    NavigatorState& s = S();
    const skin::ToolFrame frame = skin::ToolFrameOf(skin::ToolWindow::SelNotePadFrm, s.FormW, s.FormH);
    const skin::FrameRects rects = skin::DrawToolFrame(Shell().Dc(), s.TmpPict, frame);
    s.ButnRects[kClose] = rects.closeButton;
    s.DragRect = rects.dragArea;
    s.CurButn = -1;
    ShowImgButn(kDelete, skin::kButtonNormal);
    DrawNotePadSum();
}

// ---- Moving through the list and deleting -------------------------------------------

int BoxNumber() { return annotation_windows::TypedNumber(S().Text1->Text()); }

void ShowNumber(int n) { S().Text1->SetText(QString::number(n)); }

void GoTo(int n) {
    L().CurNoteNo = n;
    ShowNumber(n);
    GotoSelectedNote();
}

// n clamped to 1..count, the box showing the clamped number when it moved.
int ClampedShown(int n) {
    const int count = L().NoteListCount;
    const int clamped = std::clamp(n, 1, std::max(count, 1));
    if (clamped != n) ShowNumber(clamped);
    return clamped;
}

void RunDelete(int n) {
    SetBusy(-1);
    ShowImgButn(kDelete, skin::kButtonHover);
    DoEvents();
    SetBusy(0);
    const int count = L().NoteListCount;
    SetBusy(-1);
    if (n >= 1 && n <= count && n == L().CurNoteNo) {
        DeleteSelectedNote();
    } else {
        const int target = n >= 1 && n <= count ? n : ClampedShown(n);
        if (target != L().CurNoteNo) {
            L().CurNoteNo = target;
            GotoSelectedNote();
        }
    }
    SetBusy(0);
}

void Step(int button, int n) {
    const int count = L().NoteListCount;
    int target = 0;
    if (button == kPrevious) target = n > count ? count : (n - 1 < 1 ? count : n - 1);
    else target = n < 1 ? 1 : (n >= count ? 1 : n + 1);
    SetBusy(-1);
    GoTo(target);
    SetBusy(0);
}

void CloseByUser() {
    SetBusy(-1);
    SetCursorKind(skin::kCursorNone);
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    RefreshWindow();
    SetBusy(0);
    Unload();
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
    if (s.CurButn > 0) ShowImgButn(s.CurButn, skin::kButtonNormal);
    s.CurButn = 0;
}

void FormMouseMove(int, int, int x, int y) {
    NavigatorState& s = S();
    if (Busy()) return;
    MainFrm::PassedMouseMove();
    s.MouseX = x;
    s.MouseY = y;
    if (x < 0 || y < 0 || x > s.FormW || y > s.FormH) {
        Unhover();
        SetCursorKind(skin::kCursorNone);
        return;
    }
    const int hit = ButtonAt(x, y);
    if (hit == 0) Unhover();
    else if (hit != s.CurButn) {
        if (s.CurButn > 0) ShowImgButn(s.CurButn, skin::kButtonNormal);
        s.CurButn = hit;
        ShowImgButn(hit, skin::kButtonHover);
    }
    SetCursorKind(hit ? skin::kCursorHand : skin::kCursorNone);
}

void FormMouseLeave() {
    if (Busy()) return;
    Unhover();
    SetCursorKind(skin::kCursorNone);
}

void FormMouseDown(int, int, int x, int y) {
    NavigatorState& s = S();
    if (Busy()) return;
    if (skin::InsideButton(s.DragRect, x, y)) {
        Shell().DragByTitle();
        return;
    }
    if (s.CurButn == kDelete) {
        SetBusy(-1);
        ShowImgButn(kDelete, skin::kButtonPressed);
        SetBusy(0);
    }
}

void FormMouseUp(int button, int, int, int) {
    NavigatorState& s = S();
    if (Busy() || button != kLeftButton) return;
    if (s.Text1->Visible()) s.Text1->SetFocus();
    const int n = BoxNumber();
    switch (s.CurButn) {
        case kClose: CloseByUser(); break;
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

void FormKeyDown(int& keyCode, int) {
    if (Busy() || keyCode != VK_ESCAPE) return;
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    RefreshWindow();
    Unload();
}

void FormDblClick() {
    const NavigatorState& s = S();
    if (Busy()) return;
    if (0 < s.MouseX && s.MouseX < 30 && 0 < s.MouseY && s.MouseY < 25) CloseByUser();
}

// ---- Load, activation, unload ---------------------------------------------------------

void PlaceWindow() {
    NavigatorPlace& p = Place();
    const NavigatorState& s = S();
    annotation_windows::PlaceWindow(Host(), p.SelNotePadFrmLeft, p.SelNotePadFrmTop, s.FormW, s.FormH);
}

void FormLoad() {
    NavigatorState& s = S();
    SetBusy(-1);
    s.ButnCount = 1;
    s.CurButn = -1;
    Shell().BeginLoad();
    s.Text1 = annotation_windows::MakeNumberBox(Host(), Text1Enter);
    LoadNoteList();
    s.OldFont = SelectObject(Shell().Dc(), ProgramFonts().FontText);
    SetBkMode(Shell().Dc(), TRANSPARENT);
    s.ButnRects[kDelete] = RECT{8, kStripTop, 60, kStripTop + kStripHeight};
    s.FormW = 60 + 5 + 8 + 8 + int(Extent("9999 / 9999").cx) + 5;
    s.FormH = 50 + 5;
    PlaceWindow();
    DrawForm();
}

void FormActivate() {
    NavigatorState& s = S();
    if (!Shell().TakeFirstActivation()) return;
    RefreshWindow();
    CurMark().PointerWin = 0;  // the mark pointer belongs to no pane any more
    DoEvents();
    if (s.Text1 && s.Text1->Visible()) s.Text1->SetFocus();
    Host().SetFormCursor(0);
    SetHourglass(false);
    SetBusy(0);
}

void FormUnload() {
    NavigatorState& s = S();
    s.TmpPict.Clear();
    SelectObject(Shell().Dc(), s.OldFont);
    s.OldFont = 0;
    s.CursorKind = 0;
    if (s.Text1) s.Text1.release()->deleteLater();
    EraseNoteList();
}

// Unless the note editor is open, no pane keeps a current note.
void DropCurrentNotes() {
    if (NotePadBas().NotePadFrmOpen == -1) return;
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        if (PaneAt(k).CurNote <= 0) continue;
        PaneAt(k).CurNote = 0;
        DrawWindowText(k, true);
    }
}

ToolWindowEvents Events() {
    return {
        .caption = "SelNotePad",
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .mouseLeave = FormMouseLeave,
        .dblClick = FormDblClick,
        .unload = FormUnload,
        .afterRelease = DropCurrentNotes,
    };
}

}  // namespace

TOOL_WINDOW_CALLS
void Refresh() { RefreshWindow(); }

void ForgetPlace() { Shell().ForgetPlace(); }

void ResetNotePad() {
    if (!IsLoaded() || !S().Text1) return;
    S().CurButn = 0;
    ShowImgButn(kDelete, skin::kButtonNormal);
    DrawNotePadSum();
    RefreshWindow();
}

SkinForm* Form() { return IsLoaded() ? Shell().Form() : nullptr; }
TextBox* Text1() { return IsLoaded() ? S().Text1.get() : nullptr; }

NavigatorButtons ButtonRect(int button) {
    if (!IsLoaded() || button < 1 || button > 4) return {};
    const RECT& r = S().ButnRects[size_t(button)];
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}

int ButtonCount() { return IsLoaded() ? S().ButnCount : 0; }

}  // namespace SelNotePadFrm
