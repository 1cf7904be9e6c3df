#pragma once
// The results pane: the take-over of the main window by a search's results,
// the pane's head with its selectors, the clicks inside the result tree, and
// the arrangement restored at exit.
//
// What callers may rely on:
//  - ShowFindResultWindow does nothing without kept hits, so a search without
//    hits leaves the results shown (or the reading view) untouched;
//  - while results are shown no view is recorded for undo: the top of the
//    undo stack stays the arrangement from before the first search;
//  - tags without "," or with a number outside the tree are ignored.
#include <QString>

// Shows the kept results in the pane at position 3: takes the panes over when
// no results are shown, else reloads and redraws that pane only.
void ShowFindResultWindow();
// The display position of the results pane: the shown pane of kind "SEARCH"
// (panes may have been exchanged while results show), else 3.
int FindResultPanePosition();
// Head, frame and text area of a results pane; the frame is painted.
void LayoutResultWindowHead(int slot);
// The tooltip of the hovered head item or arrow of a results pane.
QString GetResultSelectorText(int slot);
// A click on a node caption ("RESULTHEAD,<node>").
void ClickResultNode(int slot, const QString& tag);
// A click on the results pane's drop-down box: every book opened, or closed.
void ToggleAllResultNodes(int slot);
// A click on a verse reference ("FIND,<hit>"): pane 1 shows the verse.
void GotoFindVerse(int slot, const QString& tag);
// Fills the row of kind "SEARCH" of the pane kinds (panes/PaneKinds.h).
void RegisterResultPaneKind();
