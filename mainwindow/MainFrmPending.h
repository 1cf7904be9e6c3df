#pragma once
#include "navigation/OutLineBas.h"

#include <QRect>
#include <QString>
// Services of later areas that the main window calls by name. The chooser's
// are its own (navigation/SelBibleBas.cpp); placing a note is still a
// stand-in that places nothing until the notes are built.

// The chooser (SelBibleBas): the first book of its testament range, and the
// display position it sends to.
int SelFirstBook();
int SelTargetWin();
// The notes (NotePadBas): a note at the character under the point. For now
// a stand-in (MainFrmPending.cpp) that places no note.
void AddNote(int position, float x, float y);
// The chooser's lists (SelBibleFrm): the frame of list 1..4 in the chooser's
// client pixels, and the list its keys act on (2 books, 3 chapters, 4 verses).
QRect SelListFrame(int list);
int& SelFocusList();
