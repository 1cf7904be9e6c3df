// The export window's lifetime and input: opening and placing, the first
// activation that ends the opener's busy span, hovering, the buttons (which
// act on a left release over the button hovered last, wherever the press
// was), the options, the version list, the keys, the corner double click and
// the unload.
#include "export/ExportFrmState.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/ToolWindowShell.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/StepLog.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTimer>

using namespace platform;

namespace ExportFrm {

ExportFrmState& State() {
    static ExportFrmState state;
    return state;
}

// Held apart from ExportFrmState, so the fields FormLoad resets do not include the remembered
// position.
Place& ExportFrmPlace() {
    static Place place;
    return place;
}

// Its place is kept where a drag by the title strip ends, not at every move.
TOOL_WINDOW_SHELL("ExportFrm", State().ExportFrmOpen,
                  ToolWindowPlace{&ExportFrmPlace().ExportFrmLeft, &ExportFrmPlace().ExportFrmTop,
                                  ToolWindowPlace::Kept::AtDragEnd})

SkinForm* Frm() { return Shell().Form(); }
HDC FrmDc() { return Shell().Dc(); }

// The flag belongs to the whole program, so a busy span begun by another window also makes this
// one ignore input.
bool Busy() { return MainBas().BusyFlag == -1; }

// Does nothing without a window, so it can be called after a close.
void RefreshWindow() {
    if (Frm()) Frm()->Refresh();
}

namespace {

constexpr int kCornerWidth = 30;
constexpr int kCornerHeight = 25;

bool Inside(const RECT& r, int x, int y) { return skin::InsideButton(r, x, y); }
// The borders themselves do not count: with Left 10 and Right 20, x hits from 11 to 19.
bool Inside(const TickItem& item, int x, int y) {
    return item.Left < x && x < item.Right && item.Top < y && y < item.Bottom;
}

int ShownVersion() { return ExportBas().ExportVolume.Version; }

// Returns a reference so that ChooseKind can write the new kind straight into ExportTypes. A
// version outside the table gets a stand-by integer, which keeps the reference valid.
int& ChosenKind() {
    static int none = 0;
    ExportBasState& e = ExportBas();
    const size_t version = size_t(std::max(0, ShownVersion()));
    return version < e.ExportTypes.size() ? e.ExportTypes[version] : none;
}

// The offered option under the point, 0 for none.
int OptionAt(int x, int y) {
    const ExportOptionRow& options = State().face.OptionItems;
    for (int option = 1; option <= kExportOptionCount; ++option)
        if (options[size_t(option)].Offered != 0 && Inside(options[size_t(option)], x, y)) return option;
    return 0;
}

// Keeps the shown version's options for the run.
void StoreShownOptions() {
    ExportBasState& e = ExportBas();
    const size_t version = size_t(std::max(0, ShownVersion()));
    if (version >= 1 && version < e.ExportOptions.size()) e.ExportOptions[version] = State().face.OptionItems;
}

// ---- Opening ------------------------------------------------------------------------------

void FormLoad() {
    ExportFrmState& s = State();
    // The opener has set BusyFlag, so that the clicks the filling raises do
    // nothing; the first activation clears it.
    MainBas().BusyFlag = -1;
    Shell().BeginLoad();
    s.face = Face();
    s.TypingList = s.TypingTicks = 0;
    ComputeFormSize();
    Shell().PlaceHost(kFormW, kFormH, [] { return CentredRightOfStrip(kFormW, kFormH); });
    // Parks the log box just left of the window: it starts at -kFormW and is kFormW wide, so its
    // right edge is at 0. ShowLogBox brings it into view with the first item.
    s.Text1->Move(-kFormW, kFormH, kFormW, kLogHeight);
    InitList();
    DrawForm();
    s.Text1->SetText(QString());
    // Each opening starts with an empty list and file number 0, so its first export looks for a
    // free number from 1 on. The content kinds and ticks per version are not cleared.
    ExportBasState& e = ExportBas();
    e.ExportLog.clear();
    e.ExportCount = 0;
    e.ExportList.assign(1, ExportItem());
    e.ExportFileName.clear();
    e.ExportFileNo = 0;
}

}  // namespace

void FormActivate() {
    ExportFrmState& s = State();
    // Activations after the first one of an opening stop here, so returning to the window does not
    // end a busy span someone else has begun.
    if (!Shell().TakeFirstActivation()) return;
    RefreshWindow();
    DoEvents();
    if (!Frm()) return;  // closed while the events ran
    s.Text1->SetFocus();
    Frm()->SetFormCursor(0);
    SetHourglass(false);
    MainBas().BusyFlag = 0;
}

namespace {

// ---- Closing --------------------------------------------------------------------------------

void CloseWindow() {
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
}

void FormKeyDown(int& keyCode, int) {
    if (Busy() || keyCode != VK_ESCAPE) return;
    keyCode = 0;
    CloseWindow();
    Unload();
}

void FormDblClick() {
    ExportFrmState& s = State();
    if (Busy() || !Frm()) return;
    // The handler gets no coordinates, so the point comes from the cursor. The corner that closes
    // the window covers x 1 to 29 and y 1 to 24.
    const QPoint at = Frm()->mapFromGlobal(CursorPos());
    if (at.x() <= 0 || at.x() >= kCornerWidth || at.y() <= 0 || at.y() >= kCornerHeight) return;
    // The flag keeps this window's handlers quiet while windows are shown and hidden, and is
    // cleared before Unload so that it does not outlast the window.
    MainBas().BusyFlag = -1;
    CloseWindow();
    MainBas().BusyFlag = 0;
    Unload();
}

void FormUnload() {
    ExportFrmState& s = State();
    s.TmpPict.Clear();
    // Gives the device context its earlier font back while the context still exists, then forgets
    // the handle so it is not selected again.
    if (s.OldFont) SelectObject(FrmDc(), s.OldFont);
    s.OldFont = 0;
    // The ticks of the shown version outlive the window and return at its next opening; the
    // pending items do not.
    StoreShownOptions();
    ExportBas().ExportList.assign(1, ExportItem());
    if (s.Timer1) s.Timer1->SetEnabled(false);
    Frm()->SetFormCursor(0);
    // The window and its controls may be inside one of their own handlers:
    // they go once the event loop is back.
    for (auto* control : {static_cast<Control*>(s.VersionList.release()), static_cast<Control*>(s.FromList[1].release()),
                          static_cast<Control*>(s.FromList[2].release()), static_cast<Control*>(s.FromList[3].release()),
                          static_cast<Control*>(s.ToList.release()), static_cast<Control*>(s.Text1.release())})
        if (control) control->deleteLater();
    s.Timer1.reset();
}

// ---- Hover ------------------------------------------------------------------------------------

void FormMouseMove(int, int, int x, int y) {
    ExportFrmState& s = State();
    if (Busy() || !Frm()) return;
    MainFrm::PassedMouseMove();
    Face& f = s.face;
    const int width = Frm()->Width(), height = Frm()->Height();
    if (x < 0 || x > width || y < 0 || y > height) {
        if (f.CurButn > 0) ShowImgButn(f.CurButn, skin::kButtonNormal);
        if (f.CurButn > 0) f.CurButn = 0;
        Frm()->SetFormCursor(0);
        return;
    }
    bool hand = false;
    int arrow = 0;
    // Buttons are tested first, then arrows, then options; the first kind hit hides the rest, so a
    // point never counts as two things.
    const int button = skin::HitButton(f.ButnRects, f.ButnCount, x, y);
    if (button != 0) {
        hand = true;
    } else {
        for (int a = 1; a <= 12 && arrow == 0; ++a)
            if (Inside(f.ArrowItems[a].HitRect, x, y)) arrow = a;
        if (arrow == 0) {
            const int option = OptionAt(x, y);
            // Options 7 and 8 always show the hand because each click toggles them. A content kind
            // shows it only when a click would change something: with kind 2 chosen, option 5 gets
            // the hand and option 2 does not.
            hand = option >= OptionTitles || (option != 0 && option != ChosenKind());
        }
    }
    // Buttons are redrawn only when the hovered one changes, with the old one set back to normal
    // before the new one lights up. CurButn set here is what a later press or release acts on.
    if (button == 0 && f.CurButn > 0) {
        ShowImgButn(f.CurButn, skin::kButtonNormal);
        f.CurButn = 0;
    } else if (button != 0 && button != f.CurButn) {
        if (f.CurButn > 0) ShowImgButn(f.CurButn, skin::kButtonNormal);
        f.CurButn = button;
        ShowImgButn(button, skin::kButtonHover);
    }
    // Arrows are tracked apart from buttons in CurArrow, which FormMouseUp reads.
    if (arrow != f.CurArrow) {
        if (f.CurArrow > 0) ShowArrowButn(f.CurArrow, false);
        f.CurArrow = arrow;
        if (arrow > 0) ShowArrowButn(arrow, true);
    }
    Frm()->SetFormCursor(hand ? kHandCursor : 0);
}

void FormMouseDown(int, int, int x, int y) {
    ExportFrmState& s = State();
    if (Busy() || !Frm()) return;
    // A press on the title strip drags the window and ends there, before any button is looked at.
    if (Inside(s.face.DragRect, x, y)) {
        Shell().DragByTitle();
        return;
    }
    // A press only changes the look; the action waits for FormMouseUp.
    if (s.face.CurButn >= kAddButn) {
        MainBas().BusyFlag = -1;
        ShowImgButn(s.face.CurButn, skin::kButtonPressed);
        MainBas().BusyFlag = 0;
    }
}

// ---- Buttons and options ------------------------------------------------------------------------

// The log box below the buttons, the window grown to hold it; once per opening.
void ShowLogBox() {
    ExportFrmState& s = State();
    // The height works as the marker: once grown by kLogHeight + 1 it no longer equals kFormH, so
    // later calls leave the box alone.
    if (Frm()->height() != kFormH) return;
    s.Text1->Move(0, kFormH, Frm()->width(), kLogHeight);
    Frm()->SetHeight(kFormH + kLogHeight + 1);
    RefreshWindow();
}

void ShowClearButton() {
    // FormMouseMove passes ButnCount to the hit test, so raising it from 3 to 4 is what makes the
    // fourth button react to the pointer. ClearClicked lowers it again.
    State().face.ButnCount = 4;
    ShowImgButn(kClearButn, skin::kButtonNormal);
}

void ChooseKind(int option) {
    int& kind = ChosenKind();
    if (option == kind) return;
    // `kind` refers to the stored entry, so the old tick has to be wiped before the assignment;
    // afterwards the old number is lost.
    ShowSelContentTick(kind, false);
    kind = option;
    ShowSelContentTick(option, true);
}

void OptionClicked(int option) {
    if (option <= ContentFootnote) {
        ChooseKind(option);
        return;
    }
    // Titles and verse numbers apply to the paragraph kind alone, so clicking either one selects
    // that kind as well. The tick then flips between -1 and 0.
    ChooseKind(ContentByParagraph);
    TickItem& item = State().face.OptionItems[size_t(option)];
    item.Ticked = item.Ticked == -1 ? 0 : -1;
    ShowSelContentTick(option, item.Ticked == -1);
}

// Runs `work` with BusyFlag set, and clears it whatever the work does.
template <typename Work>
void WhileBusy(Work work) {
    // Handlers that test Busy() ignore input until the flag is cleared. A std::exception from
    // `work` ends in the log and does not reach the event handler that called.
    MainBas().BusyFlag = -1;
    try {
        work();
    } catch (const std::exception& failure) {
        LogStep(QString("ExportFrm: a step failed: ") + failure.what());
    }
    MainBas().BusyFlag = 0;
}

void AddClicked() {
    WhileBusy([] {
        // Takes the button from its pressed look back to hovered, since the pointer is normally
        // still over it.
        ShowImgButn(kAddButn, skin::kButtonHover);
        DoEvents();
        // DoEvents may have run a close, after which there is no window left to draw on.
        if (!Frm()) return;
        const int before = ExportBas().ExportCount;
        SetExportVolume();
        CreateExportLogBuffer();
        // The clear button appears only when the list goes from empty to filled; with items
        // already there it is on show.
        if (before == 0 && ExportBas().ExportCount > 0) ShowClearButton();
        ShowLogBox();
    });
}

void ExportClicked() {
    WhileBusy([] {
        ShowImgButn(kExportButn, skin::kButtonHover);
        DoEvents();
        if (!Frm()) return;
        SetExportVolume();
        // Export without a previous Add first tries to take the present passage, so one click is
        // enough for a single item. With items already listed, nothing is added and just those are
        // written.
        if (ExportBas().ExportLog.isEmpty()) {
            CreateExportLogBuffer();
            if (ExportBas().ExportCount > 0) ShowClearButton();
        }
        ShowLogBox();
        WriteExportFile();
        // The name is not kept after the viewer has been asked to open the file, so it does not
        // pass for the result of a later run.
        ExportBas().ExportFileName.clear();
        // The run renumbered the items: the box shows the new log.
        ShowLog(ExportBas().ExportLog);
    });
}

void ClearClicked() {
    ExportFrmState& s = State();
    MainBas().BusyFlag = -1;
    // The button under the pointer is about to vanish. Were CurButn kept, the next mouse move
    // would draw it again in its normal look.
    s.face.CurButn = 0;
    Frm()->SetFormCursor(0);
    ExportBasState& e = ExportBas();
    // Log, count and list are emptied together, as item numbers and list indexes must go on
    // matching; the next item is number 1 again.
    e.ExportLog.clear();
    e.ExportCount = 0;
    e.ExportList.assign(1, ExportItem());
    s.Text1->SetText(QString());
    WipeClearButton();
    s.face.ButnCount = 3;
    MainBas().BusyFlag = 0;
    RefreshWindow();
}

void FormMouseUp(int button, int, int x, int y) {
    ExportFrmState& s = State();
    if (button != kLeftButton || Busy() || !Frm()) return;
    s.Text1->SetFocus();
    Face& f = s.face;
    // Closing comes first and returns at once, because after Unload the controls and the window
    // must not be used here.
    if (f.CurButn == kCloseButn) {
        MainBas().BusyFlag = -1;
        Frm()->SetFormCursor(0);
        CloseWindow();
        MainBas().BusyFlag = 0;
        Unload();
        return;
    }
    if (f.CurButn == kClearButn) {
        ClearClicked();
        return;
    }
    if (f.CurArrow >= 1) {
        // The number is copied so that the work keeps its arrow whatever happens to CurArrow in
        // the meantime.
        const int arrow = f.CurArrow;
        WhileBusy([arrow] { ArrowButnClick(arrow); });
        return;
    }
    // Options go by the point of release, while buttons and arrows go by what was hovered last.
    if (const int option = OptionAt(x, y)) {
        OptionClicked(option);
        return;
    }
    if (f.CurButn == kAddButn) AddClicked();
    else if (f.CurButn == kExportButn) ExportClicked();
}

// ---- The version list --------------------------------------------------------------------------

void VersionListClick() {
    ExportFrmState& s = State();
    if (Busy() || !Frm()) return;
    WhileBusy([&s] {
        // Saves the ticks under the old version before the next line changes it. List rows count
        // from 0 and versions from 1, so row 0 is version 1.
        StoreShownOptions();
        ExportBas().ExportVolume.Version = s.VersionList->ListIndex() + 1;
        LoadVersionOptions(ShownVersion());
        DrawSelectContent(-1);
        RefreshWindow();
    });
    s.Text1->SetFocus();
}

// Moves over the log box reach the window as a move to (0, 0): a button or
// arrow shown hovered goes back to normal.
class LogBoxMoves : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) FormMouseMove(0, 0, 0, 0);
        // Returning false lets the log box handle the move as well, so selecting text in it still
        // works.
        return false;
    }
};

std::unique_ptr<ComboBox> MakeList(SkinForm* form, bool editable) {
    auto list = std::make_unique<ComboBox>(form, editable);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    list->SetFont(font);
    // Lists start out hidden, so a new one does not show before it has been placed and filled.
    list->SetVisible(false);
    return list;
}

// The white ground, the lists, the log box and its typing timer of a new host.
void MakeControls(SkinForm& form) {
    ExportFrmState& s = State();
    form.SetBackColor(qRgb(255, 255, 255));
    s.VersionList = MakeList(&form, false);
    s.VersionList->onClick = VersionListClick;
    // FromList is used from index 1, which matches the range FromList(int) accepts. Its first list
    // allows only a choice; the other two also take typing.
    s.FromList[1] = MakeList(&form, false);
    s.FromList[2] = MakeList(&form, true);
    s.FromList[3] = MakeList(&form, true);
    s.ToList = MakeList(&form, true);
    s.Text1 = std::make_unique<TextBox>(&form, true);
    QFont logFont(QStringLiteral("Verdana"));
    logFont.setPointSizeF(12);
    s.Text1->SetFont(logFont);
    // The colour, scroll bar and hover steps need the Qt text widget itself and are skipped if the
    // control is built on another one.
    if (auto* box = qobject_cast<QPlainTextEdit*>(s.Text1->Widget())) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, QColor(GetRValue(kPanelColor), GetGValue(kPanelColor), GetBValue(kPanelColor)));
        box->setPalette(palette);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Without tracking, Qt reports moves only while a button is held, and a button left for
        // the log box would stay lit. The filter has the box as parent and is deleted with it.
        box->viewport()->setMouseTracking(true);
        box->viewport()->installEventFilter(new LogBoxMoves(box));
    }
    s.Timer1 = std::make_unique<Timer>();
    // The connections come last, when every list, the log box and the timer exist.
    ConnectLists();
    ConnectLog();
}

}  // namespace

// The shell drives this window through these handlers. Designated initializers must follow the
// order in which the struct declares its fields.
ToolWindowEvents Events() {
    return {
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .dblClick = FormDblClick,
        .unload = FormUnload,
        .extra = MakeControls,
    };
}

// ---- Public -------------------------------------------------------------------------------------

TOOL_WINDOW_CALLS

void Refresh() { RefreshWindow(); }

// This and the accessors after it give null while the window is not loaded, so callers have to
// test the result before using it.
SkinForm* Form() { return IsLoaded() ? Frm() : nullptr; }
ComboBox* VersionList() { return IsLoaded() ? State().VersionList.get() : nullptr; }
ComboBox* FromList(int index) { return IsLoaded() && index >= 1 && index <= 3 ? State().FromList[index].get() : nullptr; }
ComboBox* ToList() { return IsLoaded() ? State().ToList.get() : nullptr; }
TextBox* LogBox() { return IsLoaded() ? State().Text1.get() : nullptr; }
Timer* TypingTimer() { return IsLoaded() ? State().Timer1.get() : nullptr; }

const Face& CurrentFace() {
    // The function returns a reference, so an empty face that lives on stands in while no window
    // is loaded.
    static const Face empty;
    return IsLoaded() ? State().face : empty;
}

void ForgetPlace() { Shell().ForgetPlace(); }

void ResetForTests() {
    // Unloads first, because FormUnload still stores the shown options and needs the window. The
    // export state itself is not reset here; ResetExportBasForTests does that.
    if (IsLoaded()) Unload();
    ExportFrmPlace() = Place();
}

}  // namespace ExportFrm
