#pragma once
// The commentary pop-up: a small borderless window beside a commentary marker
// of a text pane, showing the marker's commentary entry laid out in its own
// styles at 200, 270 or 350 pixels. It is refilled in place for the next
// marker, dragged anywhere, closed by a click (a release within 2 pixels of
// the press), by the main window's leave check, or with the pop-up group;
// a right press opens its menu (MenuFrm).
//
// Opening, as the main window's hover does it: set BusyFlag -1, CommentWin
// (the pane's display position) and CommentHotSpot (the marker's code) in
// CommentBas(), with CommentSpot holding the mouse point in main-window client
// pixels; then Show(). The pop-up clears BusyFlag at its first activation,
// or once the window is shown when the window system never activates it. The
// opener then sets CommentLeaveCount 0 and starts the leave check. While the
// pop-up is open, ResetComment() refills it for new CommentWin/CommentHotSpot.
//
// What callers may rely on:
//  - the pop-up is kept on the screen on every side;
//  - a marker without an entry gives a 15 x (10 - LineGap) frame;
//  - layout always ends, whatever the entry and its marks.
#include "platform/Gdi.h"

#include <QString>

class QWidget;

namespace CommentFrm {

// ---- Window ------------------------------------------------------------------
// Loads (when not loaded) and shows the pop-up for the present globals.
void Show();
void Hide();
void Refresh();
void Unload();
bool IsLoaded();
bool IsShown();
// The window (nullptr while not loaded), for the leave check's pointer test.
QWidget* Widget();
// Whether the pointer is over the pop-up or, while it is loaded, its menu.
bool PointerOverPopUp();

// Refills the open pop-up in place for CommentWin and CommentHotSpot and
// places it beside CommentSpot again.
void ResetComment();
// Paints the whole face: background, 1-pixel frame RGB(63,63,63), the text.
void DrawForm();
// The focus-rectangle drag (client pixels); EndDragFrame gives -1 when the
// window moved, 0 for a click (moved at most 2 pixels across and down).
void BeginDragFrame(float x, float y);
void MoveDragFrame(float x, float y);
int EndDragFrame();

// The form's events, as the window delivers them (tests drive them too).
void FormMouseDown(int button, int shift, int x, int y);
void FormMouseMove(int button, int shift, int x, int y);
void FormMouseUp(int button, int shift, int x, int y);

// ---- Content -----------------------------------------------------------------
// Fills CommentLayout, CommentText and the pop-up size for CommentHotSpot of
// the pane at CommentWin.
void SetComment();
// Lays every paragraph out at WrapWidth.
void ParseComment();
// One paragraph: character wrap, word wrap.
void cParseComment(int& paragraph);
void eParseComment(int& paragraph);
// The face a tag list is re-measured in after a carried word.
platform::HFONT SetCommentFontByTagMark(const QString& tags);
// Takes the partial word off the current line; "" when the line is one word.
QString DealwithCommentFullWord();
// Draws the text block onto the pop-up's face at (MarginLeft, MarginTop).
void ShowComment();
// The same block drawn onto any surface (the pop-up passes its face).
void DrawCommentBlock(platform::HDC target);

// Size SetComment computed (pixels).
int PopupWidth();
int PopupHeight();

}  // namespace CommentFrm
