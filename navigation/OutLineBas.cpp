#include "navigation/OutLineBas.h"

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
}

void EraseOutLine() {
    LogStep("EraseOutLine");
    OutLineBas().OutLineItems.clear();
}

bool IsInSameOutLineItem(qint32 /*line1*/, qint32 /*line2*/) { return false; }
