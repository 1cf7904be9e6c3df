#pragma once
// Showing a stored place (a note or a colour mark) in a text pane, as the
// notes navigator and the mark palette do: the pane is chosen among the shown
// ones by the place's version and kind, narrowed by book, chapter and layout
// (ChooseVisitPane), else a pane is added, else the active pane is reused; the chapter is loaded only when the pane does not show it
// already (in the place's layout when the place is bound to it), a view is
// recorded for undo whenever the view changes, and linked panes follow.
#include <QString>
#include <functional>

struct WindowRec;

struct VisitPlace {
    QString VersionId;     // compared with the version table's Id of the pane's version
    int VersionIndex = 0;  // the version a new or reused pane gets
    QString Nature;
    int Volume = 0;
    int Chapter = 0;
    int ParaghFlag = 0;  // the layout the place belongs to: -1 paragraph (or another kind)
    // The place belongs to its book, not to a chapter (a book's introduction):
    // a pane on the book shows it whatever chapter its record holds.
    bool WholeBook = false;
    // The place shows in its own layout only (a note): a pane loaded for it
    // takes that layout.
    bool LayoutBound = false;
};

// The display position (1..WinCount) the place would be shown in: among the
// panes on its version and kind, the first on the same book, chapter and
// layout; else book and chapter; else book; else any. 0 when no shown pane is
// on its version and kind.
int ChooseVisitPane(const VisitPlace& place);

// Shows the place and returns the position that shows it. `intoView` runs on
// that pane once its content is loaded and before it is drawn.
int ShowPlaceInPane(const VisitPlace& place, const std::function<void(int)>& intoView);

// Makes display line `line` the pane's top line (at most the last possible
// top) when it lies outside the page, and then takes the pane's verse and
// position text from the new top. Nothing for a pane without a scroll bar.
void BringLineIntoView(int position, int line);
// Makes a band `height` pixels tall that starts `y` pixels below the top of
// display line `line` (a note's icon) lie in the page when it does not: the
// band's line becomes the top line; a band below the chapter's last line
// takes the page past the end, as far as the band needs. Nothing for a pane
// without a scroll bar.
void BringBandIntoView(int position, int line, int y, int height);
