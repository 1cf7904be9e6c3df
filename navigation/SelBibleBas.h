#pragma once
// The model behind the passage chooser's four lists (1 versions, 2 books of the
// testament range, 3 chapters, 4 verses) and the chooser's state, which the
// main window, the toolbar, the wheel and the search window read too.
//
// What callers may rely on:
//  - SelLists has elements 1..4; element 0 is never used;
//  - Words and Items of a list hold entries 1..WordCount / 1..ItemCount;
//  - book row r of list 2 is book SelFirstBook + r - 1 everywhere;
//  - every width is measured in FontText through MemDC (both must exist when a
//    list is built: the main window makes them at its load);
//  - a version name always wraps to an end: a character or a run of letters
//    and digits wider than the list on its own is placed on a row of its own,
//    cut where it overflows, instead of being tried again for ever;
//  - a verse count comes from "VerseSum_cunp" for every identifier beginning
//    with "cunp", else from "VerseSum_" + identifier, and only when the main
//    database holds that table; a missing table, a missing row or an
//    unreadable count gives one verse, and a count is held to 1..32767.
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// The hit rectangle of one drawn item.
struct ListItemRect {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int Item = 0;
};

struct ListArea {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 TextWidth = 0;  // list 1: wrap width; list 2: right end - 4 of an abbreviated row
    qint32 Height = 0;
    platform::RECT TrackRect;
    platform::RECT ThumbRect;  // top and bottom set when the bar is drawn
    std::array<platform::RECT, 3> ArrowRects{};  // 1 upper, 2 lower
    int HasScroll = 0;
    ScrollRange Scroll;        // Value: the first item shown
    int ThumbSize = 15;
    qint32 ItemSpacing = 5;
    qint32 ItemsPerPage = 1;
    int LineHeight = 0;
    std::vector<WordEntry> Words{WordEntry()};  // 1..WordCount; X and Text used
    std::vector<LineEntry> Items{LineEntry()};  // 1..ItemCount
    qint32 WordCount = 0;
    qint32 ItemCount = 0;
    int FirstShown = 0;
    int LastShown = 0;
    std::vector<ListItemRect> ItemRects;        // one per drawn item
    int ItemRectCount = 0;
    int HoverItem = 0;
    int SelItem = 1;
    int ShortNames = 0;  // lists 1 and 2: -1 abbreviated names
};

struct SelBibleBasState {
    qint32 SelBibleFrmLeft = -1000;  // twips; -1000: centre over the main window
    qint32 SelBibleFrmTop = 0;
    qint32 SelBibleFrmW = 0;         // pixels
    qint32 SelBibleFrmH = 230;       // pixels
    int SelBibleAbFlag = 0;
    int SelBibleJumpAtonce = -1;
    int SelBibleAreaId = 3;          // 1 Old Testament, 2 New, 3 both
    int SelFirstBook = 1;
    int SelLastBook = 66;
    int SelTargetWin = 1;            // display position that receives the passage
    int SelBibleFrmOpen = 0;         // -1 from the chooser's load to its unload
    int SelFocusList = 2;            // list the keys act on, 2..4
    std::array<ListArea, 5> SelLists;
};

SelBibleBasState& SelBibleBas();
void ResetSelBibleBasForTests();
// List k (1..4) of the chooser.
ListArea& SelList(int k);

// Books of the testament choice (1 Old, 2 New, 3 whole Bible); any other
// choice leaves SelFirstBook and SelLastBook as they are.
void SetTestamentRange();

void BuildVersionList(bool recompute);
void BuildBookList(bool recompute);
void BuildChapterList(int bookRow);
void BuildVerseList(int version, int bookRow, int chapter);
// Pixel height list 1 needs to show every version's long name.
int GetVersionListHeight();
void SetListScrollRange(int list);
void SetListScrollRect(int list);

// The rows a version name wraps into within `width` pixels: Chinese names
// between any two characters (never inside a byte pair), others by word.
QStringList WrapVersionName(const QString& name, bool chinese, int width,
                            const std::function<int(const QString&)>& measure);

// Verses of a chapter of a book in a version (see the header's note).
int ChooserVerseCount(int version, int book, int chapter);
