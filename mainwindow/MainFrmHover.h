#pragma once
// The main window's mouse move when no drag frame or selection drag runs:
// the hover marks of the panes, their highlights, the pointer, and the text
// and thumb drags. Internal to mainwindow/ (and its tests).
#include <QString>

namespace MainFrm {

// What the hover keeps from one move to the next. `HoverWin` names the pane
// holding the marks (valid when FirstWin <= HoverWin <= WinCount).
struct HoverState {
    int HoverWin = 0;
    int HoverCommentWin = 0;   // pane under the pointer at the last move
    int HoverCommentSpot = 0;  // commentary marker under the pointer, 0 none
    int ScrollTimerState = 0;  // what the delay does when it fires: 10, 20, 30
    int ScrollTimerDelay = 0;  // ms asked at the last arming
    int ScrollTimerArmings = 0;  // armings so far (each move over an owner re-arms)
    bool ScrollTimerArmed = false;
};
HoverState& Hover();

// The move over the window's surface with no frame or selection drag held:
// carries a text or thumb drag, else hit-tests the panes and sets the marks,
// the highlights and the pointer. Returns at once while the program is busy.
void FormMouseMoveHover(int x, int y);

}  // namespace MainFrm
