// The search window's lifetime: opening with its conditions and query text,
// the first activation that fills the history list, choosing a history entry,
// the keys, the corner double click and the unload.
#include "search/FindFrmState.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/ToolWindowShell.h"
#include "navigation/SelBibleFrm.h"
#include "panes/CopyBas.h"
#include "panes/WindowBas.h"
#include "platform/MsgBox.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QComboBox>

using namespace platform;

namespace FindFrm {

FindFrmState& State() {
    static FindFrmState state;
    return state;
}

Place& FindFrmPlace() {
    static Place place;
    return place;
}

// Its place is kept where a drag by the title strip ends, not at every move.
TOOL_WINDOW_SHELL("FindFrm", State().FindFrmOpen,
                  ToolWindowPlace{&FindFrmPlace().FindFrmLeft, &FindFrmPlace().FindFrmTop,
                                  ToolWindowPlace::Kept::AtDragEnd})

SkinForm* Frm() { return Shell().Form(); }
HDC FrmDc() { return Shell().Dc(); }

namespace {

constexpr int kCornerWidth = 30;
constexpr int kCornerHeight = 25;
constexpr int kHistoryUnreadableText = 182;

// ---- Opening -----------------------------------------------------------------------------

// The version of the pane that holds the main window's selection, 0 when the
// selection lies in no shown pane.
int SelectionVersion() {
    const WindowBasState& w = WindowBas();
    const int position = w.CurSelection.Win;
    if (position < w.FirstWin || position > w.WinCount) return 0;
    const int version = PaneAt(position).Version;
    return version >= 1 && version <= VersionBas().VersionCount ? version : 0;
}

void ChooseOnly(int version) {
    VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = i == version ? -1 : 0;
}

void FormLoad() {
    FindFrmState& s = State();
    const FindBasState& f = FindBas();
    // The opener has set BusyFlag; the first activation clears it.
    ClearFindRange();
    Shell().BeginLoad();
    s.face = Face();
    // First centred over the main window's area right of its 70-pixel left strip.
    Shell().PlaceHost(kWidth, kHeight, [] { return CentredRightOfStrip(kWidth, kHeight); });
    InitFindCondition();
    s.PrefillText = GetSelectedPlainText();
    if (!s.PrefillText.isEmpty()) {
        if (const int version = SelectionVersion()) ChooseOnly(version);
    } else if (f.FindHistoryLoaded == -1 && f.CurFindRec > 0) {
        SetConditionAccordingtoCurFindRec();
    }
    DrawForm();
}

// Fills the query box. Its list index goes back to none first, so that
// choosing any entry afterwards is a change the box reports as a click.
void FillQueryBox() {
    FindFrmState& s = State();
    const FindBasState& f = FindBas();
    ComboBox& box = *s.Combo1;
    box.Clear();
    for (int i = 1; i <= f.FindHistoryCount && i <= f.FindHistory.size(); ++i) box.AddItem(f.FindHistory[i - 1].Condition);
    box.SetListIndex(-1);
    box.SetText(s.PrefillText);
    if (s.PrefillText.isEmpty() && f.FindHistoryLoaded == -1 && f.CurFindRec > 0) box.SetListIndex(f.CurFindRec - 1);
    else if (!s.PrefillText.isEmpty()) box.SetSelection(int(box.Text().size()), 0);
}

}  // namespace

void FormActivate() {
    FindFrmState& s = State();
    if (!Shell().TakeFirstActivation()) return;
    RefreshWindow();
    DoEvents();
    if (!Frm()) return;  // closed while the events ran
    const bool historyRead = LoadFindHistory();
    FillQueryBox();
    s.Combo1->SetFocus();  // the reader types at once
    Frm()->SetFormCursor(0);
    SetHourglass(false);
    // A history that cannot be read is reported once (it is read once per
    // run); the window works on without it.
    if (!historyRead) MsgBox(UiString(kHistoryUnreadableText), MainBas().WindowTitle);
    MainBas().BusyFlag = 0;
}

namespace {

// ---- Query box ----------------------------------------------------------------------------

void Combo1Click() {
    FindFrmState& s = State();
    FindBasState& f = FindBas();
    if (Busy() || !s.Combo1) return;
    const int entry = s.Combo1->ListIndex() + 1;
    if (entry < 1 || entry > f.FindHistoryCount) return;
    MainBas().BusyFlag = -1;
    f.CurFindRec = entry;
    SetConditionAccordingtoCurFindRec();
    DrawVersion1();
    DrawVolumeZone();
    RefreshWindow();
    MainBas().BusyFlag = 0;
}

// Enter starts the search. The key is swallowed: the box must not take it
// as a choice of a list entry once the search has run.
void Combo1KeyPress(int& keyAscii) {
    if (Busy() || keyAscii != 13) return;
    keyAscii = 0;
    MainBas().BusyFlag = -1;
    SetHourglass(true);
    BeginFind();
    MainBas().BusyFlag = 0;
    SetHourglass(false);
    if (Frm()) Frm()->SetFormCursor(0);
}

// ---- Keys and double click -------------------------------------------------------------------

void FormKeyDown(int& keyCode, int) {
    if (Busy() || keyCode != VK_ESCAPE) return;
    keyCode = 0;
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    Unload();
}

// Ctrl+C copies the main window's selection, never the query box's.
void FormKeyPress(int& keyAscii) {
    if (Busy() || keyAscii != 3) return;
    ClipboardSetText(GetSelectedPlainText());
    keyAscii = 0;
}

void FormDblClick() {
    FindFrmState& s = State();
    if (Busy() || !Frm()) return;
    const QPoint at = Frm()->mapFromGlobal(CursorPos());
    if (at.x() <= 0 || at.x() >= kCornerWidth || at.y() <= 0 || at.y() >= kCornerHeight) return;
    MainBas().BusyFlag = -1;
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    MainBas().BusyFlag = 0;
    Unload();
}

// ---- Unload -----------------------------------------------------------------------------------

// A range pick cannot outlive the window whose range it fills: the chooser
// closes with it, as Esc in the chooser would end the pick.
void FormUnload() {
    FindFrmState& s = State();
    s.FindFrmOpen = 0;  // the end of a range pick below finds the window closed
    if (FindBas().PickerMode != 0 && SelBibleFrm::IsLoaded()) CloseRangePicker();
    FindBas().PickerMode = 0;
    s.face = Face();
    s.TmpPict.Clear();
    Frm()->SetFormCursor(0);
    // The box may be inside one of its own handlers: it goes once the event
    // loop is back (as the window does, which the shell then drops).
    if (s.Combo1) s.Combo1.release()->deleteLater();
}

// The query box of a new host.
void MakeQueryBox(SkinForm& form) {
    FindFrmState& s = State();
    s.Combo1 = std::make_unique<ComboBox>(&form, true);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    s.Combo1->SetFont(font);
    // A typed query is taken as typed: no completion from the history.
    if (auto* combo = qobject_cast<QComboBox*>(s.Combo1->Widget())) combo->setCompleter(nullptr);
    s.Combo1->onClick = Combo1Click;
    s.Combo1->onKeyPress = Combo1KeyPress;
}

}  // namespace

ToolWindowEvents Events() {
    return {
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .keyPress = FormKeyPress,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .dblClick = FormDblClick,
        .unload = FormUnload,
        .extra = MakeQueryBox,
    };
}

// ---- Public -------------------------------------------------------------------------------------

TOOL_WINDOW_CALLS
void Refresh() { RefreshWindow(); }

SkinForm* Form() { return IsLoaded() ? Frm() : nullptr; }

ComboBox* QueryBox() { return IsLoaded() ? State().Combo1.get() : nullptr; }

const Face& CurrentFace() {
    static const Face empty;
    return IsLoaded() ? State().face : empty;
}

void ForgetPlace() { FindFrmPlace() = Place(); }

void ResetFindFrmForTests() {
    if (IsLoaded()) Unload();
    FindFrmPlace() = Place();
}

}  // namespace FindFrm
