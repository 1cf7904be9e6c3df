#pragma once
#include "navigation/OutLineBas.h"

#include <QRect>
#include <QString>
// Stand-ins for services of the areas still being built (the chooser's state,
// and note placing). Each does the least its callers rely on; the module
// named beside it replaces it.

// The chooser (SelBibleBas): the first book of its testament range, and the
// display position it sends to.
int SelFirstBook();
int SelTargetWin();
// The notes (NotePadBas): an empty note at the character under the point.
void AddNote(int position, float x, float y);
// The chooser's lists (SelBibleFrm): the frame of list 1..4 in the chooser's
// client pixels, and the list its keys act on (2 books, 3 chapters, 4 verses).
QRect SelListFrame(int list);
int& SelFocusList();
