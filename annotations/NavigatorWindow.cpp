/*
 * Runs the common life of a small tool window that steps through a numbered list; what differs
 * between windows comes in as a table of handlers. The shell reports window events to the
 * functions given by Events, which drop input while the program's shared busy flag is -1 and pass
 * the rest to the handlers. Load sets that flag, makes the form and the number box and lets the
 * handler size and paint the window; the first activation clears it. Closing hides the window
 * before unloading it, and Unload lets go of font, picture and box.
 */
#include "annotations/NavigatorWindow.h"

#include "annotations/ColorBas.h"
#include "mainwindow/MainFrm.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Public.h"

using namespace platform;

namespace annotation_windows {
namespace {

// The place of a navigator of `width` x `height` pixels opened for the first
// time in a run: left of the main window's toolbar button 19, its bottom 20
// twips above the main window's bottom.
TwipsPoint FirstPlaceBesideButton19(int width, int height) {
    constexpr int twips = MainFrm::kTwipsPerPixel;
    QRect main(0, 0, 0, 0);
    // Without a main window its rectangle stays empty at 0, 0, and the place is reckoned from
    // there.
    if (const QWidget* w = MainFrm::Widget()) main = w->geometry();
    const QRect button = MainFrm::ImgButnRect(19);
    return {qint32(long(button.left()) * twips + long(main.left()) * twips - long(width) * twips - 40),
            qint32(long(main.top()) * twips + long(main.height()) * twips - long(height) * twips - 20)};
}

}  // namespace

// The shell reads the name from parts_, not from the moved-from argument, so parts_ must be
// declared before shell_ in the class. The lambdas hold this object's address and the place holds
// pointers to left and top: the object must not move, and both variables must outlive it.
Navigator::Navigator(NavigatorParts parts, int& openFlag, qint32& left, qint32& top)
    : parts_(std::move(parts)),
      shell_(parts_.name, openFlag, [this] { return Events(); }, [this] { Activate(); },
             ToolWindowPlace{&left, &top}) {}

bool Navigator::Busy() const { return MainBas().BusyFlag == -1; }

// A plain flag, not a count: a single 0 ends the busy state, however many calls set it.
void Navigator::SetBusy(int flag) { MainBas().BusyFlag = flag; }

void Navigator::RefreshWindow() {
    if (shell_.Form()) shell_.Form()->Refresh();
}

// Needs the form to exist, unlike RefreshWindow, which does nothing without one.
void Navigator::SetCursorKind(int kind) { skin::SetCursorKind(*shell_.Form(), state_.CursorKind, kind); }

SIZE Navigator::Extent(const QString& text) { return GetTextExtentPoint32(shell_.Dc(), text); }

void Navigator::DrawText(const QString& text, int x, int y) {
    const HDC dc = shell_.Dc();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, parts_.textColor);
    TextOut(dc, x, y, text);
}

// FormW and FormH must be set before; the function handed over supplies a place for a window that
// has none yet.
void Navigator::PlaceWindow() {
    const int width = state_.FormW, height = state_.FormH;
    shell_.PlaceHost(width, height, [=] { return FirstPlaceBesideButton19(width, height); });
}

void Navigator::DrawFrame() {
    const skin::ToolFrame frame = skin::ToolFrameOf(parts_.frame, state_.FormW, state_.FormH);
    const skin::FrameRects rects = skin::DrawToolFrame(shell_.Dc(), state_.TmpPict, frame);
    state_.ButnRects[kCloseButton] = rects.closeButton;
    state_.DragRect = rects.dragArea;
    // No button counts as hovered on a freshly drawn frame.
    state_.CurButn = -1;
}

void Navigator::ShowArrow(int button, bool previous, bool hot) {
    const RECT& r = state_.ButnRects[size_t(button)];
    const int picture = previous ? (hot ? kLeftArrowHot : kLeftArrow) : (hot ? kRightArrowHot : kRightArrow);
    skin::CopyPicture(shell_.Dc(), r.left + 5, r.top + 5, state_.TmpPict, picture);
}

int Navigator::BoxNumber() const { return TypedNumber(state_.Text1->Text()); }

void Navigator::ShowNumber(int n) { state_.Text1->SetText(QString::number(n)); }

// Wraps at both ends and pulls stray numbers in. With 5 marks, back from 1 or 0 gives 5 and from 9
// gives 5; forward from 5 or 9 gives 1 and from 0 gives 1.
int Navigator::StepTarget(bool previous, int number, int count) {
    // The box may hold any number: wrapping round is decided without number + 1.
    if (previous) return number > count ? count : (number - 1 < 1 ? count : number - 1);
    return number < 1 ? 1 : (number >= count ? 1 : number + 1);
}

void Navigator::CloseByUser() {
    SetBusy(-1);
    // The cursor is reset while the form still exists, since SetCursorKind uses it unchecked.
    SetCursorKind(skin::kCursorNone);
    if (MainFrm::IsLoaded()) MainFrm::Show();
    shell_.Hide();
    RefreshWindow();
    SetBusy(0);
    shell_.Unload();
}

ToolWindowEvents Navigator::Events() {
    return {
        .caption = parts_.caption,
        .load = [this] { Load(); },
        .keyDown = [this](int& keyCode, int) { KeyDown(keyCode); },
        .mouseDown = [this](int, int, int x, int y) { MouseDown(x, y); },
        .mouseMove = [this](int, int, int x, int y) { MouseMove(x, y); },
        .mouseUp = [this](int button, int, int x, int y) { MouseUp(button, x, y); },
        .mouseLeave = [this] { if (!Busy()) parts_.leave(); },
        .dblClick = [this] { DblClick(); },
        .unload = [this] { Unload(); },
        .afterRelease = parts_.afterRelease,
    };
}

void Navigator::Load() {
    SetBusy(-1);
    state_.ButnCount = 1;
    state_.CurButn = -1;
    // The form comes first because the number box is made on it, and the box before the load
    // handler, which may move or hide it. The busy flag stays at -1 on return.
    shell_.BeginLoad();
    state_.Text1 = MakeNumberBox(*shell_.Form(), parts_.enter);
    parts_.load();
}

void Navigator::Activate() {
    if (!shell_.TakeFirstActivation()) return;
    RefreshWindow();
    CurMark().PointerWin = 0;  // the mark pointer belongs to no pane any more
    // Pending events run while the busy flag is still -1, so clicks made during the load are
    // dropped.
    DoEvents();
    if (state_.Text1 && state_.Text1->Visible()) state_.Text1->SetFocus();
    shell_.Form()->SetFormCursor(0);
    SetHourglass(false);
    SetBusy(0);
}

void Navigator::Unload() {
    // The handler runs first, while font, picture and box are still in place. It may be absent;
    // eraseList is called unchecked and must be given.
    if (parts_.unload) parts_.unload();
    state_.TmpPict.Clear();
    SelectObject(shell_.Dc(), state_.OldFont);
    state_.OldFont = 0;
    state_.CursorKind = 0;
    // Qt deletes the box later, from the event loop, so an unload started from one of the box's
    // own events does not destroy it under that event.
    if (state_.Text1) state_.Text1.release()->deleteLater();
    parts_.eraseList();
}

void Navigator::MouseMove(int x, int y) {
    if (Busy()) return;
    MainFrm::PassedMouseMove();
    // Kept for DblClick, which is told no coordinates.
    state_.MouseX = x;
    state_.MouseY = y;
    if (x < 0 || y < 0 || x > state_.FormW || y > state_.FormH) parts_.leave();
    else parts_.hover(x, y);
}

void Navigator::MouseDown(int x, int y) {
    if (Busy()) return;
    if (skin::InsideButton(state_.DragRect, x, y)) shell_.DragByTitle();
    else if (parts_.press) parts_.press();
}

void Navigator::MouseUp(int button, int x, int y) {
    if (Busy() || button != kLeftButton) return;
    // A click anywhere in the window gives the focus back to the number box, so typing can go on.
    if (state_.Text1->Visible()) state_.Text1->SetFocus();
    parts_.release(x, y);
}

void Navigator::KeyDown(int keyCode) {
    if (Busy() || keyCode != VK_ESCAPE) return;
    if (MainFrm::IsLoaded()) MainFrm::Show();
    shell_.Hide();
    RefreshWindow();
    shell_.Unload();
}

void Navigator::DblClick() {
    if (Busy()) return;
    const NavigatorState& s = state_;
    // A double click in the top left corner closes, for x from 1 to 29 and y from 1 to 24.
    if (0 < s.MouseX && s.MouseX < 30 && 0 < s.MouseY && s.MouseY < 25) CloseByUser();
}

}  // namespace annotation_windows
