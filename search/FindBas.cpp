#include "search/FindBas.h"

#include "startup/StepLog.h"

FindBasState& FindBas() {
    static FindBasState state;
    return state;
}

void ResetFindBasForTests() { FindBas() = FindBasState(); }

void ReleaseFindResult() {
    LogStep("ReleaseFindResult");
    FindBasState& s = FindBas();
    s.KeptFindCondition.clear();
    s.KeptFindVersions = {FindVersion()};
    s.KeptFindVersionCount = 0;
    s.KeptFindHits = {FindHit()};
    s.KeptFindHitCount = 0;
}

// Stand-in until the results pane is built: it restores the arrangement held in CurSnapshot.
void RestoreWindowsAfterFind() { LogStep("RestoreWindowsAfterFind"); }

// Stand-in: the result pane's head layout replaces it.
void LayoutResultWindowHead(int position) { LogStep(QString("LayoutResultWindowHead %1").arg(position)); }

// Stand-in: the result tree layout replaces it; until then the pane is empty.
void LayoutResultTree(int position, int top, int node) {
    LogStep(QString("LayoutResultTree %1 %2 %3").arg(position).arg(top).arg(node));
}

// Stand-in: the result view's line map finds the node; the first node until then.
int ResultNodeAtTopLine(int) { return 1; }
