// Undo and redo of views: the two buttons' commands, the restore of a
// snapshot, and the buttons' pictures.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"

#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "search/FindBas.h"
#include "search/FindResults.h"
#include "startup/SettingsBas.h"

#include <vector>

namespace MainFrm {

namespace {

constexpr int kUndoButn = 5;
constexpr int kRedoButn = 6;

void ShowButn(int index, bool visible) {
    auto& buttons = State().ImgButn;
    if (index >= 0 && index < int(buttons.size())) buttons[size_t(index)]->SetVisible(visible);
}

void PaintButnPicture(int number, int x, int y) {
    MainFrmState& s = State();
    if (!s.formDc || !s.TmpPict.Load(number)) return;
    platform::BitBlt(s.formDc, x, y, s.TmpPict.Width(), s.TmpPict.Height(), s.TmpPict.Dc(), 0, 0, platform::SRCCOPY);
    RefreshForm();
}

}  // namespace

bool LeaveFindResults(bool clearFlag) {
    FindBasState& f = FindBas();
    if (f.FindResultShown != -1) return false;
    if (clearFlag) f.FindResultShown = 0;
    ReleaseFindResult();
    PaneAt(FindResultPanePosition()).Nature = f.FindSavedKind;
    return true;
}

void RestorePaneRecord(WindowRec& r, const WinSnapshot& w, int position) {
    r.Chapter = w.Chapter;
    r.WinClosed = w.WinClosed;
    r.Code = w.Code;
    r.CommentFlag = w.CommentFlag;
    if (r.FontName != w.FontName || r.FontSize != w.FontSize) {
        r.FontName = w.FontName;
        r.FontSize = w.FontSize;
        // A record never set up gets its fonts when it is set up.
        if (r.Inited) CreateWindowFonts(position);
    }
    r.WinId = w.WinId;
    r.Inited = w.Inited;
    r.LockFlag = w.LockFlag;
    r.Nature = w.Nature;
    r.ParaghFlag = w.ParaghFlag;
    r.Verse = w.Verse;
    r.Version = w.Version;
    r.Volume = w.Volume;
    r.TopPosition = w.TopPosition;
}

void SwitchFromUndoRedo() {
    MainFrmState& s = State();
    WindowBasState& w = WindowBas();
    const UndoSnapshot& snap = UndoBas().CurSnapshot;
    std::vector<bool> visible;
    for (auto& button : s.ImgButn) {
        visible.push_back(button->Visible());
        button->SetVisible(false);
    }
    for (int k = w.FirstWin; k <= w.WinCount; ++k) CloseWindow(k);
    w.WinCount = snap.WinCount;
    SettingsBas().WinRate1 = snap.WinRate1;
    SettingsBas().WinRate2 = snap.WinRate2;
    w.ActiveWin = snap.ActiveWin;
    for (int i = 1; i <= 4; ++i) {
        w.WinSlot[size_t(i)] = snap.WinSlot[size_t(i)];
        w.WinRecIdx[size_t(i)] = snap.WinRecIdx[size_t(i)];
    }
    // The windows not in the view stay closed.
    for (int n = 1; n <= 4; ++n) w.WinRec[size_t(w.WinRecIdx[size_t(n)])].WinClosed = -1;
    // Each pane is set up before it takes the stored fields: a bookmark of an
    // earlier run names records this run never set up, and its stored
    // "initialised" flag would make the set-up skip them (no fonts, no brush).
    for (int p = 1; p <= w.WinCount; ++p) {
        InitWindow(p);
        const int record = RecordIndexAt(p);
        RestorePaneRecord(w.WinRec[size_t(record)], snap.Wins[size_t(record)], p);
    }
    DrawForm();
    ArrangeWindowSize();
    for (int p = w.FirstWin; p <= w.WinCount; ++p) {
        InitWindow(p);
        LoadWindowContent(p);
        WindowRec& r = PaneAt(p);
        if (r.HasScroll == -1) {
            qint32 top = GetLineFromPosition(p);
            if (top > r.Scroll.Max) top = r.Scroll.Max;
            r.Scroll.Value = top;
        }
        DrawWindowText(p, false);
    }
    RefreshForm();
    for (size_t i = 0; i < s.ImgButn.size() && i < visible.size(); ++i) s.ImgButn[i]->SetVisible(visible[i]);
}

void UndoView() {
    UndoBasState& u = UndoBas();
    const bool leftResults = LeaveFindResults(true);
    const int n = PopUndo();
    if (n == -1) return;
    const UndoSnapshot snap = u.UndoStack[size_t(n)];
    // The results view cannot come back (its results are freed), and the
    // panes behind it with the results pane reading its own kind again were
    // never on the screen: leaving the results keeps nothing for redo.
    if (!leftResults) PushRedo();
    u.CurSnapshot = snap;
    SwitchFromUndoRedo();
}

void RedoView() {
    UndoBasState& u = UndoBas();
    const bool leftResults = LeaveFindResults(false);
    const int n = PopRedo();
    if (n != -1) {
        const UndoSnapshot snap = u.RedoStack[size_t(n)];
        PushUndo();
        u.CurSnapshot = snap;
        SwitchFromUndoRedo();
    }
    if (leftResults) FindBas().FindResultShown = 0;
}

void SetUndoButn(bool enabled) {
    PaintButnPicture(enabled ? 533 : 534, 20, 249);
    ShowButn(kUndoButn, enabled);
}

void SetRedoButn(bool enabled) {
    PaintButnPicture(enabled ? 535 : 536, 27, 284);
    ShowButn(kRedoButn, enabled);
}

}  // namespace MainFrm
