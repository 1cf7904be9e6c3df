#pragma once
// The tips window (TipsFrm): one tip of the day at a time, a picture stored
// in table "tips" of the main database, with its number and the number of
// tips, a previous and a next button (both wrap around), arrow and page keys
// (which stop at the first and the last tip) and a tick box deciding whether
// the window opens at start (LoadTipsFlag, stored at exit).
//
// Every opening shows the tip after the one shown when the window last closed
// (TipsBas().CurTipsId, stored at exit). With no tips to show (an empty or
// unreadable table) the picture area says so and the buttons and keys do
// nothing. Esc in this window does nothing.
//
// The window is a modeless tool window owned by the main window. Its load sets
// BusyFlag and its first activation clears it, as for every pop-up.
namespace platform {
class SkinForm;
}

namespace TipsFrm {

// Loads the window when it is not loaded (reads the list of tips the first
// time in the run, places it over the main window, paints it) and shows it.
void Show();
// Hides the window, leaving it loaded.
void Hide();
// Repaints the window.
void Refresh();
// Unloads it: the next opening shows the next tip.
void Unload();
// TipsFrmOpen is -1: loaded.
bool IsLoaded();
// Loaded and not hidden.
bool IsShown();

// The window's host while loaded (tests drive it with events); nullptr otherwise.
platform::SkinForm* Form();

}  // namespace TipsFrm
