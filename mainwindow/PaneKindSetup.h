#pragma once
// The one place that knows every owner of a kind of pane: each entry of the
// program (the two editions, the developer tools, the tests' fixtures) calls
// RegisterPaneKinds before anything loads, lays out or draws a pane.

// Fills every row of the pane kinds (panes/PaneKinds.h) and the pane-set
// hooks: the text panes', the search's, the outline's and the phonetics'.
// Calling it again fills them afresh.
void RegisterPaneKinds();
