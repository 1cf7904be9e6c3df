#pragma once
// The colour marks of the current palette colour across every installed
// version, in reading order, and the visit of one of them: its chapter shown
// in a pane, its first line brought into view and the mark pointer (picture
// 561) painted at that line by the pane's next drawing (CurMark, ColorBas.h).
//
// What callers may rely on:
//  - the list holds, per mark, the row of one layout: for "BIBLE" marks of a
//    version with paragraph data the paragraph-layout rows when any row of the
//    colour is a title piece (status 3), else the verse-layout rows; the
//    verse rows of versions without paragraph data; the rows of other kinds;
//  - marks of versions that are not installed are not listed and stay stored;
//  - a visit shows the mark at its own characters in whatever layout the pane
//    shows; a mark whose range names rows or characters the pane lacks gets
//    no pointer, and its pane does not scroll for it;
//  - MarkNavPos of the current colour (ColorBas.h) stays within 1..count
//    after every reading of the list (1 for an empty list; white has no list
//    and keeps its number).
#include <QString>
#include <vector>

struct MarkListRec {
    QString VersionId;
    int VersionIndex = 0;  // in the version table
    QString Nature;
    int Volume = 0;
    int Chapter = 0;  // 0 for a book's introduction
    QString MarkArea;
    int ParaghFlag = 0;  // 0 for a verse-layout row (status 1), else -1
    int Status = 0;
};

struct MarkListState {
    std::vector<MarkListRec> PaletteMarks{MarkListRec()};  // 1..PaletteMarkCount; 0 stays empty
    int PaletteMarkCount = 0;
    MarkListRec Visited;  // the mark shown by the last visit
    int VisitedLine = 0;  // the display line its pointer went to; 0 none
};

MarkListState& MarkListBas();
void ResetMarkListForTests();

// Reads the marks of the current colour into the list (a reading that fails
// midway keeps what it read), clamps the colour's MarkNavPos and sorts.
void ReadColorMark();
// Empties the list (the palette's unload).
void EraseColorMarkList();
// Entry a comes before entry b: version table order, kind (code by code),
// book, chapter, then the start of the range (row and offset as numbers).
bool MarkListedBefore(const MarkListRec& a, const MarkListRec& b);
// Shows entry MarkNavPos(CurMarkColor): removes the last pointer, then shows
// the mark in the first pane on its version and kind that is nearest to it
// (same chapter and layout, else chapter, else book, else any), else in a new
// pane, else in the active pane; its first line comes into view and the
// pointer is pending for that line. Nothing for a number outside the list.
void GotoThatMarkColor();
// Draws the pane that shows the pointer again, without it (refresh as
// DrawWindowText takes it); nothing when no pointer is shown.
void ClearFingerMark(bool refresh);
// The mark's range in the rows of the layout pane `position` shows (its own
// range when the pane shows the mark's layout); "" when none of its
// characters shows there.
QString MarkAreaInPane(int position, const MarkListRec& mark);
