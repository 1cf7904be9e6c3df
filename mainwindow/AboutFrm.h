#pragma once
// The start-up logo and the About box: one window serving twice. While
// LogoMode is -1 it is the logo: it loads the program's data at its first
// activation and hands over to the main window; otherwise it is the About box.
class QWidget;

namespace AboutFrm {

// Loads the window when it is not loaded (centred on the screen as the logo,
// else over the main window) and shows it.
void Show();
// Hides the window, leaving it loaded.
void Hide();
// Unloads the window (AboutFrmOpen becomes 0).
void Unload();
// AboutFrmOpen: loaded.
bool IsLoaded();
// Loaded and not hidden.
bool IsShown();

}  // namespace AboutFrm
