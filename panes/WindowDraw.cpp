#include "panes/WindowDraw.h"

// Drawing of a pane's text replaces this.
void DrawWindowText(int, bool) {}
