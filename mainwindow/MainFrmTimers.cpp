// The main window's timers besides the scroll arrows: the hover delay
// (tooltip, commentary pop-up, selection auto-scroll), the commentary
// pop-up's leave check and the follower of a recorded reading (release "2.0").
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/MainFrmState.h"
#include "phonetics/SoundBas.h"

#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/CommentPopUp.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "platform/System.h"
#include "startup/MainBas.h"

namespace MainFrm {

namespace {

constexpr int kLeaveTicks = 3;  // the fourth tick away closes the pop-up
constexpr int kLeaveCheckInterval = 100;
constexpr int kAutoScrollStep = 50;  // every auto-scroll step after the first delay

// ---- Commentary pop-up ------------------------------------------------------

void StartLeaveCheck() {
    CommentPopUp().CommentLeaveCount = 0;
    MainFrmState& s = State();
    s.CheckCommentTimer.SetInterval(kLeaveCheckInterval);
    s.CheckCommentTimer.SetEnabled(true);
}

// Refills the open pop-up for another marker; the same marker again changes nothing.
void RefillCommentPopUp(int position, const QString& tag) {
    CommentBasState& c = CommentBas();
    if (tag == c.CommentHotSpot && position == c.CommentWin) return;
    MainBasState& m = MainBas();
    m.BusyFlag = -1;
    c.CommentWin = position;
    c.CommentHotSpot = tag;
    CommentFrm::ResetComment();
    m.BusyFlag = 0;
}

// Opens the pop-up: the busy span ends with the pop-up's first activation.
void OpenCommentPopUp(int position, const QString& tag) {
    CommentBasState& c = CommentBas();
    MainBasState& m = MainBas();
    m.BusyFlag = -1;
    c.CommentWin = position;
    c.CommentHotSpot = tag;
    CommentFrm::Show();
    // A pop-up that did not come up will never activate to end the span.
    if (!CommentFrm::IsLoaded()) m.BusyFlag = 0;
}

void CommentDelayRanOut() {
    HoverState& h = Hover();
    State().ScrollTimer.SetEnabled(false);
    if (h.HoverCommentSpot == 0 || h.HoverCommentWin == 0 || !IsShownPosition(h.HoverCommentWin)) return;
    WindowRec& r = PaneAt(h.HoverCommentWin);
    if (r.HotSpotIndex == h.HoverCommentSpot) return;
    // Marked, not redrawn: the next move clears the mark again.
    h.HoverWin = h.HoverCommentWin;
    r.HotSpotIndex = h.HoverCommentSpot;
    r.HotTag = h.HoverCommentTag;
    if (!h.HoverCommentTag.startsWith('C')) return;
    if (PictMenuVisible()) DisvisibleRightMenu();
    if (CommentFrm::IsLoaded()) RefillCommentPopUp(h.HoverCommentWin, h.HoverCommentTag);
    else OpenCommentPopUp(h.HoverCommentWin, h.HoverCommentTag);
    StartLeaveCheck();
}

// ---- Selection auto-scroll ----------------------------------------------------

// One line toward `code`'s end, or stop at the limit; the selection is
// extended to the last point kept, now over the line at the text's edge.
void AutoScrollStep() {
    MainFrmState& s = State();
    s.ScrollTimer.SetInterval(kAutoScrollStep);
    const int code = Hover().ScrollCode;
    if (code != 300 && code != 400) return;
    const TextSelection& sel = WindowBas().CurSelection;
    if (!IsShownPosition(sel.Win)) {
        s.ScrollTimer.SetEnabled(false);
        return;
    }
    WindowRec& r = PaneAt(sel.Win);
    const bool up = code == 300;
    const bool canMove = up ? r.Scroll.Value > r.Scroll.Min : r.Scroll.Value < r.Scroll.Max;
    if (canMove) {
        r.Scroll.Value += up ? -1 : 1;
        if (r.Nature == "BIBLE") KeepVersePointerInView(r, up);
    } else {
        r.Scroll.Value = up ? r.Scroll.Min : r.Scroll.Max;
        s.ScrollTimer.SetEnabled(false);
    }
    UpdateDragSelection(float(sel.CurX), float(sel.CurY));
}

// ---- Tooltip -------------------------------------------------------------------

void TooltipDelayRanOut() {
    State().ScrollTimer.SetEnabled(false);
    const int position = Hover().HoverWin;
    // The outline pane never shows a tooltip.
    if (position < 1 || !IsShownPosition(position)) return;
    const WindowRec& r = PaneAt(position);
    const TipOwner owner = TooltipOwner(r);
    const QString caption = TooltipCaption(position, owner);
    const QSize label = SetHelpCaption(caption);
    if (caption.isEmpty()) return;
    ShowHelpBox(TooltipPlace(r, owner, label, QSize(FormWidth(), FormHeight())));
}

void CloseCommentPopUp() {
    MainBasState& m = MainBas();
    CommentPopUpState& c = CommentPopUp();
    m.BusyFlag = -1;
    State().CheckCommentTimer.SetEnabled(false);
    if (c.NotepadSent == -1) c.NotepadSent = 0;  // the text viewer keeps the front
    else Show();
    CommentFrm::Hide();
    CommentFrm::Refresh();
    CommentFrm::Unload();
    platform::DoEvents();
    m.BusyFlag = 0;
}

}  // namespace

void CheckCommentTimerTick() {
    if (MainBas().BusyFlag == -1) return;
    MainFrmState& s = State();
    CommentPopUpState& c = CommentPopUp();
    if (!CommentFrm::IsLoaded()) {
        s.CheckCommentTimer.SetEnabled(false);
        return;
    }
    if (c.CommentDragging == -1 || PointerOverCommentPopUp()) {
        c.CommentLeaveCount = 0;
        return;
    }
    if (s.HoverTag.startsWith('C')) return;  // resting on a marker: neither counts nor restarts
    if (++c.CommentLeaveCount <= kLeaveTicks) return;
    CloseCommentPopUp();
}

void ScrollTimerTick() {
    switch (Hover().ScrollTimerState) {
        case kCommentDelayState: CommentDelayRanOut(); break;
        case kAutoScrollState: AutoScrollStep(); break;
        case kTooltipDelayState: TooltipDelayRanOut(); break;
        default: break;
    }
}

void CheckTimerTick() {
    // Under release "1.0" nothing plays: the follower switches the timer off.
    FollowReading();
}

void SetFollowTimer(bool on) { State().CheckTimer.SetEnabled(on); }
bool FollowTimerOn() { return State().CheckTimer.Enabled(); }

void ConnectInputTimers() {
    MainFrmState& s = State();
    s.CheckCommentTimer.SetInterval(kLeaveCheckInterval);
    s.CheckCommentTimer.onTick = CheckCommentTimerTick;
    s.ScrollTimer.SetEnabled(false);
    s.ScrollTimer.SetInterval(25);  // replaced at every arming
    s.ScrollTimer.onTick = ScrollTimerTick;
    s.CheckTimer.SetInterval(5);
    s.CheckTimer.onTick = CheckTimerTick;
}

}  // namespace MainFrm
