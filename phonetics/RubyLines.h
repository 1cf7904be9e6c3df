#pragma once
// Breaking a row of ruby cells into pairs of display lines: the phonetic line
// (each cell's phonetic text centred over the cell) and the character line
// below it (the cell's runs centred in the same cell). A cell never splits.
#include "panes/WindowBas.h"

// Lays out the cells FirstCell..LastCell of a row of the pane at CurDrawWin
// from ParseBas().CurX on the open line; on return the row's last character
// line is closed. A row without cells adds nothing.
void BreakPinyinLine(qint32 row);

// The same on a given pane record and text width (what BreakPinyinLine does
// for the pane at CurDrawWin).
void BreakPinyinLineOf(WindowRec& r, qint32 row, int textWidth);

// Appends the words of a cell's runs, the cell starting at x; sets CharWord
// and LastCharWord (0 for a cell without characters).
void PlacePinyinSyllable(WindowRec& r, qint32 cell, int x);
