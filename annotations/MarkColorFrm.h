#pragma once
// The mark palette (MarkColorFrm): a small skinned tool window with the 14
// mark colours as swatches in two rows, the current colour as a larger
// display, and, when the current colour has two marks or more, "n / total"
// over the list of its marks (MarkList.h) with a number box and two arrows.
//
//  - a click on a swatch makes its colour current (white, the first, erases)
//    and applies it at once to the main window's selection, if any; a click
//    on the display applies the current colour;
//  - the arrows step through the marks (wrapping round) starting from the
//    number in the box, typed or not; Enter in the box goes to the typed
//    number (numbers beyond the list go to its last mark, 0 to its first);
//    every step shows the mark in a pane with the pointer at its first line.
//
// What callers may rely on:
//  - Show loads the window when it is not loaded (the list is read afresh;
//    BusyFlag is -1 from the load to the first activation) and shows it;
//    IsLoaded is true exactly from load to unload; Esc in the main window
//    only hides it;
//  - MarkHighLightContent (the main window's mark button while the palette
//    is loaded) applies the current colour to the selection of a text pane,
//    clears the selection, redraws that pane, and shows the new list;
//  - its unload removes the pointer it painted (not while the program exits)
//    and erases the list; the current colour stays current.
#include <QtGlobal>

namespace platform {
class SkinForm;
class TextBox;
}  // namespace platform

namespace MarkColorFrm {

void Show();
void Hide();
void Refresh();
void Unload();
bool IsLoaded();
bool IsShown();
// Forgets where the window was (at maximise and restore): the next opening
// places it beside the main window's toolbar button 19 again.
void ForgetPlace();
void MarkHighLightContent();

// The open flag (-1 from load to unload) and the window's place for the run,
// in twips; both 0 until it is first placed.
struct PalettePlace {
    int MarkColorFrmOpen = 0;
    qint32 MarkColorFrmLeft = 0;
    qint32 MarkColorFrmTop = 0;
};
PalettePlace& Place();

// While loaded (tests drive them); nullptr / empty otherwise. Rectangles are
// client pixels.
platform::SkinForm* Form();
platform::TextBox* Text1();
struct PaletteRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Buttons 1 close, 2 previous, 3 next; how many are active (1 or 3).
PaletteRect ButtonRect(int button);
int ButtonCount();
// The hit rectangle of swatch 1..14, and the current-colour display.
PaletteRect SwatchRect(int colour);
PaletteRect ColorRect();

}  // namespace MarkColorFrm
