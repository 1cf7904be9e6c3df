#pragma once
// The kinds of pane as one table: for each of "BIBLE", "INTRO", "COMMENT",
// "SEARCH", "OUTLINE", "PINYIN" and "ZHUYIN" what the pane set calls to load,
// frame, lay out, draw and copy a pane of that kind; and the hooks every pane
// calls whatever its kind (the reading that plays, the phonetic faces). The
// subsystem that owns a kind fills its row once at start, so the pane set
// names nothing of the search, the navigation or the phonetics: the text
// panes their own kinds (RegisterTextPaneKinds), the search its results pane,
// the navigation the outline, the phonetics its two kinds and the pane-set
// hooks.
// RegisterPaneKinds (mainwindow/PaneKindSetup.h) calls them all; every entry
// of the program calls it before anything shows a pane.
//
// What callers may rely on:
//  - an empty hook means the text pane's way: rows read from the version's
//    database, laid out as plain text in the text frame, drawn line by line,
//    copied with a heading;
//  - PaneKindOf and PaneSetHooksOf end the program with a message naming
//    what is missing while any of the seven kinds or the pane-set hooks has
//    not been registered: a start that forgot registration fails at the first
//    pane, never draws an empty pane in silence;
//  - a name outside the seven gives the empty row (the text pane's way);
//  - registering a kind again replaces its row.
#include "panes/CopyBas.h"
#include "platform/Gdi.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace dao { class Database; }
struct WindowRec;

struct PaneKind {
    // Whether the pane shows the verses of a chapter (its position text is
    // read and kept in range, its reading place kept across a font change).
    bool VerseText = false;
    // Whether the pane shows a whole book rather than a chapter: no chapter
    // item in its title strip, the book's name alone as its copy heading.
    bool WholeBook = false;
    // Whether the pane's lines are the nodes of a result tree: the lines of
    // one node belong together as a row's do (selection, copy), a word is
    // measured when first drawn, the selection band under the tree's trunk is
    // kept, and a reload after a font change drops the selection.
    bool ResultTree = false;

    // ---- Loading (LoadWindowContent) ----
    // Fills the pane of a display position from the kind's own source; set,
    // no version database is opened for the pane.
    std::function<void(int position)> Load;
    // Before the version database is read: what else the kind reads from.
    std::function<void(const WindowRec& r)> PrepareRows;
    // Reads the pane's rows from its open version database (throws
    // dao::DaoError as the database does).
    std::function<void(WindowRec& r, dao::Database& db)> LoadRows;

    // ---- Frame and fitting (LayoutWindowFrame, RelayoutWindow) ----
    // The kind's own frame in place of the title strip and text frame.
    std::function<void(int position)> LayoutFrame;
    // Fits the pane to a changed size after its frame was laid out.
    std::function<void(int position)> Relayout;

    // ---- Layout of the rows (LayoutWindowText) ----
    // Around the rows of one layout of the pane at a display position.
    std::function<void(int position)> BeginLayout;
    std::function<void(int position)> EndLayout;
    // Lays out one row of the pane at CurDrawWin from CurX; false leaves the
    // row to the plain text layout.
    std::function<bool(qint32 row)> LayoutRow;
    // The line a page opened at `line` begins with instead, where the kind's
    // lines go in groups that a page's top must not cut (a phonetic pane: the
    // phonetic line of the pair `line` belongs to). Empty: `line` itself.
    std::function<qint32(const WindowRec& r, qint32 line)> PageTopLine;

    // ---- Drawing (DrawWindowText) ----
    // Whether two lines belong to one item: set, the lines are drawn close
    // together and the items apart (the page ends with the last whole line).
    std::function<bool(qint32 line1, qint32 line2)> SameItem;
    // The tree node under which the drawn trunk of a result tree is cut.
    std::function<qint32()> TreeCutNode;

    // Whether the pane, when active, draws the verse pointer on its verse line.
    std::function<bool()> VersePointer;

    // ---- Linked panes (SyncLinkedWindows) ----
    // Whether moving the pane moves the panes linked to it.
    bool LeadsLinkedPanes = true;
    // How a linked pane of the kind follows the pane that moved; with
    // redrawNow false it may only be marked for a reload. Empty: it stays.
    std::function<void(int moved, int target, bool redrawNow)> FollowLinked;

    // ---- Copy (CopyWindowText) ----
    // Copies the whole pane its own way, delivered by mode.
    std::function<void(int position, int mode)> Copy;
    // The items copied after the pane's heading, in place of its rows.
    std::function<std::vector<OutlineCopyItem>()> CopyItems;
};

// What every pane calls whatever its kind.
struct PaneSetHooks {
    // After the pane's fonts were made: the faces of its phonetic text.
    std::function<void(WindowRec& r, platform::LOGFONT& lf)> CreateMoreFonts;
    // After the loaded content of a pane was freed.
    std::function<void(int position)> ContentFreed;
    // Whether a reading plays in the pane.
    std::function<bool(int position)> IsReading;
    // After the pane was scrolled by a drag and drawn (reading: whether a
    // reading played in it when the drag moved it).
    std::function<void(int position, bool reading)> ScrolledByDrag;
    // After the pane's text (or its empty text area) was drawn onto the
    // window: what shows over it that the text's image does not hold (the
    // word a reading has lit).
    std::function<void(int position)> Drawn;
};

struct PaneKindsState {
    std::map<QString, PaneKind> Kinds;
    PaneSetHooks SetHooks;
    bool HasSetHooks = false;
    bool Complete = false;  // the seven kinds and the pane-set hooks registered
};

PaneKindsState& PaneKinds();
// Empties the table: nothing is registered.
void ResetPaneKindsForTests();

// The seven kinds, "BIBLE" first.
const QStringList& PaneKindNames();
void RegisterPaneKind(const QString& nature, PaneKind kind);
void RegisterPaneSetHooks(PaneSetHooks hooks);
// What is still to be registered ("" when nothing): the kinds, then "pane-set hooks".
QString MissingPaneKinds();

const PaneKind& PaneKindOf(const QString& nature);
const PaneSetHooks& PaneSetHooksOf();

// ---- The text panes' own kinds -----------------------------------------------

// The row of a kind that shows a chapter's verses from the version database
// (the "BIBLE" row), for kinds that build on it.
PaneKind VerseTextPaneKind();
// Registers "BIBLE", "INTRO" and "COMMENT".
void RegisterTextPaneKinds();
