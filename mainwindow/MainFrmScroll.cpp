// Line and page steps of a pane: from the scroll-bar arrows and track, the
// arrow and page keys and, through the keys, the wheel. A Bible pane's verse
// pointer stays on a verse that is on screen (where the text cannot move, the
// pointer moves instead); linked panes follow.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmInput.h"
#include "mainwindow/ChooserServices.h"
#include "mainwindow/MainFrmState.h"

#include "navigation/OutLineBas.h"
#include "panes/PaneKinds.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "phonetics/SoundBas.h"
#include "startup/MainBas.h"

#include <algorithm>
#include <cmath>

namespace MainFrm {

ScrollPressState& ScrollState() {
    static ScrollPressState state;
    return state;
}

bool IsVerseLine(const WindowRec& r, qint32 line) {
    if (line < 1 || line > r.LineCount || line >= qint32(r.Lines.size())) return false;
    const LineEntry& l = r.Lines[size_t(line)];
    for (qint32 w = l.FirstWord; w <= l.LastWord; ++w)
        if (w >= 1 && w < qint32(r.Words.size()) && r.Words[size_t(w)].Tags.contains("VERSE")) return true;
    return false;
}

bool IsBlankLine(const WindowRec& r, qint32 line) {
    if (line < 1 || line > r.LineCount || line >= qint32(r.Lines.size())) return false;
    const LineEntry& l = r.Lines[size_t(line)];
    if (l.FirstWord != l.LastWord || l.FirstWord < 1 || l.FirstWord >= qint32(r.Words.size())) return false;
    const WordEntry& w = r.Words[size_t(l.FirstWord)];
    return w.Text.isEmpty() && w.Tags.isEmpty();
}

namespace {

// A step that would put a line inside a group of lines at the top (the
// character line of a phonetic pane's pair) goes on to the next group's first
// line: up to the group's own start, down past it. Direction 1 is up.
qint32 StepToGroupStart(const WindowRec& r, qint32 line, int direction) {
    const PaneKind& kind = PaneKindOf(r.Nature);
    if (!kind.PageTopLine) return line;
    const qint32 start = kind.PageTopLine(r, line);
    if (start == line) return line;
    return direction == 1 ? std::max<qint32>(start, r.Scroll.Min) : std::min<qint32>(line + 1, r.Scroll.Max);
}

}  // namespace

int PaneAtPoint(int x, int y) {
    const WindowBasState& w = WindowBas();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        const WindowRec& r = PaneAt(k);
        if (r.Left < x && x < r.Left + r.Width && r.Top < y && y < r.Top + r.Height) return k;
    }
    return w.FirstWin - 1;
}

namespace {

// Rounding as the form's arithmetic does it: to the nearest, halves to even.
qint32 RoundEven(double value) { return qint32(std::nearbyint(value)); }

// The first verse line from `from` to `to` (either direction); 0 when none.
qint32 FindVerseLine(const WindowRec& r, qint32 from, qint32 to) {
    const qint32 step = from <= to ? 1 : -1;
    for (qint32 line = from;; line += step) {
        if (IsVerseLine(r, line)) return line;
        if (line == to) return 0;
    }
}

qint32 LastLineOnScreen(const WindowRec& r) { return PageBottomLine(r, r.Scroll.Value); }

// Moves the verse pointer when the text cannot move (line step).
void MovePointerAtEnd(int position, int direction) {
    WindowRec& r = PaneAt(position);
    const qint32 top = r.Scroll.Value;
    const qint32 E = LastLineOnScreen(r);
    qint32 target = r.CurVerseLine;
    if (direction == 1) {
        const qint32 S = std::clamp<qint32>(r.CurVerseLine - 1, top, std::max(top, E));
        target = FindVerseLine(r, S, top);
        if (target == 0) target = FindVerseLine(r, top, E);
        if (target == 0) target = E;
    } else {
        const qint32 S = std::clamp<qint32>(r.CurVerseLine + 1, top, std::max(top, E));
        target = S <= r.LastDrawnLine ? FindVerseLine(r, S, r.LastDrawnLine) : 0;
        if (target == 0) target = FindVerseLine(r, top, E) != 0 ? r.CurVerseLine : top;
    }
    if (target != r.CurVerseLine) {
        r.CurVerseLine = target;
        DrawWindowText(position, true);
    }
}

// After the top line moved by a line step: the pointer to the neighbouring
// verse start in the direction of the scroll, on screen.
void FollowPointerAfterLineStep(WindowRec& r, int direction) {
    const qint32 top = r.Scroll.Value;
    const qint32 E = LastLineOnScreen(r);
    const qint32 S = std::clamp<qint32>(r.CurVerseLine + (direction == 1 ? -1 : 1), top, std::max(top, E));
    if (direction == 1) {
        qint32 target = FindVerseLine(r, S, top);
        if (target == 0) target = FindVerseLine(r, top, E);
        r.CurVerseLine = target != 0 ? target : E;
    } else {
        const qint32 target = FindVerseLine(r, S, E);
        if (target != 0) r.CurVerseLine = target;
    }
}

// Linked panes show the verse now at the top of the pane that moved.
void FollowLinked(int position) {
    const WindowBasState& w = WindowBas();
    WindowRec& r = PaneAt(position);
    if (r.LockFlag != -1 || w.WinCount == w.FirstWin) return;
    r.Verse = GetTopVerse(position);
    r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
    SyncLinkedWindows(position, true, -1);
}

// The page step's pointer move when the text cannot move: a third of a page.
void MovePointerByThirdPage(int position, int code) {
    WindowRec& r = PaneAt(position);
    const qint32 m = std::max<qint32>(1, RoundEven(r.LinesPerPage / 3.0));
    qint32 target = 0;
    if (code == 300) {
        const qint32 S = std::max<qint32>(std::min(r.LastDrawnLine, r.CurVerseLine) - m, r.FirstDrawnLine);
        target = FindVerseLine(r, S, r.FirstDrawnLine);
        if (target == 0 && S + 1 <= r.LastDrawnLine) target = FindVerseLine(r, S + 1, r.LastDrawnLine);
    } else {
        const qint32 S = std::min<qint32>(std::max(r.CurVerseLine, r.FirstDrawnLine) + m, r.LastDrawnLine);
        target = FindVerseLine(r, S, r.LastDrawnLine);
        if (target == 0 && S - 1 >= r.FirstDrawnLine) target = FindVerseLine(r, S - 1, r.FirstDrawnLine);
    }
    if (target == 0) target = r.LastDrawnLine;
    if (target != r.CurVerseLine) {
        r.CurVerseLine = target;
        DrawWindowText(position, true);
    }
}

}  // namespace

void ArrowScrollValue(int position, int direction) {
    MainBasState& m = MainBas();
    if ((direction != 1 && direction != 2) || m.BusyFlag == -1 || !IsShownPosition(position)) return;
    m.BusyFlag = -1;
    ScrollState().SteppedFlag = -1;
    WindowRec& r = PaneAt(position);
    const qint32 top = r.Scroll.Value;
    qint32 K;
    if (direction == 1) {
        K = std::max<qint32>(top - r.Scroll.Step, r.Scroll.Min);
        if (IsBlankLine(r, K)) K = std::max<qint32>(K - r.Scroll.Step, r.Scroll.Min);
    } else {
        K = std::min<qint32>(top + r.Scroll.Step, r.Scroll.Max);
        if (IsBlankLine(r, K)) K = std::min<qint32>(K + r.Scroll.Step, r.Scroll.Max);
    }
    K = StepToGroupStart(r, K, direction);
    if (K == top) {
        State().ArrowTimer.SetEnabled(false);
        if (r.Nature == "BIBLE") MovePointerAtEnd(position, direction);
    } else {
        r.Scroll.Value = K;
        if (r.Nature == "BIBLE") FollowPointerAfterLineStep(r, direction);
        DrawWindowText(position, false);
        ReadingPaneScrolled(position);
        FollowLinked(position);
        RefreshForm();
    }
    m.BusyFlag = 0;
}

void PageScrollValue(int position) {
    MainBasState& m = MainBas();
    ScrollPressState& sp = ScrollState();
    if (sp.TrackPressFlag == 0 || m.BusyFlag == -1 || !IsShownPosition(position)) return;
    m.BusyFlag = -1;
    sp.SteppedFlag = -1;
    WindowRec& r = PaneAt(position);
    const qint32 top = r.Scroll.Value;
    const qint32 L = r.TrackRect.bottom - r.TrackRect.top;
    const qint32 T = r.ThumbSize;
    qint32 D;
    if (sp.ScrollCode == 300) {
        D = r.Nature == "OUTLINE" ? GetOutLineLastTop(top - 1) : top - r.Scroll.Page;
        D = std::max<qint32>(D, r.Scroll.Min);
        if (IsBlankLine(r, D)) D = std::max<qint32>(D - r.Scroll.Step, r.Scroll.Min);
    } else {
        D = std::min<qint32>(r.LastDrawnLine + 1, r.Scroll.Max);
        if (IsBlankLine(r, D)) D = std::min<qint32>(D + r.Scroll.Step, r.Scroll.Max);
    }
    // A page down starts with the pair whose phonetic line ended the page.
    const qint32 groupStart = StepToGroupStart(r, D, 1);
    D = sp.ScrollCode == 300 || groupStart > top ? groupStart : StepToGroupStart(r, D, 2);
    // While the button rests on the track the paging stops once the thumb has
    // passed the press point; the thumb then follows the pointer. A track not
    // longer than the thumb has no thumb position: it keeps paging.
    if (State().ArrowTimer.Enabled() && L > T && r.Scroll.Max > 0) {
        const double G = std::nearbyint(double(D) * (L - T) / r.Scroll.Max);
        const double H = sp.TrackPos - T / 2.0;
        if ((sp.ScrollCode == 300 && H > G) || (sp.ScrollCode == 400 && H < G)) {
            State().ArrowTimer.SetEnabled(false);
            const qint32 C = RoundEven(sp.TrackPos - T / 2.0);
            sp.ThumbGrabOffset = RoundEven(T / 2.0);
            sp.ThumbDragging = -1;
            D = RoundEven(double(C) * r.Scroll.Max / (L - T));
            if (sp.ScrollCode == 300) D = std::max<qint32>(D, r.Scroll.Min);
            else D = std::min<qint32>(D, r.Scroll.Max);
        }
    }
    if (D == top) {
        State().ArrowTimer.SetEnabled(false);
        if (r.Nature == "BIBLE") MovePointerByThirdPage(position, sp.ScrollCode);
    } else {
        r.Scroll.Value = D;
        if (r.Nature == "BIBLE") {
            const qint32 E = LastLineOnScreen(r);
            if (sp.ScrollCode == 300) {
                const qint32 target = FindVerseLine(r, E, D);
                r.CurVerseLine = target != 0 ? target : E;
            } else {
                const qint32 target = FindVerseLine(r, D, E);
                r.CurVerseLine = target != 0 ? target : D;
            }
        }
        DrawWindowText(position, false);
        ReadingPaneScrolled(position);
        FollowLinked(position);
        RefreshForm();
    }
    m.BusyFlag = 0;
}

// Stops only where nothing can repeat (no pane under the press, or a line
// step without an arrow); in any other mode it keeps running until the
// release, which stops it.
void ArrowTimerTick() {
    MainFrmState& s = State();
    const ScrollPressState& sp = ScrollState();
    s.ArrowTimer.SetInterval(100);
    if (sp.MouseWin == 0) {
        s.ArrowTimer.SetEnabled(false);
    } else if (sp.RepeatMode == 100) {
        if (sp.ArrowDir >= 1) ArrowScrollValue(sp.MouseWin, sp.ArrowDir);
        else s.ArrowTimer.SetEnabled(false);
    } else if (sp.RepeatMode == 200) {
        PageScrollValue(sp.MouseWin);
    }
}

}  // namespace MainFrm
