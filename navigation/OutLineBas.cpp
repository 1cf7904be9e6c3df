#include "navigation/OutLineBas.h"

#include "panes/WindowBas.h"
#include "startup/StepLog.h"

OutLineBasState& OutLineBas() {
    static OutLineBasState state;
    return state;
}

void ResetOutLineBasForTests() { OutLineBas() = OutLineBasState(); }

void InitOutLineVar() {
    OutLineBasState& s = OutLineBas();
    s.OutLineRate = 0.25;
    s.OutLineVisible = 0;
    s.OutLineShown = 0;
    // Record 0 is the outline pane for the whole run.
    WindowBas().WinRec[0].Nature = "OUTLINE";
}

void EraseOutLine() {
    LogStep("EraseOutLine");
    OutLineBas().OutLineItems.clear();
}

// Stand-in: the outline pane's frame layout replaces it.
void InitOutLineWindow(int position) { LogStep(QString("InitOutLineWindow %1").arg(position)); }

// Stand-in: the outline loader replaces it; until then the outline pane is empty.
void LoadOutLine(int position) { LogStep(QString("LoadOutLine %1").arg(position)); }
