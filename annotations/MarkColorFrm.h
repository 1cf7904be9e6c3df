#pragma once
// The mark palette (MarkColorFrm): a stand-in holding its open flag until the window is
// built (see PopUpStandIn.h).
#include "startup/PopUpStandIn.h"

DECLARE_POP_UP_STAND_IN(MarkColorFrm)

namespace MarkColorFrm {
// The palette's own apply of the current colour to the selection (it also
// reads its list of marks again). The palette window replaces this stand-in,
// which only logs the call.
void MarkHighLightContent();
}  // namespace MarkColorFrm
