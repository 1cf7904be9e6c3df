#pragma once
// The passage chooser (SelBibleFrm): a skinned tool window with four lists
// (versions, books, chapters, verses), a bottom line of options (testament,
// abbreviated names, go at once, target pane) and, in its title strip, the go
// and close buttons. It sends the pane at SelTargetWin (the active pane when it
// opened) to the chosen passage through MainFrm::GotoThatContent.
//
// What callers may rely on:
//  - Show loads the window when it is not loaded: BusyFlag is -1 from the load
//    to the first activation; the lists open on the active pane's version,
//    book, chapter and verse, each scrolled so its selection shows;
//  - opening from a pane: make that pane the active one, then call
//    MainFrm::ImgButnClick(7) (which toggles this window as the toolbar does);
//  - while the search window is loaded and its picker mode (FindBas) is 1 or 2,
//    the go button writes the chosen book and chapter into that end of the
//    search range and the close button clears it; no click goes to a passage;
//  - SelBibleFrmOpen (SelBibleBas) is -1 exactly while the window is loaded;
//    its unload writes its place back and sets the picker mode to 0.
#include "platform/Gdi.h"
#include "platform/Timer.h"

#include <array>

class QWidget;

namespace SelBibleFrm {

void Show();
void Hide();
void Refresh();
void Unload();
bool IsLoaded();
bool IsShown();
// The window while it is loaded, else nullptr.
QWidget* Widget();

// Re-lays the window after SelBibleFrmH changed (the height drag's end).
void AdjustFormSize();
// One page step of a list's scroll bar (PageCode and TrackPos of the press).
void PageScrollValue(int list);
// Applies a testament choice (1 Old, 2 New, 3 whole Bible).
void ResetVolumeList(int choice);
// Paints one list (1..4) and its scroll bar; refresh repaints the window.
void ShowList(int list, bool refresh);

// The window's own state, for tests that drive it with synthetic events.
struct SelBibleFrmState {
    std::array<platform::RECT, 3> ButnRects{};  // 1 close, 2 go
    int HoverButn = 0;
    int CurList = 0;
    int HoverList = 0;
    int CursorKind = 0;    // 20 hand, 30 up-down arrows, 80 closed hand
    int RepeatMode = 0;    // 100 arrow step, 200 page step
    int ArrowDir = -1;
    int PageCode = 0;
    int TrackPos = 0;
    int GrabOffset = 0;
    int SteppedFlag = 0;
    int TrackPressFlag = 0;
    int ThumbDragFlag = 0;
    std::array<platform::RECT, 10> OptionRects{};  // 1..9
    int OptionCount = 0;
    int HoverOption = 0;
    std::array<platform::RECT, 3> SizeZones{};     // 1..2
    int SizeZoneCount = 0;
    int SizeZone = 0;
    int SizingFlag = 0;
    int MaxFrmH = 380;
    int MinFrmH = 0;
    platform::Timer ArrowTimer;
};
SelBibleFrmState& FrmState();

}  // namespace SelBibleFrm
