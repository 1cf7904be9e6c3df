#include "annotations/BookMarkBas.h"

#include "startup/StepLog.h"

BookMarkBasState& BookMarkBas() {
    static BookMarkBasState state;
    return state;
}

void ResetBookMarkBasForTests() { BookMarkBas() = BookMarkBasState(); }

void FreeBookMark() {
    LogStep("FreeBookMark");
    BookMarkBas().BookMarkNames.clear();
}
