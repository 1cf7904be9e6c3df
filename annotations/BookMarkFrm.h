#pragma once
// The bookmark window (BookMarkFrm): a small skinned tool window listing the
// stored bookmarks in two columns, title and time stamp, with its own scroll
// bar and three text buttons: add the present view, delete the selected
// bookmark, go to it. A double click on a row also goes to it. The list, its
// selection and its first shown line belong to the store (BookMarkBas), so a
// window opened again in the same run shows them as they were left.
//
// What callers may rely on:
//  - Show loads the window when it is not loaded (BusyFlag is -1 from the load
//    to the first activation; the table is read at the first opening of the
//    run) and shows it; BookMarkFrmOpen (BookMarkBas) is -1 exactly while it
//    is loaded;
//  - Esc, the close button and a double click in the top-left corner close
//    it; the main window's Esc only hides it (it stays loaded);
//  - titles and time stamps are cut to their columns, never drawn over the
//    next column or the scroll bar;
//  - going to a bookmark leaves the window open and can be undone.
#include "platform/Gdi.h"
#include "platform/Timer.h"

namespace platform {
class SkinForm;
}

namespace BookMarkFrm {

void Show();
void Hide();
// Repaints the window.
void Refresh();
void Unload();
bool IsLoaded();
// Loaded and not hidden.
bool IsShown();
// Forgets where the window was (at maximise and restore): the next opening centres it.
void ForgetPlace();
// The window's host while loaded (tests drive it with events); nullptr otherwise.
platform::SkinForm* Form();

// The window's own state, alive from load to unload.
struct BookMarkFrmState {
    int TitleColWidth = 0;
    int DateColWidth = 0;
    int FormW = 0, FormH = 0;
    platform::RECT CloseRect{};
    platform::RECT DragRect{};
    int CloseHot = 0;           // the mouse is over the close button
    int CursorKind = 0;         // none, hand, closed hand
    int MouseX = 0, MouseY = 0; // the last mouse move (the double click's place)
    // The scroll bar's press: timer mode 100 arrow, 200 track; direction 1 up,
    // 2 down, -1 stop; page code 300 up, 400 down; the pressed y relative to
    // the track's top; the grab offset within the thumb.
    int RepeatMode = 0;
    int ArrowDir = -1;
    int PageCode = 0;
    int TrackPos = 0;
    int GrabOffset = 0;
    int ThumbDragFlag = 0;
    int TrackPressFlag = 0;
    int SteppedFlag = 0;
    platform::Timer ArrowTimer;
};
BookMarkFrmState& FrmState();

}  // namespace BookMarkFrm
