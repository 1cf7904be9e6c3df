#pragma once
// The commentary pop-up's own menu: two owner-drawn items next to the mouse,
// copying the pop-up's text (CommentText) to the clipboard, or writing it into
// a new numbered copy file opened in the desktop's text viewer.
//
// What callers may rely on:
//  - MenuFrmOpen (CommentBas) is -1 from the load to the unload;
//  - the menu opens with its top-left corner at the mouse, left of it near
//    the screen's right edge, above it near the bottom, never off the screen;
//  - a release over the menu runs the hot item's command (none when no item
//    is hot), then the menu closes with BusyFlag 0 and CommentLeaveCount 0;
//  - the clipboard gets exactly CommentText; the copy file holds it and one
//    CR LF and never replaces an existing file.
#include <QString>
#include <QRect>

class QWidget;

namespace MenuFrm {

constexpr int kCopyCommand = 15;
constexpr int kNotepadCommand = 16;

// Loads the menu at the mouse, owned by `owner` (the pop-up), and shows it.
void Show(QWidget* owner);
void Unload();
bool IsLoaded();
QWidget* Widget();

// Builds the two items, sizes the window, draws its border and the items.
void DrawMenu();
// Paints the items, the hot one highlighted.
void ShowMenuItems();

// The form's events (tests drive them too); x, y in client pixels.
void FormMouseMove(int button, int shift, int x, int y);
void FormMouseUp(int button, int shift, int x, int y);

// For tests: the hot item (0 none) and item i's rectangle (1-based).
int HotMenuItem();
QRect MenuItemRect(int item);

}  // namespace MenuFrm
