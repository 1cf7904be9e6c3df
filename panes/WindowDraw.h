#pragma once
// Drawing a pane's text, marks, hot spots and chrome onto the main window.

// Draws the pane at a display position; refresh: repaint the window after.
void DrawWindowText(int position, bool refresh);
