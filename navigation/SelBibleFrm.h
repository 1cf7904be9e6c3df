#pragma once
// The passage chooser (SelBibleFrm): a stand-in holding its open flag until the window is
// built. Hide leaves it loaded; Unload closes it.

namespace SelBibleFrm {

// Loads the window (its open flag becomes -1) and shows it.
void Show();
void Hide();
// Repaints the window (nothing to paint yet).
void Refresh();
void Unload();
// SelBibleFrmOpen: loaded.
bool IsLoaded();
// Shown (loaded and not hidden).
bool IsShown();

}  // namespace SelBibleFrm
