#include "panes/TextSelection.h"

// Stand-in: the text selection replaces it; until then the stored range is kept.
QString SelectionToRange(const TextSelection& selection) { return selection.RangeText; }

// Stand-in: the text selection replaces it (nothing is selected on screen yet).
void UpdateSelectionFromRange() {}
