#pragma once
// The ruby cells of a "PINYIN" or "ZHUYIN" pane: each row's phonetic text cut
// into cells (a pinyin word or zhuyin syllable, a sign, a blank, a verse
// number), each given the characters of the row it stands over, with their
// style runs, and measured.
#include "panes/WindowBas.h"

#include <vector>

// Whether the phonetic font is in use (installed, and of its own face).
bool HasPhoneticFont();
// The text a pinyin pane shows for tone-numbered pinyin: the phonetic font's
// glyph text, or without that font the tone marks as Unicode writes them.
QString PinyinShown(const QString& syllables);

// First pass over a row's phonetic text: the cells with their Syllables,
// IsSign and CellTag. In a zhuyin pane a word becomes one cell per syllable,
// with a blank sign cell between two syllables. An unclosed "<ver>" takes the
// rest of the text as its label.
std::vector<PinyinCellRec> CutPhoneticText(const QString& phonetic, bool zhuyin);

// Appends the cells of one row of the pane (FirstCell set by the caller to
// CellCount + 1) and sets the row's LastCell. Characters of the row that no
// phonetic text covers get cells of their own (one per character, no phonetic
// text), so that they still show.
void BuildPinyinCell(WindowRec& r, qint32 row);

// Builds and measures the cells of every row of the pane at a display position
// (a zhuyin pane needs the zhuyin table open).
void MeasurePinyinCell(int position);
