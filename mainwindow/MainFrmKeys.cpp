// The main window's keyboard and double click: Esc closes the pane menu, the
// top pop-up or the program; Page Up/Down and the arrows (wheel notches arrive
// as Up and Down) move the active pane; F1..F8 open the help; Ctrl+C copies;
// a double click on a note icon opens the note editor.
#include "mainwindow/MainFrmState.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/HookBas.h"
#include "panes/CopyBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "search/FindFrm.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"

namespace MainFrm {

namespace {

constexpr int kCtrlC = 3;
constexpr int kNoteIconKind = 12;

bool ActivePaneScrolls() {
    const WindowBasState& w = WindowBas();
    return w.ActiveWin >= 0 && w.ActiveWin <= 4 && PaneAt(w.ActiveWin).HasScroll == -1;
}

void PageKey(int code) {
    ScrollPressState& sp = ScrollState();
    sp.TrackPressFlag = -1;
    sp.ScrollCode = code;
    State().ArrowTimer.SetEnabled(false);  // a held mouse button and the key never step together
    if (ActivePaneScrolls()) PageScrollValue(WindowBas().ActiveWin);
    sp.TrackPressFlag = 0;
    sp.SteppedFlag = 0;
}

// A wheel notch over a pane other than the active one makes it active first.
void FollowWheelPane() {
    WindowBasState& w = WindowBas();
    int& wheel = HookBas().WheelWin;
    if (wheel < w.FirstWin || wheel > w.WinCount || wheel == w.ActiveWin) return;
    const int old = w.ActiveWin;
    w.ActiveWin = wheel;
    SetActiveWindow(old, true);
    SetActiveWindow(w.ActiveWin, true);
    wheel = -1;
}

void ArrowKey(int direction) {
    FollowWheelPane();
    if (ActivePaneScrolls()) ArrowScrollValue(WindowBas().ActiveWin, direction);
}

// One Esc closes the topmost thing only: the pane menu stands over every
// window (the note editor it may have been opened on included), then the
// pop-ups in their order, and with nothing open the program closes.
void EscapeKey() {
    if (PictMenuVisible()) {
        DisvisibleRightMenu();
        return;
    }
    if (CloseTopSubForm() == -1) return;
    ImgButnClick(4);
}

}  // namespace

void FormKeyDown(int& keyCode, int) {
    if (MainBas().BusyFlag == -1) return;
    using namespace platform;
    switch (keyCode) {
        case VK_ESCAPE: EscapeKey(); break;
        case VK_PRIOR: PageKey(300); break;
        case VK_NEXT: PageKey(400); break;
        case VK_LEFT:
        case VK_UP: ArrowKey(1); break;
        case VK_RIGHT:
        case VK_DOWN: ArrowKey(2); break;
        default:
            if (keyCode >= VK_F1 && keyCode <= VK_F1 + 7) ImgButnClick(1);
            break;
    }
}

void FormKeyPress(int& keyAscii) {
    if (MainBas().BusyFlag == -1 || keyAscii != kCtrlC) return;
    const WindowBasState& w = WindowBas();
    if (FindFrm::IsLoaded()) {
        platform::ClipboardClear();
        platform::ClipboardSetText(GetSelectedPlainText());
    } else if (w.CurSelection.Win >= w.FirstWin && w.CurSelection.Win <= w.WinCount) {
        CopySelectedText(CopyToClipboard, false);
    } else {
        CopyWindowText(w.ActiveWin, CopyToClipboard);
    }
    keyAscii = 0;
}

void FormDblClick() {
    MainBasState& m = MainBas();
    if (m.BusyFlag == -1) return;
    const MainFrmState& s = State();
    if (s.DragKind != kNoteIconKind || s.NoteWin < 1 || s.NoteWin > WindowBas().WinCount || s.NoteIndex <= 0) return;
    m.BusyFlag = -1;
    WindowRec& r = PaneAt(s.NoteWin);
    if (r.CurNote != s.NoteIndex) {
        r.CurNote = s.NoteIndex;
        DrawWindowText(s.NoteWin, true);
    }
    NotePadFrm::OpenOnNote(s.NoteWin, r.CurNote);  // BusyFlag stays -1 until its first activation
    MouseState().NoteOpenedByDoubleClick = true;
}

}  // namespace MainFrm
