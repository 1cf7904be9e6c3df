#pragma once
// The text selection of the main window (CurSelection in WindowBas): the hit
// test that starts a drag, the update that follows the mouse, the selected
// part of one display line, and the range text that carries a selection
// across a new layout of its pane.
//
// What callers may rely on:
//  - coordinates are pixels relative to the pane's text area; lines index the
//    pane's Lines (1-based, 0 none), rows its Rows (1-based);
//  - every offset and length of a TextPos / RangeText counts characters as
//    CharCount does (a GBK byte pair once in Palvo);
//  - a pane without laid-out lines never hits and never changes a selection;
//  - a range text that does not fit the pane's rows (damaged, or made for
//    other text) converts to the empty selection, never to out-of-range lines.
#include "panes/WindowBas.h"

#include <QString>

// The last left-press point over a pane's text, relative to its text area.
struct MousePoint {
    qint32 X = 0;
    qint32 Y = 0;
};
MousePoint& MousePos();

// The line of the pane under MousePos, or -1.
int HitTestTextLine(int position);
// Recomputes CurLine and the four extents of CurSelection for the current
// point (the caller stores CurX/CurY first; y decides the line) and redraws
// the selection's pane.
void UpdateDragSelection(float x, float y);
// x of the point after the first `count` characters of a word of the pane.
int GetWordCharPosX(int position, int word, int count);
// Modes of GetLineSelectText.
constexpr int kSelectTextMode = -1;
constexpr int kSelectSpanMode = 0;
// The part of a line of CurSelection's pane between fromX and toX: its text
// (text mode, -1) or its place in the line's row as "offset-length" (span mode).
QString GetLineSelectText(int line, qint32 fromX, qint32 toX, int mode);
// Whether line2 belongs to the same row as line1 (the same result node in a
// "SEARCH" pane).
bool IsSameVerseEntry(int position, int line1, int line2);
// The selection as a RangeText; "" when it holds nothing.
QString SelectionToRange(const TextSelection& selection);
// The range text placed in the present layout of the pane: AnchorLine,
// CurLine and the four extents; every other field 0 or empty.
TextSelection RangeToSelection(int position, const QString& range);
// Characters of a row as its laid-out words hold them (the count a TextPos
// offset uses); 0 for a row that is not laid out on the pane's lines.
qint64 RowCharCount(const WindowRec& r, int row);
// Rebuilds CurSelection's lines and extents from its RangeText.
void UpdateSelectionFromRange();
