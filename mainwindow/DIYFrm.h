#pragma once
// The colour tool (DIYFrm): a stand-in holding its open flag until the window is
// built (see PopUpStandIn.h).
#include "startup/PopUpStandIn.h"

DECLARE_POP_UP_STAND_IN(DIYFrm)

namespace DIYFrm {
// Loads the active pane's text or background colour into the colour tool.
void SetCurColor();
}
