#pragma once
// The colour tool (DIYFrm): a stand-in holding its open flag until the window is
// built. Hide leaves it loaded; Unload closes it.

namespace DIYFrm {

// Loads the window (its open flag becomes -1) and shows it.
void Show();
void Hide();
// Repaints the window (nothing to paint yet).
void Refresh();
void Unload();
// DIYFrmOpen: loaded.
bool IsLoaded();
// Shown (loaded and not hidden).
bool IsShown();

}  // namespace DIYFrm
