#pragma once
// Tips of the day and the colour tool: what both windows keep for the run
// (the colour tool's flags live here beside the tips'), the list of tips read
// once from table "tips" of the main database, and the stepping of the tip
// number.
//
// Tip numbers run 1..TipsCount; TipNames[id - 1] is the name of tip id.
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct TipsBasState {
    // Tips.
    int LoadTipsFlag = -1;   // -1: open the tips window at the main window's first activation
    int CurTipsId = 0;       // tip shown, or to show at the next opening; 0 until LoadTips
    int TipsLoaded = 0;      // -1 once LoadTips read the list in this run
    QStringList TipNames;    // field "name" of every row, in the order of index "PrimaryKey"
    int TipsCount = 0;
    int TipsFrmOpen = 0;     // -1 from the tips window's load to its unload
    qint32 TipsFrmLeft = 0;  // twips; both 0: not placed yet
    qint32 TipsFrmTop = 0;

    // Colour tool.
    int DIYFrmOpen = 0;      // -1 from the colour tool's load to its unload
    qint32 DIYFrmLeft = 0;   // twips; both 0: placed anew at the next opening
    qint32 DIYFrmTop = 0;
    int DIYMode = 0;         // 0 the sliders act on the text colour, 1 on the background
};

TipsBasState& TipsBas();
void ResetTipsBasForTests();

// Reads the list of tips once per run: CurTipsId from setting "CurTipsId"
// (default 1; a value that is not a 16-bit number counts as 1), the names in
// index order, and forgets the window's place. A table that is missing or
// cannot be read leaves an empty list (TipsCount 0); nothing is reported. With
// tips, a CurTipsId outside 1..TipsCount becomes 1; with none, CurTipsId keeps
// what was read, so the stored place is written back unchanged at exit.
void LoadTips();

// The tip before `id`, tip `count` before tip 1 (the buttons wrap around).
int PreviousTipId(int id, int count);
// The tip after `id`, tip 1 after tip `count`.
int NextTipId(int id, int count);
// Name of tip `id` (1-based); "" outside the list.
QString TipName(int id);

// The tips window at the main window's first activation (the caller has
// checked LoadTipsFlag). Reads the list first: with no tip at all nothing
// opens, so an empty or unreadable table never puts an empty window in front
// of the user at every start (the toolbar still opens it, showing that there
// are no tips).
void ShowTipsAtStart();
