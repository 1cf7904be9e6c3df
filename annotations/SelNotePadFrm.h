#pragma once
// The notes navigator (SelNotePadFrm): a stand-in holding its open flag until the window is
// built (see PopUpStandIn.h).
#include "startup/PopUpStandIn.h"

DECLARE_POP_UP_STAND_IN(SelNotePadFrm)

namespace SelNotePadFrm {
// Shows the list's new count and current number after the list changed.
void ResetNotePad();
}  // namespace SelNotePadFrm
