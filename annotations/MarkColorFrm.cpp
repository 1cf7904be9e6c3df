// The mark palette window: its face (swatches, the current colour's display
// and the strip over the mark list), and the input that changes and applies
// the current colour and steps through its marks.
#include "annotations/MarkColorFrm.h"

#include "annotations/AnnotationWindows.h"
#include "annotations/ColorBas.h"
#include "annotations/MarkList.h"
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
#include "startup/StepLog.h"
#include "startup/TextTables.h"


#include <array>
#include <memory>

using namespace platform;

namespace MarkColorFrm {

PalettePlace& Place() {
    static PalettePlace place;
    return place;
}

namespace {

constexpr int kClose = 1;
constexpr int kPrevious = 2;
constexpr int kNext = 3;
constexpr int kCurrentColourText = 49;
constexpr int kLeftArrow = 557;
constexpr int kRightArrow = 558;
constexpr int kLeftArrowHot = 559;
constexpr int kRightArrowHot = 560;
constexpr int kSwatchesPerRow = 7;
constexpr int kWhite = 1;
constexpr COLORREF kPaletteTextColor = RGB(0, 65, 115);
constexpr COLORREF kSwatchOutline = RGB(127, 127, 127);
constexpr COLORREF kLightEdge = RGB(180, 180, 180);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Alive from load to unload.
struct PaletteState {
    std::array<RECT, 4> ButnRects{};
    int ButnCount = 1;
    int CurButn = -1;
    std::array<RECT, 21> SwatchRects{};
    int CurSwatch = 0;
    int SwatchTop = 0;
    RECT DragRect{};
    RECT ColorRect{};
    int FormW = 0, FormH = 0;
    HGDIOBJ OldFont = 0;
    int CursorKind = 0;
    int MouseX = 0, MouseY = 0;
    std::unique_ptr<TextBox> Text1;
    skin::TmpPict TmpPict;
};

PaletteState& S() {
    static PaletteState state;
    return state;
}

TOOL_WINDOW_SHELL("MarkColorFrm", Place().MarkColorFrmOpen,
                  ToolWindowPlace{&Place().MarkColorFrmLeft, &Place().MarkColorFrmTop})

bool Busy() { return MainBas().BusyFlag == -1; }
void SetBusy(int flag) { MainBas().BusyFlag = flag; }
ColorBasState& C() { return ColorBas(); }
int MarkCount() { return MarkListBas().PaletteMarkCount; }
int& NavPos() { return C().MarkNavPos[size_t(C().CurMarkColor)]; }

void RefreshWindow() {
    if (Shell().Form()) Host().Refresh();
}

void SetCursorKind(int kind) { skin::SetCursorKind(Host(), S().CursorKind, kind); }

SIZE Extent(const QString& text) { return GetTextExtentPoint32(Shell().Dc(), text); }

void DrawText(const QString& text, int x, int y) {
    const HDC dc = Shell().Dc();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kPaletteTextColor);
    TextOut(dc, x, y, text);
}

void Fill(const RECT& area, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(Shell().Dc(), area, brush);
    DeleteObject(brush);
}

// ---- Swatches -------------------------------------------------------------------------

// The swatch of `colour` inside a hit rectangle: outline and inside.
void DrawSwatchIn(const RECT& hit, int colour) {
    skin::FrameRect(Shell().Dc(), RECT{hit.left + 3, hit.top + 3, hit.right - 3, hit.bottom - 3}, kSwatchOutline);
    Fill(RECT{hit.left + 4, hit.top + 4, hit.right - 4, hit.bottom - 4}, C().MarkColors[size_t(colour)]);
}

// The current colour's swatch on a sunken white plate (show) or plain.
void SetCurMarkColor(bool show) {
    const RECT& r = S().SwatchRects[size_t(C().CurMarkColor)];
    if (show) {
        Fill(r, skin::kWhiteColor);
        skin::DrawPolyline(Shell().Dc(), kBlack, {{r.right - 1, r.top}, {r.left, r.top}, {r.left, r.bottom}});
        skin::DrawPolyline(Shell().Dc(), kLightEdge,
                           {{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}});
    } else {
        Fill(r, skin::kPanelColor);
    }
    DrawSwatchIn(r, C().CurMarkColor);
}

void ShowSwatchHover(int colour, bool hover) {
    const RECT& r = S().SwatchRects[size_t(colour)];
    if (hover) {
        skin::DrawPolyline(Shell().Dc(), kLightEdge, {{r.right - 1, r.top}, {r.left, r.top}, {r.left, r.bottom}});
        skin::DrawPolyline(Shell().Dc(), kBlack,
                           {{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}});
    } else {
        Fill(r, skin::kPanelColor);
        DrawSwatchIn(r, colour);
    }
    RefreshWindow();
}

void DrawColorRect() {
    PaletteState& s = S();
    int x = 8, y = s.SwatchTop;
    for (int i = 1; i <= C().MarkColorCount; ++i) {
        skin::FrameRect(Shell().Dc(), RECT{x, y, x + 14, y + 14}, kSwatchOutline);
        Fill(RECT{x + 1, y + 1, x + 13, y + 13}, C().MarkColors[size_t(i)]);
        s.SwatchRects[size_t(i)] = RECT{x - 3, y - 3, x + 17, y + 17};
        if (i == kSwatchesPerRow) {
            x = 8;
            y += 22;
        } else {
            x += 22;
        }
    }
    SetCurMarkColor(true);
}

// ---- The current colour's display and the strip over the list ------------------------

void ShowImgButn(int button, bool hover) {
    PaletteState& s = S();
    const HDC dc = Shell().Dc();
    switch (button) {
        case kClose:
            skin::ShowImageButton(dc, s.TmpPict, s.ButnRects[kClose], skin::kCloseButton, skin::kCloseButtonHot,
                                  hover ? skin::kButtonHover : skin::kButtonNormal);
            break;
        case kPrevious:
        case kNext: {
            const RECT& r = s.ButnRects[size_t(button)];
            const int picture = button == kPrevious ? (hover ? kLeftArrowHot : kLeftArrow)
                                                    : (hover ? kRightArrowHot : kRightArrow);
            skin::CopyPicture(dc, r.left + 5, r.top + 5, s.TmpPict, picture);
            break;
        }
        default: return;
    }
    RefreshWindow();
}

// The text written into the display: UI text 49 losing characters from its
// beginning until it fits; the last one lost alone when none would be left.
QString FittedCaption(int width) {
    QString text = UiString(kCurrentColourText);
    QString lost;
    while (!text.isEmpty() && Extent(text).cx > width) {
        lost = CharLeft(text, 1);
        text = CharMid(text, 1);
    }
    return text.isEmpty() ? lost : text;
}

void DrawNavigation() {
    PaletteState& s = S();
    RECT& cr = s.ColorRect;
    const int t = cr.top, b = cr.bottom;
    auto centred = [&](int height) { return skin::RoundHalfEven((b - t - height) / 2.0) + t; };
    const QString total = QString::number(MarkCount());
    const SIZE w = Extent(total);
    const int totalX = s.FormW - 19 - w.cx;
    DrawText(total, totalX, centred(w.cy));
    const SIZE slash = Extent("/");
    const int slashX = totalX - 2 - slash.cx;
    DrawText("/", slashX, centred(slash.cy));
    const int boxWidth = w.cx + 2;
    const int boxLeft = slashX - 2 - boxWidth;
    s.Text1->Move(boxLeft, t + 2, boxWidth, b - t);
    s.Text1->SetText(QString::number(NavPos()));
    s.Text1->SetVisible(true);
    cr.right = std::min(boxLeft - 13, 90);
    const int arrowTop = centred(11);
    const int leftX = cr.right + 5, rightX = s.FormW - 14;
    skin::CopyPicture(Shell().Dc(), leftX, arrowTop, s.TmpPict, kLeftArrow);
    skin::CopyPicture(Shell().Dc(), rightX, arrowTop, s.TmpPict, kRightArrow);
    s.ButnRects[kPrevious] = RECT{leftX - 5, arrowTop - 5, leftX + 6 + 8, arrowTop + 11 + 5};
    s.ButnRects[kNext] = RECT{rightX - 5, arrowTop - 5, rightX + 6 + 8, arrowTop + 11 + 5};
    s.ButnCount = 3;
}

void DrawTextRect() {
    PaletteState& s = S();
    RECT& cr = s.ColorRect;
    skin::ClearFormBkg(Shell().Dc(), s.TmpPict, 8, 30, s.FormW - 9, cr.bottom - 30);
    if (MarkCount() < 2 || C().CurMarkColor == kWhite) {
        cr.right = 90;
        s.ButnCount = 1;
        s.Text1->SetVisible(false);
    } else {
        DrawNavigation();
    }
    const int l = cr.left, t = cr.top, r = cr.right, b = cr.bottom;
    Fill(cr, C().MarkColors[size_t(C().CurMarkColor)]);
    skin::DrawPolyline(Shell().Dc(), skin::kTextColor, {{r, t}, {l, t}, {l, b}});
    skin::DrawPolyline(Shell().Dc(), RGB(185, 185, 185), {{r, t}, {r, b}, {l, b}});
    skin::DrawPolyline(Shell().Dc(), skin::kWhiteColor, {{l, b + 1}, {r + 1, b + 1}, {r + 1, t}});
    const QString caption = FittedCaption(r - l);
    DrawText(caption, skin::RoundHalfEven((r - l - Extent(caption).cx) / 2.0) + l + 3, t + 3);
}

void DrawForm() {
    PaletteState& s = S();
    const skin::ToolFrame frame = skin::ToolFrameOf(skin::ToolWindow::MarkColorFrm, s.FormW, s.FormH);
    const skin::FrameRects rects = skin::DrawToolFrame(Shell().Dc(), s.TmpPict, frame);
    s.ButnRects[kClose] = rects.closeButton;
    s.DragRect = rects.dragArea;
    s.CurButn = -1;
}

// The height of one Chinese character in FontText sets the rows.
void ComputeFormSize() {
    PaletteState& s = S();
    s.OldFont = SelectObject(Shell().Dc(), ProgramFonts().FontText);
    SetBkMode(Shell().Dc(), TRANSPARENT);
    SetTextColor(Shell().Dc(), kPaletteTextColor);
    const int h = int(Extent(QString::fromUtf8("\u795e")).cy);
    s.ColorRect = RECT{8, 30, 90, h + 33};
    s.SwatchTop = h + 41;
    s.FormW = 22 * kSwatchesPerRow + 8;
    s.FormH = h + 85;
}

// ---- Applying and stepping ---------------------------------------------------------------

void ShowNumber(int n) {
    S().Text1->SetText(QString::number(n));
    NavPos() = n;
}

int BoxNumber() { return annotation_windows::TypedNumber(S().Text1->Text()); }

void Step(int button) {
    const int count = MarkCount();
    const int v = BoxNumber();
    // The box may hold any number: wrapping round is decided without v + 1.
    int target = 0;
    if (button == kPrevious) target = v > count ? count : (v - 1 < 1 ? count : v - 1);
    else target = v < 1 ? 1 : (v >= count ? 1 : v + 1);
    SetBusy(-1);
    ShowNumber(target);
    GotoThatMarkColor();
    RefreshWindow();
    SetBusy(0);
}

void ChooseSwatch() {
    PaletteState& s = S();
    SetBusy(-1);
    if (s.CurSwatch != C().CurMarkColor) {
        SetCurMarkColor(false);
        C().CurMarkColor = s.CurSwatch;
        s.CurSwatch = 0;
        SetCurMarkColor(true);
        if (MainFrm::IsLoaded()) MainFrm::ShowMarkColorButton(false);
        DrawTextRect();
    }
    MarkHighLightContent();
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

// ---- Input ----------------------------------------------------------------------------

bool InsideInclusive(const RECT& r, int x, int y) {
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

int SwatchAt(int x, int y) {
    for (int i = 1; i <= C().MarkColorCount; ++i)
        if (InsideInclusive(S().SwatchRects[size_t(i)], x, y)) return i;
    return 0;
}

// A swatch leaves its hover look; the current colour's keeps its plate.
void PlainSwatch(int colour) {
    if (colour > 0 && colour != C().CurMarkColor) ShowSwatchHover(colour, false);
}

void TrackSwatch(int hit) {
    PaletteState& s = S();
    if (hit == s.CurSwatch) return;
    PlainSwatch(s.CurSwatch);
    s.CurSwatch = hit;
    if (hit > 0 && hit != C().CurMarkColor) ShowSwatchHover(hit, true);
}

void TrackButton(int hit) {
    PaletteState& s = S();
    const skin::HoverChange change = skin::TrackHover(s.CurButn, hit);
    if (!change.changed) return;
    if (change.previous > 0) ShowImgButn(change.previous, false);
    if (change.current > 0) ShowImgButn(change.current, true);
}

void LeaveAll() {
    TrackButton(0);
    SetCursorKind(skin::kCursorNone);
    TrackSwatch(0);
}

void FormMouseMove(int, int, int x, int y) {
    PaletteState& s = S();
    if (Busy()) return;
    MainFrm::PassedMouseMove();
    s.MouseX = x;
    s.MouseY = y;
    if (x < 0 || y < 0 || x > s.FormW || y > s.FormH) {
        LeaveAll();
        return;
    }
    const int button = skin::HitButton(s.ButnRects.data(), s.ButnCount, x, y);
    const int swatch = button ? 0 : SwatchAt(x, y);
    const bool display = !button && !swatch && skin::InsideButton(s.ColorRect, x, y);
    TrackButton(button);
    TrackSwatch(swatch);
    SetCursorKind(button || swatch || display ? skin::kCursorHand : skin::kCursorNone);
}

void FormMouseLeave() {
    if (!Busy()) LeaveAll();
}

void FormMouseDown(int, int, int x, int y) {
    if (Busy()) return;
    if (skin::InsideButton(S().DragRect, x, y)) Shell().DragByTitle();
}

void FormMouseUp(int button, int, int x, int y) {
    PaletteState& s = S();
    if (Busy() || button != kLeftButton) return;
    if (s.Text1->Visible()) s.Text1->SetFocus();
    if (skin::InsideButton(s.ColorRect, x, y)) {
        SetBusy(-1);
        MarkHighLightContent();
        SetBusy(0);
        return;
    }
    switch (s.CurButn) {
        case kClose: CloseByUser(); break;
        case kPrevious:
        case kNext: Step(s.CurButn); break;
        default:
            if (s.CurSwatch > 0) ChooseSwatch();
            break;
    }
}

void Text1Enter() {
    SetBusy(-1);
    const int v = BoxNumber();
    ShowNumber(v > 0 ? std::min(v, MarkCount()) : 1);
    GotoThatMarkColor();
    RefreshWindow();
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
    const PaletteState& s = S();
    if (Busy()) return;
    if (0 < s.MouseX && s.MouseX < 30 && 0 < s.MouseY && s.MouseY < 25) CloseByUser();
}

// ---- Load, activation, unload ---------------------------------------------------------

void PlaceWindow() {
    PalettePlace& p = Place();
    const PaletteState& s = S();
    annotation_windows::PlaceWindow(Host(), p.MarkColorFrmLeft, p.MarkColorFrmTop, s.FormW, s.FormH);
}

void FormLoad() {
    PaletteState& s = S();
    SetBusy(-1);
    s.ButnCount = 1;
    s.CurButn = -1;
    s.CurSwatch = 0;
    Shell().BeginLoad();
    s.Text1 = annotation_windows::MakeNumberBox(Host(), Text1Enter);
    ComputeFormSize();
    ReadColorMark();
    PlaceWindow();
    DrawForm();
    DrawColorRect();
    DrawTextRect();
}

void FormActivate() {
    PaletteState& s = S();
    if (!Shell().TakeFirstActivation()) return;
    RefreshWindow();
    CurMark().PointerWin = 0;  // a pane number left from an earlier opening
    DoEvents();
    if (s.Text1 && s.Text1->Visible()) s.Text1->SetFocus();
    Host().SetFormCursor(0);
    SetHourglass(false);
    SetBusy(0);
}

void FormUnload() {
    PaletteState& s = S();
    if (MainBas().Exiting != -1) ClearFingerMark(true);
    s.TmpPict.Clear();
    s.SwatchRects = {};
    SelectObject(Shell().Dc(), s.OldFont);
    s.OldFont = 0;
    s.CursorKind = 0;
    if (s.Text1) s.Text1.release()->deleteLater();
    EraseColorMarkList();
}

ToolWindowEvents Events() {
    return {
        .caption = "MarkColor",
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .mouseLeave = FormMouseLeave,
        .dblClick = FormDblClick,
        .unload = FormUnload,
    };
}

PaletteRect ToPaletteRect(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }

}  // namespace

TOOL_WINDOW_CALLS
void Refresh() { RefreshWindow(); }

void ForgetPlace() { Shell().ForgetPlace(); }

void MarkHighLightContent() {
    LogStep("MarkColorFrm.MarkHighLightContent");
    WindowBasState& w = WindowBas();
    const int pane = w.CurSelection.Win;
    if (pane >= w.FirstWin && pane <= w.WinCount && PaneAt(pane).Nature != "OUTLINE" &&
        PaneAt(pane).Nature != "SEARCH") {
        w.CurSelection.Color = C().MarkColors[size_t(C().CurMarkColor)];
        ApplyMarkColor();
        w.CurSelection.Win = w.FirstWin - 1;
        DrawWindowText(pane, true);
    }
    ReadColorMark();
    if (!IsLoaded() || !S().Text1) return;
    DrawTextRect();
    RefreshWindow();
}

SkinForm* Form() { return IsLoaded() ? Shell().Form() : nullptr; }
TextBox* Text1() { return IsLoaded() ? S().Text1.get() : nullptr; }

PaletteRect ButtonRect(int button) {
    if (!IsLoaded() || button < 1 || button > 3) return {};
    return ToPaletteRect(S().ButnRects[size_t(button)]);
}

int ButtonCount() { return IsLoaded() ? S().ButnCount : 0; }

PaletteRect SwatchRect(int colour) {
    if (!IsLoaded() || colour < 1 || colour > C().MarkColorCount) return {};
    return ToPaletteRect(S().SwatchRects[size_t(colour)]);
}

PaletteRect ColorRect() { return IsLoaded() ? ToPaletteRect(S().ColorRect) : PaletteRect{}; }

}  // namespace MarkColorFrm
