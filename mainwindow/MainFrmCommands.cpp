// The pane commands: which panes show, where they stand and what they show.
// Each records the view first where it must (PushUndo), changes the pane
// records, lets linked panes follow, and ends with one reload-and-draw pass
// into the drawing surface and a single repaint of the window.
#include "mainwindow/MainFrm.h"
#include "mainwindow/ChooserServices.h"
#include "mainwindow/MainFrmState.h"

#include "mainwindow/UndoBas.h"
#include "navigation/OutLineBas.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "phonetics/SoundBas.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/VersionBas.h"

#include <QTimer>
#include <array>
#include <vector>

namespace MainFrm {

namespace {

QString JoinCode(int volume, int chapter, int verse) {
    return QString("%1:%2:%3").arg(volume).arg(chapter).arg(verse);
}

// Draws the panes at positions from..to into the surface, then one repaint.
void DrawPanes(int from, int to) {
    for (int k = from; k <= to; ++k) DrawWindowText(k, false);
    RefreshForm();
}

// The toolbar's image buttons hidden while the frame under them changes,
// each given its own visibility back at the end.
class ButtonsHidden {
public:
    ButtonsHidden() {
        for (auto& button : State().ImgButn) {
            visible_.push_back(button->Visible());
            button->SetVisible(false);
        }
    }
    ~ButtonsHidden() {
        auto& buttons = State().ImgButn;
        for (size_t i = 0; i < buttons.size() && i < visible_.size(); ++i) buttons[i]->SetVisible(visible_[i]);
    }

private:
    std::vector<bool> visible_;
};

// With four panes shown: the pane to give up for a new one. The highest
// position other than `reference` whose version differs from the reference
// pane's; failing that, the highest position other than `reference`.
int ChooseReusedPane(int reference) {
    const int version = PaneAt(reference).Version;
    for (int k = 4; k >= 1; --k)
        if (k != reference && PaneAt(k).Version != version) return k;
    return reference == 4 ? 3 : 4;
}

// The TextPos of the top line of every shown pane that is not a Bible pane
// (a Bible pane finds its place again from its position text), by WinId.
using SavedTops = std::array<QString, 11>;

void SaveTopPositions(SavedTops& saved, int from, int to, int except) {
    for (int k = from; k <= to; ++k) {
        if (k == except) continue;
        const WindowRec& r = PaneAt(k);
        if (r.Nature != "BIBLE" && r.WinId >= 0 && r.WinId <= 10) saved[size_t(r.WinId)] = GetTopTextPos(k);
    }
}

void ReloadAll(const SavedTops& saved, int from, int to) {
    for (int k = from; k <= to; ++k) {
        LoadWindowContent(k);
        const WindowRec& r = PaneAt(k);
        if (r.WinId >= 0 && r.WinId <= 10 && !saved[size_t(r.WinId)].isEmpty()) GotoTextPos(k, saved[size_t(r.WinId)]);
        DrawWindowText(k, false);
    }
    RefreshForm();
}

void SetVersionKind(int version, int record, const QString& kind) {
    VersionBasState& v = VersionBas();
    if (version >= 1 && version <= v.VersionCount && record >= 0 && record <= 4)
        v.VersionTable[size_t(version)].Nature[size_t(record)] = kind;
}

}  // namespace

int AddPane() {
    WindowBasState& w = WindowBas();
    int number = 0;
    for (int n = 1; n <= 4 && number == 0; ++n)
        if (w.WinRec[w.WinRecIdx[n]].WinClosed == -1) number = n;
    if (number == 0) return 0;
    ++w.WinCount;
    w.WinRec[w.WinRecIdx[number]].WinClosed = 0;
    return number;
}

int PositionOfWindowNumber(int number) {
    const WindowBasState& w = WindowBas();
    for (int k = 1; k <= 4; ++k)
        if (w.WinSlot[k] == number) return k;
    return 0;
}


void GotoThatContent(int version, int bookRow, int chapter, int verse) {
    MainBasState& m = MainBas();
    WindowBasState& w = WindowBas();
    m.BusyFlag = -1;
    StopPlay();
    PushUndo();
    const int book = SelFirstBook() + bookRow - 1;
    const int target = SelTargetWin();
    if (PaneAt(target).Version != version) {
        CloseWindow(target);
        // Released for the new version, the pane stays open: a pane left
        // marked closed would drop out of the arrangement.
        PaneAt(target).WinClosed = 0;
    }
    PaneAt(target).Version = version;
    const VersionBasState& v = VersionBas();
    const bool hasOutline = version >= 1 && version <= v.VersionCount && v.VersionTable[size_t(version)].HasOutline;
    if (w.WinCount == 1 && w.FirstWin == 0 && !hasOutline) CloseOneWindow(0);
    WindowRec& r = PaneAt(target);
    r.Volume = book;
    r.Chapter = chapter;
    r.Verse = verse;
    r.Code = JoinCode(book, chapter, verse);
    r.NeedReload = -1;
    if (r.LockFlag == -1 && w.WinCount != w.FirstWin) SyncLinkedWindows(target, false, -1);
    for (int k = w.FirstWin; k <= w.WinCount; ++k)
        if (PaneAt(k).NeedReload == -1) LoadWindowContent(k);
    DrawPanes(w.FirstWin, w.WinCount);
    m.BusyFlag = 0;
    platform::SetHourglass(false);
}

void OpenHotSpotWindow(int source, const QString& tag, const QString& textPos) {
    WindowBasState& w = WindowBas();
    PushUndo();
    const QString T = tag.mid(1);
    const int book = T.contains(':') ? T.section(':', 0, 0).toInt() : 1;
    const QString rest = T.contains(':') ? T.section(':', 1) : QString();
    const int chapter = rest.contains(':') ? rest.section(':', 0, 0).toInt() : 1;
    const QString V = rest.contains(':') ? rest.section(':', 1) : QString();
    const int version = PaneAt(source).Version;

    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        if (k == source || PaneAt(k).Nature != "BIBLE" || PaneAt(k).Version != version) continue;
        WindowRec& r = PaneAt(k);
        r.Code = T;
        LoadWindowContent(k);
        r.MarkedPos = V;
        DrawWindowText(k, false);
        r.MarkedPos.clear();
        if (r.LockFlag == -1 && w.WinCount != w.FirstWin) SyncLinkedWindows(k, true, source);
        RefreshForm();
        return;
    }

    w.SwapWin = 0;
    int target = 0;
    auto fill = [&](int record) {
        WindowRec& r = w.WinRec[size_t(record)];
        r.Version = version;
        r.Code = T;
        r.Volume = book;
        r.Chapter = chapter;
        r.Nature = "BIBLE";
        SetVersionKind(version, record, "BIBLE");
        r.NeedReload = -1;
    };
    // A closed window always exists below four panes; should none be found,
    // a shown pane is reused rather than the outline pane's record taken.
    const int number = w.WinCount < 4 ? AddPane() : 0;
    if (number > 0) {
        fill(w.WinRecIdx[size_t(number)]);
        CompactWindowOrder();
        target = PositionOfWindowNumber(number);
        InitWindow(target);
    } else {
        target = ChooseReusedPane(source);
        CloseWindow(target);
        PaneAt(target).WinClosed = 0;
        fill(RecordIndexAt(target));
    }
    if (PaneAt(target).LockFlag == -1 && w.WinCount > 1) SyncLinkedWindows(target, false, source);
    ArrangeWindowSize();
    PaneAt(target).MarkedPos = V;
    for (int k = 1; k <= w.WinCount; ++k) {
        LoadWindowContent(k);
        if (k == source) GotoTextPos(source, textPos);
        DrawWindowText(k, false);
    }
    PaneAt(target).MarkedPos.clear();
    RefreshForm();
}

void ExchangeWindow(int a, int b) {
    WindowBasState& w = WindowBas();
    PushUndo();
    w.SwapWin = 0;
    std::swap(w.WinRecIdx[size_t(w.WinSlot[size_t(a)])], w.WinRecIdx[size_t(w.WinSlot[size_t(b)])]);
    ArrangeWindowSize();
    LoadWindowContent(a);
    LoadWindowContent(b);
    DrawPanes(1, w.WinCount);
}

void OpenOneWindow(const QString& kind) {
    WindowBasState& w = WindowBas();
    PushUndo();
    SavedTops saved;
    const int reference = w.ActiveWin;
    const int reused = w.WinCount >= 4 ? ChooseReusedPane(reference) : 0;
    SaveTopPositions(saved, 1, w.WinCount, reused);
    w.SwapWin = 0;
    const int version = PaneAt(reference).Version;
    const int volume = PaneAt(reference).Volume;
    const int chapter = PaneAt(reference).Chapter;
    int target = 0;
    const int number = w.WinCount < 4 ? AddPane() : 0;
    if (number > 0) {
        const int record = w.WinRecIdx[size_t(number)];
        WindowRec& r = w.WinRec[size_t(record)];
        r.Volume = volume;
        r.Chapter = chapter;
        r.Version = version;
        SetVersionKind(version, record, kind);
        r.Nature = kind;
        r.NeedReload = -1;
        CompactWindowOrder();
        target = PositionOfWindowNumber(number);
        InitWindow(target);
    } else {
        target = reused > 0 ? reused : ChooseReusedPane(reference);
        CloseWindow(target);
        WindowRec& r = PaneAt(target);
        r.Volume = volume;
        r.Chapter = chapter;
        r.Version = version;
        SetVersionKind(version, RecordIndexAt(target), kind);
        r.Nature = kind;
        r.WinClosed = 0;
        r.NeedReload = -1;
    }
    w.ActiveWin = target;
    if (PaneAt(target).LockFlag == -1 && w.WinCount > 1) SyncLinkedWindows(target, false, -1);
    ArrangeWindowSize();
    ReloadAll(saved, 1, w.WinCount);
}

void CloseOneWindow(int position) {
    WindowBasState& w = WindowBas();
    if (w.WinCount == w.FirstWin) return;
    if (w.WinCount == 1 && w.FirstWin == 0 && position == 1) position = 0;
    if (PaneAt(position).Nature == "SEARCH") LeaveFindResults(true);
    SavedTops saved;
    SaveTopPositions(saved, w.FirstWin, w.WinCount, position);
    if (position == 0) OutLineBas().OutLineShown = 0;
    w.SwapWin = 0;
    CloseWindow(position);
    if (!(w.WinCount == 1 && w.FirstWin == 0)) --w.WinCount;
    CompactWindowOrder();
    ArrangeWindowSize();
    ReloadAll(saved, w.FirstWin, w.WinCount);
}

namespace {

// What the display-mode button and the pane menu's close do while results are
// shown: leave them and restore the view from before the search; without one,
// the display mode switches (position -1) or the pane at `position` closes.
void LeaveFindResultsToSavedView(int position) {
    StopPlay();
    if (!LeaveFindResults(true)) return;
    const int n = PopUndo();
    if (n == -1) {
        // No view before the search to go back to: the pane itself goes.
        if (position >= 0) CloseOneWindow(position);
        else SwitchDisplayMode();
        return;
    }
    UndoBas().CurSnapshot = UndoBas().UndoStack[size_t(n)];
    SwitchFromUndoRedo();
}

}  // namespace

void CloseResultsPane(int position) { LeaveFindResultsToSavedView(position); }

void SwitchDisplayMode() {
    WindowBasState& w = WindowBas();
    if (FindBas().FindResultShown == -1) {
        // The results are left for the view before the search; the mode does not advance.
        LeaveFindResultsToSavedView(-1);
        return;
    }
    PushUndo();
    ButtonsHidden hidden;
    w.SwapWin = 0;
    const int oldCount = w.WinCount;
    const int newCount = oldCount >= 4 ? 1 : oldCount + 1;
    if (SoundBas().SoundPane > newCount) StopPlay();  // the playing pane goes: its reading ends
    for (int k = oldCount; k > newCount; --k) CloseWindow(k);
    for (int n = 1; n <= 4; ++n) w.WinRec[size_t(w.WinRecIdx[size_t(n)])].WinClosed = n <= newCount ? 0 : -1;
    w.WinCount = newCount;
    CompactWindowOrder();
    for (int k = 0; k <= w.WinCount; ++k) InitWindow(k);
    ArrangeWindowSize();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        LoadWindowContent(k);
        DrawWindowText(k, false);
    }
    RefreshForm();
    PrepareSoundUnits();  // a reading goes on, lit in the playing pane's new layout
}

namespace {

// Where a pane is reading, kept across a re-wrap.
struct ReadingPlace {
    bool byRow = false;
    qint32 row = 0;
    qint32 indexInRow = 0;  // 1 = the row's first line
    qint32 charsAbove = 0;  // text positions on the row's lines above the top line
    qint32 outlineItem = 0;
};

qint32 WordCharsOnLines(const WindowRec& r, qint32 from, qint32 to) {
    qint32 n = 0;
    for (qint32 line = from; line <= to && line < qint32(r.Lines.size()); ++line)
        for (qint32 wd = r.Lines[line].FirstWord; wd <= r.Lines[line].LastWord; ++wd)
            if (wd >= 1 && wd < qint32(r.Words.size())) n += qint32(r.Words[wd].Text.size());
    return n;
}

ReadingPlace RememberPlace(int position) {
    ReadingPlace place;
    WindowRec& r = PaneAt(position);
    const qint32 top = r.Scroll.Value;
    if (r.Nature == "BIBLE" || r.Nature == "PINYIN" || r.Nature == "ZHUYIN") {
        UpdatePositionText(position);
    } else if (r.Nature == "OUTLINE") {
        const qint32 line = r.FirstDrawnLine;
        if (line >= 1 && line < qint32(r.Lines.size())) {
            const qint32 wd = r.Lines[line].FirstWord;
            if (wd >= 1 && wd < qint32(r.Words.size())) place.outlineItem = r.Words[wd].ItemNo;
        }
    } else if (r.Nature != "SEARCH" && top > 1) {
        for (qint32 i = 1; i <= r.RowCount && i < qint32(r.Rows.size()); ++i) {
            if (r.Rows[i].FirstLine <= top && top <= r.Rows[i].LastLine) {
                place.byRow = true;
                place.row = i;
                place.indexInRow = top - r.Rows[i].FirstLine + 1;
                if (place.indexInRow >= 2) place.charsAbove = WordCharsOnLines(r, r.Rows[i].FirstLine, top - 1);
                break;
            }
        }
    }
    return place;
}

void RestorePlace(int position, const ReadingPlace& place) {
    WindowRec& r = PaneAt(position);
    if (r.HasScroll != -1) return;
    if (r.Nature == "OUTLINE") {
        for (qint32 line = 1; line <= r.LineCount && line < qint32(r.Lines.size()); ++line) {
            const qint32 wd = r.Lines[line].FirstWord;
            if (wd >= 1 && wd < qint32(r.Words.size()) && r.Words[wd].ItemNo == place.outlineItem) {
                r.Scroll.Value = line;
                break;
            }
        }
    } else if (place.byRow && place.row <= r.RowCount && place.row < qint32(r.Rows.size())) {
        const VerseEntry& row = r.Rows[place.row];
        if (row.FirstLine == row.LastLine || place.indexInRow == 1) {
            r.Scroll.Value = row.FirstLine;
        } else {
            for (qint32 line = row.FirstLine; line <= row.LastLine; ++line) {
                if (WordCharsOnLines(r, row.FirstLine, line) > place.charsAbove) {
                    r.Scroll.Value = line;
                    break;
                }
            }
        }
    }
    if (r.Scroll.Value > r.Scroll.Max) r.Scroll.Value = r.Scroll.Max;
}

}  // namespace

void ResizeAllWindows() {
    WindowBasState& w = WindowBas();
    ButtonsHidden hidden;
    platform::DoEvents();
    w.KeepSelection = -1;
    const bool selected = w.CurSelection.Win >= w.FirstWin && w.CurSelection.Win <= w.WinCount;
    if (selected) w.CurSelection.RangeText = SelectionToRange(w.CurSelection);
    std::array<ReadingPlace, 5> places;
    for (int k = w.FirstWin; k <= w.WinCount; ++k) places[size_t(k)] = RememberPlace(k);
    DrawForm();
    ArrangeWindowSize();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        if (!PaneAt(k).Inited) continue;
        RelayoutWindow(k);
        RestorePlace(k, places[size_t(k)]);
        if (selected && w.CurSelection.Win == k) UpdateSelectionFromRange();
        DrawWindowText(k, false);
    }
    RefreshForm();
    w.KeepSelection = 0;
    PrepareSoundUnits();
}

namespace {

constexpr int kBusyRetryMs = 50;

void LayOutSizeFromOutside() {
    MainFrmState& s = State();
    s.RelayoutQueued = false;
    if (!s.form || !IsLoaded()) return;
    // Never in the middle of work that yields to events (a search, a load).
    if (MainBas().BusyFlag) {
        s.RelayoutQueued = true;
        QTimer::singleShot(kBusyRetryMs, s.form.get(), LayOutSizeFromOutside);
        return;
    }
    const int width = s.form->width(), height = s.form->height();
    if (width == s.FormW && height == s.FormH) return;
    s.FormW = width;
    s.FormH = height;
    // As an edge drag: the size the window is restored to next time.
    SettingsBasState& set = SettingsBas();
    if (set.Maximized == 0) {
        set.NormalWidth = width;
        set.NormalHeight = height;
    }
    ResizeAllWindows();
}

}  // namespace

void FormResize(int width, int height) {
    MainFrmState& s = State();
    if (width == s.FormW && height == s.FormH) return;
    // Later: the relayout yields to events, and a window manager sends sizes
    // in bursts; the last one is what gets laid out.
    if (s.RelayoutQueued || !s.form) return;
    s.RelayoutQueued = true;
    QTimer::singleShot(0, s.form.get(), LayOutSizeFromOutside);
}

}  // namespace MainFrm
