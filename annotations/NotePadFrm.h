#pragma once
// The note editor (NotePadFrm): a small pop-up beside a note's icon with a
// yellow title strip (close box, the note's creation date and time), the
// note's text, and a grip in the bottom right corner. The title strip moves
// it, the grip resizes it (width 50 to 350, height 50 to 300 pixels), always
// by an outline that follows the mouse until the release. There is no save
// and no cancel: an unload with a valid reference stores the text (line
// breaks kept, the empty text too) into the note the reference names
// (NotePadBas.h) when the user changed it, and the pane's current note is
// cleared when it was that note (not when OpenOnNote opens the editor on that
// same note again). A store refused for a cause the user was told how to
// mend (a full disk) keeps the editor open with its text, on its note, until
// a later close stores it, whatever closes it (its close box, Esc, the window
// manager's close, a quit the user asks for: that quit is abandoned), unless
// the user gives the text up in that box (its default keeps it): nothing
// typed is lost unasked. Only an end that cannot wait (ExitBas.h
// QuitCannotWait) closes it then, its text kept elsewhere (NotePadBas.h
// StoreEditorTextAtEnd).
// A data file gone (removed or moved while open) never takes the text in
// this run: the editor keeps it after the box that says so (to be copied
// out), but its next close, or a quit the user asks for at any time, keeps
// the text in a file (NotePadBas.h StoreEditorText, StoreEditorTextAtQuit)
// and closes it. A text refused for any other cause no try mends (the data
// file only read, rows not to be told apart) is kept in a file at once,
// whatever closes it, the refusal's box naming the file. Where no folder
// takes such a file, a close or quit that can wait keeps the editor open
// with its text (a quit is abandoned), its box naming the folders tried and
// letting the user give the text up as above.
// Esc closes it as its close box does. It shows and stores the note's text
// with every character, also those the edition's program text cannot hold.
//
// At most one exists; it is modeless, owned by the main window, without a
// task-bar entry. Its load sets BusyFlag and its first activation clears it.
namespace platform {
class SkinForm;
class TextBox;
}  // namespace platform

namespace NotePadFrm {

// Closes an open editor (its unload stores the note it showed), points the
// reference at note `index` of the pane at display position `position`, and
// opens the editor on it; BusyFlag stays -1 until its first activation. An
// editor that stays open for its text (above) stays on its own note, and
// BusyFlag becomes 0.
void OpenOnNote(int position, int index);

void Show();
void Hide();
void Refresh();
// Stores the text into the note it shows (when the reference is valid and the
// text changed) and closes; stays open, shown, when the store was refused for
// a cause the user can mend (see above).
void Unload();
// What Unload does before it closes: the text stored (or told why it cannot
// be, or kept elsewhere at an end that cannot wait); false, the editor shown
// with its text, when it stays for a later try. True when not loaded.
bool LetsGo();
// The same for a quit the user asks for: a text the data file gone refuses
// is kept in a file at once (no box), and the quit may go on.
bool LetsQuit();
// NotePadFrmOpen is -1.
bool IsLoaded();
bool IsShown();

// The host and the text box while loaded (tests drive them); nullptr otherwise.
platform::SkinForm* Form();
platform::TextBox* Text1();

}  // namespace NotePadFrm
