/*
 * Keeps two stacks of view snapshots, one for undo and one for redo. A push goes through
 * PushSnapshot, which files what CaptureView reads from the pane records; a pop just lowers the
 * top index and returns it, so the caller reads the entry from the stack before the next push. All
 * of it lives in the one state object that UndoBas returns. GetTopPosition writes a pane's top
 * line as a row and a character offset, and GetLineFromPosition turns such a text back into a
 * line.
 */
#include "mainwindow/UndoBas.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "phonetics/SoundBas.h"
#include "search/FindBas.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"

UndoBasState& UndoBas() {
    static UndoBasState state;
    return state;
}

void ResetUndoBasForTests() { UndoBas() = UndoBasState(); }

void ResetUndoRedo() {
    UndoBasState& s = UndoBas();
    // Just the tops move; the old snapshots stay in the deques until a later push resizes them
    // away.
    s.UndoTop = -1;
    s.RedoTop = -1;
}

namespace {

// The text of the words on display lines from..to of a pane, joined.
QString JoinLineTexts(const WindowRec& r, qint32 from, qint32 to) {
    QString text;
    for (qint32 line = from; line <= to; ++line) {
        if (line < 1 || line >= qint32(r.Lines.size())) continue;
        const LineEntry& l = r.Lines[line];
        for (qint32 w = l.FirstWord; w <= l.LastWord; ++w)
            if (w >= 1 && w < qint32(r.Words.size())) text += r.Words[w].Text;
    }
    return text;
}

WinSnapshot CapturePane(const WindowRec& r, int position) {
    WinSnapshot w;
    w.Chapter = r.Chapter;
    w.WinClosed = r.WinClosed;
    w.Code = r.Code;
    w.CommentFlag = r.CommentFlag;
    w.FontSize = r.FontSize;
    w.FontName = r.FontName;
    w.WinId = r.WinId;
    w.Inited = r.Inited;
    w.LockFlag = r.LockFlag;
    w.Nature = r.Nature;
    w.ParaghFlag = r.ParaghFlag;
    w.Verse = r.Verse;
    w.Version = r.Version;
    w.Volume = r.Volume;
    w.TopPosition = GetTopPosition(position);
    return w;
}

// Pushes onto a stack; a full stack gives up its oldest entry first.
int PushSnapshot(std::deque<UndoSnapshot>& stack, int& top) {
    if (top + 1 >= kMaxSnapshots) {
        // A full stack loses entry 0 and the other indexes move down by one: a top of 32767 falls
        // to 32766 and is raised to 32767 again below. The result is therefore 0 only for a push
        // onto an empty stack, which the callers use to enable their button.
        stack.resize(size_t(top + 1));
        stack.pop_front();
        --top;
    }
    ++top;
    stack.resize(size_t(top + 1));  // entries above a popped top go
    stack[size_t(top)] = CaptureView();
    return top;
}

}  // namespace

UndoSnapshot CaptureView() {
    WindowBasState& w = WindowBas();
    UndoSnapshot snap;
    snap.WinCount = w.WinCount;
    snap.WinRate1 = SettingsBas().WinRate1;
    snap.WinRate2 = SettingsBas().WinRate2;
    snap.ActiveWin = w.ActiveWin;
    for (int i = 1; i <= 4; ++i) {
        snap.WinSlot[i] = w.WinSlot[i];
        snap.WinRecIdx[i] = w.WinRecIdx[i];
    }
    for (int p = 1; p <= w.WinCount && p <= 4; ++p) {
        // Must run before CapturePane, which copies the record's Code as it stands.
        UpdatePositionText(p);
        snap.Wins[RecordIndexAt(p)] = CapturePane(PaneAt(p), p);
    }
    return snap;
}

void PushUndo() {
    LogStep("PushUndo");
    if (FindBas().FindResultShown == -1) return;
    UndoBasState& s = UndoBas();
    if (PushSnapshot(s.UndoStack, s.UndoTop) == 0) MainFrm::SetUndoButn(true);
}

void PushRedo() {
    UndoBasState& s = UndoBas();
    if (PushSnapshot(s.RedoStack, s.RedoTop) == 0) MainFrm::SetRedoButn(true);
}

int PopUndo() {
    LogStep("PopUndo");
    UndoBasState& s = UndoBas();
    if (s.UndoTop < 0) return -1;
    const int popped = s.UndoTop--;
    if (s.UndoTop == -1) MainFrm::SetUndoButn(false);
    StopPlay();
    return popped;
}

int PopRedo() {
    UndoBasState& s = UndoBas();
    if (s.RedoTop < 0) return -1;
    const int popped = s.RedoTop--;
    if (s.RedoTop == -1) MainFrm::SetRedoButn(false);
    StopPlay();
    return popped;
}

QString GetTopPosition(int position) {
    const WindowRec& r = PaneAt(position);
    const qint32 top = r.Scroll.Value;
    for (qint32 i = 1; i <= r.RowCount && i < qint32(r.Rows.size()); ++i) {
        const VerseEntry& row = r.Rows[i];
        if (row.FirstLine <= top && top <= row.LastLine)
            return QString::number(i) + ":" + QString::number(CharCount(JoinLineTexts(r, row.FirstLine, top - 1)));
    }
    return QString();
}

qint32 GetLineFromPosition(int position) {
    const WindowRec& r = PaneAt(position);
    const QString& text = r.TopPosition;
    if (!text.contains(':')) return 1;
    bool rowOk = false, offsetOk = false;
    const qint32 row = text.section(':', 0, 0).toInt(&rowOk);
    const qint32 offset = text.section(':', 1, 1).toInt(&offsetOk);
    if (!rowOk || !offsetOk || row < 1 || row > r.RowCount || row >= qint32(r.Rows.size())) return 1;
    const VerseEntry& entry = r.Rows[row];
    if (entry.FirstLine < 1 || entry.LastLine >= qint32(r.Lines.size())) return 1;
    QString joined;
    for (qint32 line = entry.FirstLine; line <= entry.LastLine; ++line) {
        joined += JoinLineTexts(r, line, line);
        if (CharCount(joined) > offset) return line;
    }
    return entry.FirstLine;
}
