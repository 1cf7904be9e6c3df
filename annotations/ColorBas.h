#pragma once
// Colour marks: the palette of fourteen colours with the current one, and the
// marks laid over a pane's text (read per chapter and layout from table
// "MarkColor" of the main database, placed on the lines, painted behind the
// text, applied to the selection and stored again at once).
//
// What callers may rely on:
//  - a mark's MarkArea is a RangeText in the coordinates of the layout its
//    pane shows; offsets count characters as CharCount does;
//  - the marks of one pane never overlap;
//  - a stored mark is never dropped or moved because it cannot be placed or
//    mapped to the other layout: it keeps its range and rows;
//  - a chapter's rows are replaced in one transaction: old or new, never half.
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

#include <array>
#include <vector>

struct ColorBasState {
    std::array<platform::COLORREF, 21> MarkColors{};  // 1..14 used; 1 white erases
    int MarkColorCount = 0;
    int CurMarkColor = 2;
    std::array<int, 21> MarkNavPos{};
    // The marks that survive one apply (1..NewMarkCount), emptied at its end.
    std::vector<MarkColorRec> NewMarks{MarkColorRec()};
    int NewMarkCount = 0;
    // The chapter's title-line pieces (status 3 rows) during one store; only
    // MarkArea and Color are set.
    std::vector<MarkColorRec> TitleMarks{MarkColorRec()};
    int TitleMarkCount = 0;
    bool DamagedRowTold = false;  // the user was told of a damaged stored row (once a run)
};

// The colour mark visited from the mark palette: drawing shows the arrow at its
// line once and says so.
struct CurMarkState {
    qint32 PointerLine = 0;  // display line of the arrow; 0 once drawn
    int PointerWin = 0;      // display position of the pane that shows it
    int PointerShown = 0;    // -1 from the drawing that showed the arrow
};

ColorBasState& ColorBas();
CurMarkState& CurMark();
void ResetColorBasForTests();

// Fills the palette and reads "CurMarkColor" (default 2; 1 or less, above 14,
// or not a number gives 2).
void InitMarkColor();

// Row statuses of table "MarkColor": marks in verse-layout coordinates, in
// paragraph-layout coordinates, and the pieces of paragraph-layout marks that
// have no place in the verse layout (title lines, or text no verse number
// names), kept in paragraph coordinates.
constexpr int kVerseLayoutStatus = 1;
constexpr int kParaghLayoutStatus = 2;
constexpr int kTitlePieceStatus = 3;

// The status a pane's marks are read and stored with: 2 for a "BIBLE" pane
// shown by paragraph (version with paragraph data) and for every other kind,
// 1 for a "BIBLE" pane shown verse by verse.
int MarkLayoutStatus(const WindowRec& r);
// The chapter number a pane's marks are keyed by: the pane's chapter; 0 for an
// introduction, which belongs to its book and not to a chapter.
int MarkChapterKey(const WindowRec& r);

// Reads the colour marks of the chapter shown in the pane (table "MarkColor",
// its layout's status) into its ColorMarks, in the order of their ranges, and
// places them on the lines. A database error ends the reading quietly: the
// marks read until then stay, unplaced.
void ReadWindowMarkColor(int position);
// Places every colour mark of the pane on its lines again (after a re-wrap)
// and orders the list by start line, then start x. A mark whose range does not
// fit the loaded rows stays in the list on line 0: never painted, never lost.
void LocateWindowMarkColor(int position);
// Lays CurSelection's Color over its selection (same colour merges, other
// colours are cut back, white erases) and stores the pane's marks. Every other
// shown pane on the same chapter, version and kind (in either layout) then
// reads the stored marks again and is redrawn, so that no store drops a mark
// another pane made. When the store fails the pane keeps the marks it had
// (what it shows is what is stored) and the user is told once. The caller
// clears the selection and redraws the pane afterwards.
void ApplyMarkColor();
// Replaces every stored row of the pane's chapter, version and kind by the
// pane's marks, rebuilding the rows of the other layout for a "BIBLE" chapter
// of a version with paragraph data. One transaction: on any failure (or with
// no main database) the old rows stay as they were and the result is false;
// the pane's marks in memory are the caller's to keep or put back.
bool SaveWindowMarkColor(int position);
// Part of the store from the verse layout: appends the chapter's paragraph-
// layout rows, made from the pane's marks and TitleMarks, then empties
// TitleMarks. Database errors throw to the store.
void ConvertMarkToParagh(int position);
// Fills the pane's ParaghLineCount / ParaghLineLen: the characters of every
// row of the chapter's paragraph layout. Database errors throw.
void ReadChapterParagh(int position);

// True when range a begins at or before range b (rows, then offsets of their
// first items, compared as numbers).
bool CompareMarkArea(const QString& a, const QString& b);

// Fills the background of one marked span of the pane on MemDC with `color`.
// Only the span's four extents and two lines are read (the lines may come in
// either order); only lines from FirstDrawnLine to LastDrawnLine are painted,
// each band reaching half the line spacing above and below its line.
void DrawMarkColorRect(int xOrigin, int yOrigin, int position, const TextSelection& span,
                       platform::COLORREF color);
// The span of a stored colour mark, in the form DrawMarkColorRect reads.
TextSelection MarkSpan(const MarkColorRec& mark);
