#pragma once
// Wrapping of the result tree's captions and verse texts into the results
// pane's words and the results' line map (FindView().LineMap), from CurX, in
// the pane at CurDrawWin: Chinese text breaks between characters, other text
// between words.
//
// What callers may rely on:
//  - the caller has opened the line map's last entry; each routine ends by
//    setting its LastWord to the pane's WordCount;
//  - wrapping always ends: a piece that fits on no line (a character wider
//    than the text area, a word with nothing to carry) is placed on a line of
//    its own;
//  - any number of marks and runs is taken; commentary marks ("C...") and
//    items short of a comma are ignored, negative numbers count as 0;
//  - a face is selected in MemDC only when it differs from MemDCFont.
#include <QString>

// Verse text with its TagMarkText marks (start,length,code items joined by "|").
void LayoutChineseResultText(int slot, const QString& text, const QString& marks);
void LayoutEnglishResultText(int slot, const QString& text, const QString& marks);
// A node caption in the face selected in MemDC, every piece with `tags`.
void LayoutChineseResultCaption(int slot, const QString& caption, const QString& tags);
void LayoutEnglishResultCaption(int slot, const QString& caption, const QString& tags);
// Takes the trailing word back off the current line of the pane at CurDrawWin,
// as far back as its last run of one style; "" when no text stands before it
// on the line (the line is then unchanged).
QString BreakEnglishLine();
