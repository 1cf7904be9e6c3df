#pragma once
// The mark palette (MarkColorFrm): a stand-in holding its open flag until the window is
// built (see PopUpStandIn.h).
#include "startup/PopUpStandIn.h"

DECLARE_POP_UP_STAND_IN(MarkColorFrm)
