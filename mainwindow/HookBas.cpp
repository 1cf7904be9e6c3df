/*
 * Notes what the pointer is over at each wheel notch. HookWindow ties the window's notch callback
 * to WheelWindowProc, which tells the windows apart by HookBasState and stores a pane or a list.
 */
#include "mainwindow/HookBas.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/ChooserServices.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"

HookBasState& HookBas() {
    static HookBasState state;
    return state;
}

void ResetHookBasForTests() { HookBas() = HookBasState(); }

void HookWindow(platform::SkinForm* window) {
    if (!window) return;
    window->onWheelNotch = [window](int x, int y, int delta) { WheelWindowProc(window, x, y, delta); };
}

void UnhookWindow(platform::SkinForm* window) {
    if (window) window->onWheelNotch = nullptr;
}

int PaneUnderPoint(int x, int y) {
    const WindowBasState& w = WindowBas();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        const WindowRec& r = PaneAt(k);
        // Edges are excluded, so a point on a splitter belongs to no pane.
        if (r.Left < x && x < r.Left + r.Width && r.Top < y && y < r.Top + r.Height) return k;
    }
    return -1;
}

int ListUnderPoint(const std::array<QRect, 5>& lists, int x, int y, int current) {
    for (int i = 2; i <= 4; ++i) {
        const QRect& f = lists[size_t(i)];
        if (f.isEmpty()) continue;
        if (f.left() < x && x < f.left() + f.width() && f.top() < y && y < f.top() + f.height()) return i;
    }
    return current;
}

void WheelWindowProc(QWidget* window, int x, int y, int) {
    HookBasState& h = HookBas();
    // The null test matters: an unset MainHwnd would equal a null window.
    if (window && window == h.MainHwnd) {
        const int pane = PaneUnderPoint(x, y);
        // Over a gap the last pane found stays in WheelWin.
        if (pane >= 0) h.WheelWin = pane;
    } else if (window && window == h.SelHwnd) {
        std::array<QRect, 5> lists;
        // Slot 0 stays empty because lists count from 1.
        for (int i = 1; i <= 4; ++i) lists[size_t(i)] = SelListFrame(i);
        SelFocusList() = ListUnderPoint(lists, x, y, SelFocusList());
    }
}
