#pragma once
// The pane set: five pane records (0 the outline pane, 1 to 4 the text panes),
// the two order maps, the colour tables and the content signs read at start.
// Only the stored fields and start values live here so far.
#include "platform/Gdi.h"

#include <QString>
#include <array>

struct ScrollRange {
    qint32 Max = 0;
    int Min = 0;
    int Page = 0;
    int Step = 0;
    qint32 Value = 0;  // the pane's top line
};

struct WindowRec {
    int Inited = 0;
    int WinClosed = 0;
    int WinId = 0;
    int SoundMode = 2;
    int DropDownFlag = -1;
    QString Code = "1:1:1";   // PositionText
    QString Nature;
    int Version = 1;
    int Volume = 1;
    int Chapter = 1;
    int Verse = 0;
    int LockFlag = -1;
    ScrollRange Scroll;
    int BkgColorId = 1;
    int FontColorId = 1;
    qint32 BkgColor = -1;
    qint32 TextColor = -1;
    QString FontName = "verdana";
    qint32 FontSize = 22;
    int ParaghFlag = 0;
    int CommentFlag = 0;
    int NeedReload = 0;
    int CurSaveLine = 0;
};

// The one text selection; only its pane matters so far.
struct TextSelection {
    int Win = -1;  // display position; outside FirstWin..WinCount means none
};

struct WindowBasState {
    std::array<WindowRec, 5> WinRec;
    std::array<int, 5> WinSlot{0, 1, 2, 3, 4};     // display position -> window number
    std::array<int, 5> WinRecIdx{0, 1, 2, 3, 4};   // window number -> record index
    int WinCount = 1;
    int FirstWin = 1;
    int ActiveWin = 1;
    int CurDrawWin = 0;
    int SwapWin = 0;
    std::array<platform::COLORREF, 5> BackColors{};
    std::array<platform::COLORREF, 5> TextColors{};
    std::array<QString, 11> ContentSign;
    TextSelection CurSelection;
    platform::COLORREF SelectionColor = 0;
    int KeepSelection = 0;
    int PlainCopyFlag = 0;
    int OpenDbCount = 0;
    int FirstLoad = 0;
};

WindowBasState& WindowBas();
void ResetWindowBasForTests();

// The pane record shown at a display position.
WindowRec& PaneAt(int position);

// Reads table "contentsign" of the main database (column by CharsetKind).
// A code outside 0..10 or a database error throws to InitData's error path.
void LoadContentSigns();
// Fills BackColors and TextColors 1..4 (entry 0 stays black).
void InitWindowColors();
// Rebuilds WinSlot from the open panes; falls back to one pane when the stored
// arrangement does not hold WinCount open panes.
void CompactWindowOrder();
// Closes the pane at a display position (content, database, selection).
void CloseWindow(int position);
// Frees every prepared record's fonts and brush and every open version database.
void ReleaseAllWindows();
