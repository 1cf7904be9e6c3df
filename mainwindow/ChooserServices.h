#pragma once
// What the main window asks of the passage chooser while it is open: its
// testament range, the pane it sends to and the frames of its lists, which
// the main window's wheel and keys act on. Defined with the chooser's model
// (navigation/SelBibleBas.cpp).
#include <QRect>

// The first book of the chooser's testament range, and the display position
// it sends to.
int SelFirstBook();
int SelTargetWin();
// The chooser's lists (SelBibleFrm): the frame of list 1..4 in the chooser's
// client pixels, and the list its keys act on (2 books, 3 chapters, 4 verses).
QRect SelListFrame(int list);
int& SelFocusList();
