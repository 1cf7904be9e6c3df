#pragma once
// The notes navigator (SelNotePadFrm): a small skinned tool window with a
// delete button and a strip "n / total" over the notes list (NoteList.h):
// previous and next arrows (wrapping round), a number box that takes a typed
// number (Enter goes to it; numbers beyond the list go to its first or last
// note) and the total. Moving to a note shows it in a pane; the delete button
// deletes the note whose number the box shows as the current one, asking
// nothing; with another number typed it first goes to that note.
//
// What callers may rely on:
//  - Show loads the window when it is not loaded (the list is read afresh;
//    BusyFlag is -1 from the load to the first activation) and shows it;
//    IsLoaded is true exactly from load to unload (the main window's note
//    placing reads it); Esc in the main window only hides it;
//  - its unload erases the list and, unless the note editor is open, leaves
//    no pane with a current note;
//  - ResetNotePad shows the list's new count and current number.
#include <QtGlobal>

namespace platform {
class SkinForm;
class TextBox;
}  // namespace platform

namespace SelNotePadFrm {

void Show();
void Hide();
void Refresh();
void Unload();
bool IsLoaded();
bool IsShown();
// Forgets where the window was (at maximise and restore): the next opening
// places it beside the main window's toolbar button 19 again.
void ForgetPlace();
void ResetNotePad();

// The open flag (-1 from load to unload) and the window's place for the run,
// in twips; both 0 until it is first placed.
struct NavigatorPlace {
    int SelNotePadFrmOpen = 0;
    qint32 SelNotePadFrmLeft = 0;
    qint32 SelNotePadFrmTop = 0;
};
NavigatorPlace& Place();

// The host and the number box while loaded (tests drive them); nullptr otherwise.
platform::SkinForm* Form();
platform::TextBox* Text1();

// Button rectangles while loaded (client pixels): 1 close, 2 delete, 3
// previous, 4 next; and how many are active (1 while the list is empty).
struct NavigatorButtons {
    int left = 0, top = 0, right = 0, bottom = 0;
};
NavigatorButtons ButtonRect(int button);
int ButtonCount();

}  // namespace SelNotePadFrm
