#include "navigation/CommentBas.h"

#include "startup/StepLog.h"

CommentBasState& CommentBas() {
    static CommentBasState state;
    return state;
}

void ResetCommentBasForTests() { CommentBas() = CommentBasState(); }

void ReleaseCommentRes() {
    LogStep("ReleaseCommentRes");
    CommentBas().CommentResMade = 0;
}
