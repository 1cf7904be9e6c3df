#pragma once
// The main window's own state, shared by the modules of the window (its frame,
// pane chrome, input and timers). Internal to mainwindow/: other callers go
// through MainFrm.h.
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/SkinForm.h"
#include "platform/Timer.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace MainFrm {

using platform::HBITMAP;
using platform::HDC;
using platform::HGDIOBJ;
using platform::RECT;

// Release "1.0" has buttons 0..19; the reading buttons 20 and 21 come with "2.0".
constexpr int kLastButnRelease1 = 19;
constexpr int kLastButnRelease2 = 21;
constexpr int kHandCursor = 203;

// Frame zones 1..8 (edges and corners), 9..11 (splitters), 12 (note icon).
constexpr int kFrameZoneSlots = 13;

struct MainFrmState {
    std::unique_ptr<platform::SkinForm> form;
    HDC formDc = 0;   // over the form's persistent image
    skin::TmpPict TmpPict;  // one resource picture at a time

    TwipsPlace maxPlace;  // MaxLeft, MaxTop, MaxWidth, MaxHeight
    int UndoButn = 5;
    int RedoButn = 6;
    int BottomBarHeight = 25;
    QString HoverTag;
    int LeftBarWidth = 75;
    bool FirstActivate = false;
    bool RelayoutQueued = false;  // a size given from outside waits to be laid out
    int FormW = 0;
    int FormH = 0;
    int HotButn = -1;
    int LastButn = kLastButnRelease1;
    int MouseWin = 0;
    std::array<RECT, kFrameZoneSlots> FrameZones{};
    int FrameZoneCount = 11;
    int NoteWin = 0;
    int NoteIndex = 0;
    int DragKind = 0;
    bool DragActive = false;
    // A selection drag is under way: set by the press that starts a selection
    // in a pane's text, cleared by the release.
    bool SelectDragging = false;
    int ArrowMode = 0;
    bool ScrollStepped = false;
    int ArrowDir = -1;
    int PageCode = 0;
    bool PageActive = false;

    // The drawing surface and what it held before.
    HBITMAP MemBitmap = 0;
    HGDIOBJ MemOldBitmap = 0;
    HGDIOBJ MemOldFont = 0;
    HGDIOBJ MemOldPen = 0;

    std::vector<std::unique_ptr<platform::ImageButton>> ImgButn;  // 0..LastButn
    std::array<QString, kLastButnRelease2 + 1> toolTips;

    platform::Timer ArrowTimer;
    platform::Timer ScrollTimer;
    platform::Timer CheckCommentTimer;
    platform::Timer CheckTimer;
};

// The window's one state (it exists whether or not the window is loaded).
MainFrmState& State();

// ---- The window's input modules (keys, timers, drag frames, font) ----------

// Form events of the keyboard and the double click.
void FormKeyDown(int& keyCode, int shift);
void FormKeyPress(int& keyAscii);
void FormDblClick();
// Ticks of the self-acting timers.
void CheckCommentTimerTick();
void CheckTimerTick();
// The hover delay's tick (tooltip, commentary pop-up, selection auto-scroll);
// the clicks that change a title call it too while the tooltip shows, so that
// the tooltip follows the new title.
void ScrollTimerTick();
// The tooltip box: whether it shows; hiding it (made invisible and repainted).
bool PictHelpVisible();
void HidePictHelp();
// Places the window by the normal placement, or maximised, and fits its face.
void PlaceWindow();
// The window's resize event: a size given from outside (a window manager's
// maximise, tiling or shortcut) is laid out as the program's own resize lays
// out, once the event has passed and the program is idle; the program's own
// placements (which set FormW and FormH first) end here at once.
void FormResize(int width, int height);
// Connects the timers above to their handlers (at the window's load).
void ConnectInputTimers();
// Image button `index` (0 .. LastButn); nullptr when it does not exist.
platform::ImageButton* Butn(int index);
// The toolbar's hover look: a button's hover picture while the mouse is over
// it (HotButn), dropped when the mouse moves onto the window's own surface.
void ImgButnMouseMove(int index);
void ClearHoverLook(int index);
void DropHoverLook();
// The pane context menu (PictMenu.h): whether it shows, and hiding it (-1
// when it was shown).
bool PictMenuVisible();
int DisvisibleRightMenu();

// The window's picture holder, through which every resource picture is copied.
skin::TmpPict& PanePict();
// FormW and FormH: the client width and height in pixels.
int FormWidth();
int FormHeight();

}  // namespace MainFrm
