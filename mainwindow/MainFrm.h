#pragma once
// The main window: borderless, skinned, maximised to the screen's work area.
// One instance, created on first use; the other windows and modules call it by
// the names below.
#include "platform/Gdi.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

class QWidget;
struct WindowRec;
struct WinSnapshot;

// The program-wide off-screen surface through which every window measures and
// composes text, with the pens of the underlines. Made at the main window's
// load, freed at its unload; 0 outside that span.
struct MemSurfaceState {
    platform::HDC MemDC = 0;
    platform::HFONT MemDCFont = 0;  // the font last selected through the cache
    platform::HPEN PenBlack = 0;
    platform::HPEN PenBlue = 0;
    platform::HPEN PenDotted = 0;
};
MemSurfaceState& MemSurface();

namespace MainFrm {

// ---- Lifetime ---------------------------------------------------------------

// Loads the window when it is not loaded (settings, placement, frame, drawing
// surface, panes) and shows it; the first activation makes the program idle.
// When already loaded: brings it to the front.
void Show();
// Unloads the window: timers, image buttons, drawing surface and fonts. When
// the orderly shutdown (ExitProgram) has not run yet, it runs first, so that
// every road out of the program writes the settings and closes the databases.
void Unload();
bool IsLoaded();
// The window itself, the owner of the tool windows; nullptr when not loaded.
QWidget* Widget();

// ---- Frame -----------------------------------------------------------------

// Paints the whole frame for the current size (border, tool bars, bottom bar,
// button places, mark-colour swatch) onto the window's persistent image.
void DrawForm();
void DrawFormBorder();
// Repaints the mark-colour button (hot: its look under the mouse) and its swatch.
void ShowMarkColorButton(bool hot);
// Sets every image button's tooltip from the UI texts.
void SetImgButnToolTips();
// The reading buttons (release "2.0"): their tooltips from the player's state
// (play or pause, loop on or off), and their glyphs painted at their places
// (the play glyph, or pause while a reading plays; the loop glyph, off or on).
void SetReadingToolTips();
void SetPlayPauseButn();
void SetLoopNotLoopButn();
// The follow timer of a playing reading (CheckTimer), on or off.
void SetFollowTimer(bool on);
bool FollowTimerOn();
// The toolbar action of image button `index` (0 .. LastButn). Nothing while
// BusyFlag is -1. A button of a tool window closes every other pop-up and
// then closes its own window when open, else shows it and returns with
// BusyFlag still -1 (the window clears it at its first activation); every
// other command ends with BusyFlag 0 and the normal pointer, but exit.
void ImgButnClick(int index);
// A mouse move over another window, passed on with no position: the main
// window drops its own hover look and tooltip.
void PassedMouseMove();

// ---- Panes -------------------------------------------------------------------

// Computes every shown pane's rectangle for the display mode, paints the
// splitters, sets the splitter drag zones, decides whether the outline pane
// shows, and fixes FirstWin and ActiveWin. Draws no pane content (the outline
// pane's frame excepted).
void ArrangeWindowSize();

// What ArrangeWindowSize paints and sets besides the pane records.
struct PaneArrangement {
    platform::RECT zone9, zone10, zone11;   // splitter drag zones; empty: right < left
    std::vector<platform::RECT> splitters;  // filled in RGB(146,167,183), right and bottom exclusive
};
// The arrangement for a client area of formW x formH pixels: writes the shown
// panes' rectangles, OutLineVisible, FirstWin and ActiveWin; paints nothing.
PaneArrangement ArrangePanes(int formW, int formH, int leftBarWidth, int bottomBarHeight);
// Draws the frame of the pane at a display position (title strip, lock,
// drop-down, number box, scroll bar) onto the window's image.
void DrawWindow(int position);
// A DC over the window's persistent image (0 while the window is not loaded)
// and the repaint of the whole window from it.
platform::HDC FormDc();
void RefreshForm();

// While alive, MemDC draws straight onto the window's image: MemDC's (0, 0)
// is the image's (left, top), and drawing ends at the edges of the rectangle
// (left, top, width, height), where a copy of MemDC's top-left width x
// height to (left, top) would have cut it. The drawing then needs no such
// copy, and the screen-sized scratch surface is not written. Where the
// rectangle does not lie wholly within the image, MemDC keeps its own surface
// (OnFace() is false) and the caller copies as before. Afterwards MemDC holds
// its own surface again, as it was.
class MemOnFace {
public:
    MemOnFace(int left, int top, int width, int height);
    ~MemOnFace();
    MemOnFace(const MemOnFace&) = delete;
    MemOnFace& operator=(const MemOnFace&) = delete;
    bool OnFace() const { return view_ != 0; }
    // At the end, MemDC's own surface also gets the top-left width x height
    // of what was drawn, as it would hold had it been drawn there: for a
    // drawing that goes on over what MemDC holds.
    void KeepCorner(platform::SIZE size) { corner_ = size; }

private:
    platform::HBITMAP view_ = 0;
    platform::HGDIOBJ previous_ = 0;
    platform::SIZE corner_;
};

// ---- Pane chrome -------------------------------------------------------------
// Each paints onto the window's persistent image without a refresh; every
// picture is cut at the pane's right and bottom edges, and one that would
// start outside the pane is not drawn. The hit rectangles they store are what
// the mouse handlers test.

// DrawWindow (above) paints the title strip with its item backgrounds, the
// body in the pane's brush, a results pane's caption, the title items, then
// the active marker (active pane) or the pane number. The pane's text, and
// with it the lock, drop-down glyph and scroll bar, is drawn by its caller,
// except that the active Bible pane is redrawn to keep its verse pointer in view.

// One title item in its hover look (hot) or normal look; stores its HitRect.
// An item that lies wholly outside the pane gets Width 0.
void DisplayWindowTitle(int position, int item, bool hot);
// One title arrow (1..10; odd up, even down) in its hover look (hot) or its
// normal look, which the title strip's item background also holds. Its Width
// and Height become the size drawn; 0 Width when none of it fits.
void DisplayTitleButn(int position, int arrow, bool hot);
// The pane number, red while the pane is the one picked for an exchange, else
// brown; stores IdRect. Nothing for the outline pane (position 0).
void DisplayWindowId(int position);
// The active pane gets its marker (not when it is the only pane shown) and,
// with keepVerse on a Bible pane, its verse pointer brought back among the
// drawn lines and its text redrawn; any other pane loses the marker. Then the
// number, and the colour tool follows the active pane when it is open.
void SetActiveWindow(int position, bool keepVerse);
// The lock glyph, linked or not, over the pane's brush (clearBackground) or
// over what the drawing surface holds; stores LockRect (empty when the glyph's
// place lies outside the pane).
void DisplayLock(int position, bool clearBackground);
// The size of the lock glyph the pane shows (linked or not).
platform::SIZE LockPictureSize(int position);
// The drop-down glyph in its hover or normal look; stores DropDownRect (Width 0
// when none of it fits).
void DisplayDropdown(int position, bool hot);
// The scroll bar: arrow dots, track line and thumb; sets ThumbShown (-1 only
// when the thumb was drawn whole) and ThumbRect's top and bottom.
void DisplayScroll(int position);

// ---- Pane commands (each ends with one reload-and-draw pass and one repaint) --

// The chooser's jump: the target pane shows `version` at the book of row
// `bookRow` of the chooser's testament range, `chapter` and `verse`; linked
// panes follow. Holds BusyFlag while it runs.
void GotoThatContent(int version, int bookRow, int chapter, int verse);
// Follows a cross reference clicked in the pane at `source`: an open Bible
// pane of the same version shows it, else a pane is added (or, with four,
// one reused); the source pane keeps the clicked reference in view.
void OpenHotSpotWindow(int source, const QString& tag, const QString& textPos);
// The panes at two display positions change places with all they hold.
void ExchangeWindow(int a, int b);
// A further pane of `kind` ("INTRO") beside the active one; it becomes active.
void OpenOneWindow(const QString& kind);
// Opens the lowest closed window number (WinCount + 1) and returns it; 0
// when every window is open. The caller rebuilds the display order
// (CompactWindowOrder) and finds the number's position.
int AddPane();
// The display position (1..4) of window number `number`; 0 when not shown.
int PositionOfWindowNumber(int number);
// One pane less (the outline pane for position 0); records no view itself.
void CloseOneWindow(int position);
// The next display mode: 1, 2, 3, 4, 1. While search results are shown it
// leaves them for the view from before the search instead.
void SwitchDisplayMode();
// The mark button's and the pane menu's mark command: the current mark colour
// is laid over the selection, which is then dropped and its pane redrawn.
void MarkSelection();
// The pane menu's close command on the results pane: the results are left
// for the view from before the search (without one, the pane is closed).
void CloseResultsPane(int position);
// Leaving search results, the first steps of every road out: FindResultShown
// 0 (when clearFlag), the kept results freed, the results pane (at position 3
// unless exchanged) given its former kind. False (and nothing done) when no results are shown.
bool LeaveFindResults(bool clearFlag);
// Every shown pane laid out again for FormW x FormH, each keeping its reading
// place and the selection.
void ResizeAllWindows();

// ---- Undo and redo of views ----------------------------------------------------

// Restores the view held in UndoBas().CurSnapshot.
void SwitchFromUndoRedo();
// Copies a snapshot's fields of one pane record into the record (the fonts
// rebuilt when face or size differ and the record is set up); loads nothing.
void RestorePaneRecord(WindowRec& r, const WinSnapshot& w, int position);
// The undo and redo buttons' commands (they leave search results first).
void UndoView();
void RedoView();
// Paint the enabled or disabled button picture and show or hide its image button.
void SetUndoButn(bool enabled);
void SetRedoButn(bool enabled);

// ---- Mouse, title strip, scrolling ---------------------------------------------

// The form's press and release (button 1 left, 2 right; client pixels).
void FormMouseDown(int button, int shift, int x, int y);
void FormMouseUp(int button, int shift, int x, int y);
// A title arrow (1..10) of a pane that does not show search results.
void TitleButnClick(int position, int arrow);
// A title arrow of the search-results pane.
void SearchTitleButnClick(int position, int arrow);
// Shows or hides the title items that overflow the first row.
void DropdownWindowTitle(int position);
// One line step of a pane: direction 1 toward the start, 2 toward the end.
void ArrowScrollValue(int position, int direction);
// One page step in the direction of ScrollState().ScrollCode (300 up, 400
// down); runs only while TrackPressFlag is -1.
void PageScrollValue(int position);
// One tick of ArrowTimer: 100 ms from now on, one line or page step of the
// pane under the mouse. It stops itself only when no pane is under the press
// or a line repeat has no arrow; in any other mode it runs on untouched.
void ArrowTimerTick();

// The scroll-press state shared by the press, the release, the keys and the timer.
struct ScrollPressState {
    int MouseWin = 0;        // pane under the pointer at the press
    int RepeatMode = 0;      // 100 line steps, 200 page steps
    int ArrowDir = -1;       // 1 upper arrow, 2 lower; -1 after the release
    int ScrollCode = 0;      // 300 toward the start, 400 toward the end
    int TrackPos = 0;        // pointer y minus the track top at the press
    int SteppedFlag = 0;     // -1 once a step ran since the press
    int TrackPressFlag = 0;  // -1 while a page step may run
    int ThumbDragging = 0;   // -1 while the thumb follows the pointer
    int ThumbGrabOffset = 0; // pointer y within the thumb
};
ScrollPressState& ScrollState();

// What a press started, read by the release, the mouse moves and the timers.
struct MousePressState {
    int PressX = 0, PressY = 0;   // the press point (the 2-pixel click test)
    int MousePosX = 0, MousePosY = 0;  // MousePos: the press relative to the text area
    qint32 DragSelLine = 0;       // line pressed at the start of a drag selection; 0 none
    qint32 TextDragTop = 0;       // top line at the press of a text drag; 0 none
    int TextDragWin = 0;
    int TextDragY = 0;
    int MenuPane = 0;             // pane of the pane menu
    int NoteDragIndex = 0;        // note icon under the pointer (set by the hover)
    int RightPressPane = 0;       // pane and note icon (0 none) under the right button's press
    int RightPressNote = 0;
    int CursorKind = 0;           // custom pointer loaded; 80 the closed hand
    // A double click opened a note's editor and its button is not yet up:
    // that release leaves the note current.
    bool NoteOpenedByDoubleClick = false;
    // The press closed the pane menu: it and its release do nothing else.
    bool PressClosedMenu = false;
};
MousePressState& MouseState();

// ---- Drag frames, selection drag, font ---------------------------------------

// The rubber-band frame of a drag of kind DragKind (1..8 window edges and
// corners, 9..11 splitters, 12 a note icon); x, y client pixels. Begin at the
// press, Move while the button is held (kept within the limits), End at the
// release: the frame is erased first, then the change applied.
void BeginDragFrame(float x, float y);
void MoveDragFrame(float x, float y);
void EndDragFrame(float x, float y);
// The parts of a mouse move that follow a held button: the drag frame and the
// selection drag. True when the move belonged to one of them.
bool FormMouseMoveDrags(int buttons, int shift, int x, int y);
// The font dialog for the active pane; a changed face or size pushes an undo
// point and reloads the pane.
void SelectFont();

// ---- Placement ---------------------------------------------------------------

constexpr int kTwipsPerPixel = 15;

// A window place in twips. 32-bit: a work area wider or taller than 2,184
// pixels does not fit the 16 bits such places once had.
struct TwipsPlace {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The maximised place: the work area's left and top, and its width and height
// (wherever it starts); without a work area (`workArea` empty) the whole
// screen from (0, 0).
TwipsPlace MaxPlacement(const QRect& workArea, const QSize& screenPixels);
// Twips to pixels, rounded to the nearest whole number, halves to even.
int TwipsToPixels(std::int32_t twips);

// ---- State read by the other Parts of the main window and by tests ----------

struct FrameInfo {
    TwipsPlace maxPlace;        // MaxLeft, MaxTop, MaxWidth, MaxHeight
    int formW = 0;              // FormW: client width in pixels
    int formH = 0;              // FormH: client height in pixels
    int lastButn = 0;           // LastButn
    bool firstActivate = false; // FirstActivate
};
FrameInfo Frame();

// Image button `index`: its place in client pixels (empty when it does not
// exist), whether it is visible, and its tooltip (shown text).
QRect ImgButnRect(int index);
bool ImgButnVisible(int index);
QString ImgButnToolTip(int index);
// Frame zone 0..12 (1..8 the edges and corners; empty, right < left, while maximised).
platform::RECT FrameZone(int zone);

}  // namespace MainFrm
