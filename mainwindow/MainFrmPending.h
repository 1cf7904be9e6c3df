#pragma once
#include "navigation/OutLineBas.h"

#include <QRect>
#include <QString>
// Stand-ins for services of the areas still being built (the chooser's state,
// note placing, the pane menu and the hover timer). Each does the least its callers rely on;
// the module named beside it replaces it.

// The chooser (SelBibleBas): the first book of its testament range, and the
// display position it sends to.
int SelFirstBook();
int SelTargetWin();
// The notes (NotePadBas): an empty note at the character under the point.
void AddNote(int position, float x, float y);
// The pane menu: opened at the release (mode 0 pane menu, 1 note menu).
void PopupRightMenu(int position, int mode);
// The delayed hover: whether the tooltip box shows, and one run of the hover
// timer's handler (refreshes the tooltip).
bool PictHelpVisible();
void ScrollTimerTick();
// The chooser's lists (SelBibleFrm): the frame of list 1..4 in the chooser's
// client pixels, and the list its keys act on (2 books, 3 chapters, 4 verses).
QRect SelListFrame(int list);
int& SelFocusList();

// The delayed hover: arms the main window's one delay in `state` (10 the
// commentary pop-up, 30 the tooltip) after `ms`, disarms it while it is in
// `state`, and hides the tooltip box. Until the delayed actions come they only
// record the arming in the hover state.
void ArmScrollTimer(int state, int ms);
void DisarmScrollTimer(int state);
void HidePictHelp();
