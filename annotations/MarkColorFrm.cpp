// The mark palette window: its face (swatches, the current colour's display
// and the strip over the mark list), and the input that changes and applies
// the current colour and steps through its marks.
#include "annotations/MarkColorFrm.h"

#include "annotations/ColorBas.h"
#include "annotations/MarkList.h"
#include "annotations/NavigatorWindow.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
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

// Nav() binds references to these fields, so they stand outside the window's own state; being
// static, they keep the last place from an unload to the next load.
PalettePlace& Place() {
    static PalettePlace place;
    return place;
}

namespace {

using annotation_windows::kLeftArrow;
using annotation_windows::kRightArrow;
using annotation_windows::Navigator;

constexpr int kClose = annotation_windows::kCloseButton;
constexpr int kPrevious = 2;
constexpr int kNext = 3;
constexpr int kCurrentColourText = 49;
constexpr int kSwatchesPerRow = 7;
constexpr int kWhite = 1;
constexpr COLORREF kPaletteTextColor = RGB(0, 65, 115);
constexpr COLORREF kSwatchOutline = RGB(127, 127, 127);
constexpr COLORREF kLightEdge = RGB(180, 180, 180);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The palette's own state, alive from load to unload (the rest is the navigator's).
struct PaletteState {
    // Indexed by colour number from 1, entry 0 staying empty, so MarkColorCount must stay below
    // 21. These are the hit rectangles, 3 pixels larger on each side than the drawn swatch.
    std::array<RECT, 21> SwatchRects{};
    // The swatch under the mouse, 0 for none; LeftRelease takes the clicked colour from here, not
    // from the click's coordinates.
    int CurSwatch = 0;
    int SwatchTop = 0;
    // Left, top and bottom are fixed by ComputeFormSize; the right edge is set again at each
    // DrawTextRect, as the strip beside it needs more or less room.
    RECT ColorRect{};
};

PaletteState& P() {
    static PaletteState state;
    return state;
}

// Declared ahead because the handlers below call it, while its definition needs those handlers for
// its table.
Navigator& Nav();
annotation_windows::NavigatorState& S() { return Nav().S(); }
ToolWindowShell& Shell() { return Nav().Shell(); }

bool Busy() { return Nav().Busy(); }
void SetBusy(int flag) { Nav().SetBusy(flag); }
ColorBasState& C() { return ColorBas(); }
int MarkCount() { return MarkListBas().PaletteMarkCount; }
// A reference into the current colour's own entry: once CurMarkColor changes, the same call reads
// and writes another colour's position.
int& NavPos() { return C().MarkNavPos[size_t(C().CurMarkColor)]; }

void RefreshWindow() { Nav().RefreshWindow(); }
void SetCursorKind(int kind) { Nav().SetCursorKind(kind); }
SIZE Extent(const QString& text) { return Nav().Extent(text); }
void DrawText(const QString& text, int x, int y) { Nav().DrawText(text, x, y); }

void Fill(const RECT& area, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(Shell().Dc(), area, brush);
    DeleteObject(brush);
}

// ---- Swatches -------------------------------------------------------------------------

// The swatch of `colour` inside a hit rectangle: outline and inside.
void DrawSwatchIn(const RECT& hit, int colour) {
    // Undoes the margin of the hit rectangle: a hit from 5 to 25 gives an outline from 8 to 22 and
    // an inside from 9 to 21, the same pixels DrawColorRect paints.
    skin::FrameRect(Shell().Dc(), RECT{hit.left + 3, hit.top + 3, hit.right - 3, hit.bottom - 3}, kSwatchOutline);
    Fill(RECT{hit.left + 4, hit.top + 4, hit.right - 4, hit.bottom - 4}, C().MarkColors[size_t(colour)]);
}

// The current colour's swatch on a sunken white plate (show) or plain.
void SetCurMarkColor(bool show) {
    // Works on whatever colour is current at the call, so a change of colour needs one call with
    // false before CurMarkColor is set and one with true after it.
    const RECT& r = P().SwatchRects[size_t(C().CurMarkColor)];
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

// The hover look is a raised edge, the current colour's plate with its light and dark sides
// exchanged. Its lines lie in the margin around the swatch, so turning it on leaves the swatch
// alone; turning it off fills the whole hit rectangle and must therefore draw the swatch again.
void ShowSwatchHover(int colour, bool hover) {
    const RECT& r = P().SwatchRects[size_t(colour)];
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

// Lays out and paints the swatches and records their hit rectangles, which SetCurMarkColor at the
// end and the mouse handlers rely on. SwatchTop must be set before.
void DrawColorRect() {
    PaletteState& s = P();
    int x = 8, y = s.SwatchTop;
    for (int i = 1; i <= C().MarkColorCount; ++i) {
        skin::FrameRect(Shell().Dc(), RECT{x, y, x + 14, y + 14}, kSwatchOutline);
        Fill(RECT{x + 1, y + 1, x + 13, y + 13}, C().MarkColors[size_t(i)]);
        s.SwatchRects[size_t(i)] = RECT{x - 3, y - 3, x + 17, y + 17};
        // The row breaks once, after the seventh swatch: x runs 8, 30 ... 140, then starts at 8
        // again 22 pixels lower. A fifteenth colour would run on to the right in the second row.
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
    annotation_windows::NavigatorState& s = S();
    const HDC dc = Shell().Dc();
    switch (button) {
        case kClose:
            skin::ShowImageButton(dc, s.TmpPict, s.ButnRects[kClose], skin::kCloseButton, skin::kCloseButtonHot,
                                  hover ? skin::kButtonHover : skin::kButtonNormal);
            break;
        case kPrevious:
        case kNext: Nav().ShowArrow(button, button == kPrevious, hover); break;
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

// Places the strip from right to left: total, slash, number box, left arrow, and last the right
// edge of the display, since the width of the total decides what is left. The box shows the
// colour's stored position, not what was typed before.
void DrawNavigation() {
    annotation_windows::NavigatorState& s = S();
    RECT& cr = P().ColorRect;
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
    // The display gives way to a wide total. With FormW 162 and a slash 4 wide, a total 14 wide
    // puts boxLeft at 105 and the display keeps its 90; a total 21 wide puts boxLeft at 91 and the
    // edge at 78. The 13 pixels hold the left arrow.
    cr.right = std::min(boxLeft - 13, 90);
    const int arrowTop = centred(11);
    const int leftX = cr.right + 5, rightX = s.FormW - 14;
    skin::CopyPicture(Shell().Dc(), leftX, arrowTop, s.TmpPict, kLeftArrow);
    skin::CopyPicture(Shell().Dc(), rightX, arrowTop, s.TmpPict, kRightArrow);
    // The hit rectangles start 5 pixels left of and above the pictures; ShowArrow adds the same 5
    // to find the picture again, so both must change together.
    s.ButnRects[kPrevious] = RECT{leftX - 5, arrowTop - 5, leftX + 6 + 8, arrowTop + 11 + 5};
    s.ButnRects[kNext] = RECT{rightX - 5, arrowTop - 5, rightX + 6 + 8, arrowTop + 11 + 5};
    s.ButnCount = 3;
}

// Repaints the display and the strip from MarkCount and the current colour, so the list must have
// been read for that colour first. It needs the number box to exist, as it moves or hides it.
void DrawTextRect() {
    annotation_windows::NavigatorState& s = S();
    RECT& cr = P().ColorRect;
    skin::ClearFormBkg(Shell().Dc(), s.TmpPict, 8, 30, s.FormW - 9, cr.bottom - 30);
    if (MarkCount() < 2 || C().CurMarkColor == kWhite) {
        cr.right = 90;
        // With the count at 1 the hit test stops at the close button, so arrow rectangles left
        // from a longer list no longer react.
        s.ButnCount = 1;
        s.Text1->SetVisible(false);
    } else {
        DrawNavigation();
    }
    // Read only now, because DrawNavigation may have moved the right edge through the same
    // rectangle.
    const int l = cr.left, t = cr.top, r = cr.right, b = cr.bottom;
    Fill(cr, C().MarkColors[size_t(C().CurMarkColor)]);
    skin::DrawPolyline(Shell().Dc(), skin::kTextColor, {{r, t}, {l, t}, {l, b}});
    skin::DrawPolyline(Shell().Dc(), RGB(185, 185, 185), {{r, t}, {r, b}, {l, b}});
    skin::DrawPolyline(Shell().Dc(), skin::kWhiteColor, {{l, b + 1}, {r + 1, b + 1}, {r + 1, t}});
    const QString caption = FittedCaption(r - l);
    DrawText(caption, skin::RoundHalfEven((r - l - Extent(caption).cx) / 2.0) + l + 3, t + 3);
}

// The height of one Chinese character in FontText sets the rows.
void ComputeFormSize() {
    // Must run before the window is placed and framed, which take FormW and FormH from here. The
    // font is selected first because the measuring below depends on it; the one it replaces is
    // kept for Navigator::Unload to put back. With h = 16 the display spans 30 to 49, the swatches
    // start at 57 and the form is 162 by 101.
    annotation_windows::NavigatorState& s = S();
    s.OldFont = SelectObject(Shell().Dc(), ProgramFonts().FontText);
    SetBkMode(Shell().Dc(), TRANSPARENT);
    SetTextColor(Shell().Dc(), kPaletteTextColor);
    const int h = int(Extent(QString::fromUtf8("\u795e")).cy);
    P().ColorRect = RECT{8, 30, 90, h + 33};
    P().SwatchTop = h + 41;
    s.FormW = 22 * kSwatchesPerRow + 8;
    s.FormH = h + 85;
}

// ---- Applying and stepping ---------------------------------------------------------------

void ShowNumber(int n) {
    // Box and stored position change together: GotoThatMarkColor reads the stored one, while the
    // next step starts from the box.
    Nav().ShowNumber(n);
    NavPos() = n;
}

int BoxNumber() { return Nav().BoxNumber(); }

// Starts from the number in the box, so a typed number counts without Enter. The busy flag makes
// the navigator's mouse and key handlers ignore input while the visit redraws panes.
void Step(int button) {
    const int target = Navigator::StepTarget(button == kPrevious, BoxNumber(), MarkCount());
    SetBusy(-1);
    ShowNumber(target);
    GotoThatMarkColor();
    RefreshWindow();
    SetBusy(0);
}

void ChooseSwatch() {
    PaletteState& s = P();
    SetBusy(-1);
    if (s.CurSwatch != C().CurMarkColor) {
        // The old colour must lose its plate while it is still the current one, since
        // SetCurMarkColor looks the colour up itself.
        SetCurMarkColor(false);
        C().CurMarkColor = s.CurSwatch;
        // The chosen swatch now wears the plate instead of the hover look, so nothing is left for
        // PlainSwatch to undo.
        s.CurSwatch = 0;
        SetCurMarkColor(true);
        if (MainFrm::IsLoaded()) MainFrm::ShowMarkColorButton(false);
        DrawTextRect();
    }
    // Runs for a click on the current swatch too, which applies the same colour again. It rereads
    // the list and draws the strip once more, now with the new colour's own count.
    MarkHighLightContent();
    SetBusy(0);
}

// ---- Input ----------------------------------------------------------------------------

bool InsideInclusive(const RECT& r, int x, int y) {
    // Right and bottom edges count as inside. Swatches stay apart even so: the first covers x 5 to
    // 25, the second 27 to 47.
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

int SwatchAt(int x, int y) {
    for (int i = 1; i <= C().MarkColorCount; ++i)
        if (InsideInclusive(P().SwatchRects[size_t(i)], x, y)) return i;
    return 0;
}

// A swatch leaves its hover look; the current colour's keeps its plate.
void PlainSwatch(int colour) {
    if (colour > 0 && colour != C().CurMarkColor) ShowSwatchHover(colour, false);
}

void TrackSwatch(int hit) {
    PaletteState& s = P();
    if (hit == s.CurSwatch) return;
    PlainSwatch(s.CurSwatch);
    // Recorded for the current colour as well, though it gets no hover look; otherwise a click on
    // it would find no swatch.
    s.CurSwatch = hit;
    if (hit > 0 && hit != C().CurMarkColor) ShowSwatchHover(hit, true);
}

void TrackButton(int hit) {
    annotation_windows::NavigatorState& s = S();
    const skin::HoverChange change = skin::TrackHover(s.CurButn, hit);
    if (!change.changed) return;
    // Values of 0 and below mean no button: leaving passes 0, and DrawFrame starts with -1.
    if (change.previous > 0) ShowImgButn(change.previous, false);
    if (change.current > 0) ShowImgButn(change.current, true);
}

void LeaveAll() {
    TrackButton(0);
    SetCursorKind(skin::kCursorNone);
    TrackSwatch(0);
}

// At most one target wins, in the order button, swatch, display. The losing kinds are passed on as
// 0, so a button or swatch left behind returns to its plain look.
void Hover(int x, int y) {
    const annotation_windows::NavigatorState& s = S();
    const int button = skin::HitButton(s.ButnRects.data(), s.ButnCount, x, y);
    const int swatch = button ? 0 : SwatchAt(x, y);
    const bool display = !button && !swatch && skin::InsideButton(P().ColorRect, x, y);
    TrackButton(button);
    TrackSwatch(swatch);
    SetCursorKind(button || swatch || display ? skin::kCursorHand : skin::kCursorNone);
}

void LeftRelease(int x, int y) {
    const annotation_windows::NavigatorState& s = S();
    // The display has no hover state of its own, so it is tested by coordinates; buttons and
    // swatches rely on what the last Hover recorded.
    if (skin::InsideButton(P().ColorRect, x, y)) {
        SetBusy(-1);
        MarkHighLightContent();
        SetBusy(0);
        return;
    }
    switch (s.CurButn) {
        case kClose: Nav().CloseByUser(); break;
        case kPrevious:
        case kNext: Step(s.CurButn); break;
        default:
            if (P().CurSwatch > 0) ChooseSwatch();
            break;
    }
}

void Text1Enter() {
    SetBusy(-1);
    const int v = BoxNumber();
    // With 5 marks, 9 becomes 5, and 0 or less becomes 1; the box then shows the corrected number.
    ShowNumber(v > 0 ? std::min(v, MarkCount()) : 1);
    GotoThatMarkColor();
    RefreshWindow();
    SetBusy(0);
}

// ---- Load and unload -------------------------------------------------------------------

void LoadPalette() {
    P().CurSwatch = 0;
    ComputeFormSize();
    ReadColorMark();
    Nav().PlaceWindow();
    Nav().DrawFrame();
    DrawColorRect();
    DrawTextRect();
}

void UnloadPalette() {
    // While the program exits, the pane is not redrawn to remove the pointer.
    if (MainBas().Exiting != -1) ClearFingerMark(true);
    P().SwatchRects = {};
}

// Built at the first call and kept for the run, loaded or not. No press handler is given, so a
// mouse press outside the title area does nothing here.
Navigator& Nav() {
    static Navigator nav(
        {
            .name = "MarkColorFrm",
            .caption = "MarkColor",
            .frame = skin::ToolWindow::MarkColorFrm,
            .textColor = kPaletteTextColor,
            .enter = Text1Enter,
            .load = LoadPalette,
            .hover = Hover,
            .leave = LeaveAll,
            .release = LeftRelease,
            .unload = UnloadPalette,
            .eraseList = EraseColorMarkList,
        },
        Place().MarkColorFrmOpen, Place().MarkColorFrmLeft, Place().MarkColorFrmTop);
    return nav;
}

PaletteRect ToPaletteRect(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }

}  // namespace

TOOL_WINDOW_CALLS
void Refresh() { RefreshWindow(); }
void ForgetPlace() { Nav().ForgetPlace(); }

void MarkHighLightContent() {
    LogStep("MarkColorFrm.MarkHighLightContent");
    WindowBasState& w = WindowBas();
    // Kept in a local because the selection's own pane number is reset before the redraw that
    // still needs it.
    const int pane = w.CurSelection.Win;
    if (pane >= w.FirstWin && pane <= w.WinCount && PaneAt(pane).Nature != "OUTLINE" &&
        PaneAt(pane).Nature != "SEARCH") {
        w.CurSelection.Color = C().MarkColors[size_t(C().CurMarkColor)];
        ApplyMarkColor();
        // One below the first pane means no selection, so a second call does not apply the colour
        // again.
        w.CurSelection.Win = w.FirstWin - 1;
        DrawWindowText(pane, true);
    }
    ReadColorMark();
    // The list is read in either case, but drawing needs the window, and its number box is made
    // only after the load has begun.
    if (!IsLoaded() || !S().Text1) return;
    DrawTextRect();
    RefreshWindow();
}

SkinForm* Form() { return Nav().Form(); }
TextBox* Text1() { return Nav().Text1(); }

PaletteRect ButtonRect(int button) {
    // The rectangles of 2 and 3 hold good only while ButtonCount is 3; with fewer marks they keep
    // their last values.
    if (!IsLoaded() || button < 1 || button > 3) return {};
    return ToPaletteRect(S().ButnRects[size_t(button)]);
}

int ButtonCount() { return Nav().ButtonCount(); }

PaletteRect SwatchRect(int colour) {
    if (!IsLoaded() || colour < 1 || colour > C().MarkColorCount) return {};
    return ToPaletteRect(P().SwatchRects[size_t(colour)]);
}

PaletteRect ColorRect() { return IsLoaded() ? ToPaletteRect(P().ColorRect) : PaletteRect{}; }

}  // namespace MarkColorFrm
