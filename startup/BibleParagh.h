#pragma once
// The paragraph layout of a chapter: section headings as rows of their own,
// each paragraph one row with its verse numbers set into the text, and the
// translation between verses and display lines in such a pane.
#include <QtGlobal>

// Loads the chapter of the pane at CurDrawWin by paragraph and lays it out.
// The caller opened the database and TagRs. A verse that the paragraph table
// names but the verse table lacks is skipped; the rest shows.
void LoadChapterParagraphs();
// The display line at which a verse is shown (a verse opening a paragraph
// shows with its section heading); 1 when no paragraph holds it.
int GetLineOfVerseParagh(int position, int verse);
// The verse shown at the pane's top line; at least 1.
int GetTopVerseParagh(int position);
