#pragma once
// Helpers shared by the main window's mouse and scrolling modules. Internal to
// mainwindow/.
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

namespace MainFrm {

// Strict hit tests: left < x < right and top < y < bottom.
inline bool Inside(const platform::RECT& r, int x, int y) {
    return r.left < x && x < r.right && r.top < y && y < r.bottom;
}
inline bool Inside(const ShortRect& r, int x, int y) {
    return r.X < x && x < r.X + r.W && r.Y < y && y < r.Y + r.H;
}

// A line where a verse begins: one of its words carries "VERSE" in its tags.
bool IsVerseLine(const WindowRec& r, qint32 line);
// The empty line between paragraphs: one word with neither text nor tags.
bool IsBlankLine(const WindowRec& r, qint32 line);
// The first display position whose pane rectangle holds the point strictly;
// FirstWin - 1 when none does.
int PaneAtPoint(int x, int y);
// The note whose icon holds the point in the text of the pane at `position`
// (its index among the pane's notes); 0 when none does.
int NoteIconAt(int position, int x, int y);

}  // namespace MainFrm
