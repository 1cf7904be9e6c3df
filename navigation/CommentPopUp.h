#pragma once
// What the main window's timers read of the commentary pop-up and its menu.
class QWidget;

struct CommentPopUpState {
    int CommentDragging = 0;    // -1 while the pop-up is dragged
    int CommentLeaveCount = 0;  // consecutive leave-check ticks away from it
    int NotepadSent = 0;        // -1 just after its text went to the text viewer
    bool StandInPointerOver = false;  // where the stand-in pop-up says the pointer is
};
CommentPopUpState& CommentPopUp();
void ResetCommentPopUpForTests();

// Whether the pointer is over the pop-up, or over its menu while that is loaded.
bool PointerOverCommentPopUp();
