#pragma once
// Bookmarks of the whole view: table "BookMark" of the main database, the
// bookmarks read or added in this run, and the model of the bookmark
// window's list (its lines, selection and scroll range).
//
// What callers may rely on:
//  - ReadBookMark reads the table once per run; a row it cannot read (a field
//    without value, a content ParseBookMarkContent refuses) is left out and
//    the rows after it are listed; the table's rows are never changed by it;
//  - AddBookMark and DeleteBookMark change the list only when the database
//    took the change; each writes one row with one statement, so a program
//    killed during a write loses no bookmark stored before it;
//  - a bookmark added while search results are shown holds the panes as
//    shown, the results pane with the kind it had before the search;
//  - GotoBookMark pushes the present view as an undo step, leaves search
//    results when they are shown, and restores a view the main window can
//    show: a version no longer installed becomes the first one, a kind the
//    version lacks (such as "SEARCH") its first kind;
//  - a list line finds its bookmark through LineEntry::Node (an index into
//    Recs), never by position: Recs and Words only grow during a run;
//  - nothing here tests or sets BusyFlag; the bookmark window does.
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <vector>

// One bookmark in memory.
struct BookMarkRec {
    QString BkMkTitle;
    QString BkMkDate;
    qint32 BkMkId = 0;   // "id" of its row
    UndoSnapshot View;   // pane count, order maps, ratios, active pane, shown panes' records
};

// One text button of the bookmark window.
struct BkMkButton {
    QString ButtonText;
    qint32 X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    qint32 TextX = 0, TextY = 0;
    int Enabled = 0;     // -1 shown and active, 0 blanked
};

struct BookMarkState {
    int BkMkLoaded = 0;  // -1 once the table was read in this run
    // The list area of the bookmark window (pixels), set by the window.
    qint32 ListLeft = 0, ListTop = 0, ListWidth = 0, ListHeight = 0;
    qint32 RowGap = 3;
    qint32 LinesPerPage = 1;
    int RowHeight = 0;
    // Two words a line (title, date); a line's Node is its index into Recs.
    std::vector<WordEntry> Words{WordEntry()};  // 1..WordCount
    std::vector<LineEntry> Lines{LineEntry()};  // 1..LineCount
    qint32 WordCount = 0;
    qint32 LineCount = 0;
    int FirstShown = 0, LastShown = -1;
    std::vector<BookMarkRec> Recs{BookMarkRec()};  // 1..RecCount
    int RecCount = 0;
    int SelLine = 0;     // 0 for none
    platform::RECT TrackRect{};
    platform::RECT ThumbRect{};
    std::array<platform::RECT, 3> ArrowRects{};  // 1 up, 2 down
    int HasScroll = 0;   // -1 when the list is longer than a page
    ScrollRange Scroll;  // Scroll.Value: the first line shown
    int ThumbSize = 15;
    // One per drawn row: its rectangle, and in HotSpotLines the list line.
    std::vector<HotSpot> HotSpots{HotSpot()};  // 1..HotSpotCount
    std::vector<int> HotSpotLines{0};
    int HotSpotCount = 0;
    int HoverLine = 0;   // never SelLine; 0 for none
    std::array<BkMkButton, 4> Buttons{};       // 1 add, 2 delete, 3 go
    int ButtonCount = 3;
    int HoverButton = 0;
    int BkMkDateX = 0;   // x of the date within a row, set by the window before the read
    // The window's open flag (-1 while loaded) and its place for the run in
    // twips; both 0: the next opening centres it over the main window again.
    int BookMarkFrmOpen = 0;
    qint32 BookMarkFrmLeft = 0, BookMarkFrmTop = 0;
};

BookMarkState& BookMarkBas();
void ResetBookMarkBasForTests();

// Reads every readable row of table "BookMark" in ascending "id", once per
// run; selects the first line and sets the scroll range. Later calls do nothing.
void ReadBookMark();
// Stores the present view as a new bookmark; on success lists it at the end,
// selected and scrolled into view. False (list unchanged) when the database
// refused the row.
bool AddBookMark();
// Inserts the row of Recs[rec] and keeps the id the database gave it in
// BkMkId; false when the database refused it.
bool WriteBookMark(int rec);
// Deletes the selected bookmark's row and its list line. A row already gone
// still loses its line; false (list unchanged) when the database refused the
// deletion or nothing is selected.
bool DeleteBookMark();
// Restores the selected bookmark's view in the main window.
void GotoBookMark();
// Releases the arrays at exit.
void FreeBookMark();

// The visibility rule: the selected line is brought into the page and the
// scroll range fitted to the list.
void ApplyBookMarkVisibility();
// The generated title of a view: the active pane's version name (UI text 47
// for the version at index 2), kind name and book, then chapter:verse for a
// Bible text kind or the chapter for a commentary.
QString ComposeBookMarkTitle(const UndoSnapshot& view);
// "dd/mm/yyyy hh:mm" with the locale's date and time separators.
QString BookMarkTimeStamp(const QDateTime& when);
// The view a bookmark restores: a version no longer installed becomes the
// first, a kind the version lacks its first kind, a book outside 1..66 book
// 1, chapter and verse at least 1, a ratio outside 0..1 one half, a font
// height outside the settings' range (16..36) the default height.
UndoSnapshot SoundBookMarkView(const UndoSnapshot& view);
