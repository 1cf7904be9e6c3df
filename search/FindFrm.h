#pragma once
// The search window (FindFrm): a stand-in holding its open flag until the window is
// built (see PopUpStandIn.h).
#include "startup/PopUpStandIn.h"

DECLARE_POP_UP_STAND_IN(FindFrm)

// The search window's part in range picking by the chooser. Until the window
// is built these stand in for it: the end being picked (its FindRange's
// PickerMode: 1 the start, 2 the end, 0 none), the repaint of a range box and
// the ticking or unticking of the scope items; each call is logged as a step.
namespace FindFrm {
int& PickerMode();
void ShowFromTo(int which);
void SetBibleZone();
void ClearBibleZone();
}  // namespace FindFrm
