#include "annotations/MarkColorFrm.h"

DEFINE_POP_UP_STAND_IN(MarkColorFrm)

namespace MarkColorFrm {
// Stand-in: the palette window brings the apply with its list refresh.
void MarkHighLightContent() { LogStep("MarkColorFrm.MarkHighLightContent"); }
}  // namespace MarkColorFrm
