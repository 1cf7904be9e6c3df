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
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QComboBox>
#include <QTimer>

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

namespace {

constexpr int kCornerWidth = 30;
constexpr int kCornerHeight = 25;
constexpr int kHistoryUnreadableText = 182;

// ---- Opening -----------------------------------------------------------------------------

// Centred over the main window's area right of its 70-pixel left strip.
void PlaceFirstTime() {
    Place& p = FindFrmPlace();
    if (p.FindFrmLeft != 0 || p.FindFrmTop != 0) return;
    const TwipsPoint first = CentredRightOfStrip(kWidth, kHeight);
    p.FindFrmLeft = first.left;
    p.FindFrmTop = first.top;
}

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
    s.FirstActivateFlag = -1;
    s.FindFrmOpen = -1;
    s.face = Face();
    PlaceFirstTime();
    s.form->MoveTo(MainFrm::TwipsToPixels(FindFrmPlace().FindFrmLeft), MainFrm::TwipsToPixels(FindFrmPlace().FindFrmTop),
                   kWidth, kHeight);
    s.form->FitFaceToSize();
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

void FormActivate() {
    FindFrmState& s = State();
    if (s.FirstActivateFlag != -1) return;
    s.FirstActivateFlag = 0;
    RefreshWindow();
    DoEvents();
    if (!s.form) return;  // closed while the events ran
    const bool historyRead = LoadFindHistory();
    FillQueryBox();
    s.Combo1->SetFocus();  // the reader types at once
    s.form->SetFormCursor(0);
    SetHourglass(false);
    // A history that cannot be read is reported once (it is read once per
    // run); the window works on without it.
    if (!historyRead) MsgBox(UiString(kHistoryUnreadableText), MainBas().WindowTitle);
    MainBas().BusyFlag = 0;
}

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
    if (State().form) State().form->SetFormCursor(0);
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
    if (Busy() || !s.form) return;
    const QPoint at = s.form->mapFromGlobal(CursorPos());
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
    s.FindFrmOpen = 0;
    if (FindBas().PickerMode != 0 && SelBibleFrm::IsLoaded()) CloseRangePicker();
    FindBas().PickerMode = 0;
    s.face = Face();
    s.TmpPict.Clear();
    s.form->SetFormCursor(0);
    // The window and its box may be inside one of their own handlers: both go
    // once the event loop is back.
    if (s.Combo1) s.Combo1.release()->deleteLater();
    DeleteDC(s.formDc);
    s.formDc = 0;
    s.form.release()->deleteLater();
}

void CreateForm() {
    FindFrmState& s = State();
    s.form = std::make_unique<SkinForm>(MainFrm::Widget());
    s.form->setObjectName("FindFrm");  // how test actions find the window
    s.form->setFont(QFont(CurrentEdition().toolFontName));
    s.formDc = DcFromImage(&s.form->BackImage());
    s.form->onLoad = FormLoad;
    s.form->onActivate = FormActivate;
    s.form->onKeyDown = FormKeyDown;
    s.form->onKeyPress = FormKeyPress;
    s.form->onMouseDown = FormMouseDown;
    s.form->onMouseMove = FormMouseMove;
    s.form->onMouseUp = FormMouseUp;
    s.form->onDblClick = FormDblClick;
    s.form->onUnload = FormUnload;
    s.Combo1 = std::make_unique<ComboBox>(s.form.get(), true);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    s.Combo1->SetFont(font);
    // A typed query is taken as typed: no completion from the history.
    if (auto* combo = qobject_cast<QComboBox*>(s.Combo1->Widget())) combo->setCompleter(nullptr);
    s.Combo1->onClick = Combo1Click;
    s.Combo1->onKeyPress = Combo1KeyPress;
}

}  // namespace

// ---- Public -------------------------------------------------------------------------------------

void Show() {
    FindFrmState& s = State();
    if (!s.form) CreateForm();
    s.form->Show();
    s.form->BringToFront();
    // A window manager may withhold focus from the new window: the first
    // activation's work (which ends the opener's busy span) must not wait for
    // an activation that never comes. It runs once, whichever comes first.
    if (s.FirstActivateFlag == -1) QTimer::singleShot(0, s.form.get(), [] {
        if (IsLoaded()) FormActivate();
    });
}

void Hide() {
    LogStep("FindFrm.Hide");
    if (State().form) State().form->Hide();
}

void Refresh() { RefreshWindow(); }

void Unload() {
    LogStep("FindFrm.Unload");
    if (State().form) State().form->Unload();
}

bool IsLoaded() { return State().FindFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().form && State().form->isVisible(); }

SkinForm* Form() { return IsLoaded() ? State().form.get() : nullptr; }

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
