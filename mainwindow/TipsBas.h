#pragma once
// Tips of the day: the flags the start-up and the shutdown handle.
#include <QStringList>

struct TipsBasState {
    int LoadTipsFlag = -1;  // show the tips window at the main window's first activation
    int CurTipsId = 0;      // 0 until the tips loader reads "CurTipsId"
    int TipsLoaded = 0;     // -1 once the tip names were read in this run
    QStringList TipNames;
};

TipsBasState& TipsBas();
void ResetTipsBasForTests();

// Opens the tips window at the main window's first activation. Stand-in until
// the tips window exists: it shows nothing and, above all, leaves no invisible
// window loaded that would keep Esc from quitting.
void ShowTipsAtStart();
