#include "mainwindow/TipsBas.h"

TipsBasState& TipsBas() {
    static TipsBasState state;
    return state;
}

void ResetTipsBasForTests() { TipsBas() = TipsBasState(); }

void ShowTipsAtStart() {}
