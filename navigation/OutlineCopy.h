#pragma once
// The loaded outline as the copy of the outline pane reads it.
#include "panes/CopyBas.h"

#include <vector>

// The items of the outline now loaded, in display order (0-based).
std::vector<OutlineCopyItem> OutlineItemsForCopy();
