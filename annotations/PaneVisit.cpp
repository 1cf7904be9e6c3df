// Showing a stored place in a pane: shared by the notes navigator and the
// mark palette, whose visits choose and fill panes in the same way.
#include "annotations/PaneVisit.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "startup/VersionBas.h"

#include <algorithm>

namespace {

// Finds or makes a pane for a stored place and moves it there. ChooseVisitPane picks the closest
// matching pane; ShowPlaceInPane uses that one, or adds a pane, or takes over the active one. On
// each path, a pane that needs loading has its record pointed at the place and its layout taken
// first; intoView then sets the scroll, and syncing and drawing come last. The pane records and
// the version table's layout flags are the shared state. The two functions that bring a line or
// band into view only change the record and leave drawing to the caller.
QString VersionIdOf(const WindowRec& r) {
    const auto& table = VersionBas().VersionTable;
    return r.Version >= 1 && r.Version < int(table.size()) ? table[size_t(r.Version)].Id : QString();
}

bool OnVersionAndKind(const WindowRec& r, const VisitPlace& p) {
    return VersionIdOf(r) == p.VersionId && r.Nature == p.Nature;
}

bool OnChapter(const WindowRec& r, const VisitPlace& p) {
    return r.Volume == p.Volume && (p.WholeBook || r.Chapter == p.Chapter);
}

bool ShowsChapterInLayout(const WindowRec& r, const VisitPlace& p) {
    return OnChapter(r, p) && r.ParaghFlag == p.ParaghFlag;
}

int FirstPane(const std::function<bool(const WindowRec&)>& matches) {
    for (int k = 1; k <= WindowBas().WinCount; ++k)
        if (matches(PaneAt(k))) return k;
    return 0;
}

// Verse starts at 1 until scrolling works out the real top verse; volume 19, chapter 23 gives the
// position text "19:23:1".
void PointAtChapter(WindowRec& r, const VisitPlace& p) {
    r.Volume = p.Volume;
    r.Chapter = p.Chapter;
    r.Verse = 1;
    r.Code = QString("%1:%2:1").arg(p.Volume).arg(p.Chapter);
}

void PointAtPlace(WindowRec& r, const VisitPlace& p) {
    PointAtChapter(r, p);
    r.Nature = p.Nature;
    r.Version = p.VersionIndex;
}

// A pane loaded for a place bound to its layout is loaded in that layout, as
// the pane menu's layout switch sets it: else the place would not show.
void TakeLayout(int position, const VisitPlace& p) {
    if (!p.LayoutBound || p.Nature != "BIBLE") return;
    WindowRec& r = PaneAt(position);
    auto& table = VersionBas().VersionTable;
    if (r.Version < 1 || r.Version >= int(table.size()) || table[size_t(r.Version)].HasParagh == 0) return;
    // The layout flag is held twice, per version by record index (not display position) and in the
    // pane's record, so both are set together.
    table[size_t(r.Version)].ParaghFlag[size_t(RecordIndexAt(position))] = p.ParaghFlag;
    r.ParaghFlag = p.ParaghFlag;
}

bool Linked(int position) { return PaneAt(position).LockFlag == -1 && WindowBas().WinCount > 1; }

int ShowInFoundPane(int k, const VisitPlace& p, const std::function<void(int)>& intoView) {
    WindowRec& r = PaneAt(k);
    if (!ShowsChapterInLayout(r, p)) {
        // The undo step is taken before the record changes, so that it holds the old view.
        PushUndo();
        PointAtChapter(r, p);
        TakeLayout(k, p);
        LoadWindowContent(k);
    }
    intoView(k);
    // Syncing follows intoView, so the linked panes go by the line it settled on.
    if (Linked(k)) SyncLinkedWindows(k, true, -1);
    DrawWindowText(k, true);
    return k;
}

int ShowInNewPane(int number, const VisitPlace& p, const std::function<void(int)>& intoView) {
    WindowBasState& w = WindowBas();
    CompactWindowOrder();
    // The new pane is known by its window number; its display position is looked up only after the
    // order has been compacted.
    const int t = MainFrm::PositionOfWindowNumber(number);
    InitWindow(t);
    w.ActiveWin = t;
    MainFrm::ArrangeWindowSize();
    PointAtPlace(PaneAt(t), p);
    TakeLayout(t, p);
    LoadWindowContent(t);
    intoView(t);
    if (Linked(t)) SyncLinkedWindows(t, false, -1);
    for (int k = 1; k <= w.WinCount; ++k) {
        if (k != t) LoadWindowContent(k);
        DrawWindowText(k, false);
    }
    MainFrm::RefreshForm();
    return t;
}

int ShowInActivePane(const VisitPlace& p, const std::function<void(int)>& intoView) {
    const int t = WindowBas().ActiveWin;
    CloseWindow(t);
    // The pane was closed only to be filled again, so its closed flag is cleared before the record
    // is reused.
    PaneAt(t).WinClosed = 0;
    PointAtPlace(PaneAt(t), p);
    TakeLayout(t, p);
    LoadWindowContent(t);
    intoView(t);
    if (Linked(t)) SyncLinkedWindows(t, true, -1);
    DrawWindowText(t, true);
    MainFrm::RefreshForm();
    return t;
}

}  // namespace

int ChooseVisitPane(const VisitPlace& place) {
    auto onKind = [&](const WindowRec& r) { return OnVersionAndKind(r, place); };
    // Strictest first, each tried on all panes before the next. For chapter 3 by paragraph, with
    // pane 1 on chapter 5 of the book and pane 2 on chapter 3 verse by verse, the second pass
    // picks pane 2.
    const std::function<bool(const WindowRec&)> passes[] = {
        [&](const WindowRec& r) { return onKind(r) && ShowsChapterInLayout(r, place); },
        [&](const WindowRec& r) { return onKind(r) && OnChapter(r, place); },
        [&](const WindowRec& r) { return onKind(r) && r.Volume == place.Volume; },
        onKind,
    };
    for (const auto& pass : passes)
        if (const int k = FirstPane(pass)) return k;
    return 0;
}

int ShowPlaceInPane(const VisitPlace& place, const std::function<void(int)>& intoView) {
    if (const int k = ChooseVisitPane(place)) return ShowInFoundPane(k, place, intoView);
    PushUndo();
    WindowBasState& w = WindowBas();
    w.SwapWin = 0;
    // With four panes shown, or when AddPane gives 0, control falls through to the active pane.
    if (w.WinCount < 4)
        if (const int number = MainFrm::AddPane()) return ShowInNewPane(number, place, intoView);
    return ShowInActivePane(place, intoView);
}

namespace {

void KeepDrawnRange(WindowRec& r) {
    r.FirstDrawnLine = r.Scroll.Value;
    r.LastDrawnLine = std::min<qint32>(r.Scroll.Value + r.LinesPerPage - 1, r.LineCount);
}

void SetTopLine(int position, qint32 top) {
    WindowRec& r = PaneAt(position);
    r.Scroll.Value = top;
    KeepDrawnRange(r);
    r.Verse = GetTopVerse(position);
    r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
}

// Rounds down where plain division rounds towards zero: -5 by 20 gives -1, not 0.
qint32 FloorDiv(qint32 a, qint32 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

}  // namespace

void BringLineIntoView(int position, int line) {
    WindowRec& r = PaneAt(position);
    if (r.HasScroll != -1) return;
    // The range is worked out afresh because intoView runs before drawing, when the stored one may
    // belong to an earlier page.
    KeepDrawnRange(r);
    if (line >= r.FirstDrawnLine && line <= r.LastDrawnLine) return;
    SetTopLine(position, std::min<qint32>(line, r.Scroll.Max));
}

void BringBandIntoView(int position, int line, int y, int height) {
    WindowRec& r = PaneAt(position);
    const qint32 pitch = r.LineHeight + r.LineSpacing;
    if (r.HasScroll != -1 || pitch <= 0) return;
    auto bandTop = [&](qint32 top) { return (line - top) * pitch + y; };
    if (bandTop(r.Scroll.Value) >= 0 && bandTop(r.Scroll.Value) + height <= r.TextRect.H) return;
    qint32 top = std::clamp<qint32>(line + FloorDiv(y, pitch), 1, std::max<qint32>(r.Scroll.Max, 1));
    // Below the last line the page goes on past the chapter's end, just far enough.
    if (bandTop(top) + height > r.TextRect.H) top = line - FloorDiv(r.TextRect.H - height - y, pitch);
    SetTopLine(position, top);
}
