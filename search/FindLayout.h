#pragma once
// The result tree laid out into the results pane ("SEARCH"): a head line, a
// line (or more) per shown node with its open or closed mark, and under every
// open book one block per verse with a bullet, the reference and the text with
// its hits highlighted.
//
// What callers may rely on:
//  - every line ever laid out for the current tree stays in FindView().LineMap;
//    opening a node lays out only what was never laid out, and the pane's Lines
//    are rebuilt from the map in tree order;
//  - a pane without a tree, or narrower than CellWidth + 3, shows no lines.
#include <QtGlobal>

// keep 0 starts afresh, -1 keeps what is laid out; the pane's top line becomes
// the first line of node topNode (clamped to the scroll range).
void LayoutResultTree(int slot, int keep, int topNode);
// The node whose lines hold the pane's top line (a verse line gives its book);
// 1 when none does.
int ResultNodeAtTopLine(int slot);
