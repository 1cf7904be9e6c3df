#include "mainwindow/AboutFrm.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "platform/Gdi.h"
#include "platform/ProgramHooks.h"
#include "platform/QuitFromOutside.h"
#include "platform/Resources.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "startup/MainBas.h"
#include "startup/Public.h"

#include <memory>

using namespace platform;

namespace AboutFrm {
namespace {

constexpr int kWidth = 385;
constexpr int kHeight = 247;
constexpr int kWholePicture = 544;
constexpr int kLinkNormal = 606;
constexpr int kLinkHover = 600;
constexpr int kHandCursor = 203;
constexpr int kLogoMilliseconds = 1000;
// A release this close to the press, across and down, is a click, not a drag.
constexpr int kClickSlack = 3;

struct AboutFrmState {
    skin::TmpPict TmpPict;
    Timer Timer1;
    int AboutFrmOpen = 0;       // -1 from load to unload
    RECT ButnRects[2]{};        // 1: the link line
    int ButnSum = 0;            // 0 the logo, 1 the About box
    int HoverButn = 0;
    bool LogoFlag = false;
    bool DragFlag = false;
    QPoint dragStartMouse;      // screen pixels
    QRect dragStartRect;        // the window at the press
    QRect dragRect;             // the rectangle following the mouse
};

AboutFrmState& State() {
    static AboutFrmState state;
    return state;
}

// Not one of the pop-up group's traced windows: its closing is not logged.
TOOL_WINDOW_SHELL("AboutFrm", State().AboutFrmOpen, ToolWindowShell::Trace::None)

void PaintPicture(int number, int x, int y) { skin::CopyPicture(Shell().Dc(), x, y, State().TmpPict, number); }

// Inside button i (1-based, among the first ButnSum), strictly.
int ButtonAt(int x, int y) {
    const AboutFrmState& s = State();
    for (int i = 1; i <= s.ButnSum; ++i) {
        const RECT& r = s.ButnRects[i];
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) return i;
    }
    return 0;
}

void ShowImgButn(int, bool hover) {
    AboutFrmState& s = State();
    const RECT& link = s.ButnRects[1];
    if (hover) PaintPicture(kLinkHover, link.left - 1, link.top);
    else PaintPicture(kLinkNormal, link.left, link.top);
    Host().Refresh();
}

void Place() {
    AboutFrmState& s = State();
    if (MainBas().LogoMode == -1 || !MainFrm::Widget()) {
        const QRect screen = ScreenRect().value_or(QRect(0, 0, 800, 600));
        Host().MoveTo(screen.left() + (screen.width() - kWidth) / 2, screen.top() + (screen.height() - kHeight) / 2,
                       kWidth, kHeight);
        return;
    }
    // Centred over the main window to the right of its 70-pixel left strip.
    const QWidget* main = MainFrm::Widget();
    Host().MoveTo(main->x() + 70 + (main->width() - 70 - kWidth) / 2, main->y() + (main->height() - kHeight) / 2,
                   kWidth, kHeight);
}

void FormLoad() {
    AboutFrmState& s = State();
    SetHourglass(true);
    MainBas().BusyFlag = -1;
    s.HoverButn = 0;
    s.DragFlag = false;
    Place();
    Host().FitFaceToSize();
    Shell().BeginLoad();
    PaintPicture(kWholePicture, 0, 0);
}

// The logo's end: the main window comes up and the logo goes; not when a
// quit asked from outside is on its way.
void EndLogo() {
    AboutFrmState& s = State();
    s.Timer1.SetEnabled(false);
    if (QuitAskedFromOutside()) return;
    MainBas().BusyFlag = -1;
    SetHourglass(true);
    MainFrm::Show();
    Unload();
}

// The first activation: the logo loads the data; the About box ends the
// toolbar's busy span.
void FormActivate() {
    AboutFrmState& s = State();
    if (!Shell().TakeFirstActivation()) return;
    Host().Refresh();
    MainBas().BusyFlag = -1;
    SetHourglass(true);
    DoEvents();
    // A quit asked from outside before the data is read ends the start here;
    // it closes the window once back in the main event loop.
    if (!IsLoaded() || QuitAskedFromOutside()) return;
    s.ButnRects[1] = RECT{26, 209, 26 + 274, 209 + 23};
    if (MainBas().LogoMode == -1) {
        MainBas().LogoMode = 0;
        if (!InitData()) return;  // it showed its message and ends the program
        if (!IsLoaded()) return;
        s.LogoFlag = true;
        s.ButnSum = 0;
        MainBas().BusyFlag = 0;
        SetHourglass(false);
        Host().SetFormCursor(0);
        s.Timer1.SetInterval(kLogoMilliseconds);
        s.Timer1.SetEnabled(true);
        RunStartHook("logo");
        return;
    }
    s.LogoFlag = false;
    s.ButnSum = 1;
    ShowImgButn(1, false);  // the link line in its normal look
    Host().SetFormCursor(0);
    MainBas().BusyFlag = 0;
    SetHourglass(false);
}

void FormKeyDown(int& keyCode, int) {
    if (MainBas().BusyFlag == -1) return;
    if (keyCode != VK_ESCAPE) return;
    State().Timer1.SetEnabled(false);
    MainFrm::Show();
    Hide();
    Unload();
}

void FormMouseDown(int button, int, int x, int y) {
    AboutFrmState& s = State();
    if (MainBas().BusyFlag == -1 || s.LogoFlag) return;
    if (ButtonAt(x, y) > 0 || button != kLeftButton) return;
    s.DragFlag = true;
    s.dragStartMouse = CursorPos();
    s.dragStartRect = Host().geometry();
    s.dragRect = s.dragStartRect;
    BeginDragFrame(s.dragRect);
}

void FormMouseMove(int, int, int x, int y) {
    AboutFrmState& s = State();
    if (MainBas().BusyFlag == -1) return;
    if (s.DragFlag) {
        s.dragRect = s.dragStartRect.translated(CursorPos() - s.dragStartMouse);
        MoveDragFrame(s.dragRect);
        return;
    }
    const bool inside = x >= 0 && y >= 0 && x < Host().width() && y < Host().height();
    const int hit = inside ? ButtonAt(x, y) : 0;
    if (hit > 0 && hit == s.HoverButn) return;
    if (s.HoverButn > 0) ShowImgButn(s.HoverButn, false);
    s.HoverButn = hit;
    if (hit > 0) {
        ShowImgButn(hit, true);
        Host().SetFormCursor(kHandCursor);
    } else {
        Host().SetFormCursor(0);
    }
}

// Leaving the box straight from the link puts the link's normal look back;
// during a drag the frame keeps following the pointer.
void FormMouseLeave() {
    if (State().DragFlag) return;
    FormMouseMove(0, 0, -1, -1);
}

void FormMouseUp(int, int, int, int) {
    AboutFrmState& s = State();
    MainBasState& m = MainBas();
    if (m.BusyFlag == -1) return;
    if (s.HoverButn > 0) {
        // The link opens the user guide that ships with the program, the
        // help button's page; without one it does nothing, as that button.
        if (m.HelpFile.isEmpty()) return;
        m.BusyFlag = -1;
        SetHourglass(true);
        OpenDocument(m.HelpFile, TellWhenNotOpened(kHelpNotOpenedText, m.HelpFile));
        m.BusyFlag = 0;
        SetHourglass(false);
        return;
    }
    if (s.LogoFlag) {
        EndLogo();
        return;
    }
    if (!s.DragFlag) return;
    s.DragFlag = false;
    m.BusyFlag = -1;
    EndDragFrame();
    const QPoint moved = s.dragRect.topLeft() - s.dragStartRect.topLeft();
    if (std::abs(moved.x()) < kClickSlack && std::abs(moved.y()) < kClickSlack) {
        MainFrm::Show();
        Hide();
        m.BusyFlag = 0;
        Unload();
        return;
    }
    Host().SetLeft(s.dragRect.left());
    Host().SetTop(s.dragRect.top());
    Host().Refresh();
    m.BusyFlag = 0;
}

void FormUnload() {
    AboutFrmState& s = State();
    s.Timer1.SetEnabled(false);
    if (s.DragFlag) EndDragFrame();
    s.DragFlag = false;
    s.TmpPict.Clear();
    // The shell then drops the window: the next Show makes a new one, with the
    // main window as its owner once there is one.
}

ToolWindowEvents Events() {
    return {
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .mouseLeave = FormMouseLeave,
        .unload = FormUnload,
        .extra =
            [](SkinForm& form) {
                // As the start-up logo it has no owner yet, and still no task-bar entry.
                if (!MainFrm::Widget()) form.SetSplashWindow(true);
                State().Timer1.onTick = EndLogo;
            },
    };
}

}  // namespace

TOOL_WINDOW_CALLS

}  // namespace AboutFrm
