#include "annotations/SelNotePadFrm.h"

DEFINE_POP_UP_STAND_IN(SelNotePadFrm)

namespace SelNotePadFrm {
void ResetNotePad() { LogStep("SelNotePadFrm.ResetNotePad"); }
}  // namespace SelNotePadFrm
