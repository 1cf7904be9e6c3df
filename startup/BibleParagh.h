#pragma once
// The paragraph layout of a chapter: section headings as rows of their own,
// each paragraph one row with its verse numbers set into the text, and the
// translation between verses and display lines in such a pane.
#include <QtGlobal>

// Loads the chapter of the pane at CurDrawWin by paragraph and lays it out.
// The caller opened the database and TagRs. A verse that the paragraph table
// names but the verse table lacks is skipped; the rest shows.
void LoadChapterParagraphs();
// Whether the paragraph layout shows verse 1 of the chapter as a psalm heading
// (the "cunp" texts): a part of verse 1 from its start shows without its
// number, and the first later part of it shows the number.
bool IsPsalmHeadingChapter(const QString& versionId, int volume, int chapter);
// The display line at which a verse is shown (a verse opening a paragraph
// shows with its section heading); 1 when no paragraph holds it.
int GetLineOfVerseParagh(int position, int verse);
// The verse shown at the pane's top line; at least 1.
int GetTopVerseParagh(int position);
