#pragma once
// Undo and redo of view states: the stacks' start and release.

#include <QList>

struct UndoSnapshot {
    int WinCount = 0;
};

struct UndoBasState {
    int UndoTop = -1;
    int RedoTop = -1;
    QList<UndoSnapshot> UndoStack;
    QList<UndoSnapshot> RedoStack;
    UndoSnapshot CurSnapshot;
};

UndoBasState& UndoBas();
void ResetUndoBasForTests();

// Empties both stacks.
void ResetUndoRedo();
// The index of the newest undo snapshot, removed from the stack; -1 when empty.
int PopUndo();
