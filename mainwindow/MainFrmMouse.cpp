// Mouse press and release on the main window's own surface. The press starts
// what follows the mouse (window move, frame drag, scroll repeat, thumb and
// text drags, a drag selection) and moves the verse pointer; the release ends
// those and runs every click command.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmInput.h"
#include "mainwindow/ChooserServices.h"
#include "mainwindow/MainFrmState.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/PictMenu.h"
#include "navigation/OutLineBas.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "phonetics/SoundBas.h"
#include "panes/WindowDraw.h"
#include "platform/System.h"
#include "search/FindResults.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"

#include <cmath>
#include <cstdlib>


namespace MainFrm {

// Splits each mouse gesture between FormMouseDown and FormMouseUp, which pass what they know
// through MouseState, ScrollState, the form's State and the shared pane records. Both find the
// pane under the pointer first, then test its rectangles and hover marks in a fixed order, so the
// first zone that matches takes the event. The press returns early on anything clickable, leaving
// it for the release. While BusyFlag is -1 neither handler acts on the pane, so commands that
// redraw or rearrange panes set it around their work.
void BeginDragFrame(float x, float y);
void EndDragFrame(float x, float y);

// One instance for the whole program, created at the first call; the press fills it and the
// release reads it.
MousePressState& MouseState() {
    static MousePressState state;
    return state;
}

namespace {

// This value only marks CursorKind; the picture handed to SetFormCursor is the separate number
// below.
constexpr int kClosedHandKind = 80;
constexpr int kClosedHandCursor = 208;
constexpr int kNotePageCursor = 565;

// A selection exists only while its pane number lies within FirstWin..WinCount, so any number
// outside that range means none.
bool HasSelection() {
    const WindowBasState& w = WindowBas();
    return w.CurSelection.Win >= w.FirstWin && w.CurSelection.Win <= w.WinCount;
}

// Call only when HasSelection() is true. The pane number is saved first because the next step
// overwrites it with FirstWin - 1 (0 when FirstWin is 1, -1 when it is 0), and the redraw still
// needs the pane that showed the selection.
void DropSelection() {
    WindowBasState& w = WindowBas();
    const int pane = w.CurSelection.Win;
    w.CurSelection.Win = w.FirstWin - 1;
    DrawWindowText(pane, true);
}

// CursorKind remembers that the hand is already set, so repeated calls do not set the cursor
// again.
void ShowClosedHand() {
    MousePressState& m = MouseState();
    if (m.CursorKind != kClosedHandKind) State().form->SetFormCursor(kClosedHandCursor);
    m.CursorKind = kClosedHandKind;
}

void DefaultPointer() {
    platform::SetHourglass(false);
    if (State().form) State().form->SetFormCursor(platform::kFormCursorNormal);
}

// Moves the window with the pointer; once the move has ended its new left
// and top become the normal place (a maximise, which also moves the window,
// never does).
void MoveWindowAndRemember() {
    QWidget* form = State().form.get();
    DragForm(form, [form] {
        // The form reports pixels while the settings hold twips, hence the factor on both values.
        SettingsBas().NormalLeft = form->x() * kTwipsPerPixel;
        SettingsBas().NormalTop = form->y() * kTwipsPerPixel;
    });
}

bool InLeftBar(int x, int y) { return 10 <= x && x < 70 && 20 < y && y < FormHeight() - 20; }

// Both edges count, and InTextZone starts one pixel lower, so no row belongs to both: with Top 100
// and TitleHeight 20, y 120 is title and y 121 is text.
bool InTitleStrip(const WindowRec& r, int x, int y) {
    return r.Left <= x && x <= r.Left + r.Width && r.Top <= y && y <= r.Top + r.TitleHeight;
}

// With TrackRect.left at 300 the text zone ends at x 298, which the track column also claims. The
// press tests the scroll bar first, so the bar wins that column.
bool InTextZone(const WindowRec& r, int x, int y) {
    return r.Left < x && x < r.TrackRect.left - 1 && y > r.Top + r.TitleHeight;
}

// The zone is wider than the picture and reaches upward, away from the track: an arrow from top 40
// to bottom 50 answers for y 36 to 49. The lower arrow reaches downward in the same way.
bool OnUpperArrow(const WindowRec& r, int x, int y) {
    const platform::RECT& a = r.ArrowRects[1];
    return a.left - 3 < x && x < a.right + 3 && a.top - 5 < y && y < a.bottom;
}

bool OnLowerArrow(const WindowRec& r, int x, int y) {
    const platform::RECT& a = r.ArrowRects[2];
    return a.left - 3 < x && x < a.right + 3 && a.top < y && y < a.bottom + 5;
}

bool InTrackColumn(const WindowRec& r, int x) { return r.TrackRect.left - 3 < x && x < r.TrackRect.right + 3; }

// Overlaps OnThumb by one pixel: with ThumbRect.top at 80, y 79 satisfies both tests.
// PressScrollBar asks for the track first, so y 79 pages and y 80 grabs the thumb.
bool OnTrackAbove(const WindowRec& r, int x, int y) {
    return InTrackColumn(r, x) && r.TrackRect.top < y && y < r.ThumbRect.top;
}

bool OnTrackBelow(const WindowRec& r, int x, int y) {
    return InTrackColumn(r, x) && r.ThumbRect.bottom < y && y < r.TrackRect.bottom;
}

// The thumb's column stops 2 pixels short of the track's right edge.
bool OnThumb(const WindowRec& r, int x, int y) {
    return r.TrackRect.left - 2 < x && x < r.TrackRect.right - 2 && r.ThumbRect.top - 2 < y &&
           y < r.ThumbRect.bottom + 2;
}

// DisplayDropdown sets the width to 0 when the glyph does not fit in the pane, so a zero width
// means there is nothing to hit.
bool OnDropDown(const WindowRec& r, int x, int y) { return r.DropDownRect.W > 0 && Inside(r.DropDownRect, x, y); }

// SteppedFlag has to be 0 when the timer starts: ReleaseScrollBar takes a flag still at 0 to mean
// that the click has not scrolled yet and does one step itself. The interval of 500 leaves time
// for a short click to end first.
void ArmRepeat(int repeatMode) {
    ScrollPressState& sp = ScrollState();
    sp.RepeatMode = repeatMode;
    sp.SteppedFlag = 0;
    State().ArrowTimer.SetInterval(500);
    State().ArrowTimer.SetEnabled(true);
}

// Press on the scroll bar: arms the repeat or starts a thumb drag; true when
// the press was there.
bool PressScrollBar(const WindowRec& r, int x, int y) {
    ScrollPressState& sp = ScrollState();
    // Arrows are tested before ThumbShown, so they work even when no thumb is drawn. Direction 1
    // is up and 2 is down.
    if (OnUpperArrow(r, x, y) || OnLowerArrow(r, x, y)) {
        sp.ArrowDir = OnUpperArrow(r, x, y) ? 1 : 2;
        ArmRepeat(100);
        return true;
    }
    // DrawThumb updates ThumbRect only when it draws the whole thumb; with ThumbShown at 0 the
    // rectangle may be stale, so neither track nor thumb may be tested against it.
    if (r.ThumbShown == 0) return false;
    if (OnTrackAbove(r, x, y) || OnTrackBelow(r, x, y)) {
        // Kept relative to the top of the track, not to the window. The code 300 stands for a
        // press above the thumb and 400 for one below it.
        sp.TrackPos = y - r.TrackRect.top;
        sp.TrackPressFlag = -1;
        sp.ScrollCode = OnTrackAbove(r, x, y) ? 300 : 400;
        ArmRepeat(200);
        return true;
    }
    if (OnThumb(r, x, y)) {
        // The distance from the thumb's top edge to the pointer: a press at y 95 on a thumb
        // starting at 80 stores 15.
        sp.ThumbGrabOffset = y - r.ThumbRect.top;
        State().ArrowTimer.SetEnabled(false);
        sp.ThumbDragging = -1;
        ShowClosedHand();
        return true;
    }
    return false;
}

// Verse layout: the pointer goes to the first line of the pressed verse.
void PointToPressedVerse(int position, qint32 line) {
    WindowRec& r = PaneAt(position);
    const int row = GetVerseEntryOfLine(position, line);
    // Rows are counted from 1, so row 0 or one past the end means the line belongs to no verse
    // entry and the pointer stays put.
    if (row < 1 || row >= int(r.Rows.size())) return;
    const qint32 first = r.Rows[size_t(row)].FirstLine;
    const qint32 oldTop = r.Scroll.Value;
    if (first < r.FirstDrawnLine) r.Scroll.Value = std::min(first, r.Scroll.Max);
    else if (first > r.LastDrawnLine) r.Scroll.Value = std::max<qint32>(first - r.LinesPerPage + 1, r.Scroll.Min);
    // Draws at most once, and not at all when neither the pointer nor the scroll value changed.
    if (r.CurVerseLine != first) {
        r.CurVerseLine = first;
        DrawWindowText(position, false);
    } else if (r.Scroll.Value != oldTop) {
        DrawWindowText(position, false);
    }
}

// Paragraph layout: the nearest verse-number line above the pressed line on
// the page, else below it within its paragraph, else the pressed line.
void PointToNearestVerseLine(int position, qint32 line) {
    WindowRec& r = PaneAt(position);
    // Line numbers start at 1, so 0 serves as "not found yet" and ends each search loop as soon as
    // it is replaced.
    qint32 target = 0;
    if (IsVerseLine(r, line)) target = line;
    for (qint32 l = line - 1; target == 0 && l >= r.FirstDrawnLine && l >= 1; --l)
        if (IsVerseLine(r, l)) target = l;
    if (target == 0) {
        const int row = GetVerseEntryOfLine(position, line);
        // Without a valid row the limit is the pressed line itself, so the downward loop does not
        // run and the pressed line becomes the target.
        const qint32 last = (row >= 1 && row < int(r.Rows.size())) ? r.Rows[size_t(row)].LastLine : line;
        for (qint32 l = line + 1; target == 0 && l <= last; ++l)
            if (IsVerseLine(r, l)) target = l;
    }
    if (target == 0) target = line;
    bool scrolled = false;
    // The downward search may run past the page; the page then moves just far enough to make the
    // target its last line.
    if (target > r.LastDrawnLine) {
        r.Scroll.Value = std::max<qint32>(target - r.LinesPerPage + 1, r.Scroll.Min);
        scrolled = true;
    }
    if (r.CurVerseLine != target || scrolled) {
        r.CurVerseLine = target;
        DrawWindowText(position, false);
    }
}

void PressText(int position, int x, int y) {
    MousePressState& m = MouseState();
    WindowRec& r = PaneAt(position);
    // Window coordinates, kept so that the release can tell a click from a drag; the text
    // coordinates below are relative to TextRect.
    m.PressX = x;
    m.PressY = y;
    m.MousePosX = x - r.TextRect.X;
    m.MousePosY = y - r.TextRect.Y;
    MousePos() = {m.MousePosX, m.MousePosY};  // what the hit test reads
    const int line = HitTestTextLine(position);
    // No text under the pointer: in a pane that scrolls, the press grabs the page instead,
    // remembering the scroll value and the height at which it began.
    if (line == -1) {
        if (r.HasScroll == -1) {
            m.TextDragTop = r.Scroll.Value;
            m.TextDragWin = position;
            m.TextDragY = y;
            ShowClosedHand();
        }
        return;
    }
    m.DragSelLine = line;
    if (r.Nature == "BIBLE") {
        if (r.ParaghFlag == 0) PointToPressedVerse(position, line);
        else PointToNearestVerseLine(position, line);
        RefreshForm();
    }
    if (!r.HotTag.isEmpty()) return;
    State().form->SetFormCursor(platform::kFormCursorTextBeam);
    TextSelection& sel = WindowBas().CurSelection;
    // Anchor and current end start at the same point, so the selection is empty until the pointer
    // moves. Setting Win is what makes HasSelection() true, even for a plain click, and the
    // release has to drop it again in that case.
    sel.Win = position;
    sel.AnchorX = sel.CurX = m.MousePosX;
    sel.AnchorY = sel.CurY = m.MousePosY;
    sel.AnchorLine = sel.CurLine = line;
    State().SelectDragging = true;
}

// ---- Release ------------------------------------------------------------------

void StopArrowTimer() { State().ArrowTimer.SetEnabled(false); }

// A release outside the panes opens no menu. On a note icon the note is made current and redrawn
// before the menu opens, and the menu gets 1 instead of 0 as its second argument.
void ReleaseRightButton(int position) {
    MousePressState& m = MouseState();
    if (position < WindowBas().FirstWin) return;
    m.MenuPane = position;
    // What the press was on decides: a click just before (the opening of a
    // note by its double click) leaves no hover mark behind.
    const int note = position == m.RightPressPane ? m.RightPressNote : 0;
    if (note > 0) {
        WindowRec& r = PaneAt(position);
        m.NoteDragIndex = note;
        if (r.CurNote != note) {
            r.CurNote = note;
            DrawWindowText(position, true);
        }
        PopupRightMenu(position, 1);
    } else {
        PopupRightMenu(position, 0);
    }
}

// A note that could not be placed (no text there, or not stored) opens nothing.
void PlaceNote(int position, int x, int y) {
    // Set before the note is added so that mouse events arriving meanwhile are ignored. The
    // failing path has to clear it here, since no editor opens to do so.
    MainBas().BusyFlag = -1;
    if (!AddNote(position, float(x), float(y))) {
        MainBas().BusyFlag = 0;
        return;
    }
    // The new note is the pane's last; the editor clears BusyFlag at its first activation.
    NotePadFrm::OpenOnNote(position, PaneAt(position).NoteCount);
}

bool ReleaseHotSpot(int position) {
    WindowRec& r = PaneAt(position);
    // Taken as a copy, so the tag stays intact even if the pane's HotTag changes while the command
    // runs.
    const QString tag = r.HotTag;
    if (tag.isEmpty()) return false;
    if (tag.startsWith("T")) {
        // Hot spots are counted from 1; an index outside the list passes an empty position instead
        // of reading past the end.
        const QString pos = (r.HotSpotIndex >= 1 && r.HotSpotIndex < qint32(r.HotSpots.size()))
                                ? r.HotSpots[size_t(r.HotSpotIndex)].Pos
                                : QString();
        OpenHotSpotWindow(position, tag, pos);
    } else if (tag.startsWith("OUTLINE")) {
        ClickOutLineItem(position, tag);
    } else if (tag.startsWith("RESULTHEAD")) {
        ClickResultNode(position, tag);
    } else if (tag.startsWith("FIND")) {
        GotoFindVerse(position, tag);
    } else if (tag.startsWith("VERSE")) {
        PlayFromPoint(position, tag);
    } else {
        return false;  // commentary markers open by hovering
    }
    StopArrowTimer();
    return true;
}

// Exchanging panes takes two clicks. With SwapWin at 0, a click on pane 2 stores 2 and its number
// turns red; a second click on pane 2 puts back 0, while a click on pane 3 exchanges 3 with 2.
void ClickNumberBox(int position) {
    WindowBasState& w = WindowBas();
    MainBas().BusyFlag = -1;
    if (w.SwapWin == 0 || w.SwapWin == position) {
        w.SwapWin = w.SwapWin == 0 ? position : 0;
        DisplayWindowId(position);
        RefreshForm();
    } else {
        ExchangeWindow(position, w.SwapWin);
    }
    MainBas().BusyFlag = 0;
    StopArrowTimer();
}

void ClickLock(int position) {
    const WindowBasState& w = WindowBas();
    WindowRec& r = PaneAt(position);
    r.LockFlag = r.LockFlag == -1 ? 0 : -1;
    DisplayLock(position, true);
    // With exactly two panes the lock is shared, so the other one gets the same flag. Panes 1 and
    // 2 find each other by 3 - position, panes 0 and 1 by 1 - position; with more panes only the
    // clicked one changes.
    int other = -1;
    if (w.WinCount == 2 && w.FirstWin == 1) other = 3 - position;
    else if (w.WinCount == 1 && w.FirstWin == 0) other = 1 - position;
    if (other >= 0) {
        PaneAt(other).LockFlag = r.LockFlag;
        DisplayLock(other, true);
    }
    RefreshForm();
    if (PictHelpVisible()) ScrollTimerTick();
    StopArrowTimer();
}

// A title item of the search-results pane.
void ClickResultTitleItem(int position, int item) {
    WindowRec& r = PaneAt(position);
    if (item == 1) {
        r.HoverTitleItem = 0;
        ImgButnClick(5);
        return;
    }
    // Items 2 and 3 are never clickable: a search covers one version and one target.
    if (item != 4 && item != 5) return;
    MainBas().BusyFlag = -1;
    FindViewState& view = FindView();
    // The filter runs 1, 2, 3 and back to 1, and the result mode flips between 1 and 2. The tree
    // is rebuilt from the new values before the pane is shown.
    if (item == 4) view.TestamentFilter = view.TestamentFilter >= 3 ? 1 : view.TestamentFilter + 1;
    else view.ResultMode = view.ResultMode == 1 ? 2 : 1;
    BuildResultTree();
    ShowFindResultWindow();
    if (PictHelpVisible()) ScrollTimerTick();
    MainBas().BusyFlag = 0;
}

// Title items, title arrows and the drop-down glyph; true when one was hit.
bool ReleaseTitleStrip(int position, int x, int y) {
    WindowRec& r = PaneAt(position);
    const bool results = r.Nature == "SEARCH";
    // Items and arrows are recognised by their hover marks, not by x and y; only the drop-down
    // glyph is tested against the point. A results pane sends the same hits to its own commands.
    if (r.HoverTitleItem > 0) {
        if (results) ClickResultTitleItem(position, r.HoverTitleItem);
        else if (r.HoverTitleItem == 5) TitleButnClick(position, 10);
        else ImgButnClick(7);
        return true;
    }
    if (r.HoverTitleArrow > 0) {
        if (results) SearchTitleButnClick(position, r.HoverTitleArrow);
        else TitleButnClick(position, r.HoverTitleArrow);
        return true;
    }
    if (OnDropDown(r, x, y)) {
        if (results) ToggleAllResultNodes(position);
        else DropdownWindowTitle(position);
        // The glyph's tooltip goes with the mark it belongs to: no later move
        // would hide it, and its text no longer says what a click does.
        HidePictHelp();
        PaneAt(position).HoverDropDown = 0;
        State().form->SetFormCursor(platform::kFormCursorNormal);
        return true;
    }
    return false;
}

void ReleaseScrollBar(int position, int x, int y) {
    ScrollPressState& sp = ScrollState();
    const WindowRec& r = PaneAt(position);
    if (OnUpperArrow(r, x, y) || OnLowerArrow(r, x, y)) {
        const int direction = OnUpperArrow(r, x, y) ? 1 : 2;
        StopArrowTimer();
        sp.ArrowDir = -1;
        // A held arrow has already scrolled through the timer; only a click too short for that
        // gets its single step here.
        if (sp.SteppedFlag == 0) ArrowScrollValue(position, direction);
        sp.SteppedFlag = 0;
        return;
    }
    if (r.ThumbShown == 0 || !(OnTrackAbove(r, x, y) || OnTrackBelow(r, x, y))) return;
    const int code = OnTrackAbove(r, x, y) ? 300 : 400;
    // A running timer means the press armed the paging, so its track position and code still hold.
    // Otherwise nothing was prepared, and the branch below fills them in from the release point
    // before paging.
    if (State().ArrowTimer.Enabled()) {
        StopArrowTimer();
        if (sp.SteppedFlag == 0) {
            sp.TrackPressFlag = -1;
            PageScrollValue(position);
        }
    } else if (sp.SteppedFlag == 0) {
        sp.RepeatMode = 200;
        sp.TrackPos = y - r.TrackRect.top;
        sp.ScrollCode = code;
        sp.TrackPressFlag = -1;
        PageScrollValue(position);
    }
    // Cleared only after PageScrollValue, since both branches set it to -1 for that call.
    sp.TrackPressFlag = 0;
    sp.SteppedFlag = 0;
}

}  // namespace

void FormMouseDown(int button, int, int x, int y) {
    MainFrmState& s = State();
    MousePressState& m = MouseState();
    WindowBasState& w = WindowBas();
    // These marks are reset before the busy test, so a press that is otherwise ignored still
    // cannot leave an old mark for the next release.
    m.NoteOpenedByDoubleClick = false;  // its release is past, or came while busy
    m.PressClosedMenu = false;
    m.RightPressPane = m.RightPressNote = 0;
    if (MainBas().BusyFlag == -1) return;
    m.TextDragTop = 0;
    m.DragSelLine = 0;
    s.SelectDragging = false;
    const bool closedMenu = DisvisibleRightMenu() != 0;
    if (AboutFrm::IsLoaded()) {
        AboutFrm::Hide();
        RefreshForm();
        AboutFrm::Unload();
    }
    // A click that closes the menu only closes it: it places no note, starts
    // no selection or drag, and opens no other menu.
    if (closedMenu) {
        m.PressClosedMenu = true;
        return;
    }
    if (button == platform::kLeftButton) {
        // A pending frame drag comes before all pane tests, so a press on a frame edge does not
        // also activate or scroll the pane beneath it.
        if (s.DragKind > 0) {
            s.DragActive = true;
            BeginDragFrame(float(x), float(y));
            return;
        }
        if (SettingsBas().Maximized == 0 && InLeftBar(x, y)) {
            MoveWindowAndRemember();
            return;
        }
    }
    const int position = PaneAtPoint(x, y);
    ScrollState().MouseWin = position;
    if (position < w.FirstWin) return;
    if (position != w.ActiveWin) {
        // ActiveWin must change before the two calls, because SetActiveWindow compares against it
        // to choose the look: the old pane loses its marker and verse pointer, the new one gains
        // the marker. Passing false leaves the new pane's verse pointer alone, as the press may
        // still move it.
        const int old = w.ActiveWin;
        w.ActiveWin = position;
        SetActiveWindow(old, true);
        SetActiveWindow(position, false);
        RefreshForm();
    }
    if (button == platform::kRightButton) {
        m.RightPressPane = position;
        m.RightPressNote = NoteIconAt(position, x, y);
        DefaultPointer();
        return;
    }
    WindowRec& r = PaneAt(position);
    // Done before the hot-spot test, so a press on a link clears the old selection too.
    if (Inside(r.TextRect, x, y) && HasSelection()) DropSelection();
    if (!r.HotTag.isEmpty()) return;
    // The number box and lock work only when there is more than one pane, that is when WinCount
    // differs from FirstWin. With a single pane the press goes on to the tests below.
    if (w.WinCount != w.FirstWin && (Inside(r.IdRect, x, y) || Inside(r.LockRect, x, y))) return;
    if (r.HoverTitleItem > 0 || r.HoverTitleArrow > 0 || OnDropDown(r, x, y)) return;
    if (button == platform::kLeftButton && position <= 2 && InTitleStrip(r, x, y)) {
        MoveWindowAndRemember();
        return;
    }
    if (r.HasScroll != 0 && PressScrollBar(r, x, y)) return;
    if (!InTextZone(r, x, y)) return;
    if (SelNotePadFrm::IsShown()) return;  // the release places a note
    PressText(position, x, y);
}

void FormMouseUp(int button, int, int x, int y) {
    MainFrmState& s = State();
    MousePressState& m = MouseState();
    ScrollPressState& sp = ScrollState();
    WindowBasState& w = WindowBas();
    if (MainBas().BusyFlag == -1) return;
    // Ended before the early returns that follow, so the thumb is let go whichever button or path
    // finishes the gesture.
    sp.ThumbDragging = 0;
    const int position = PaneAtPoint(x, y);
    sp.MouseWin = position;
    // The press only closed a menu, so its release must run no command either; the mark is used up
    // here.
    if (m.PressClosedMenu) {
        m.PressClosedMenu = false;
        s.DragKind = 0;
        StopArrowTimer();
        return;
    }
    if (button == platform::kRightButton) {
        ReleaseRightButton(position);
    } else {
        // The release that belongs to the double click is swallowed, so it does not also act on
        // what lies under the pointer.
        if (m.NoteOpenedByDoubleClick) {
            m.NoteOpenedByDoubleClick = false;
            s.DragKind = 0;
            StopArrowTimer();
            return;
        }
        if (s.form->FormCursor() == kNotePageCursor && SelNotePadFrm::IsShown() && position > 0) {
            PlaceNote(position, x, y);
            return;
        }
        if (position > 0 && PaneAt(position).CurNote > 0) {
            PaneAt(position).CurNote = 0;
            DrawWindowText(position, true);
        }
        if (s.DragActive) {
            // Busy while the new frame is applied, so mouse events arriving during the layout are
            // ignored.
            MainBas().BusyFlag = -1;
            EndDragFrame(float(x), float(y));
            s.DragActive = false;
            MainBas().BusyFlag = 0;
            return;
        }
        if (m.TextDragTop > 0) {
            m.TextDragTop = 0;
            s.form->SetFormCursor(platform::kFormCursorNormal);
            StopArrowTimer();
            return;
        }
        if (m.DragSelLine > 0) {
            StopArrowTimer();
            s.ScrollTimer.SetEnabled(false);
            m.DragSelLine = 0;
            s.SelectDragging = false;
            DefaultPointer();
            s.DragKind = 0;
            // Movement of up to 2 pixels each way still counts as a click: pressed at x 100 and
            // released at 102, the selection goes; at 103 it stays. PressX and PressY are safe to
            // compare because they are window coordinates like x and y.
            if (HasSelection() && std::abs(x - m.PressX) <= 2 && std::abs(y - m.PressY) <= 2) DropSelection();
            return;
        }
        if (position < w.FirstWin) {
            s.DragKind = 0;
            StopArrowTimer();
            return;
        }
        // Passing true moves the verse pointer onto a drawn line if it has left the page, and
        // redraws the text of a text pane.
        SetActiveWindow(position, true);
        s.DragKind = 0;
        if (ReleaseHotSpot(position)) return;
        const WindowRec& r = PaneAt(position);
        if (w.WinCount != w.FirstWin && Inside(r.IdRect, x, y)) {
            ClickNumberBox(position);
            return;
        }
        if (w.WinCount != w.FirstWin && Inside(r.LockRect, x, y)) {
            ClickLock(position);
            return;
        }
        // The scroll bar is tried only when no title item, title arrow or drop-down glyph took the
        // click.
        if (!ReleaseTitleStrip(position, x, y) && r.HasScroll != 0) ReleaseScrollBar(position, x, y);
    }
    s.DragKind = 0;
    StopArrowTimer();
}

}  // namespace MainFrm
