#include <QString>

#include "mainwindow/MainFrmPending.h"
#include "panes/WindowBas.h"

// The notes replace this; no note is placed yet.
void AddNote(int, float, float) {}

// The pane menu replaces this.
void PopupRightMenu(int, int) {}

// The delayed hover replaces these; no tooltip is shown yet.
bool PictHelpVisible() { return false; }
void ScrollTimerTick() {}

#include "mainwindow/MainFrmHover.h"

// The delayed actions replace these: nothing fires yet, the arming is kept.
void ArmScrollTimer(int state, int ms) {
    MainFrm::HoverState& h = MainFrm::Hover();
    h.ScrollTimerState = state;
    h.ScrollTimerDelay = ms;
    h.ScrollTimerArmed = true;
    ++h.ScrollTimerArmings;
}
void DisarmScrollTimer(int state) {
    if (MainFrm::Hover().ScrollTimerState == state) MainFrm::Hover().ScrollTimerArmed = false;
}
void HidePictHelp() {}
