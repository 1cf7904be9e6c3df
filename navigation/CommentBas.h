#pragma once
// The commentary pop-up's drawing resources, made on its first use.

struct CommentBasState {
    int CommentResMade = 0;  // -1 once its colours, brush and fonts exist
};

CommentBasState& CommentBas();
void ResetCommentBasForTests();

// Deletes the pop-up's brush and fonts when they were made.
void ReleaseCommentRes();
