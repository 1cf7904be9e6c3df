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

// The hot spot of the pane's last drawing under the window point (x, y): its
// index in HotSpots (1-based), or 0 when none. A point counts as inside only
// strictly between the edges (X1 < x < X2 and Y1 < y < Y2), so a point on an
// edge shared by two neighbours belongs to neither; where spots overlap, the
// first drawn wins.
int HotSpotAt(int position, int x, int y);
