#pragma once
// The kept search results as the copy of the results pane reads them.
#include "panes/CopyBas.h"

// The report input of the results shown now.
FindReport KeptFindReport();
// The report of the search results shown, delivered by mode (CopyToClipboard,
// CopyToNotepad); nothing when no results are kept.
void CopySearchResult(int position, int mode);
