#pragma once
// The main window's mouse move when no drag frame runs: the hover marks of the
// panes, their highlights, the pointer, the text, thumb and selection drags,
// and the one delay (ScrollTimer) that the resting pointer arms: the tooltip,
// the commentary pop-up, the auto-scroll of a selection dragged past the text.
// Internal to mainwindow/ (and its tests).
#include <QPoint>
#include <QSize>
#include <QString>

struct WindowRec;

namespace MainFrm {

// What ScrollTimer does when it fires.
constexpr int kCommentDelayState = 10;  // open or refill the commentary pop-up
constexpr int kAutoScrollState = 20;    // scroll the selection's pane one line
constexpr int kTooltipDelayState = 30;  // show the tooltip of a title element

// What the hover keeps from one move to the next. `HoverWin` names the pane
// holding the marks (valid when FirstWin <= HoverWin <= WinCount).
struct HoverState {
    int HoverWin = 0;
    int HoverCommentWin = 0;   // pane under the pointer at the last move
    int HoverCommentSpot = 0;  // commentary marker under the pointer, 0 none
    QString HoverCommentTag;   // its hot-spot tag, "" none
    int ScrollTimerState = 0;  // kCommentDelayState, kAutoScrollState, kTooltipDelayState
    int ScrollCode = 0;        // auto-scroll direction: 300 up, 400 down
    int ScrollTimerArmings = 0;  // armings so far (each move over an owner re-arms)
};
HoverState& Hover();

// The move over the window's surface with no frame or selection drag held:
// carries a text or thumb drag, else hit-tests the panes and sets the marks,
// the highlights and the pointer. Returns at once while the program is busy.
void FormMouseMoveHover(int x, int y);

// The selection drag: the selection follows the point (client pixels); above
// or below the text of a pane with a scroll bar it arms the auto-scroll
// instead (500 ms above, 200 ms below), and back within the text disarms it.
void MoveSelection(int x, int y);

// Arms ScrollTimer in `state` after `ms`, counting from now; DisarmScrollTimer
// switches it off only while it is in `state`.
void ArmScrollTimer(int state, int ms);
void DisarmScrollTimer(int state);

// A verse pointer scrolled out of a Bible pane's view comes back to the
// nearest verse line on the side it left from.
void KeepVersePointerInView(WindowRec& r, bool towardStart);

// The tooltip text of the title item or title arrow that the pane at display
// position `position` marks as hovered ("" for none).
QString GetTitleTipText(int position);

// ---- The tooltip box (PictHelp holding the label LblHelp at (2, 2)) --------

// Which hovered element of a pane owns the tooltip: the last of lock,
// drop-down, title arrow, title item that the pane marks.
enum class TipOwner { None, Lock, DropDown, TitleArrow, TitleItem };
TipOwner TooltipOwner(const WindowRec& r);
// Its caption for the pane at `position`.
QString TooltipCaption(int position, TipOwner owner);
// Where the box goes for a label of `label` pixels in a client area of
// `inner` pixels: by the owner's place, moved above the pane when it would
// pass the bottom, then kept 4 pixels inside the right edge, never left of 0.
QPoint TooltipPlace(const WindowRec& r, TipOwner owner, QSize label, QSize inner);

// Made at the window's load (colours, the label's place), hidden.
void InitHelpBox();
// Sets the label's caption; the label sizes itself to it. Returns its size.
QSize SetHelpCaption(const QString& programText);
// Moves the box to `place` sized to the label plus its border, brings it to
// the front and shows it.
void ShowHelpBox(QPoint place);
QString HelpCaption();
QPoint HelpBoxPlace();

}  // namespace MainFrm
