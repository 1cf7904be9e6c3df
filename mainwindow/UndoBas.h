#pragma once
// Undo and redo of views: the view snapshots, their two stacks and the text
// form of a pane's exact top line.
//
// What callers may rely on:
//  - PushUndo records the view (every shown text pane's kind, version,
//    passage, font, layout flags, lock and exact top line, the order maps,
//    split ratios and active pane) before a change; it records nothing while
//    search results are shown and never empties the redo stack;
//  - PopUndo/PopRedo return the index of the popped entry, which stays
//    readable in the stack until the next push; -1 on an empty stack;
//  - a stack holds at most kMaxSnapshots entries: a push onto a full stack
//    drops the oldest entry, so the stack neither overflows nor grows
//    without bound;
//  - a RowPosition ("row:offset") names a character, so it finds the same
//    top line again after the pane was laid out at another width.
#include <QString>

#include <array>
#include <deque>

// The saved state of one pane record.
struct WinSnapshot {
    int WinClosed = 0;
    int WinId = 0;
    QString Code;       // PositionText, refreshed from the top verse
    QString Nature;
    int Version = 0;
    int Volume = 0;
    int Chapter = 0;
    int Verse = 0;
    int LockFlag = 0;
    int Inited = 0;
    QString FontName;
    qint32 FontSize = 0;
    int ParaghFlag = 0;
    int CommentFlag = 0;
    QString TopPosition;  // RowPosition of the top line
};

// One view.
struct UndoSnapshot {
    int WinCount = 0;
    std::array<int, 5> WinSlot{};    // entries 1..4
    std::array<int, 5> WinRecIdx{};  // entries 1..4
    double WinRate1 = 0;
    double WinRate2 = 0;
    int ActiveWin = 0;
    std::array<WinSnapshot, 5> Wins;  // by record; only the shown text panes
};

// Snapshots a stack holds at most (the 16-bit top of 32,767).
constexpr int kMaxSnapshots = 32768;

struct UndoBasState {
    int UndoTop = -1;
    int RedoTop = -1;
    std::deque<UndoSnapshot> UndoStack;
    std::deque<UndoSnapshot> RedoStack;
    UndoSnapshot CurSnapshot;  // the view being restored
};

UndoBasState& UndoBas();
void ResetUndoBasForTests();

// Empties both stacks.
void ResetUndoRedo();
// Records the present view on the undo stack (nothing while search results
// are shown); the undo button is enabled when the stack was empty.
void PushUndo();
// The same on the redo stack, whatever is shown.
void PushRedo();
// The index of the newest snapshot, taken off the stack; -1 when empty. The
// button is disabled when the stack becomes empty.
int PopUndo();
int PopRedo();
// The RowPosition of the pane's top line; "" when no row holds it.
QString GetTopPosition(int position);
// The display line that the pane's TopPosition names: the first line of the
// row on which the characters before it are passed; the row's first line
// when the offset lies beyond the row; 1 when the text cannot be read.
qint32 GetLineFromPosition(int position);
// The snapshot of the present view (what PushUndo records).
UndoSnapshot CaptureView();
