#pragma once
// The text work behind TextOut and GetTextExtentPoint32 where a text holds
// more than left-to-right characters side by side: right-to-left letters
// (Hebrew, Arabic) and combining marks. Such a text is ordered by the Unicode
// bidirectional algorithm on a left-to-right line, as the Windows text calls
// order the string they are given, and each character with its marks, and
// each right-to-left word, is drawn in one face: the first face of the
// font's chain that has every character of it (a face that lacks a mark would
// draw it as an empty box, or away from its letter).
//
// Every other text keeps the plain path: its width is the sum of its
// characters' widths.
#include <QFont>
#include <QPainter>
#include <QString>

namespace platform::gditext {

// Whether `text` (Unicode) needs the ordered, face-matched path.
bool NeedsOrdering(const QString& text);

// Width in pixels of `text` drawn by DrawOrdered in `font`.
int OrderedWidth(const QFont& font, const QString& text);

// Draws `text` in `font` with the painter's pen, its baseline's left end at
// (x, baseline).
void DrawOrdered(QPainter& painter, const QFont& font, int x, int baseline, const QString& text);

}  // namespace platform::gditext
