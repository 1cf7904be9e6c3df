#pragma once
// The text selection of the main window as a range text, and back.
#include "panes/WindowBas.h"

// The selection as a RangeText; "" when it holds nothing.
QString SelectionToRange(const TextSelection& selection);
// Rebuilds CurSelection's lines and extents from its RangeText.
void UpdateSelectionFromRange();
