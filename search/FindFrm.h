#pragma once
// The search window (FindFrm): a skinned tool window of fixed size in which
// the reader states a search — the query box with the history of earlier
// queries, the operator buttons AND, OR and NOT, one version out of the
// installed ones, the scope (whole Bible, a testament, book groups, or a range
// of books and chapters picked in the chooser) and the match-case tick — and
// starts it.
//
// What callers may rely on:
//  - Show loads the window when it is not loaded and shows it; the load sets
//    BusyFlag, which the first activation clears (as for every pop-up). The
//    load clears the range, gives the conditions their first-use values once
//    per run, and takes the main window's selection (without verse numbers)
//    as the query text, choosing that pane's version; with no selection the
//    last stored search of the run gives version, scope and range;
//  - IsLoaded is the open flag (FindFrmOpen -1), from the load to the unload;
//  - the conditions it edits (FindBas and VersionTable's FindChecked) outlive
//    the window; exactly one version is chosen after any input;
//  - ShowFromTo, SetBibleZone and ClearBibleZone serve the chooser while it
//    picks a range end; each changes the conditions even when the window is
//    not loaded, and repaints only a loaded window;
//  - a search with hits is stored in the history, kept as the shown results,
//    handed to the results pane, and closes the window; a refused search
//    (empty query, no hit, no word to search, unreadable version) shows one
//    message box and leaves the window, its conditions and any results
//    already shown as they were.
#include "platform/Gdi.h"
#include "search/FindBas.h"

#include <QString>
#include <vector>

namespace platform {
class ComboBox;
class SkinForm;
}  // namespace platform

namespace FindFrm {

// ---- Lifetime (the pop-up group's calls) ------------------------------------------
void Show();
// Hides it; it stays loaded.
void Hide();
void Refresh();
void Unload();
bool IsLoaded();
bool IsShown();

// The window's host and query box while loaded (tests drive them); else nullptr.
platform::SkinForm* Form();
platform::ComboBox* QueryBox();

// The window's place for the run, in twips; both 0 until it is first placed.
// The main window zeroes both when it is maximised or restored, so that the
// next opening centres the window anew.
struct Place {
    qint32 FindFrmLeft = 0;
    qint32 FindFrmTop = 0;
};
Place& FindFrmPlace();
// Zeroes the place (at maximise and restore).
void ForgetPlace();

// ---- The face, as the handlers read it -------------------------------------------------
// Rectangles are client pixels; a point is inside one when x1 < x < x2 and y1 < y < y2.
struct Face {
    platform::RECT FindButtons[6]{};        // 1 close, 2 find, 3 AND, 4 OR, 5 NOT
    platform::RECT TitleDragRect{};
    std::vector<TickItem> VersionItems;     // 1..VersionCount, entry 0 unused
    TickItem MatchCaseItem;
    platform::RECT FromBox{};
    platform::RECT ToBox{};
    int CurButn = 0;         // hovered button, 0 none
    int CurVersionItem = 0;  // hovered version (never the chosen one), 0 none
    int CurSelFind = 0;      // hovered scope item, 0 none
};
// The loaded window's face (an empty one when not loaded). The scope items'
// rectangles are those of FindBas().SelFind.
const Face& CurrentFace();

// ---- Painting ------------------------------------------------------------------------
// Repaints range box 1 (start) or 2 (end) with its content, then the window.
void ShowFromTo(int which);
// Paints scope item k's tick by its ticked flag; no refresh.
void ShowSelFindTick(int k);

// ---- Conditions -----------------------------------------------------------------------
// With neither range end set, ticks every scope item (the chooser's close
// button ended a pick).
void SetBibleZone();
// Unticks every scope item (the chooser's go button set a range end).
void ClearBibleZone();
// Version, scope ticks and range from history entry CurFindRec; paints nothing.
void SetConditionAccordingtoCurFindRec();

// Scope item k (1..13) inverted with its book groups and testaments following:
// a testament's groups take its state, a testament is ticked exactly when all
// its groups are, the whole Bible exactly when items 2..13 all are; ticking
// gives the range up. Returns the items whose state changed, k first.
std::vector<int> ToggleSelFind(int k);

// Whether an operator tag may be appended to the query text: not to an empty
// text nor right after another operator (compared without case).
bool OperatorMayFollow(const QString& text);
// The tag of operator button 3, 4 or 5: "<AND>", "<OR>", "<NOT>"; "" else.
QString OperatorTag(int button);

// The text a range box shows for a book and chapter: the book's short name
// followed by the chapter; "" when either is not set or the book is not one of
// the 66.
QString RangeBoxText(int book, int chapter);

// ---- Searching ---------------------------------------------------------------------------
// Completes the conditions, runs the search of the query box's text and hands
// the results on (see the header's comment); the caller sets and clears
// BusyFlag and the hourglass around it.
void BeginFind();

// Back to a run's start (tests): the place and the window's own state.
void ResetFindFrmForTests();

}  // namespace FindFrm
