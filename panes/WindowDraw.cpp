#include "panes/WindowDraw.h"

#include "startup/StepLog.h"

// Stand-in: the pane drawing replaces it; until then the pane shows its frame only.
void DrawWindowText(int position, bool refresh) {
    LogStep(QString("DrawWindowText %1 %2").arg(position).arg(refresh ? 1 : 0));
}
