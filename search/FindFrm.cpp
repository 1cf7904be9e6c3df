#include "search/FindFrm.h"

DEFINE_POP_UP_STAND_IN(FindFrm)

#include "startup/StepLog.h"

namespace FindFrm {

// The search window repaints the range box.
void ShowFromTo(int which) { LogStep(QString("FindFrm.ShowFromTo %1").arg(which)); }
// The search window ticks every scope item when neither end is set.
void SetBibleZone() { LogStep("FindFrm.SetBibleZone"); }
// The search window unticks every scope item.
void ClearBibleZone() { LogStep("FindFrm.ClearBibleZone"); }

}  // namespace FindFrm
