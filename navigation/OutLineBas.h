#pragma once
// The outline pane (pane record 0, kind "OUTLINE", display position 0): the
// outline of the book that the text pane beside it shows, as chapter headings
// followed by their section titles; chapters collapse and expand, and a click
// on a section (or on a chapter without sections) shows that place in the
// text pane at display position 1.
//
// What callers may rely on:
//  - the outline text is read from the main database only when the pane's
//    version or book changes; a missing table, a missing row or a database
//    error gives an empty outline (no lines, no scroll bar);
//  - malformed outline lines (a chapter line whose number is not a positive
//    number, a section line before any chapter, without "<fr>"/"</fr>", or
//    whose range is not a verse or two verses joined by "-") are skipped; the
//    rest of the outline shows;
//  - layout always ends: a character that fits nowhere takes an empty line;
//  - the pane's Lines hold the shown lines only (collapsed chapters leave
//    their sections out); IsInSameOutLineItem takes those pane line numbers.
#include <QString>
#include <vector>

struct LineEntry;

// One node of the outline tree (the search-result tree shares the shape).
struct TreeNode {
    QString Caption;
    int Expanded = 0;       // -1 open (chapter nodes)
    int Level = 0;          // 1 chapter, 2 section
    qint32 Parent = 0;
    qint32 FirstChild = 0;
    qint32 LastChild = 0;   // equals the own index while a chapter has no sections
    qint32 FirstLine = 0;   // in OutLineLines
    qint32 LastLine = 0;
    qint32 FirstVerseLine = 0;  // result tree: a book's verse lines; 0 until laid out
    qint32 LastVerseLine = 0;
    int Fixed = 0;          // -1 chapter nodes; result tree: head and groups
    qint32 Count = 0;       // result tree: hits counted under the node
    QString Reference;      // "3" (chapter) or "3:1-15" (section)
    int ChapterNo = 0;      // chapter nodes
};

// The outline now loaded.
struct OutLineState {
    int VersionIndex = 0;   // 0 before the first load
    int Volume = 0;
    std::vector<TreeNode> OutLineItems{TreeNode()};   // 1..OutLineItemCount
    int OutLineItemCount = 0;
    std::vector<LineEntry> OutLineLines;              // 1..OutLineLineCount (entry 0 unused)
    qint32 OutLineLineCount = 0;
    std::vector<qint32> PaneLineNode{0};              // pane line -> node, 1..pane LineCount
};

struct OutLineBasState {
    double OutLineRate = 0.25;  // share of (usable width - 7) the outline pane takes
    int OutLineShown = 0;       // -1: the user wants the outline pane
    int OutLineVisible = 0;     // -1: the arrangement holds it (set by ArrangeWindowSize)
    OutLineState OutLine;
};

OutLineBasState& OutLineBas();
void ResetOutLineBasForTests();

// Start values of the run: OutLineRate 0.25, OutLineVisible and OutLineShown 0.
void InitOutLineVar();
// Frees the outline's nodes and lines.
void EraseOutLine();

// The splitter beside the outline pane was dragged: OutLineRate becomes the
// new outline width over (usableWidth - 7), kept within 0..1; nothing when
// that divisor is not above 0.
void SetOutLineRateBySplitter(int outlineWidth, int usableWidth);

// Fills the row of kind "OUTLINE" of the pane kinds (panes/PaneKinds.h).
void RegisterOutlinePaneKind();

// Lays out the frame of the outline pane at a display position (title, margin,
// text area, scroll bar, lines per page) and has the main window draw it.
void InitOutLineWindow(int slot);
// Loads (when version or book changed) and lays out the outline of the pane's
// version and book; the pane then shows from its first line.
void LoadOutLine(int slot);
// Lay one piece of a node's text out from CurX: word wrap (versions that are
// not Chinese) and character wrap (Chinese versions).
void eParseOutLine(int slot, const QString& text, const QString& tags, qint32 item);
void cParseOutLine(int slot, const QString& text, const QString& tags, qint32 item);
// Takes the partial word at the end of the current outline line back out of
// its words; "" when the line holds no break point (then nothing changes).
QString DealwithOutLineFullWord();

// Whether pane line line2 belongs to the node that pane line line1 belongs to
// (node 1 when line1 is no shown line); also true when line2 is no shown line.
bool IsInSameOutLineItem(qint32 line1, qint32 line2);
// The first line of the outline page whose last line is lastLine (1 at least).
int GetOutLineLastTop(qint32 lastLine);

// A click on an outline hot spot ("OUTLINE," + node): a chapter with sections
// collapses or expands; a section, or a chapter without sections, shows its
// place in the text pane at display position 1 (reloaded when its chapter or
// layout requires, else only scrolled). No view is recorded and linked panes
// do not move. Tags without "," or naming no node are ignored.
void ClickOutLineItem(int slot, const QString& hotSpotTag);
