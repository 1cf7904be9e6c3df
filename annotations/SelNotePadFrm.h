#pragma once
// The notes navigator (SelNotePadFrm): a stand-in holding its open flag until the window is
// built. Hide leaves it loaded; Unload closes it.

namespace SelNotePadFrm {

// Loads the window (its open flag becomes -1) and shows it.
void Show();
void Hide();
// Repaints the window (nothing to paint yet).
void Refresh();
void Unload();
// SelNotePadFrmOpen: loaded.
bool IsLoaded();
// Shown (loaded and not hidden).
bool IsShown();

}  // namespace SelNotePadFrm
