#pragma once
// The kept search results as the copy of the results pane reads them.
#include "panes/CopyBas.h"

// The report input of the results shown now.
FindReport KeptFindReport();
