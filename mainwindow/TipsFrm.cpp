/*
 * Paints the tips window onto its host's face and turns mouse and key events into steps through
 * the tips. FormLoad reads the list, places the window and paints all of it; later handlers redraw
 * just the part that changes and then refresh the host. Mouse moves record what lies under the
 * pointer in HoverButn and CaptionHot, and button release acts on that record, not on its own
 * coordinates. BusyFlag at -1 makes the input handlers return at once, which keeps DoEvents from
 * starting a second step inside the first. The tip number and the tick live in TipsBas(), so they
 * outlast the window.
 */
#include "mainwindow/TipsFrm.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/MdbPictBas.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "platform/CodePage.h"
#include "platform/Gdi.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace platform;

namespace TipsFrm {
namespace {

constexpr int kWidth = 324;
constexpr int kHeight = 180;
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 20;
constexpr int kPictureX = 7;
constexpr int kPictureY = 33;
constexpr int kPictureWidth = 310;
constexpr int kPictureHeight = 117;
// The body texture starts here, below the title; RestoreBody counts its tiles from this row.
constexpr int kBodyTop = 25;
constexpr int kTickX = 7;
constexpr int kTickY = 157;
constexpr int kTickOn = 582;
constexpr int kTickOff = 581;
constexpr int kTickCaptionText = 131;
constexpr int kPreviousText = 132;
constexpr int kNextText = 133;
constexpr int kHandCursor = 203;
// Buttons are numbered from 1 to this value; 0 stands for no button.
constexpr int kButnSum = 3;
constexpr int kCloseButn = 1;
constexpr int kPreviousButn = 2;
constexpr int kNextButn = 3;

// The tip's picture holder: the picture, and the size it gives the copy and
// the counter's place (kept when a picture cannot be loaded).
struct TipHolder {
    QImage picture;
    int width = kPictureWidth;
    int height = kPictureHeight;
};

struct TipsFrmState {
    skin::TmpPict TmpPict;   // the skin pictures, one at a time
    TipHolder holder;
    // Index 0 is unused, matching HoverButn, where 0 means that no button is under the pointer.
    RECT ButnRects[kButnSum + 1]{};
    int HoverButn = 0;
    RECT TitleRect{};
    RECT TickRect{};
    POINT CaptionPos{};
    // 1 while the tick caption is drawn in its hot colour; a click toggles the tick only then.
    int CaptionHot = 0;
    // The font the surface had before DrawForm selected the program's; FormUnload puts it back.
    HGDIOBJ OldFont = 0;
};

TipsFrmState& State() {
    static TipsFrmState state;
    return state;
}

// The place pointers lead into TipsBas(), and as no other way of keeping is named, the shell
// writes them on every move of the host.
TOOL_WINDOW_SHELL("TipsFrm", TipsBas().TipsFrmOpen,
                  ToolWindowPlace{&TipsBas().TipsFrmLeft, &TipsBas().TipsFrmTop})

bool Busy() { return MainBas().BusyFlag == -1; }

// ---- Painting ------------------------------------------------------------------

// The body texture over `area` as the face has it: tiled from (0, 25).
void RestoreBody(const RECT& area) {
    TipsFrmState& s = State();
    skin::TmpPict& pict = s.TmpPict;
    if (!pict.Load(skin::kBodyTexture) || pict.Width() <= 0 || pict.Height() <= 0) return;
    const int tw = pict.Width(), th = pict.Height();
    // Finds the first tile that touches the area, so that the pattern stays in line with the full
    // face. With tiles 100 high and an area starting at 150, (150 - 25) / 100 gives row 1, whose
    // tile starts at 125.
    const int firstRow = (std::max(area.top, kBodyTop) - kBodyTop) / th;
    const int firstColumn = std::max(area.left, 0) / tw;
    for (int ty = kBodyTop + firstRow * th; ty < area.bottom; ty += th) {
        for (int tx = firstColumn * tw; tx < area.right; tx += tw) {
            // Each tile is cut to the area. For the tile at 125 and an area from 150, copying
            // starts at row 25 of the texture, so nothing outside the area is painted over.
            const int left = std::max(tx, area.left), top = std::max(ty, area.top);
            const int right = std::min(tx + tw, area.right), bottom = std::min(ty + th, area.bottom);
            if (right > left && bottom > top)
                BitBlt(Shell().Dc(), left, top, right - left, bottom - top, pict.Dc(), left - tx, top - ty, SRCCOPY);
        }
    }
}

void DrawText(const QString& text, int x, int y, COLORREF color) {
    const HDC dc = Shell().Dc();
    // Transparent, so the texture stays visible between the strokes; the text must therefore go
    // onto a freshly restored background.
    SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, color);
    TextOut(dc, x, y, text);
    SetTextColor(dc, old);
}

// Sets the places of the two stepping buttons and must run before DrawForm paints them. The close
// button's rectangle comes from the frame, in DrawForm.
void ComputeFormSize() {
    TipsFrmState& s = State();
    s.holder.width = kPictureWidth;
    s.holder.height = kPictureHeight;
    s.ButnRects[kPreviousButn] = RECT{182, 155, 182 + kButtonWidth, 155 + kButtonHeight};
    s.ButnRects[kNextButn] = RECT{248, 155, 248 + kButtonWidth, 155 + kButtonHeight};
}

void ShowImgButn(int button, int state) {
    TipsFrmState& s = State();
    if (button == kCloseButn) {
        skin::ShowImageButton(Shell().Dc(), s.TmpPict, s.ButnRects[kCloseButn], skin::kCloseButton,
                              skin::kCloseButtonHot, state);
        return;
    }
    // Callers pass HoverButn without checking it, so 0 has to be accepted here and draws nothing.
    if (button != kPreviousButn && button != kNextButn) return;
    const QString label = UiString(button == kPreviousButn ? kPreviousText : kNextText);
    skin::ShowTextButton(Shell().Dc(), s.TmpPict, s.ButnRects[button], skin::kTextButton56, state, label,
                         ProgramFonts().FontText);
}

void ShowTickButn() {
    TipsFrmState& s = State();
    skin::CopyPicture(Shell().Dc(), kTickX, kTickY, s.TmpPict, TipsBas().LoadTipsFlag == -1 ? kTickOn : kTickOff);
    Host().Refresh();
}

// The caption in its hot or normal colour; sets its place and the tick area.
void ShowTickText(bool hot) {
    TipsFrmState& s = State();
    const QString caption = UiString(kTickCaptionText);
    const SIZE extent = GetTextExtentPoint32(Shell().Dc(), caption);
    // Centres the caption's height in the band from 150 to 180: text 16 high gives (30 - 16) / 2 +
    // 150 = 157. The left edge is 7 + 14 + 3 = 24, just right of the tick picture.
    s.CaptionPos = POINT{kTickX + 14 + 3, skin::RoundHalfEven((30 - extent.cy) / 2.0) + 150};
    // Joins the tick and its caption into one area, so that pointing at either makes the caption
    // hot and clickable.
    s.TickRect = RECT{kTickX, std::min(kTickY, s.CaptionPos.y), s.CaptionPos.x + extent.cx, 178};
    // The old caption is wiped first, since drawing the other colour transparently over it would
    // let the edges of the two mix.
    RestoreBody(RECT{s.CaptionPos.x, s.CaptionPos.y, s.CaptionPos.x + extent.cx, s.CaptionPos.y + extent.cy});
    DrawText(caption, s.CaptionPos.x, s.CaptionPos.y, hot ? skin::kHoverTextColor : skin::kTextColor);
    Host().Refresh();
}

// Shown in the picture area when there is no tip at all.
QString NoTipsText() {
    return codepage::ToProgramText(MainBas().LocaleKind == 1 ? QStringLiteral("沒有每日提示")
                                                             : QStringLiteral("没有每日提示"));
}

void ShowNoTips() {
    TipsFrmState& s = State();
    RestoreBody(RECT{kPictureX, kPictureY, kPictureX + kPictureWidth, kPictureY + kPictureHeight});
    const QString text = NoTipsText();
    const SIZE extent = GetTextExtentPoint32(Shell().Dc(), text);
    // Centred in the picture area: text 100 wide starts at (310 - 100) / 2 + 7 = 112.
    DrawText(text, skin::RoundHalfEven((kPictureWidth - extent.cx) / 2.0) + kPictureX,
             skin::RoundHalfEven((kPictureHeight - extent.cy) / 2.0) + kPictureY, skin::kTextColor);
}

// Tip `id` into the holder, onto the window, with its counter; no repaint.
// The picture area is cleared first: a smaller picture, or none, must not
// leave the last tip showing under the new number. A picture larger than the
// area is cut to it so that it never covers the buttons.
void ShowTips(int id) {
    TipsFrmState& s = State();
    if (TipsBas().TipsCount < 1) {
        ShowNoTips();
        return;
    }
    const QImage picture = LoadMdbPicture(TipName(id));
    s.holder.picture = picture;
    // Without a picture the holder keeps its earlier size, so the counter stays where the last
    // picture put it, or at the full area's corner if none has loaded since FormLoad.
    if (!picture.isNull()) {
        s.holder.width = std::min(picture.width(), kPictureWidth);
        s.holder.height = std::min(picture.height(), kPictureHeight);
    }
    RestoreBody(RECT{kPictureX, kPictureY, kPictureX + kPictureWidth, kPictureY + kPictureHeight});
    if (!picture.isNull()) {
        const HBITMAP bitmap = CreateBitmapFromImage(picture);
        const HDC source = CreateCompatibleDC();
        const HGDIOBJ previous = SelectObject(source, bitmap);
        BitBlt(Shell().Dc(), kPictureX, kPictureY, s.holder.width, s.holder.height, source, 0, 0, SRCCOPY);
        // The bitmap must be out of the device context before it is deleted; GDI does not delete a
        // bitmap that is still selected.
        SelectObject(source, previous);
        DeleteDC(source);
        DeleteObject(bitmap);
    }
    const QString counter = QString("%1/%2").arg(id).arg(TipsBas().TipsCount);
    const SIZE extent = GetTextExtentPoint32(Shell().Dc(), counter);
    // Sits inside the picture's lower right corner. For a full picture of 310 x 117 and a counter
    // of 30 x 12, x is 310 + 7 - 30 - 5 = 282 and y is 117 + 33 - 12 - 2 = 136.
    DrawText(counter, s.holder.width + kPictureX - extent.cx - 5, s.holder.height + kPictureY - extent.cy - 2,
             skin::kTextColor);
}

// The frame goes first because the rest is painted over it, and because it yields the close
// button's and the title's rectangles, which hit testing needs later.
void DrawForm() {
    TipsFrmState& s = State();
    const skin::ToolFrame frame = skin::ToolFrameOf(skin::ToolWindow::TipsFrm, kWidth, kHeight);
    const skin::FrameRects rects = skin::DrawToolFrame(Shell().Dc(), s.TmpPict, frame);
    s.ButnRects[kCloseButn] = rects.closeButton;
    s.TitleRect = rects.dragArea;
    // Selected before the caption and the counter are drawn, as both are placed by measuring text
    // in the surface's current font.
    s.OldFont = SelectObject(Shell().Dc(), ProgramFonts().FontText);
    ShowImgButn(kPreviousButn, skin::kButtonNormal);
    ShowImgButn(kNextButn, skin::kButtonNormal);
    ShowTickButn();
    ShowTickText(false);
    ShowTips(TipsBas().CurTipsId);
}

// ---- Closing -----------------------------------------------------------------------

void CloseByUser() {
    TipsFrmState& s = State();
    // Busy while the main window comes forward and this one hides, so that input arriving
    // meanwhile is ignored.
    MainBas().BusyFlag = -1;
    Host().SetFormCursor(0);
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    MainBas().BusyFlag = 0;
    // Must stay last: unloading ends in the shell's Release, after which Host() has no form to
    // refer to.
    Unload();
}

// ---- Stepping ---------------------------------------------------------------------

void GoToTip(int id) {
    // Stored before drawing, so the number shown and the one FormUnload steps on from stay the
    // same.
    TipsBas().CurTipsId = id;
    ShowTips(id);
    Host().Refresh();
}

void StepByButton(int button) {
    TipsFrmState& s = State();
    TipsBasState& t = TipsBas();
    MainBas().BusyFlag = -1;
    ShowImgButn(button, skin::kButtonHover);
    Host().Refresh();
    // Lets the hover picture appear before the tip is loaded. Events handled here find BusyFlag at
    // -1, so a second click cannot start another step.
    DoEvents();
    if (t.TipsCount > 0) {
        // The buttons wrap round at both ends, unlike the keys in FormKeyDown.
        GoToTip(button == kPreviousButn ? PreviousTipId(t.CurTipsId, t.TipsCount)
                                        : NextTipId(t.CurTipsId, t.TipsCount));
    }
    MainBas().BusyFlag = 0;
}

// ---- Events ------------------------------------------------------------------------

void FormLoad() {
    TipsFrmState& s = State();
    TipsBasState& t = TipsBas();
    // Stays -1 after this function returns; FormActivate clears it once the window has been shown.
    MainBas().BusyFlag = -1;
    LoadTips();
    // LoadTips returns at once when the list was read earlier, so its own range check covers just
    // the first opening; this one covers a number changed since then.
    if (t.TipsCount > 0 && (t.CurTipsId < 1 || t.CurTipsId > t.TipsCount)) t.CurTipsId = 1;
    // Comes before PlaceHost, because the shell ignores moves of the host until the window counts
    // as loaded.
    Shell().BeginLoad();
    s.HoverButn = 0;
    s.CaptionHot = 0;
    ComputeFormSize();
    Shell().PlaceHost(kWidth, kHeight, [] { return CentredRightOfStrip(kWidth, kHeight); });
    DrawForm();
}

void FormActivate() {
    TipsFrmState& s = State();
    // Activation can arrive several times, from the host and from the shell's timer. Only the
    // first after a load may end the busy span; a later one could otherwise clear a flag set by
    // someone else.
    if (!Shell().TakeFirstActivation()) return;
    Host().Refresh();
    // Runs while BusyFlag is still -1, so input queued during the load is dropped instead of
    // acting on the new window.
    DoEvents();
    SetHourglass(false);
    MainBas().BusyFlag = 0;
}

void FormMouseMove(int, int, int x, int y) {
    TipsFrmState& s = State();
    if (Busy()) return;
    MainFrm::PassedMouseMove();
    // Outside the window everything hot goes back to normal and both records are cleared, so a
    // release of the mouse there does nothing.
    if (x < 0 || y < 0 || x > Host().width() || y > Host().height()) {
        ShowImgButn(s.HoverButn, skin::kButtonNormal);
        Host().Refresh();
        s.HoverButn = 0;
        if (s.CaptionHot) {
            ShowTickText(false);
            s.CaptionHot = 0;
        }
        Host().SetFormCursor(0);
        return;
    }
    const int hit = skin::HitButton(s.ButnRects, kButnSum, x, y);
    // A button wins over the tick area, so HoverButn and CaptionHot are never both set and one
    // click does one thing.
    const bool overTick = hit == 0 && skin::InsideButton(s.TickRect, x, y);
    // Redraws just on a change. Moving straight from the previous to the next button resets the
    // first before the second lights up; staying on one draws nothing.
    if (hit != 0 && hit != s.HoverButn) {
        ShowImgButn(s.HoverButn, skin::kButtonNormal);
        ShowImgButn(hit, skin::kButtonHover);
        s.HoverButn = hit;
        Host().Refresh();
    } else if (hit == 0 && s.HoverButn != 0) {
        ShowImgButn(s.HoverButn, skin::kButtonNormal);
        Host().Refresh();
        s.HoverButn = 0;
    }
    if (overTick && !s.CaptionHot) {
        ShowTickText(true);
        s.CaptionHot = 1;
    } else if (!overTick && s.CaptionHot) {
        ShowTickText(false);
        s.CaptionHot = 0;
    }
    Host().SetFormCursor(hit != 0 || overTick ? kHandCursor : 0);
}

// A point of -1, -1 takes the branch for positions outside the window, so leaving needs no code of
// its own.
void FormMouseLeave() { FormMouseMove(0, 0, -1, -1); }

void FormMouseDown(int, int, int x, int y) {
    TipsFrmState& s = State();
    if (Busy()) return;
    if (skin::InsideButton(s.TitleRect, x, y)) {
        // The drag needs no callback to store the new place, since the shell's move handler
        // already writes it.
        DragForm(Shell().Form());
        return;
    }
    // Shows the pressed look and no more; the step itself waits for FormMouseUp. The close button
    // has no pressed look here.
    if (s.HoverButn == kPreviousButn || s.HoverButn == kNextButn) {
        MainBas().BusyFlag = -1;
        ShowImgButn(s.HoverButn, skin::kButtonPressed);
        Host().Refresh();
        MainBas().BusyFlag = 0;
    }
}

void FormMouseUp(int button, int, int, int) {
    TipsFrmState& s = State();
    if (button != kLeftButton || Busy()) return;
    if (s.CaptionHot) {
        // Flips between -1 and 0. Just the flag changes here; ShowTickButn picks its picture from
        // it.
        TipsBas().LoadTipsFlag = TipsBas().LoadTipsFlag == -1 ? 0 : -1;
        ShowTickButn();
    }
    switch (s.HoverButn) {
        case kCloseButn: CloseByUser(); break;
        case kPreviousButn:
        case kNextButn: StepByButton(s.HoverButn); break;
        default: break;
    }
}

void FormKeyDown(int& keyCode, int) {
    const TipsBasState& t = TipsBas();
    if (Busy()) return;
    switch (keyCode) {
        case VK_PRIOR:
        case VK_LEFT:
        case VK_UP:
            // Stops at tip 1. The count is checked too because with no tips CurTipsId may still
            // hold a stored number such as 5.
            if (t.CurTipsId > 1 && t.TipsCount > 0) GoToTip(t.CurTipsId - 1);
            break;
        case VK_NEXT:
        case VK_RIGHT:
        case VK_DOWN:
            if (t.CurTipsId < t.TipsCount) GoToTip(t.CurTipsId + 1);
            break;
        default: break;
    }
}

void FormDblClick() {
    TipsFrmState& s = State();
    if (Busy()) return;
    // The event brings no coordinates, so the cursor is asked. The corner that closes the window
    // runs from 1 to 29 across and from 1 to 24 down.
    const QPoint at = Host().mapFromGlobal(CursorPos());
    if (at.x() > 0 && at.x() < 30 && at.y() > 0 && at.y() <= 24) CloseByUser();
}

void FormUnload() {
    TipsFrmState& s = State();
    TipsBasState& t = TipsBas();
    // Moves on at closing, not at opening: with 5 tips, closing on tip 5 leaves 1 for the next
    // time. With none, the stored number is left alone.
    if (t.TipsCount > 0) t.CurTipsId = NextTipId(t.CurTipsId, t.TipsCount);
    s.holder.picture = QImage();
    // The surface still exists here, as the shell calls this handler before its Release deletes
    // it.
    SelectObject(Shell().Dc(), s.OldFont);
    s.OldFont = 0;
    s.TmpPict.Clear();
}

// Members are named in the order of their declaration, as designated initialisers require.
// Handlers left out stay empty.
ToolWindowEvents Events() {
    return {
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

}  // namespace

TOOL_WINDOW_CALLS
void Refresh() { Shell().Refresh(); }

// The shell makes the host before the load sets the open flag, so this gives nullptr until
// BeginLoad has run.
SkinForm* Form() { return IsLoaded() ? Shell().Form() : nullptr; }

}  // namespace TipsFrm
