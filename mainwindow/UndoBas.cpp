#include "mainwindow/UndoBas.h"

#include "startup/StepLog.h"

UndoBasState& UndoBas() {
    static UndoBasState state;
    return state;
}

void ResetUndoBasForTests() { UndoBas() = UndoBasState(); }

void ResetUndoRedo() {
    UndoBasState& s = UndoBas();
    s.UndoTop = -1;
    s.RedoTop = -1;
}

int PopUndo() {
    LogStep("PopUndo");
    UndoBasState& s = UndoBas();
    if (s.UndoTop < 0) return -1;
    return s.UndoTop--;
}
