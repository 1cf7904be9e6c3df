#pragma once
#include "navigation/OutLineBas.h"

#include <QRect>
#include <QString>
// Stand-ins for services of the areas still being built (the chooser's state,
// the search-result commands and note placing). Each does the least its
// callers rely on; the module named beside it replaces it.

// The chooser (SelBibleBas): the first book of its testament range, and the
// display position it sends to.
int SelFirstBook();
int SelTargetWin();
// The search results (FindBas): the results pane's click commands and tree.
void ClickResultNode(int position, const QString& tag);
void GotoFindVerse(int position, const QString& tag);
void ToggleAllResultNodes(int position);
void BuildResultTree();
void ShowFindResultWindow();
// The results pane's title tooltip: what its selector shows.
QString GetResultSelectorText(int position);
// The notes (NotePadBas): an empty note at the character under the point.
void AddNote(int position, float x, float y);
// The chooser's lists (SelBibleFrm): the frame of list 1..4 in the chooser's
// client pixels, and the list its keys act on (2 books, 3 chapters, 4 verses).
QRect SelListFrame(int list);
int& SelFocusList();
// The search results' view (FindView, KeptFindVersions) that the results
// pane's title items and arrows step.
int& FindCurVersion();
int FindHitVersionCount();
int& FindCurTarget();      // of the version shown
int FindHitTargetCount();  // of the version shown
int& FindTestamentFilter();
int& FindCountMode();
