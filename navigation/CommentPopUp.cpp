#include "navigation/CommentPopUp.h"

#include "navigation/CommentFrm.h"

CommentPopUpState& CommentPopUp() {
    static CommentPopUpState state;
    return state;
}

void ResetCommentPopUpForTests() { CommentPopUp() = CommentPopUpState(); }

// The window under the pointer is the pop-up or its open menu; a test may
// also say the pointer is there.
bool PointerOverCommentPopUp() { return CommentPopUp().StandInPointerOver || CommentFrm::PointerOverPopUp(); }
