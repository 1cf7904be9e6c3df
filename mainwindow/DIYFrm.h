#pragma once
// The colour tool (DIYFrm): three owner-drawn sliders, red, green and blue,
// each 0..255 with a number box beside it, and two options choosing whether
// they act on the active pane's text colour or its background
// (TipsBas().DIYMode, kept for the run). Every change is applied to the active
// pane at once and redrawn; the pane record keeps the colour and the settings
// store it at exit. No undo snapshot is taken.
//
// Sliders: a click on an arrow steps by 1, a click on the track by 10 toward
// the click; holding either repeats, the first step after 500 ms and then one
// every 100 ms, with no extra step at the release. Holding the track pages
// until the thumb would pass the pressed point and then the thumb follows the
// mouse, centred under it. A dragged thumb gives 0 and 255 past the ends;
// leaving the window ends a drag. A release away from the pressed arrow (on
// the track, say) makes no step. A gesture made with the right or middle
// button repeats or drags like the left one, and its release ends it without
// a step of its own.
//
// Number boxes: only digits and Backspace are taken; Enter applies the number
// typed: none gives 0, anything above 255 gives 255.
//
// Options: a click on either one switches to the other kind and loads that
// colour of the pane into the sliders, without changing the pane.
//
// Esc closes the window, wherever its keyboard focus is (a number box too),
// as its close box does. The window is a modeless tool window owned by the
// main window; its load sets BusyFlag and its first activation clears it.
#include "platform/Gdi.h"

namespace platform {
class SkinForm;
class TextBox;
class Timer;
}

namespace DIYFrm {

// Loads the window when it is not loaded (placed beside the main window's
// colour-tool button the first time, the active pane's colour in the
// sliders) and shows it.
void Show();
// Hides the window, leaving it loaded.
void Hide();
void Refresh();
void Unload();
// DIYFrmOpen is -1: loaded.
bool IsLoaded();
// Loaded and not hidden.
bool IsShown();

// Loads the active pane's text colour (DIYMode 0) or background colour (1)
// into the boxes and sliders and redraws the sliders; the pane is not changed.
// Each component is the colour's own byte (red the lowest), whatever lies
// above the 24 bits of a colour. Nothing while the window is not loaded.
void SetCurColor();
// Applies slider 1..3 (red, green, blue) to the active pane and redraws it;
// other numbers do nothing.
void ChangeColor(int slider);

// ---- What tests read ------------------------------------------------------------

// The window's host while loaded; nullptr otherwise.
platform::SkinForm* Form();
// Value of slider 1..3 (0 for other numbers).
int SliderValue(int slider);
// The slider's thumb and track as last drawn.
platform::RECT ThumbRect(int slider);
platform::RECT TrackRect(int slider);
// Number box 0..2 (red, green, blue); nullptr while not loaded.
platform::TextBox* NumberBox(int box);
// The repeat timer of the arrows and the track.
platform::Timer& ArrowTimer();

}  // namespace DIYFrm
