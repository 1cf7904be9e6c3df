#pragma once
// Drawing a pane: its colour marks, text by tags, hot spots, note icons and
// scroll bar onto MemDC, then onto the main window's image.

// Draws the pane at a display position; `refresh` also repaints the screen.
void DrawWindowText(int position, bool refresh);
