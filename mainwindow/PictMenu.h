#pragma once
// The pane context menu of the main window: a short owner-drawn list of
// commands in a borderless box over the main window (a window of its own), opened by a right-button
// release over a pane. The pane menu closes the pane (or leaves the search
// results), shows or hides the outline, switches the verse/paragraph layout,
// opens or closes the book's introduction, copies, and searches for the
// selection; the note menu opens or deletes the note under the pointer.
//
// What callers may rely on:
//  - PopupRightMenu builds the items for MouseState().MenuPane's pane, places
//    the box at the pointer inside the client area (moved left or up so that
//    it ends 2 pixels inside, never left of or above the client's corner) and
//    shows it with no item hot;
//  - the hot item follows the pointer; points on an item's edge, in the gaps
//    between items and outside the box belong to no item;
//  - a release on the box runs the hot item's command (none when no item is
//    hot), then the box hides and BusyFlag is 0, whatever the command did;
//    while BusyFlag is -1 the box ignores the pointer and stays;
//  - DisvisibleRightMenu hides a shown box (-1) or does nothing (0); the
//    items and MenuPane stay until the next PopupRightMenu;
//  - while the box shows, Esc pressed in any of the program's windows (the
//    box itself, which a window manager may give the keyboard, or a pop-up
//    under it) hides it and goes no further; while BusyFlag is -1 it is left
//    to the window that has the keyboard.
#include "platform/Gdi.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace MainFrm {

// The command numbers the menus offer.
enum MenuCommand : int {
    kMenuClosePane = 1,
    kMenuIntro = 2,
    kMenuMark = 3,               // the selection lies in this pane
    kMenuSearch = 5,
    kMenuCopyClipboard = 6,
    kMenuCopyNotepad = 7,
    kMenuToVerseLayout = 8,      // the pane uses paragraph layout now
    kMenuToParagraphLayout = 9,  // the pane uses verse layout now
    kMenuOpenNote = 11,
    kMenuDeleteNote = 12,
    kMenuShowOutline = 13,
    kMenuHideOutline = 14,
};

// The menu modes of PopupRightMenu.
constexpr int kPaneMenu = 0;
constexpr int kNoteMenu = 1;

// One item of an owner-drawn menu. The part of Text between "<S>" and "</S>"
// is drawn in blue; the marks are never shown.
struct MenuItem {
    int Command = 0;
    QString Text;
    platform::RECT HitRect;  // in the menu's pixels, written by each painting
    int Win = 0;             // the introduction item: the open introduction pane, else 0
};

struct PictMenuState {
    std::vector<MenuItem> MenuItems{MenuItem()};  // 1..MenuItemCount
    int MenuItemCount = 0;
    platform::RECT MenuRect;  // inner area: (1, 1) to (width - 1, height - 1)
    int HotMenuItem = 0;      // 0 none
    int MenuItemHeight = 0;
};
PictMenuState& PictMenu();

// Builds the items of the menu for the pane at `position` (mode kPaneMenu or
// kNoteMenu), sizes, places and shows the box. The release handler has set
// MouseState().MenuPane = position and tested BusyFlag.
void PopupRightMenu(int position, int mode);
// Only the items of PopupRightMenu (no measuring, placing or painting).
void BuildMenuItems(int position, int mode);
// Paints the items, the hot one highlighted, into the box.
void ShowMenuItems();
// Hides a shown box: -1; 0 when it was not shown.
int DisvisibleRightMenu();
bool PictMenuVisible();

// Where a menu of `menu` size opened at `cursor` (client pixels) stands in a
// client area of `client` size.
QPoint PlaceMenu(QPoint cursor, QSize menu, QSize client);

// The box's events; x, y in the box's pixels.
void PictMenuMouseMove(int button, int shift, int x, int y);
void PictMenuMouseUp(int button, int shift, int x, int y);

// The box in client pixels (empty before the first PopupRightMenu), the
// picture shown in it, and whether its pointer is the hand.
QRect PictMenuRect();
QImage PictMenuImage();
// The box's own window (it stands over the main window's pop-ups); nullptr
// before the first PopupRightMenu.
QWidget* PictMenuWindow();
bool PictMenuShowsHand();

// At the main window's unload: the items are erased and the box goes.
void ReleasePictMenu();

}  // namespace MainFrm
