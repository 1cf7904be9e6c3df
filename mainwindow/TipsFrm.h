#pragma once
// The tips window (TipsFrm): a stand-in holding its open flag until the window is
// built. Hide leaves it loaded; Unload closes it.

namespace TipsFrm {

// Loads the window (its open flag becomes -1) and shows it.
void Show();
void Hide();
// Repaints the window (nothing to paint yet).
void Refresh();
void Unload();
// TipsFrmOpen: loaded.
bool IsLoaded();
// Shown (loaded and not hidden).
bool IsShown();

}  // namespace TipsFrm
