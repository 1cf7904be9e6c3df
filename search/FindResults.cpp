/*
 * Puts the kept search results on show in a pane and handles what is done there. The first showing
 * takes over the window arrangement, leaving three windows with the results in the third; later
 * ones reload the panes in place. The head carries the version, testament and count choices and
 * the query, while clicks on the tree change node states and lay the tree out again. Choosing a
 * verse opens it in pane 1. Restoring puts back the arrangement held in the current undo snapshot.
 */
#include "search/FindResults.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "platform/Gdi.h"
#include "search/FindBas.h"
#include "search/FindLayout.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kItemHeight = 19;
constexpr int kStripLeft = 20;
constexpr int kStripTop = 4;
constexpr int kArrowWidth = 11;
constexpr int kArrowHeight = 6;

// ---- Head ------------------------------------------------------------------

int ResultLeftMargin(qint32 width) {
    if (width > 100) return 20;
    if (width > 50) return 10;
    if (width > 30) return 5;
    return 0;
}

QString TestamentCaption(int filter) { return UiString(filter == 2 ? 41 : filter == 3 ? 42 : 43); }
QString CountModeCaption(int mode) { return UiString(mode == 1 ? 114 : 115); }
// Steps round the filters 1 to 3: from 3 one step forward gives 1, from 1 one step back gives 3.
int NextTestament(int filter, int step) {
    const int next = filter + step;
    return next < 1 ? 3 : next > 3 ? 1 : next;
}

platform::SIZE MeasureTitle(const QString& text) {
    return platform::GetTextExtentPoint32A(MemSurface().MemDC, text);
}

// Item n owns arrows 2n - 1 and 2n, so item 4 has 7 and 8, and item 5 has 9 and 10. Their zero
// width also makes the item unclickable when the head is finished.
void HideItem(WindowRec& r, int item) {
    r.TitleCells[size_t(item)] = platform::RECT{};
    r.TitleItems[size_t(item)].Width = 0;
    r.TitleItems[size_t(item)].Text.clear();
    r.TitleArrows[size_t(2 * item - 1)].W = 0;
    r.TitleArrows[size_t(2 * item)].W = 0;
}

// Places item `item` at x; with arrows the two stand at the cell's left end.
void PlaceItem(WindowRec& r, int item, const QString& caption, bool arrows, qint32& x) {
    const int w = MeasureTitle(caption).cx;
    const int arrowSpace = arrows ? kArrowWidth : 0;
    platform::RECT& cell = r.TitleCells[size_t(item)];
    // The cell is relative to the pane, while the text and arrow positions below have the pane's
    // Left and Top added. At x 20 a caption 30 wide gives a cell from 20 to 60, or to 71 with
    // arrows.
    cell = platform::RECT{x, kStripTop, x + arrowSpace + 5 + w + 5, kStripTop + kItemHeight};
    TitleItem& t = r.TitleItems[size_t(item)];
    t.Text = caption;
    t.X = cell.left + r.Left + (arrows ? 16 : 5);
    t.Y = cell.top + r.Top;
    t.Width = w;
    t.Height = kItemHeight;
    ShortRect& upper = r.TitleArrows[size_t(2 * item - 1)];
    ShortRect& lower = r.TitleArrows[size_t(2 * item)];
    if (arrows) {
        upper = ShortRect{int(cell.left + r.Left), int(cell.top + r.Top + 3), kArrowWidth, kArrowHeight};
        lower = ShortRect{int(cell.left + r.Left), int(cell.top + r.Top + 11), kArrowWidth, kArrowHeight};
    } else {
        upper.W = 0;
        lower.W = 0;
    }
    // Moves x past the cell and a gap of 2, so the next item placed follows directly.
    x = cell.right + 2;
}

// Puts the query beside the items when it fits the pane's width, else on a row of its own. The
// head is 27 high in the first case; a text 14 high on its own row makes it 27 + 24 = 51. The head
// never gets higher than the pane.
void PlaceQueryLine(WindowRec& r, qint32 x) {
    r.TitleHeight = kStripTop + kItemHeight + 4;
    x += 5;
    r.TitleText = UiString(68) + FindBas().KeptFindCondition;
    const platform::SIZE size = MeasureTitle(r.TitleText);
    if (x + size.cx <= r.Width) {
        r.TitleTextX = x;
        r.TitleTextY = kStripTop + qint32(std::nearbyint((kItemHeight - size.cy) / 2.0));
    } else {
        r.TitleTextX = kStripLeft;
        r.TitleTextY = kStripTop + kItemHeight + 6;
        r.TitleHeight += 5 + size.cy + 5;
    }
    r.TitleHeight = std::min<qint32>(r.TitleHeight, r.Height);
}

// ---- Take-over ---------------------------------------------------------------

// The windows shown after the take-over: those of positions 1..3 as they are,
// then hidden ones by number until there are three.
void ShowThreeWindows(int oldCount) {
    WindowBasState& w = WindowBas();
    // Indexed by window number, not by position, so a number found at two positions counts once.
    // If positions 1 and 2 hold windows 3 and 1, window 2 is added and window 4 is hidden.
    std::array<bool, 5> shown{};
    int count = 0;
    for (int k = 1; k <= std::min(oldCount, 3); ++k) {
        const int number = w.WinSlot[size_t(k)];
        if (number >= 1 && number <= 4 && !shown[size_t(number)]) {
            shown[size_t(number)] = true;
            ++count;
        }
    }
    for (int number = 1; number <= 4 && count < 3; ++number) {
        if (shown[size_t(number)]) continue;
        shown[size_t(number)] = true;
        ++count;
    }
    for (int number = 1; number <= 4; ++number)
        w.WinRec[size_t(w.WinRecIdx[size_t(number)])].WinClosed = shown[size_t(number)] ? 0 : -1;
}

// Turns the present arrangement into three windows with the results at position 3. The order
// matters: the undo step is pushed before anything changes, and the sizes are arranged before
// content is loaded into the panes.
void TakePanesOver() {
    WindowBasState& w = WindowBas();
    FindBasState& f = FindBas();
    PushUndo();
    f.FindResultShown = -1;
    w.SwapWin = 0;
    // Kept because WinCount is overwritten before ShowThreeWindows needs to know how many
    // positions were in use.
    const int oldCount = w.WinCount;
    if (oldCount >= 4) CloseWindow(4);
    w.WinCount = 3;
    ShowThreeWindows(oldCount);
    CompactWindowOrder();
    for (int k = 1; k <= 3; ++k) InitWindow(k);
    MainFrm::ArrangeWindowSize();
    // The kind of pane 3 has to be saved before it is overwritten with "SEARCH".
    f.FindSavedKind = PaneAt(3).Nature;
    PaneAt(3).Nature = "SEARCH";
    for (int k = 1; k <= 3; ++k) {
        LoadWindowContent(k);
        DrawWindowText(k, false);
    }
    MainFrm::RefreshForm();
}

// Reads the number between the first comma and the next one, or the end: "FIND,12" gives 12. *ok
// stays false when there is no comma or the part is not a number, so callers must test it before
// using the result.
qint32 NumberAfterComma(const QString& tag, bool* ok) {
    *ok = false;
    const qsizetype comma = tag.indexOf(',');
    if (comma < 0) return 0;
    QString digits = tag.mid(comma + 1);
    const qsizetype next = digits.indexOf(',');
    if (next >= 0) digits.truncate(next);
    return digits.trimmed().toInt(ok);
}

}  // namespace

// Brings the kept results on show, first building whatever the view still lacks. After a search
// from the search window the view and tree are already set up, so those steps are skipped.
void ShowFindResultWindow() {
    const FindBasState& f = FindBas();
    // Nothing kept (a search without hits): what is on show stays as it is.
    if (f.KeptFindHitCount < 1) return;
    if (FindView().HitVersionCount == 0) {
        // Results kept since the view was last set up: describe them first.
        SetUpFindView();
        BuildResultTree();
    } else if (FindTree().FindNodeCount == 0) {
        BuildResultTree();
    }
    // The arrangement is taken over only once; while results are on show, a new search reloads
    // panes and leaves the windows as they are.
    if (f.FindResultShown == -1) {
        const int position = FindResultPanePosition();
        LoadWindowContent(position);
        DrawWindowText(position, true);
        // The reading panes mark the hits of the results shown, not of the search before.
        for (int k = 1; k <= WindowBas().WinCount; ++k)
            if (k != position && PaneAt(k).Nature != "OUTLINE") ReloadWindowContent(k);
        return;
    }
    TakePanesOver();
}

int FindResultPanePosition() {
    const WindowBasState& w = WindowBas();
    for (int k = std::max(w.FirstWin, 1); k <= w.WinCount; ++k) {
        if (PaneAt(k).Nature == "SEARCH") return k;
    }
    // Position 3 is where the take-over puts the results.
    return 3;
}

// Builds the head from left to right, each placed item moving x on. The query line comes after the
// items because it needs the x they end at, and the text area comes after that, once the height of
// the head is known.
void LayoutResultWindowHead(int slot) {
    LogStep(QString("LayoutResultWindowHead %1").arg(slot));
    WindowRec& r = PaneAt(slot);
    const FindViewState& v = FindView();
    r.LeftMargin = ResultLeftMargin(r.Width);
    r.LockShown = 0;
    r.LockRect.left = 0;
    r.LockRect.right = 0;
    platform::SelectObject(MemSurface().MemDC, r.FontTitle);
    MemSurface().MemDCFont = 0;  // the next layout selects its own face
    r.TitleItemCount = 5;
    r.TitleRowHeight = kItemHeight;
    qint32 x = kStripLeft;
    PlaceItem(r, 1, UiString(19), false, x);
    const FindVersion* version = ShownFindVersion();
    const VersionBasState& versions = VersionBas();
    const bool known = version && version->VersionIndex >= 1 && version->VersionIndex <= versions.VersionCount;
    PlaceItem(r, 2, known ? versions.VersionTable[size_t(version->VersionIndex)].ShortName : QString(), false, x);
    HideItem(r, 3);
    // A hidden item does not move x, so the count mode closes up to the version name when there is
    // no testament choice.
    if (v.SearchTestaments == 1) PlaceItem(r, 4, TestamentCaption(v.TestamentFilter), true, x);
    else HideItem(r, 4);
    PlaceItem(r, 5, CountModeCaption(v.ResultMode), true, x);
    r.TitleItems[1].Clickable = -1;
    // Item 1 can always be clicked, the others only when they have arrows. That leaves the count
    // mode and, when it is shown, the testament choice.
    for (int item = 2; item <= 5; ++item)
        r.TitleItems[size_t(item)].Clickable = r.TitleArrows[size_t(2 * item)].W > 0 ? -1 : 0;
    PlaceQueryLine(r, x);
    LayOutTextArea(r);
    r.DropDownFlag = 0;
    r.DropDownState = 0;
    MainFrm::DrawWindow(slot);
}

// Gives the caption of the choice next to the current one for the item or arrow under the mouse,
// without changing anything. Arrows count only when no item is hovered.
QString GetResultSelectorText(int slot) {
    const WindowRec& r = PaneAt(slot);
    const FindViewState& v = FindView();
    if (r.HoverTitleItem == 0) {
        switch (r.HoverTitleArrow) {
            case 7: return TestamentCaption(NextTestament(v.TestamentFilter, -1));
            case 8: return TestamentCaption(NextTestament(v.TestamentFilter, 1));
            // There are only two count modes, so both arrows lead to the same one.
            case 9: case 10: return CountModeCaption(v.ResultMode == 1 ? 2 : 1);
            default: return QString();
        }
    }
    switch (r.HoverTitleItem) {
        case 2: {
            // The next version with hits; a search has one, so its own name.
            const FindVersion* version = ShownFindVersion();
            const VersionBasState& versions = VersionBas();
            if (!version || version->VersionIndex < 1 || version->VersionIndex > versions.VersionCount) return QString();
            return versions.VersionTable[size_t(version->VersionIndex)].ShortName;
        }
        case 4: return TestamentCaption(NextTestament(v.TestamentFilter, 1));
        case 5: return CountModeCaption(v.ResultMode == 1 ? 2 : 1);
        default: return QString();
    }
}

// Opens or closes one node and brings it to the top of the pane as far as the scroll range allows.
// A tag without a valid node number changes nothing.
void ClickResultNode(int slot, const QString& tag) {
    WindowRec& r = PaneAt(slot);
    FindTreeState& t = FindTree();
    if (r.Nature != "SEARCH") return;
    bool ok = false;
    const qint32 n = NumberAfterComma(tag, &ok);
    if (!ok || n < 1 || n > t.FindNodeCount) return;
    TreeNode& node = t.FindNodes[size_t(n)];
    node.Expanded = node.Expanded == -1 ? 0 : -1;
    LayoutResultTree(slot, -1, int(n));
    // A node laid out before keeps its mark word: its state is exchanged here.
    const FindViewState& v = FindView();
    if (node.FirstLine >= 1 && node.FirstLine <= v.LineMapCount) {
        const qint32 first = v.LineMap[size_t(node.FirstLine)].FirstWord;
        if (first >= 1 && first <= r.WordCount) {
            // Only the first character is exchanged. Shown lines refer to words by number, so the
            // new mark appears without another layout, and the head line's word, which begins with
            // neither sign, is left alone.
            QString& tags = r.Words[size_t(first)].Tags;
            if (tags.startsWith('+')) tags.replace(0, 1, "-");
            else if (tags.startsWith('-')) tags.replace(0, 1, "+");
        }
    }
    DrawWindowText(slot, true);
}

// Flips one flag and gives its state to every node that is not fixed. Laying out the head sets the
// flag to 0, so the first call after that opens all nodes and the next closes them.
void ToggleAllResultNodes(int slot) {
    MainBasState& m = MainBas();
    m.BusyFlag = -1;
    WindowRec& r = PaneAt(slot);
    FindTreeState& t = FindTree();
    r.DropDownFlag = r.DropDownFlag == -1 ? 0 : -1;
    for (qint32 n = 1; n <= t.FindNodeCount; ++n) {
        TreeNode& node = t.FindNodes[size_t(n)];
        if (node.Fixed == 0) node.Expanded = r.DropDownFlag;
    }
    // Starting afresh makes every mark word anew from the node states, so none has to be exchanged
    // singly as after a click on one node.
    LayoutResultTree(slot, 0, 1);
    DrawWindowText(slot, true);
    m.BusyFlag = 0;
}

// Opens the hit named by the tag in pane 1, whatever pane the call came from. All checks come
// before BusyFlag is set, so an early return cannot leave it set.
void GotoFindVerse(int slot, const QString& tag) {
    Q_UNUSED(slot);
    MainBasState& m = MainBas();
    const FindBasState& f = FindBas();
    bool ok = false;
    const qint32 n = NumberAfterComma(tag, &ok);
    const FindVersion* version = ShownFindVersion();
    VersionBasState& versions = VersionBas();
    if (!ok || n < 1 || n > f.KeptFindHitCount || !version || version->VersionIndex < 1 ||
        version->VersionIndex > versions.VersionCount)
        return;
    m.BusyFlag = -1;
    const FindHit& hit = f.KeptFindHits[size_t(n)];
    WindowBas().CurDrawWin = 1;
    WindowRec& r = PaneAt(1);
    VersionRec& rec = versions.VersionTable[size_t(version->VersionIndex)];
    const int record = RecordIndexAt(1);
    r.Version = version->VersionIndex;
    r.Code = QString::number(hit.Volume) + ":" + hit.ChpVer;
    r.Nature = "BIBLE";
    rec.Nature[size_t(record)] = "BIBLE";  // the load takes the kind from the version's record
    // Cleared in the version's record and in the pane alike, so the two agree when the load runs.
    rec.ParaghFlag[size_t(record)] = 0;
    r.ParaghFlag = 0;
    LoadWindowContent(1);
    DrawWindowText(1, false);
    // Linked windows follow only after pane 1 has its new code and content.
    SyncLinkedWindows(1, true, -1);
    MainFrm::RefreshForm();
    m.BusyFlag = 0;
}

void RestoreWindowsAfterFind() {
    LogStep("RestoreWindowsAfterFind");
    WindowBasState& w = WindowBas();
    const UndoSnapshot& snap = UndoBas().CurSnapshot;
    // A snapshot that names no sound arrangement is not applied.
    if (snap.WinCount < 1 || snap.WinCount > 4) return;
    // Every position in use is checked before the first window is closed, so a refused snapshot
    // leaves the present arrangement untouched.
    for (int k = 1; k <= snap.WinCount; ++k) {
        const int number = snap.WinSlot[size_t(k)];
        if (number < 1 || number > 4 || snap.WinRecIdx[size_t(number)] < 1 || snap.WinRecIdx[size_t(number)] > 4)
            return;
    }
    for (int k = w.FirstWin; k <= w.WinCount; ++k) CloseWindow(k);
    w.WinCount = snap.WinCount;
    SettingsBas().WinRate1 = snap.WinRate1;
    SettingsBas().WinRate2 = snap.WinRate2;
    for (int i = 1; i <= 4; ++i) {
        w.WinSlot[size_t(i)] = snap.WinSlot[size_t(i)];
        w.WinRecIdx[size_t(i)] = snap.WinRecIdx[size_t(i)];
    }
    // All records are marked closed first, and then only those at positions in use are restored.
    // The range test is needed because the check above covers just the first WinCount positions,
    // while all four entries were copied.
    for (int n = 1; n <= 4; ++n) {
        const int record = w.WinRecIdx[size_t(n)];
        if (record >= 1 && record <= 4) w.WinRec[size_t(record)].WinClosed = -1;
    }
    for (int p = 1; p <= w.WinCount; ++p) {
        const int record = RecordIndexAt(p);
        MainFrm::RestorePaneRecord(w.WinRec[size_t(record)], snap.Wins[size_t(record)], p);
    }
}
