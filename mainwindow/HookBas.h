#pragma once
// The mouse-wheel hook of the main window and the chooser: its shared state.

struct HookBasState {
    int WheelWin = -1;  // display position of the pane under the last wheel notch; -1 none
};

HookBasState& HookBas();
void ResetHookBasForTests();
