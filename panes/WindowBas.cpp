/*
 * Keeps the one state object of the panes and runs a pane record through its life: preparation,
 * colour changes, closing, release. Most functions take a display position and reach the record
 * through PaneAt, so a change in the order maps changes which record they act on. InitWindow
 * builds the drawing objects, for which the colour tables must be filled first. CloseWindow notes
 * the reading place, frees the content and then gives up the database. ReleaseAllWindows goes over
 * the records themselves and returns the fonts and brushes.
 */
#include "panes/WindowBas.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/PaneKinds.h"
#include "panes/WindowDraw.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"

using platform::RGB;

WindowBasState& WindowBas() {
    static WindowBasState state;
    return state;
}

void ResetWindowBasForTests() { WindowBas() = WindowBasState(); }

// Resolves two maps in turn: with WinSlot[2] = 3 and WinRecIdx[3] = 3, position 2 gives record 3.
// Lookups use at(), so a position outside 0..4 throws instead of reading past the arrays.
WindowRec& PaneAt(int position) { return WindowBas().WinRec.at(RecordIndexAt(position)); }

bool IsShownPosition(int position) {
    const WindowBasState& w = WindowBas();
    return position >= w.FirstWin && position <= w.WinCount;
}

int RecordIndexAt(int position) {
    const WindowBasState& s = WindowBas();
    return s.WinRecIdx.at(s.WinSlot.at(position));
}

void LoadContentSigns() {
    WindowBasState& s = WindowBas();
    const QString column = MainBas().CharsetKind == 1 ? "big5string" : "gbstring";
    auto rs = MainBas().MainDb->OpenRecordset("contentsign", dao::dbOpenTable);
    rs->SetIndex("code");
    while (!rs->Eof()) {
        // Checked before rounding: NaN or a value beyond 64 bits has no integer.
        const double number = rs->Fields("code").Number();
        // The test is negated because NaN fails both comparisons and so lands in the throw. The
        // bounds keep the rounded code within the 11 entries of ContentSign: 10.4 becomes 10,
        // while 10.5 is refused.
        if (!(number > -0.5 && number < 10.5)) {
            throw dao::DaoError(MainBas().MainDb->Path(), "contentsign code out of range");
        }
        const qint64 code = qRound64(number);
        s.ContentSign[code] = rs->Fields(column).Text();
        rs->MoveNext();
    }
    rs->Close();
}

void InitWindowColors() {
    WindowBasState& s = WindowBas();
    s.BackColors = {0, RGB(255, 255, 255), RGB(250, 251, 230), RGB(239, 255, 247), RGB(221, 236, 253)};
    s.TextColors = {0, RGB(0, 65, 115), RGB(17, 71, 22), RGB(112, 88, 16), RGB(0, 0, 0)};
}

namespace {

void DeleteHandle(platform::HGDIOBJ& handle) {
    if (handle != 0) platform::DeleteObject(handle);
    handle = 0;
}

// Empties a content array back to its one unused entry 0.
template <typename T>
void Empty(std::vector<T>& entries) {
    // One default entry remains because the content is numbered from 1; callers must set the
    // matching count to 0 as well.
    entries.assign(1, T());
}

// The note editor holds a note of this pane: its text is stored before the
// pane's notes go, and the editor closes. Refused for a cause the user can
// mend (told how), the editor stays open with the text, tied to its note by
// identity, until a later close stores it (or the user gives it up in the box).
void SaveOpenNoteOf(int position, const WindowRec& r) {
    const NotePadBasState& n = NotePadBas();
    if (!NotePadFrm::IsLoaded() || n.NotePadPane != position) return;
    const int index = EditorNoteIndex();
    if (index <= 0 || index > r.NoteCount) return;
    // Only TryAgain keeps the editor open; after any other result it is cleared and unloaded.
    if (StoreEditorText() == TextStore::TryAgain) return;
    ClearEditorNote();
    if (MainFrm::IsLoaded()) MainFrm::Show();
    NotePadFrm::Unload();
}

}  // namespace

void DeleteWindowFonts(WindowRec& r) {
    // The order in which the fonts are given back.
    for (platform::HFONT* font : {&r.FontBoldItalic, &r.FontBold, &r.FontItalic, &r.FontNormal, &r.FontSmall,
                                  &r.FontTitle, &r.FontPinyin, &r.FontZhuyin, &r.FontArial}) {
        DeleteHandle(*font);
    }
}

void InitWindow(int position) {
    WindowBasState& s = WindowBas();
    WindowRec& r = PaneAt(position);
    if (r.Inited) return;
    r.Inited = -1;
    r.NeedReload = -1;
    r.LineSpacing = 8;
    CreateWindowFonts(position);
    // The number is corrected before it indexes BackColors. An out-of-range text colour number is
    // left as stored and merely reads entry 0, black.
    if (r.BkgColorId < 1 || r.BkgColorId > 4) r.BkgColorId = 1;
    // A stored colour other than -1 was chosen with the colour tool: kept as it is.
    if (r.BkgColor == -1) r.BkgColor = qint32(s.BackColors[r.BkgColorId]);
    if (r.TextColor == -1) r.TextColor = qint32(s.TextColors.at(r.FontColorId >= 0 && r.FontColorId <= 4 ? r.FontColorId : 0));
    // Made after BkgColor is settled, since the brush keeps the colour it was created with.
    r.Brush = platform::CreateSolidBrush(platform::COLORREF(r.BkgColor));
    r.HoverColor = RGB(255, 142, 80);
    r.HotTextColor = RGB(139, 99, 16);
    r.L1Color = RGB(0, 40, 70);
    r.VerseNumColor = RGB(150, 0, 35);
    r.CommentTagColor = RGB(0, 0, 255);
    r.PhoneticColor = RGB(0, 0, 255);
    r.TitleItemCount = 5;
    r.TitleCells = {};
    r.TitleItems = {};
    r.TitleArrows = {};
}

void CompactWindowOrder() {
    WindowBasState& s = WindowBas();
    int open = 0;
    for (int w = 1; w <= 4; ++w) {
        // Packs the open windows to the front in window order: with 1 and 3 open, WinSlot[1] = 1,
        // WinSlot[2] = 3 and open is 2. Slots beyond open keep their former values.
        if (!s.WinRec[s.WinRecIdx[w]].WinClosed) s.WinSlot[++open] = w;
    }
    s.WinSlot[0] = 0;
    s.WinRecIdx[0] = 0;
    if (open == s.WinCount) return;
    for (int k = 1; k <= 4; ++k) CloseWindow(k);
    s.WinCount = 1;
    s.WinSlot[1] = 1;
    s.WinRec[s.WinRecIdx[1]].WinClosed = 0;
}

void CloseWindow(int position) {
    WindowBasState& s = WindowBas();
    WindowRec& r = PaneAt(position);
    if (!r.Inited || r.WinClosed) return;
    LogStep(QString("CloseWindow %1").arg(position));
    // Taken while rows and lines still exist, because the top verse is worked out from the layout
    // that FreeWindowContent empties.
    r.Verse = GetTopVerse(position);
    r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
    FreeWindowContent(position);
    // Set after FreeWindowContent, which does nothing for a closed pane, and before
    // CloseBibleDatabase, so that this pane no longer counts as a user of its file.
    r.WinClosed = -1;
    if (r.TagRsState == "OPEN") {
        if (r.TagRs) r.TagRs->Close();
        r.TagRs.reset();
        r.TagRsState.clear();
    }
    CloseBibleDatabase(position);
    if (s.CurSelection.Win == position) s.CurSelection.Win = s.FirstWin - 1;
}

void FreeWindowContent(int position) {
    WindowRec& r = PaneAt(position);
    if (!r.Inited || r.WinClosed) return;
    // Must come first: it checks the editor's note against NoteCount, which is zeroed below.
    SaveOpenNoteOf(position, r);
    Empty(r.Rows);
    Empty(r.Words);
    Empty(r.Lines);
    Empty(r.Cells);
    Empty(r.HotSpots);
    Empty(r.ColorMarks);
    Empty(r.SoundUnits);
    Empty(r.ParaghLineLen);
    Empty(r.Notes);
    Empty(r.NoteRects);
    Empty(r.CommentRefs);
    r.NeedReload = -1;
    // The counts drop together with the arrays, since loops over 1..count would otherwise index
    // entries that are gone.
    r.CommentRefCount = r.RowCount = r.WordCount = r.LineCount = r.CellCount = 0;
    r.HotSpotCount = r.ColorMarkCount = r.SoundUnitCount = r.ParaghLineCount = r.NoteCount = 0;
    r.FirstDrawnLine = r.LastDrawnLine = 0;
    PaneSetHooksOf().ContentFreed(position);
}

void NextBackColor(int position) {
    const WindowBasState& s = WindowBas();
    WindowRec& r = PaneAt(position);
    // Steps 1, 2, 3, 4 and back to 1; a number out of range also restarts at 1. A colour picked
    // with the colour tool is replaced by the table's.
    r.BkgColorId = r.BkgColorId >= 4 || r.BkgColorId < 1 ? 1 : r.BkgColorId + 1;
    r.BkgColor = qint32(s.BackColors[r.BkgColorId]);
    DeleteHandle(r.Brush);
    r.Brush = platform::CreateSolidBrush(platform::COLORREF(r.BkgColor));
    MainFrm::DrawWindow(position);
    DrawWindowText(position, true);
}

// Needs no new brush or frame: the text colour is read from the record at each drawing.
void NextTextColor(int position) {
    const WindowBasState& s = WindowBas();
    WindowRec& r = PaneAt(position);
    r.FontColorId = r.FontColorId >= 4 || r.FontColorId < 1 ? 1 : r.FontColorId + 1;
    r.TextColor = qint32(s.TextColors[r.FontColorId]);
    DrawWindowText(position, true);
}

void ReleaseAllWindows() {
    LogStep("ReleaseAllWindows");
    WindowBasState& s = WindowBas();
    // Walks records, not positions, so closed panes and record 0 are released too. Inited stays
    // set, so a later InitWindow would not create the fonts and brush again.
    for (WindowRec& r : s.WinRec) {
        if (!r.Inited) continue;
        DeleteWindowFonts(r);
        r.TitleCells = {};
        r.TitleItems = {};
        r.TitleArrows = {};
        DeleteHandle(r.Brush);
    }
    CloseAllBibleDatabases();
}
