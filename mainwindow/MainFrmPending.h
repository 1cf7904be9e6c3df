#pragma once
#include "navigation/OutLineBas.h"

#include <QRect>
#include <QString>
// Services of later areas that the main window calls by name; the chooser's
// are its own (navigation/SelBibleBas.cpp).

// The chooser (SelBibleBas): the first book of its testament range, and the
// display position it sends to.
int SelFirstBook();
int SelTargetWin();
// The chooser's lists (SelBibleFrm): the frame of list 1..4 in the chooser's
// client pixels, and the list its keys act on (2 books, 3 chapters, 4 verses).
QRect SelListFrame(int list);
int& SelFocusList();
