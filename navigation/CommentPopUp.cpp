#include "navigation/CommentPopUp.h"

CommentPopUpState& CommentPopUp() {
    static CommentPopUpState state;
    return state;
}

void ResetCommentPopUpForTests() { CommentPopUp() = CommentPopUpState(); }

// Stand-in: the pop-up and its menu replace it by comparing their windows with
// the window under the pointer; until then it answers what it was told.
bool PointerOverCommentPopUp() { return CommentPopUp().StandInPointerOver; }
