#include "search/FindBas.h"

#include "startup/StepLog.h"

FindBasState& FindBas() {
    static FindBasState state;
    return state;
}

void ResetFindBasForTests() { FindBas() = FindBasState(); }

void ClearFindRange() {
    FindBasState& s = FindBas();
    s.FromBook = s.FromChapter = s.ToBook = s.ToChapter = 0;
}

void ReleaseFindResult() {
    LogStep("ReleaseFindResult");
    FindBas().KeptFindHitCount = 0;
}

void RestoreWindowsAfterFind() { LogStep("RestoreWindowsAfterFind"); }
