#pragma once
// The mouse wheel of the main window and the chooser. The window host turns
// every 120 units of wheel delta (a high-resolution wheel or a touchpad
// accumulates) into one Up or Down key press on the same window; the hook
// records what lies under the pointer just before that key goes out: over
// the main window the pane (WheelWin), over the chooser the list its keys act
// on. A notch gives one key press whatever the size of its delta; a delta of
// 0 gives Down. Points are the window's client pixels, so a window on a
// monitor left of or above the primary one is handled like any other.
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

namespace platform { class SkinForm; }

struct HookBasState {
    int WheelWin = -1;  // display position of the pane under the last wheel notch; -1 none
    QPointer<QWidget> MainHwnd;  // the hooked main window
    QPointer<QWidget> SelHwnd;   // the hooked chooser
};

HookBasState& HookBas();
void ResetHookBasForTests();

// Hooks a window: each wheel notch records what lies under the pointer before
// its key press. The window's load names it first (MainHwnd or SelHwnd).
void HookWindow(platform::SkinForm* window);
// Puts the window's wheel handling back to plain key presses.
void UnhookWindow(platform::SkinForm* window);
// What a notch at client point (x, y) of `window` records before its key.
void WheelWindowProc(QWidget* window, int x, int y, int delta);
// The first pane (FirstWin..WinCount) whose rectangle holds the point
// strictly; -1 when none does.
int PaneUnderPoint(int x, int y);
// The first of the chooser's lists 2..4 whose frame holds the point
// strictly; `current` when none does (the version list 1 is never chosen).
int ListUnderPoint(const std::array<QRect, 5>& lists, int x, int y, int current);
