// The commentary pop-up window: opening, placement beside the marker, the
// face, the drag and the click, and closing.
#include "navigation/CommentFrm.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentPopUp.h"
#include "navigation/MenuFrm.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace platform;

namespace CommentFrm {

namespace {

constexpr int kLoadBottomMargin = 25;                  // pixels
constexpr double kRefillBottomMargin = 20.0 / MainFrm::kTwipsPerPixel;  // 20 twips
constexpr int kClickSlack = 2;                         // pixels across and down
constexpr COLORREF kFrameColor = RGB(63, 63, 63);

struct CommentFrmState {
    std::unique_ptr<SkinForm> form;
    HDC formDc = 0;
    int FirstActivate = 0;
    int PopupDragging = 0;
    QPoint DragNowPoint;
    QPoint DragStartPoint;
    QRect DragFromRect;
    QRect DragToRect;
    QRect DragShownRect;
};

CommentFrmState& State() {
    static CommentFrmState state;
    return state;
}

// Sizes the window and its face now (a hidden window is resized only when shown).
void SetSize(int width, int height) {
    SkinForm& f = *State().form;
    f.SetWidth(std::max(1, width));
    f.SetHeight(std::max(1, height));
    f.FitFaceToSize();
}

// Beside the marker: right of and one pane line below the point, else left
// of the screen's right edge, else above the point; always on the screen.
void Place(double bottomMargin) {
    CommentFrmState& st = State();
    const CommentBasState& s = CommentBas();
    QWidget* main = MainFrm::Widget();
    const QPoint origin = main ? main->pos() : QPoint();
    const QRect screen = ScreenRect().value_or(QRect(0, 0, 1024, 768));
    const int win = s.CommentWin;
    const int line = win >= 0 && win <= 4 ? PaneAt(win).LineHeight : 0;
    const int w = st.form->Width();
    const int h = st.form->Height();
    int left = origin.x() + s.CommentSpot.x() + 15;
    if (left + w > screen.right() + 1) left = screen.right() + 1 - 20 - w;
    int top = origin.y() + s.CommentSpot.y() + line;
    if (top + h + bottomMargin > screen.bottom() + 1) top = origin.y() + s.CommentSpot.y() - line - h;
    // Never past the left or top edge (a pop-up wider or taller than the room).
    left = std::max(left, screen.left());
    top = std::max(top, screen.top());
    st.form->SetLeft(left);
    st.form->SetTop(top);
}

void FirstActivation() {
    CommentFrmState& st = State();
    if (st.FirstActivate != -1 || !st.form) return;
    st.FirstActivate = 0;
    st.form->Refresh();
    MainBas().BusyFlag = 0;
}

void FormLoad() {
    CommentFrmState& st = State();
    CommentBasState& s = CommentBas();
    st.FirstActivate = -1;
    s.CommentFrmOpen = -1;
    InitCommentRes();
    SetComment();
    SetSize(PopupWidth(), PopupHeight());
    Place(kLoadBottomMargin);
    DrawForm();
    s.MenuFrmOpen = 0;
    st.PopupDragging = 0;
    CommentPopUp().CommentDragging = 0;
}

void FormUnload() {
    CommentFrmState& st = State();
    CommentBasState& s = CommentBas();
    if (s.MenuFrmOpen == -1) MenuFrm::Unload();
    if (st.PopupDragging == -1) platform::EndDragFrame();
    st.PopupDragging = 0;
    CommentPopUp().CommentDragging = 0;
    s.CommentFrmOpen = 0;
    s.CommentWin = 0;
    s.CommentHotSpot.clear();
    CommentLayoutRec& c = s.CommentLayout;
    c.Paras.assign(1, VerseEntry());
    c.Pieces.assign(1, WordEntry());
    c.TextLines.assign(1, LineEntry());
    c.ParaCount = c.PieceCount = c.TextLineCount = 0;
    DeleteDC(st.formDc);
    st.formDc = 0;
    // The window goes with its load; the next opening makes a new one.
    st.form.release()->deleteLater();
}

QPoint ToScreen(float x, float y) {
    return State().form->mapToGlobal(QPoint(int(std::lround(x)), int(std::lround(y))));
}

// Esc closes the pop-up as a click on it does (a window manager may give it
// the keyboard when it appears); its menu, standing over it, goes first.
void FormKeyDown(int& keyCode, int) {
    if (keyCode != VK_ESCAPE || MainBas().BusyFlag == -1 || !State().form) return;
    keyCode = 0;
    if (CommentBas().MenuFrmOpen == -1) {
        CommentPopUp().CommentLeaveCount = 0;
        MenuFrm::Unload();
        return;
    }
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Unload();
}

}  // namespace

void Show() {
    CommentFrmState& st = State();
    if (!st.form) {
        st.form = std::make_unique<SkinForm>(MainFrm::Widget());
        st.form->setObjectName("CommentFrm");  // how the pop-up group finds it
        st.formDc = DcFromImage(&st.form->BackImage());
        st.form->onLoad = FormLoad;
        st.form->onUnload = FormUnload;
        st.form->onActivate = FirstActivation;
        st.form->onMouseDown = FormMouseDown;
        st.form->onMouseMove = FormMouseMove;
        st.form->onMouseUp = FormMouseUp;
        st.form->onKeyDown = FormKeyDown;
    }
    st.form->Show();
    if (!st.form) return;
    // A window system that never activates the pop-up must not leave the
    // program busy: the first activation's work runs once the show is through.
    QTimer::singleShot(0, st.form.get(), [] { FirstActivation(); });
}

void Hide() {
    LogStep("CommentFrm.Hide");
    if (State().form) State().form->Hide();
}

void Refresh() {
    if (State().form) State().form->Refresh();
}

void Unload() {
    LogStep("CommentFrm.Unload");
    if (State().form) State().form->Unload();
}

bool IsLoaded() { return CommentBas().CommentFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().form && State().form->isVisible(); }

QWidget* Widget() { return IsLoaded() ? State().form.get() : nullptr; }

bool PointerOverPopUp() {
    QWidget* under = WindowFromPoint(CursorPos());
    if (!under) return false;
    if (under == Widget()) return true;
    return CommentBas().MenuFrmOpen == -1 && under == MenuFrm::Widget();
}

void ResetComment() {
    CommentFrmState& st = State();
    if (!IsLoaded() || !st.form) return;
    SetComment();
    SetSize(PopupWidth(), PopupHeight());
    FillRect(st.formDc, RECT{0, 0, PopupWidth(), PopupHeight()}, CommentBas().CommentLayout.BkgBrush);
    DrawForm();
    Place(kRefillBottomMargin);
    st.form->Refresh();
}

void DrawForm() {
    CommentFrmState& st = State();
    if (!st.form) return;
    const COLORREF back = CommentBas().CommentLayout.CommentBkgColor;
    st.form->SetBackColor(qRgb(GetRValue(back), GetGValue(back), GetBValue(back)));
    st.form->BackImage().fill(qRgb(GetRValue(back), GetGValue(back), GetBValue(back)));
    skin::FrameRect(st.formDc, RECT{0, 0, st.form->Width(), st.form->Height()}, kFrameColor);
    ShowComment();
}

void ShowComment() { DrawCommentBlock(State().formDc); }

void BeginDragFrame(float x, float y) {
    CommentFrmState& st = State();
    st.DragStartPoint = ToScreen(x, y);
    st.DragFromRect = st.form->frameGeometry();
    st.DragToRect = st.DragFromRect;
    platform::BeginDragFrame(st.DragToRect);
    st.DragShownRect = st.DragToRect;
}

void MoveDragFrame(float x, float y) {
    CommentFrmState& st = State();
    st.DragNowPoint = ToScreen(x, y);
    const QPoint moved = st.DragNowPoint - st.DragStartPoint;
    st.DragToRect = QRect(st.DragFromRect.topLeft() + moved, st.form->size());
    platform::MoveDragFrame(st.DragToRect);
    st.DragShownRect = st.DragToRect;
}

int EndDragFrame() {
    CommentFrmState& st = State();
    platform::EndDragFrame();
    if (std::abs(st.DragToRect.top() - st.DragFromRect.top()) <= kClickSlack &&
        std::abs(st.DragToRect.left() - st.DragFromRect.left()) <= kClickSlack)
        return 0;
    st.form->move(st.DragToRect.topLeft());
    return -1;
}

void FormMouseDown(int button, int, int x, int y) {
    CommentBasState& s = CommentBas();
    if (MainBas().BusyFlag == -1 || !State().form) return;
    if (s.MenuFrmOpen == -1) {
        State().form->activateWindow();
        MenuFrm::Unload();
    }
    if (button == kLeftButton) {
        CommentPopUp().CommentDragging = -1;
        State().PopupDragging = -1;
        BeginDragFrame(float(x), float(y));
    } else if (button == kRightButton && s.MenuFrmOpen == 0) {
        MenuFrm::Show(State().form.get());
    }
}

void FormMouseMove(int, int, int x, int y) {
    // The main window drops its hover look and tooltip on every move here,
    // busy or not (its own handler returns while busy).
    MainFrm::PassedMouseMove();
    if (State().PopupDragging == -1) MoveDragFrame(float(x), float(y));
}

void FormMouseUp(int, int, int, int) {
    CommentFrmState& st = State();
    MainBasState& m = MainBas();
    if (m.BusyFlag == -1 || st.PopupDragging != -1) return;
    st.PopupDragging = 0;
    m.BusyFlag = -1;
    CommentPopUp().CommentDragging = 0;
    if (EndDragFrame() == -1) {
        m.BusyFlag = 0;
        return;
    }
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    m.BusyFlag = 0;
    Unload();
}

}  // namespace CommentFrm
