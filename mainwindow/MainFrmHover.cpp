// The main window's mouse move between presses: which element of which pane
// the pointer rests on (the marks the release acts on), the highlights of
// those elements, the pointer's look, and the text and thumb drags. Title
// elements and panes are redrawn only when the element under the pointer
// changes, so that resting or moving along one element costs nothing.
#include "mainwindow/MainFrmHover.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmInput.h"
#include "mainwindow/ChooserServices.h"
#include "mainwindow/MainFrmState.h"

#include "annotations/SelNotePadFrm.h"
#include "navigation/CommentBas.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "phonetics/SoundBas.h"
#include "search/FindResults.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>
#include <cmath>

namespace MainFrm {

HoverState& Hover() {
    static HoverState state;
    return state;
}

namespace {

constexpr int kTooltipState = kTooltipDelayState;
constexpr int kTooltipDelay = 700;
constexpr int kCommentState = kCommentDelayState;
constexpr int kCommentDelay = 500;
// The auto-scroll's first delay: longer above the text than below it.
constexpr int kAutoScrollUpDelay = 500;
constexpr int kAutoScrollDownDelay = 200;
// How far past the text's top or its last drawn line the pointer may go before
// the pane scrolls.
constexpr int kAutoScrollSlack = 5;
constexpr int kNoteIconZone = 12;

// What the pointer rests on inside one pane.
struct HoverHit {
    bool hand = false;
    int hot = 0;       // hot spot to highlight
    int item = 0;      // title item
    int arrow = 0;     // title arrow
    int dropDown = 0;  // 1 on the drop-down glyph
};

bool HoverWinValid() { return IsShownPosition(Hover().HoverWin); }

// Makes `position` the pane that holds the hover marks; see the definition.
void TakeHoverWin(int position);

bool MoreThanOnePane() { return WindowBas().WinCount != WindowBas().FirstWin; }

// ---- Text and thumb drags -------------------------------------------------

qint32 LastLineShown(const WindowRec& r) { return PageBottomLine(r, r.Scroll.Value); }

void MoveThumb(int y) {
    const int position = ScrollState().MouseWin;
    if (!IsShownPosition(position)) return;
    WindowRec& r = PaneAt(position);
    const int length = r.TrackRect.bottom - r.TrackRect.top;
    // A track no longer than its thumb has no position to drag to.
    if (length > r.ThumbSize) {
        const int h = std::clamp(int(std::nearbyint(double(y - r.TrackRect.top - ScrollState().ThumbGrabOffset))), 0,
                                 length - r.ThumbSize);
        const qint32 v = std::clamp<qint32>(
            qint32(std::nearbyint(double(r.Scroll.Max) / double(length - r.ThumbSize) * h)), r.Scroll.Min,
            r.Scroll.Max);
        if (v != r.Scroll.Value) {
            const bool towardStart = v < r.Scroll.Value;
            r.Scroll.Value = v;
            if (r.Nature == "BIBLE") KeepVersePointerInView(r, towardStart);
            DrawWindowText(position, false);
            ReadingPaneScrolled(position);
            if (r.LockFlag == -1 && MoreThanOnePane()) {
                r.Verse = GetTopVerse(position);
                r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
                SyncLinkedWindows(position, true, -1);
            }
            RefreshForm();
        }
    }
    MainBas().BusyFlag = 0;
}

// ---- Hit tests --------------------------------------------------------------

bool InTitleItem(const TitleItem& t, int x, int y) {
    return t.Clickable == -1 && t.Width > 0 && t.HitRect[0] < x && x < t.HitRect[2] && t.HitRect[1] < y &&
           y < t.HitRect[3];
}

// Upper-row arrows reach 5 pixels above, lower-row arrows 5 below.
bool OnTitleArrow(const ShortRect& a, bool upperRow, int x, int y) {
    if (a.W < 1 || !(a.X - 3 < x && x < a.X + a.W + 3)) return false;
    return upperRow ? (a.Y - 5 < y && y < a.Y + a.H) : (a.Y < y && y < a.Y + a.H + 5);
}

bool OnHotSpot(const HotSpot& h, int x, int y) { return h.X1 < x && x < h.X2 && h.Y1 < y && y < h.Y2; }

bool IsClickableSpot(const QString& tag) {
    return tag.startsWith("T") || tag.startsWith("FIND") || tag.startsWith("OUTLINE") || tag.startsWith("RESULTHEAD") ||
           tag.startsWith("VERSE");  // a verse number plays the reading from there (release "2.0")
}

// The lock: its mark is taken, or given up when the pointer is elsewhere.
// True when the pointer is on it.
bool TrackLock(int position, int x, int y) {
    HoverState& h = Hover();
    WindowRec& r = PaneAt(position);
    if (Inside(r.LockRect, x, y)) {
        if (r.HoverLock != 1 || h.HoverWin != position) {
            // One lock holds the mark at a time.
            if (HoverWinValid()) PaneAt(h.HoverWin).HoverLock = 0;
            TakeHoverWin(position);
            r.HoverLock = 1;
            HidePictHelp();
            ArmScrollTimer(kTooltipState, kTooltipDelay);
        }
        return true;
    }
    if (HoverWinValid() && PaneAt(h.HoverWin).HoverLock > 0) {
        DisarmScrollTimer(kTooltipState);
        PaneAt(h.HoverWin).HoverLock = 0;
        HidePictHelp();
    }
    return false;
}

void HitHotSpots(const WindowRec& r, int x, int y, HoverHit& hit) {
    MainFrmState& s = State();
    for (qint32 i = 1; i <= r.HotSpotCount && i < qint32(r.HotSpots.size()); ++i) {
        const HotSpot& spot = r.HotSpots[size_t(i)];
        if (!OnHotSpot(spot, x, y)) continue;
        if (spot.Tag.startsWith("C")) {
            // A commentary marker opens its pop-up by resting, not by a click.
            Hover().HoverCommentSpot = i;
            Hover().HoverCommentTag = spot.Tag;
            s.HoverTag = spot.Tag;
            CommentBas().CommentSpot = QPoint(x, y);
        } else if (IsClickableSpot(spot.Tag)) {
            hit.hand = true;
            hit.hot = i;
        }
        return;
    }
}

HoverHit HitPane(int position, int x, int y) {
    HoverHit hit;
    const WindowRec& r = PaneAt(position);
    if (MoreThanOnePane()) {
        // The lock is tracked before the number box is tested, so that a
        // pointer moving from the lock onto the box takes the lock's tooltip
        // with it rather than leaving it over the box.
        const bool onLock = TrackLock(position, x, y);
        if (onLock || Inside(r.IdRect, x, y)) {
            hit.hand = true;
            return hit;
        }
    }
    for (int i = 1; i <= r.TitleItemCount && i < int(r.TitleItems.size()); ++i)
        if (InTitleItem(r.TitleItems[size_t(i)], x, y)) {
            hit.hand = true;
            hit.item = i;
            return hit;
        }
    for (int i = 1; i <= 2 * r.TitleItemCount && i < int(r.TitleArrows.size()); ++i)
        if (OnTitleArrow(r.TitleArrows[size_t(i)], i % 2 == 1, x, y)) {
            hit.hand = true;
            hit.arrow = i;
            return hit;
        }
    if (r.DropDownRect.W > 0 && Inside(r.DropDownRect, x, y)) {
        hit.hand = true;
        hit.dropDown = 1;
        return hit;
    }
    HitHotSpots(r, x, y, hit);
    return hit;
}

// ---- Highlights ---------------------------------------------------------------

void ClearHotSpot(int position) {
    WindowRec& r = PaneAt(position);
    r.HotSpotIndex = 0;
    r.HotTag.clear();
    DrawWindowText(position, true);
}

void HighlightHotSpot(int mouseWin, int hot) {
    HoverState& h = Hover();
    if (hot > 0) {
        if (HoverWinValid() && h.HoverWin != mouseWin && PaneAt(h.HoverWin).HotSpotIndex > 0) ClearHotSpot(h.HoverWin);
        WindowRec& r = PaneAt(mouseWin);
        if (r.HotSpotIndex == hot) return;
        TakeHoverWin(mouseWin);
        r.HotSpotIndex = hot;
        r.HotTag = r.HotSpots[size_t(hot)].Tag;
        DrawWindowText(mouseWin, true);
    } else if (HoverWinValid() && PaneAt(h.HoverWin).HotSpotIndex > 0) {
        ClearHotSpot(h.HoverWin);
    }
}

// One kind of title element: its mark in the pane record and its drawing.
struct TitleElement {
    int& (*mark)(WindowRec&);
    void (*draw)(int position, int value, bool hot);
    bool (*othersClear)(const WindowRec&);
};

int& ItemMark(WindowRec& r) { return r.HoverTitleItem; }
int& ArrowMark(WindowRec& r) { return r.HoverTitleArrow; }
int& DropDownMark(WindowRec& r) { return r.HoverDropDown; }

void DrawItem(int position, int item, bool hot) { DisplayWindowTitle(position, item, hot); }
void DrawArrow(int position, int arrow, bool hot) { DisplayTitleButn(position, arrow, hot); }
void DrawDropDown(int position, int, bool hot) { DisplayDropdown(position, hot); }

// The marks of a pane the pointer has left for another pane: each kind is
// otherwise cleared only in the pane that holds the marks, so a mark of
// another kind left here would make a later click on this pane's text run
// that element's command.
void DropAllMarks(int position) {
    WindowRec& r = PaneAt(position);
    const bool titleMarks = r.HoverTitleItem > 0 || r.HoverTitleArrow > 0 || r.HoverDropDown > 0 || r.HoverLock > 0;
    if (r.HoverTitleItem > 0) DrawItem(position, r.HoverTitleItem, false);
    if (r.HoverTitleArrow > 0) DrawArrow(position, r.HoverTitleArrow, false);
    if (r.HoverDropDown > 0) DrawDropDown(position, r.HoverDropDown, false);
    r.HoverTitleItem = r.HoverTitleArrow = r.HoverDropDown = r.HoverLock = 0;
    if (titleMarks) {
        DisarmScrollTimer(kTooltipState);
        HidePictHelp();
        RefreshForm();
    }
    if (r.HotSpotIndex > 0) ClearHotSpot(position);
}

void TakeHoverWin(int position) {
    HoverState& h = Hover();
    if (HoverWinValid() && h.HoverWin != position) DropAllMarks(h.HoverWin);
    h.HoverWin = position;
}

bool ItemOthersClear(const WindowRec& r) { return r.HoverLock == 0 && r.HoverTitleArrow == 0 && r.HoverDropDown == 0; }
bool ArrowOthersClear(const WindowRec& r) { return r.HoverLock == 0 && r.HoverDropDown == 0 && r.HoverTitleItem == 0; }
bool DropDownOthersClear(const WindowRec& r) {
    return r.HoverLock == 0 && r.HoverTitleArrow == 0 && r.HoverTitleItem == 0;
}

void TrackTitleElement(const TitleElement& e, int mouseWin, int value) {
    HoverState& h = Hover();
    if (value > 0) {
        if (h.HoverWin == mouseWin && e.mark(PaneAt(mouseWin)) == value) return;
        if (HoverWinValid() && e.mark(PaneAt(h.HoverWin)) > 0) {
            HidePictHelp();
            e.draw(h.HoverWin, e.mark(PaneAt(h.HoverWin)), false);
            e.mark(PaneAt(h.HoverWin)) = 0;
        }
        TakeHoverWin(mouseWin);
        ArmScrollTimer(kTooltipState, kTooltipDelay);
        e.draw(mouseWin, value, true);
        e.mark(PaneAt(mouseWin)) = value;
        RefreshForm();
        return;
    }
    if (!HoverWinValid()) return;
    WindowRec& held = PaneAt(h.HoverWin);
    if (e.mark(held) <= 0) return;
    if (e.othersClear(held)) {
        DisarmScrollTimer(kTooltipState);
        HidePictHelp();
    }
    e.draw(h.HoverWin, e.mark(held), false);
    e.mark(held) = 0;
    RefreshForm();
}

void TrackTitleMarks(int mouseWin, const HoverHit& hit) {
    static const TitleElement item{ItemMark, DrawItem, ItemOthersClear};
    static const TitleElement arrow{ArrowMark, DrawArrow, ArrowOthersClear};
    static const TitleElement dropDown{DropDownMark, DrawDropDown, DropDownOthersClear};
    const bool onPane = IsShownPosition(mouseWin);
    TrackTitleElement(item, mouseWin, onPane ? hit.item : 0);
    TrackTitleElement(arrow, mouseWin, onPane ? hit.arrow : 0);
    TrackTitleElement(dropDown, mouseWin, onPane ? hit.dropDown : 0);
}

// ---- Pointer ------------------------------------------------------------------

bool InTextColumn(const WindowRec& r, int x, int y, int bottomMargin) {
    return r.Left < x && x < r.TrackRect.left - 15 && r.Top + r.TitleHeight < y && y < r.Top + r.Height - bottomMargin;
}

int FrameZoneAt(int x, int y) {
    const MainFrmState& s = State();
    for (int zone = 1; zone <= s.FrameZoneCount && zone < kFrameZoneSlots; ++zone)
        if (Inside(s.FrameZones[size_t(zone)], x, y)) return zone;
    return 0;
}

// A note icon in the text of the pane under the pointer becomes drag zone 12.
int NoteIconZoneAt(int mouseWin, int x, int y) {
    MainFrmState& s = State();
    const int i = NoteIconAt(mouseWin, x, y);
    if (i == 0) return 0;
    s.NoteWin = mouseWin;
    s.NoteIndex = i;
    MouseState().NoteDragIndex = i;
    s.FrameZones[kNoteIconZone] = PaneAt(mouseWin).NoteRects[size_t(i)];
    return kNoteIconZone;
}

int CursorKindOfZone(int zone) {
    switch (zone) {
        case 1: case 3: case 9: return skin::kCursorLeftRight;
        case 2: case 4: case 10: case 11: return skin::kCursorUpDown;
        case 5: case 7: return skin::kCursorDiagonalNwSe;
        case 6: case 8: return skin::kCursorDiagonalNeSw;
        default: return skin::kCursorNone;
    }
}

// While the notes window is on the screen, the text of any pane but the
// results takes a note; one that Esc hid is closed to the user.
bool OverNoteTarget(int x, int y) {
    if (!SelNotePadFrm::IsShown()) return false;
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        const WindowRec& r = PaneAt(k);
        if (r.Nature != "SEARCH" && InTextColumn(r, x, y, 10)) return true;
    }
    return false;
}

void ShowCursorKind(int kind) { skin::SetCursorKind(*State().form, MouseState().CursorKind, kind); }

void ChoosePointer(int mouseWin, bool hand, int x, int y) {
    MainFrmState& s = State();
    if (hand) {
        ShowCursorKind(skin::kCursorHand);
        return;
    }
    s.DragKind = FrameZoneAt(x, y);
    if (s.DragKind == 0) s.DragKind = NoteIconZoneAt(mouseWin, x, y);
    int kind = CursorKindOfZone(s.DragKind);
    if (s.DragKind == 0 && OverNoteTarget(x, y)) kind = skin::kCursorNotePage;
    if (kind != skin::kCursorNone) ShowCursorKind(kind);
    else s.form->SetFormCursor(platform::kFormCursorNormal);
}

void TrackHover(int x, int y) {
    MainFrmState& s = State();
    HoverState& h = Hover();
    const int mouseWin = PaneAtPoint(x, y);
    s.MouseWin = mouseWin;
    h.HoverCommentSpot = 0;
    h.HoverCommentWin = mouseWin;
    HoverHit hit;
    if (IsShownPosition(mouseWin)) {
        hit = HitPane(mouseWin, x, y);
    } else {
        if (HoverWinValid() && PaneAt(h.HoverWin).HoverLock > 0) PaneAt(h.HoverWin).HoverLock = 0;
        HidePictHelp();
    }
    if (h.HoverCommentSpot > 0) ArmScrollTimer(kCommentState, kCommentDelay);
    if (IsShownPosition(mouseWin)) HighlightHotSpot(mouseWin, hit.hot);
    else HighlightHotSpot(mouseWin, 0);
    TrackTitleMarks(mouseWin, hit);
    ChoosePointer(mouseWin, hit.hand, x, y);
}

// ---- Selection drag -----------------------------------------------------------

bool AboveText(int y) { return y < -kAutoScrollSlack; }

bool BelowDrawnLines(const WindowRec& r, int y) {
    const qint32 n = r.LastDrawnLine - r.FirstDrawnLine + 1;
    return y > (n - 1) * r.LineSpacing + n * r.LineHeight + kAutoScrollSlack;
}

// ---- Tooltip texts --------------------------------------------------------------

bool IsChineseVersion(int version) {
    const VersionBasState& v = VersionBas();
    return version >= 1 && version <= v.VersionCount && v.VersionTable[size_t(version)].Chinese == -1;
}

QString BookName(const WindowRec& r, int book) {
    const BibleBasState& b = BibleBas();
    if (book < 1 || book > 66) return QString();
    return IsChineseVersion(r.Version) ? b.VolGbName[size_t(book)] : b.VolEName[size_t(book)];
}

QString ChapterTip(const WindowRec& r, int chapter) {
    if (!IsChineseVersion(r.Version)) return "Chapter " + QString::number(chapter);
    return QString::number(chapter) + UiString(r.Volume == 19 ? 35 : 34);
}

QString VersionShortName(int version) {
    const VersionBasState& v = VersionBas();
    if (version < 1 || version > v.VersionCount) return QString();
    return v.VersionTable[size_t(version)].ShortName;
}

QString NatureName(const WindowRec& r, int index) {
    const VersionBasState& v = VersionBas();
    if (r.Version < 1 || r.Version > v.VersionCount) return QString();
    const VersionRec& version = v.VersionTable[size_t(r.Version)];
    if (index < 1 || index > version.NatureCount) return QString();
    return version.Natures[size_t(index)].Name;
}

QString TitleArrowTip(const WindowRec& r, int arrow) {
    const int versions = VersionBas().VersionCount;
    const int chapters = (r.Volume >= 1 && r.Volume <= 66) ? BibleBas().VolChapterSum[size_t(r.Volume)] : 0;
    switch (arrow) {
        case 1: return VersionShortName(r.Version <= 1 ? versions : r.Version - 1);
        case 2: return VersionShortName(r.Version >= versions ? 1 : r.Version + 1);
        case 3: return BookName(r, r.Volume <= 1 ? 66 : r.Volume - 1);
        case 4: return BookName(r, r.Volume >= 66 ? 1 : r.Volume + 1);
        case 5: return ChapterTip(r, r.Chapter <= 1 ? chapters : r.Chapter - 1);
        case 6: return ChapterTip(r, r.Chapter >= chapters ? 1 : r.Chapter + 1);
        case 7: return NatureName(r, GetPrevNatureIndex(r.Nature, r.Version));
        case 8: return NatureName(r, GetNextNatureIndex(r.Nature, r.Version));
        default: return QString();
    }
}

}  // namespace

int NoteIconAt(int position, int x, int y) {
    if (position < 1 || !IsShownPosition(position)) return 0;
    const WindowRec& r = PaneAt(position);
    if (!InTextColumn(r, x, y, 0)) return 0;
    for (int i = 1; i <= r.NoteCount && i < int(r.NoteRects.size()); ++i)
        if (Inside(r.NoteRects[size_t(i)], x, y)) return i;
    return 0;
}

void KeepVersePointerInView(WindowRec& r, bool towardStart) {
    const qint32 first = r.Scroll.Value;
    const qint32 last = LastLineShown(r);
    if (r.CurVerseLine >= first && r.CurVerseLine <= last) return;
    if (towardStart) {
        r.CurVerseLine = last;
        for (qint32 line = last; line >= first && line >= 1; --line)
            if (IsVerseLine(r, line)) {
                r.CurVerseLine = line;
                break;
            }
    } else {
        r.CurVerseLine = first;
        for (qint32 line = first; line <= last; ++line)
            if (IsVerseLine(r, line)) {
                r.CurVerseLine = line;
                break;
            }
    }
}

void ArmScrollTimer(int state, int ms) {
    platform::Timer& timer = State().ScrollTimer;
    HoverState& h = Hover();
    h.ScrollTimerState = state;
    ++h.ScrollTimerArmings;
    timer.SetInterval(ms);  // restarts the count of a running timer
    timer.SetEnabled(true);
}

void DisarmScrollTimer(int state) {
    if (Hover().ScrollTimerState == state) State().ScrollTimer.SetEnabled(false);
}

void MoveSelection(int x, int y) {
    if (MainBas().BusyFlag == -1) return;
    WindowBasState& w = WindowBas();
    TextSelection& sel = w.CurSelection;
    if (!IsShownPosition(sel.Win)) return;
    const WindowRec& r = PaneAt(sel.Win);
    x -= r.TextRect.X;
    y -= r.TextRect.Y;
    sel.CurX = x;
    sel.CurY = y;
    if (r.HasScroll == -1) {
        if (AboveText(y)) {
            // A pane already at its first line neither scrolls nor changes the selection.
            if (r.Scroll.Value > r.Scroll.Min) {
                Hover().ScrollCode = 300;
                ArmScrollTimer(kAutoScrollState, kAutoScrollUpDelay);
            }
            return;
        }
        if (BelowDrawnLines(r, y)) {
            Hover().ScrollCode = 400;
            ArmScrollTimer(kAutoScrollState, kAutoScrollDownDelay);
            return;
        }
    }
    State().ScrollTimer.SetEnabled(false);
    UpdateDragSelection(float(x), float(y));
}

QString GetTitleTipText(int position) {
    if (!IsShownPosition(position)) return QString();
    const WindowRec& r = PaneAt(position);
    if (r.Nature == "SEARCH") return GetResultSelectorText(position);
    if (r.HoverTitleItem >= 1 && r.HoverTitleItem <= 4)
        return IsChineseVersion(r.Version) ? UiString(7) : QString("Select Bible");
    return TitleArrowTip(r, r.HoverTitleArrow);
}

void FormMouseMoveHover(int x, int y) {
    MainFrmState& s = State();
    if (MainBas().BusyFlag == -1 || !s.form) return;
    const MousePressState& m = MouseState();
    if (m.TextDragTop > 0) {
        DragScrollValue(m.TextDragWin, m.TextDragTop, float(y), m.TextDragY);
        return;
    }
    s.DragKind = 0;
    s.HoverTag.clear();
    Hover().HoverCommentTag.clear();
    if (ScrollState().ThumbDragging == -1) {
        MoveThumb(y);
        return;
    }
    TrackHover(x, y);
}

}  // namespace MainFrm
