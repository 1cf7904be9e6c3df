#pragma once
// Drawing a pane's text: the laid-out lines of the page with their styles,
// colour marks and the selection band behind them, underlines, raised
// commentary markers, outline and result-tree pictures, note icons and the
// verse pointer, composed on MemDC and copied onto the main window in one
// piece. Every drawing rebuilds the pane's hot spots from nothing, so they
// always describe what the pane shows now.

// Draws the pane at a display position. refresh: repaint the main window at
// once; callers that draw several panes pass false and repaint once.
void DrawWindowText(int position, bool refresh);
