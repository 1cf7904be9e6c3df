#pragma once
// Notes pinned to a place in the text: what the panes need of them.
#include <QtGlobal>

// Draws each note of the pane as an icon at its anchor character on MemDC
// (picture 564 for the pane's current note, 563 for the others) and stores
// each icon's hit rectangle (window pixels) in the pane's NoteRects. An icon
// is drawn only while its top lies between -16 and the bottom of the text area.
void DrawNoteIcons(qint32 xOrigin, qint32 yOrigin, int position);
