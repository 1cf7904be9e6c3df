#pragma once
// The search window (FindFrm): a stand-in holding its open flag until the window is
// built (see PopUpStandIn.h).
#include "startup/PopUpStandIn.h"

DECLARE_POP_UP_STAND_IN(FindFrm)

// The search window's part in range picking by the chooser. Until the window
// is built these stand in for it: the repaint of a range box and the ticking
// or unticking of the scope items; each call is logged as a step.
namespace FindFrm {
void ShowFromTo(int which);
void SetBibleZone();
void ClearBibleZone();
}  // namespace FindFrm
