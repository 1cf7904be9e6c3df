// The main window's toolbar: the commands of the twenty image buttons, their
// hover look and their tooltips.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"

#include "annotations/BookMarkFrm.h"
#include "annotations/ColorBas.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "export/ExportFrm.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/DIYFrm.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/TipsFrm.h"
#include "mainwindow/UndoBas.h"
#include "navigation/SelBibleBas.h"
#include "navigation/SelBibleFrm.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "phonetics/SoundBas.h"
#include "platform/Controls.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"

namespace MainFrm {

namespace {

using platform::ImageButton;

constexpr int kMarkButn = 13;
constexpr int kPaletteButn = 15;

bool IsRelease1() { return MainBas().ReleaseVersion == "1.0"; }
bool IsMaximized() { return SettingsBas().Maximized == -1; }

// ---- The buttons that open a tool window ------------------------------------------

// A tool window opened and closed by one button; the windows exclude each
// other through the pop-up group's number.
struct ToolWindowButn {
    int butn;
    int groupNumber;  // what CloseOtherSubForms keeps
    bool hourglass;   // the window takes long to load
    void (*show)();
    void (*hide)();
    void (*refresh)();
    void (*unload)();
    bool (*isLoaded)();
    bool (*isShown)();
};

void NoRefresh() {}

const ToolWindowButn kToolWindows[] = {
    {0, 0, false, AboutFrm::Show, AboutFrm::Hide, NoRefresh, AboutFrm::Unload, AboutFrm::IsLoaded, AboutFrm::IsShown},
    {7, 1, false, SelBibleFrm::Show, SelBibleFrm::Hide, SelBibleFrm::Refresh, SelBibleFrm::Unload,
     SelBibleFrm::IsLoaded, SelBibleFrm::IsShown},
    {8, 2, true, FindFrm::Show, FindFrm::Hide, FindFrm::Refresh, FindFrm::Unload, FindFrm::IsLoaded, FindFrm::IsShown},
    {10, 3, false, BookMarkFrm::Show, BookMarkFrm::Hide, BookMarkFrm::Refresh, BookMarkFrm::Unload,
     BookMarkFrm::IsLoaded, BookMarkFrm::IsShown},
    {11, 4, true, ExportFrm::Show, ExportFrm::Hide, ExportFrm::Refresh, ExportFrm::Unload, ExportFrm::IsLoaded, ExportFrm::IsShown},
    {12, 5, false, SelNotePadFrm::Show, SelNotePadFrm::Hide, SelNotePadFrm::Refresh, SelNotePadFrm::Unload,
     SelNotePadFrm::IsLoaded, SelNotePadFrm::IsShown},
    {15, 6, false, MarkColorFrm::Show, MarkColorFrm::Hide, MarkColorFrm::Refresh, MarkColorFrm::Unload,
     MarkColorFrm::IsLoaded, MarkColorFrm::IsShown},
    {18, 7, false, TipsFrm::Show, TipsFrm::Hide, TipsFrm::Refresh, TipsFrm::Unload, TipsFrm::IsLoaded, TipsFrm::IsShown},
    {19, 8, false, DIYFrm::Show, DIYFrm::Hide, DIYFrm::Refresh, DIYFrm::Unload, DIYFrm::IsLoaded, DIYFrm::IsShown},
};

const ToolWindowButn* ToolWindowOf(int butn) {
    for (const ToolWindowButn& t : kToolWindows)
        if (t.butn == butn) return &t;
    return nullptr;
}

// Closes the window when it is on the screen, else opens it. True when the
// window was shown: it clears BusyFlag at its first activation, so the caller
// must not.
bool ToggleToolWindow(const ToolWindowButn& t) {
    CloseOtherSubForms(t.groupNumber);
    if (t.isShown()) {
        t.hide();
        t.refresh();
        t.unload();
        return false;
    }
    // One that Esc in the main window hid is still loaded: to the user it is
    // closed, so the press opens it, loaded afresh for the view as it is now.
    if (t.isLoaded()) t.unload();
    if (t.hourglass) platform::SetHourglass(true);
    t.show();
    return true;
}

// ---- Maximise and restore -----------------------------------------------------------

// Every tool window is placed anew at its next opening (the tips window keeps
// its place): the old places may lie off the new window.
void ForgetToolWindowPlaces() {
    SelBibleBas().SelBibleFrmLeft = -1000;  // centred over the main window again
    FindFrm::ForgetPlace();
    BookMarkFrm::ForgetPlace();
    ExportFrm::ForgetPlace();
    MarkColorFrm::ForgetPlace();
    SelNotePadFrm::ForgetPlace();
    TipsBasState& t = TipsBas();
    t.DIYFrmLeft = 0;
    t.DIYFrmTop = 0;
}

void SetMaximiseToolTip() {
    MainFrmState& s = State();
    s.toolTips[3] = UiString(IsMaximized() ? 3 : 21);
    if (ImageButton* b = Butn(3)) b->SetToolTip(s.toolTips[3]);
}

// The restored window comes back centred on the screen at its normal size.
void CentreNormalPlace() {
    SettingsBasState& set = SettingsBas();
    const std::optional<QRect> screen = platform::ScreenRect();
    if (!screen) return;
    set.NormalLeft = kTwipsPerPixel * (screen->left() + (screen->width() - set.NormalWidth) / 2);
    set.NormalTop = kTwipsPerPixel * (screen->top() + (screen->height() - set.NormalHeight) / 2);
}

void SwitchMaximized() {
    MainFrmState& s = State();
    SettingsBasState& set = SettingsBas();
    set.Maximized = IsMaximized() ? 0 : -1;
    UnloadSubForms();
    ForgetToolWindowPlaces();
    // The button under the mouse moves away with the resize.
    if (s.HotButn >= 0) ClearHoverLook(s.HotButn);
    platform::DoEvents();
    s.HotButn = -1;
    if (s.form) s.form->SetFormCursor(platform::kFormCursorNormal);
    if (!IsMaximized()) CentreNormalPlace();
    PlaceWindow();
    ResizeAllWindows();
    SetMaximiseToolTip();
}

// ---- Undo, redo and the display mode ---------------------------------------------------

// The button that was under the mouse may have vanished with its stack.
void NormalPointerWhenHidden(int butn) {
    MainFrmState& s = State();
    const ImageButton* b = Butn(butn);
    if (s.form && b && !b->Visible()) s.form->SetFormCursor(platform::kFormCursorNormal);
}

// With search results shown the button only leaves them: the view from before
// the search comes back and the mode stays; otherwise the next mode.
void NextDisplayMode() {
    platform::SetHourglass(true);
    UnloadSubForms();
    SwitchDisplayMode();
}

// ---- Colour commands ------------------------------------------------------------------

bool HasSelection() {
    const WindowBasState& w = WindowBas();
    return w.CurSelection.Win >= w.FirstWin && w.CurSelection.Win <= w.WinCount;
}

bool ActivePaneTakesNoMarks() {
    const QString& kind = PaneAt(WindowBas().ActiveWin).Nature;
    return kind == "OUTLINE" || kind == "SEARCH";
}

}  // namespace

void MarkSelection() {
    WindowBasState& w = WindowBas();
    const ColorBasState& c = ColorBas();
    w.CurSelection.Color = c.MarkColors[size_t(c.CurMarkColor)];
    ApplyMarkColor();
    const int pane = w.CurSelection.Win;
    w.CurSelection.Win = w.FirstWin - 1;
    DrawWindowText(pane, true);
}

namespace {

void NextColorOfActivePane(bool text) {
    const int active = WindowBas().ActiveWin;
    if (text) NextTextColor(active);
    else NextBackColor(active);
    // The colour tool shows the new value when it edits that colour.
    const TipsBasState& t = TipsBas();
    if (t.DIYFrmOpen == -1 && t.DIYMode == (text ? 0 : 1)) DIYFrm::SetCurColor();
}

// ---- Hover pictures ---------------------------------------------------------------------

// The picture a button shows under the mouse; 0 for the mark button, which the
// window paints itself.
int HoverPicture(int index) {
    switch (index) {
        case 0: return 629;
        case 1: return 302;
        case 2: return 303;
        case 3: return IsMaximized() ? 317 : 318;
        case kMarkButn: return 0;
        case 16: return 607;
        case 17: return 608;
        case 18: return 614;
        case 19: return IsRelease1() ? 613 : 637;
        case 20: return HasRecordedPane() ? (SoundBas().Playing == -1 ? 645 : 644) : 0;
        case 21: return HasRecordedPane() ? (SoundBas().LoopPlayFlag == -1 ? 647 : 646) : 0;
        default: return (index >= 4 && index <= 15) ? 300 + index : 0;  // 304 .. 315
    }
}

void EndCommand() {
    MainBas().BusyFlag = 0;
    platform::SetHourglass(false);
}

}  // namespace

// ---- Hover ------------------------------------------------------------------------------

void ClearHoverLook(int index) {
    if (index == kMarkButn) {
        ShowMarkColorButton(false);
        return;
    }
    if (ImageButton* b = Butn(index)) b->SetPicture(QImage());
}

void ImgButnMouseMove(int index) {
    MainFrmState& s = State();
    if (MainBas().BusyFlag == -1) return;
    s.form->SetFormCursor(kHandCursor);
    if (s.HotButn == index) return;
    if (s.HotButn >= 0) ClearHoverLook(s.HotButn);
    s.HotButn = index;
    if (index == kMarkButn) {
        ShowMarkColorButton(true);
        return;
    }
    if (ImageButton* b = Butn(index)) b->SetPicture(platform::LoadResPicture(HoverPicture(index)));
}

void DropHoverLook() {
    MainFrmState& s = State();
    if (s.HotButn < 0) return;
    ClearHoverLook(s.HotButn);
    s.HotButn = -1;
    s.form->SetFormCursor(platform::kFormCursorNormal);
}

// ---- Tooltips ---------------------------------------------------------------------------

void SetImgButnToolTips() {
    MainFrmState& s = State();
    for (int i = 0; i <= s.LastButn && i < int(s.toolTips.size()); ++i) {
        int text = i;
        if (i == 3) text = IsMaximized() ? 3 : 21;
        else if (i == 14) text = 160;
        else if (i == 15) text = 48;
        else if (i == 16) text = 128;
        else if (i == 17) text = 129;
        else if (i == 18) text = 134;
        else if (i == 19) text = 135;
        else if (i == 20) text = SoundBas().Playing == -1 ? 58 : 57;
        else if (i == 21) text = SoundBas().LoopPlayFlag == -1 ? 60 : 59;
        s.toolTips[size_t(i)] = UiString(text);
        if (ImageButton* b = Butn(i)) b->SetToolTip(s.toolTips[size_t(i)]);
    }
}

void SetReadingToolTips() { SetImgButnToolTips(); }

// ---- Click --------------------------------------------------------------------------------

void ImgButnClick(int index) {
    MainFrmState& s = State();
    MainBasState& m = MainBas();
    if (m.BusyFlag == -1) return;
    m.BusyFlag = -1;
    DisvisibleRightMenu();
    if (index != 0 && AboutFrm::IsLoaded()) {
        Show();
        AboutFrm::Hide();
        AboutFrm::Unload();
    }
    if (const ToolWindowButn* tool = ToolWindowOf(index)) {
        if (ToggleToolWindow(*tool)) return;  // the window clears BusyFlag at its first activation
        EndCommand();
        return;
    }
    switch (index) {
        case 1:
            if (!m.HelpFile.isEmpty())
                ShowHelp(s.form.get(), m.HelpFile, TellWhenNotOpened(kHelpNotOpenedText, m.HelpFile));
            break;
        case 2:
            ClearHoverLook(2);
            UnloadSubForms();
            s.form->showMinimized();
            platform::DoEvents();
            break;
        case 3:
            SwitchMaximized();
            break;
        case 4:
            ClearHoverLook(4);
            if (!QuitMayGoOn()) break;  // the note editor keeps a text the disk refused
            ExitProgram();
            Unload();
            return;  // BusyFlag stays -1: the program ends
        case 5:
            UndoView();
            NormalPointerWhenHidden(5);
            break;
        case 6:
            RedoView();
            NormalPointerWhenHidden(6);
            break;
        case 9:
            NextDisplayMode();
            break;
        case kMarkButn:
            if (ActivePaneTakesNoMarks()) {
                m.BusyFlag = 0;
                return;
            }
            if (!HasSelection()) {
                // The palette opens (or closes) instead; its own command ends
                // the operation, leaving the flag set while the palette opens.
                m.BusyFlag = 0;
                ImgButnClick(kPaletteButn);
                return;
            }
            if (MarkColorFrm::IsLoaded()) MarkColorFrm::MarkHighLightContent();
            else MarkSelection();
            break;
        case 14:
            m.SelectingFont = -1;
            SelectFont();
            m.SelectingFont = 0;
            break;
        case 16:
            NextColorOfActivePane(true);
            break;
        case 17:
            NextColorOfActivePane(false);
            break;
        case 20:
            if (HasRecordedPane()) {
                platform::SetHourglass(true);
                PlayPause();
            }
            break;
        case 21:
            if (HasRecordedPane()) ToggleLoopPlay();
            break;
        default:
            break;
    }
    EndCommand();
}

}  // namespace MainFrm
