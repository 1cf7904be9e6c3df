/*
 * Holds the search's one shared state, built on first use, and clears it together with the result
 * tree and view.
 */
#include "search/FindBas.h"

#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/StepLog.h"

FindBasState& FindBas() {
    static FindBasState state;
    return state;
}

void ResetFindBasForTests() {
    FindBas() = FindBasState();
    ResetFindTreeForTests();
    ResetFindViewForTests();
}

void ReleaseFindResult() {
    LogStep("ReleaseFindResult");
    FindBasState& s = FindBas();
    s.KeptFindCondition.clear();
    // Not clear(): the blank entry 0 must stay, since kept versions and hits count from 1.
    s.KeptFindVersions = {FindVersion()};
    s.KeptFindVersionCount = 0;
    s.KeptFindHits = {FindHit()};
    s.KeptFindHitCount = 0;
    ReleaseFindTree();
    ReleaseFindView();
}
