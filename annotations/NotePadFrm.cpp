#include "annotations/NotePadFrm.h"

#include "annotations/NotePadBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"

#include <QFrame>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

using namespace platform;

namespace NotePadFrm {
namespace {

constexpr int kCloseBoxPicture = 562;
constexpr int kTextTop = 18;
constexpr int kTextLeft = 1;
constexpr int kFirstTextWidth = 200;
constexpr int kFirstTextHeight = 150 - kTextTop - 12;
constexpr int kBottomStrip = 12;  // the grip's height below the text
constexpr int kMinWidth = 50, kMaxWidth = 350;
constexpr int kMinHeight = 50, kMaxHeight = 300;
constexpr int kFontEmPixels = 13;  // 9.75 pt
constexpr COLORREF kTitleColor = RGB(255, 255, 0);
constexpr COLORREF kTitleLineColor = RGB(160, 168, 0);
constexpr COLORREF kGripColor = RGB(191, 191, 191);

enum DragArea { kNoArea = 0, kTitleStrip = 1, kGrip = 2 };

struct NotePadFrmState {
    std::unique_ptr<TextBox> Text1;
    skin::TmpPict TmpPict;  // the close box
    HFONT DateFont = 0;
    HFONT TextFont = 0;
    QString DateText;
    QString TimeText;
    int DragMode = kNoArea;
    int Dragging = 0;
    RECT CloseBox{};
    RECT DragAreas[3]{};
    QPoint PressPoint;  // screen pixels
    RECT PressRect{};   // the window at the press, screen pixels
    RECT Outline{};     // wanted now
    // The note an opener is about to show again (pane, index): closing the
    // editor on it keeps the current mark the opener has just given it.
    int ReopenPane = 0;
    int ReopenIndex = 0;
};

NotePadFrmState& S() {
    static NotePadFrmState state;
    return state;
}

TOOL_WINDOW_SHELL("NotePadFrm", NotePadBas().NotePadFrmOpen)

bool Busy() { return MainBas().BusyFlag == -1; }

bool Inside(const RECT& r, int x, int y) { return r.left < x && x < r.right && r.top < y && y < r.bottom; }

HFONT MakeFont(const char* face) {
    LOGFONT lf;
    lf.lfHeight = -kFontEmPixels;
    lf.lfFaceName = face;
    return CreateFontIndirect(lf);
}

int ClientWidth() { return Shell().Form()->width(); }
int ClientHeight() { return Shell().Form()->height(); }

// ---- The face ---------------------------------------------------------------------

void InitNotePad() {
    NotePadFrmState& s = S();
    const int index = EditorNoteIndex();
    const QString date = index > 0 ? PaneAt(NotePadBas().NotePadPane).Notes[index].Date : QString();
    const int blank = date.indexOf(' ');
    s.DateText = blank < 0 ? QString() : date.left(blank).trimmed();
    s.TimeText = blank < 0 ? QString() : date.mid(blank + 1).trimmed();
}

void FillArea(HDC dc, const RECT& area, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, area, brush);
    DeleteObject(brush);
}

// The date and time right-aligned 10 pixels from the right edge; the date
// alone when both would come nearer than 5 pixels to the close box; else none.
void DrawDate(HDC dc, int width) {
    const NotePadFrmState& s = S();
    const HGDIOBJ oldFont = SelectObject(dc, s.DateFont);
    QString text = s.DateText + "  " + s.TimeText;
    SIZE extent = GetTextExtentPoint32(dc, text);
    int x = width - extent.cx - 10;
    bool shown = x >= s.CloseBox.right + 5;
    if (!shown) {
        text = s.DateText;
        extent = GetTextExtentPoint32(dc, text);
        x = width - extent.cx - 10;
        shown = x > s.CloseBox.right + 5;
    }
    if (shown) {
        SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
        TextOut(dc, x, int(std::lround((s.Text1->Top() - extent.cy) / 2.0)), text);
        SetTextColor(dc, oldColour);
    }
    SelectObject(dc, oldFont);
}

void Outline(HDC dc, int left, int top, int right, int bottom) {
    MoveToEx(dc, left, top);
    LineTo(dc, right - 1, top);
    LineTo(dc, right - 1, bottom - 1);
    LineTo(dc, left, bottom - 1);
    LineTo(dc, left, top);
}

void DrawForm() {
    NotePadFrmState& s = S();
    const HDC dc = Shell().Dc();
    const int w = ClientWidth(), h = ClientHeight();
    const int textTop = s.Text1->Top();
    FillArea(dc, RECT{0, 0, w, h}, RGB(255, 255, 255));
    s.DragAreas[kTitleStrip] = RECT{0, 0, w, textTop - 1};
    FillArea(dc, s.DragAreas[kTitleStrip], kTitleColor);
    if (s.TmpPict.Load(kCloseBoxPicture)) {
        BitBlt(dc, 2, 2, s.TmpPict.Width(), s.TmpPict.Height(), s.TmpPict.Dc(), 0, 0, SRCCOPY);
        s.CloseBox = RECT{2, 2, 2 + s.TmpPict.Width(), 2 + s.TmpPict.Height()};
    }
    const HPEN linePen = CreatePen(PS_SOLID, 1, kTitleLineColor);
    const HGDIOBJ oldPen = SelectObject(dc, linePen);
    MoveToEx(dc, 0, textTop - 1);
    LineTo(dc, w, textTop - 1);
    DrawDate(dc, w);
    const RECT grip{s.Text1->Left() + s.Text1->Width() - 18, textTop + s.Text1->Height(), w, h};
    s.DragAreas[kGrip] = grip;
    FillArea(dc, grip, kGripColor);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(linePen);
    Outline(dc, 0, 0, w, h);
    Outline(dc, grip.left, grip.top, grip.right, grip.bottom);
    Outline(dc, grip.left, grip.top, grip.left + 10, grip.top + 8);
    SelectObject(dc, oldPen);
    Shell().Refresh();
}

// ---- Placement ----------------------------------------------------------------------

// Beside the note's icon (right of and below it), or left of / above it when
// the screen's edge is too near.
QPoint PlaceBesideIcon(int width, int height) {
    const NotePadBasState& n = NotePadBas();
    const int index = EditorNoteIndex();
    QWidget* main = MainFrm::Widget();
    if (index < 1 || !main || size_t(index) >= PaneAt(n.NotePadPane).NoteRects.size()) return CursorPos();
    const RECT icon = PaneAt(n.NotePadPane).NoteRects[size_t(index)];
    if (icon.right < icon.left) return CursorPos();
    const QPoint topLeft = main->mapToGlobal(QPoint(icon.left, icon.top));
    const QPoint bottomRight = main->mapToGlobal(QPoint(icon.right, icon.bottom));
    QPoint at(bottomRight.x() + 2, bottomRight.y() + 2);
    if (const auto screen = ScreenRect()) {
        if (at.x() + width > screen->right() + 1) at.setX(topLeft.x() - 2 - width);
        if (at.y() + height > screen->bottom() + 1) at.setY(topLeft.y() - 2 - height);
    }
    return at;
}

void SizeFromText() {
    NotePadFrmState& s = S();
    SkinForm* form = Shell().Form();
    form->SetWidth(s.Text1->Width() + 2);
    form->SetHeight(s.Text1->Height() + s.Text1->Top() + kBottomStrip);
    form->FitFaceToSize();
}

// ---- The outline drag ------------------------------------------------------------------

QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The mouse in screen pixels; the window stays put while the outline follows it.
QPoint ScreenPoint(int x, int y) { return Shell().Form()->mapToGlobal(QPoint(x, y)); }

void BeginDragFrame(int x, int y) {
    NotePadFrmState& s = S();
    const SkinForm* form = Shell().Form();
    s.PressPoint = ScreenPoint(x, y);
    s.PressRect = RECT{form->x(), form->y(), form->x() + form->width(), form->y() + form->height()};
    s.Outline = s.PressRect;
    platform::BeginDragFrame(ToQRect(s.Outline));
}

// A step past a limit is taken up to the limit, so that a fast move (one
// step from well inside to well past it) ends there; none when the limits
// leave no room.
std::optional<int> WithinLimits(int value, int low, int high) {
    if (low > high) return std::nullopt;
    return std::clamp(value, low, high);
}

// The window can neither touch the screen's left or top edge nor pass its
// right or bottom edge; its size stays within the editor's limits.
void MoveDragFrame(int x, int y) {
    NotePadFrmState& s = S();
    const QPoint moved = ScreenPoint(x, y) - s.PressPoint;
    const RECT& p = s.PressRect;
    const int w = p.right - p.left, h = p.bottom - p.top;
    const RECT before = s.Outline;
    if (s.DragMode == kTitleStrip) {
        const std::optional<QRect> screen = ScreenRect();
        if (!screen) return;
        if (const auto left = WithinLimits(p.left + moved.x(), screen->left() + 1, screen->left() + screen->width() - w - 1)) {
            s.Outline.left = *left;
            s.Outline.right = *left + w;
        }
        if (const auto top = WithinLimits(p.top + moved.y(), screen->top() + 1, screen->top() + screen->height() - h - 1)) {
            s.Outline.top = *top;
            s.Outline.bottom = *top + h;
        }
    } else if (s.DragMode == kGrip) {
        s.Outline.right = p.left + std::clamp(p.right + moved.x() - p.left, kMinWidth, kMaxWidth);
        s.Outline.bottom = p.top + std::clamp(p.bottom + moved.y() - p.top, kMinHeight, kMaxHeight);
    }
    const RECT& o = s.Outline;
    if (o.left != before.left || o.top != before.top || o.right != before.right || o.bottom != before.bottom)
        platform::MoveDragFrame(ToQRect(s.Outline));
}

void EndDragFrame() {
    NotePadFrmState& s = S();
    SkinForm* form = Shell().Form();
    platform::EndDragFrame();
    const RECT& o = s.Outline;
    if (s.DragMode == kTitleStrip) {
        form->SetLeft(o.left);
        form->SetTop(o.top);
        return;
    }
    if (std::abs(o.right - s.PressRect.right) < 2 && std::abs(o.bottom - s.PressRect.bottom) < 2) return;
    s.Text1->Move(s.Text1->Left(), s.Text1->Top(), o.right - o.left - 2, o.bottom - o.top - s.Text1->Top() - kBottomStrip);
    SizeFromText();
    DrawForm();
    form->SetFormCursor(0);
}

// The note's text as stored, every character kept: the pane's copy is program
// text, which in Palvo cannot hold a character GBK lacks.
QString OpenedText() {
    const int index = EditorNoteIndex();
    if (index <= 0) return QString();
    const NoteRec& note = PaneAt(NotePadBas().NotePadPane).Notes[index];
    return StoredNoteText(note).value_or(codepage::ToUnicode(note.Content));
}

// ---- Events ------------------------------------------------------------------------------

void FormLoad() {
    NotePadFrmState& s = S();
    MainBas().BusyFlag = -1;
    Shell().BeginLoad();
    SkinForm* form = Shell().Form();
    // The note the openers point at: from here on the reference follows its identity.
    SetEditorNote(NotePadBas().NotePadPane, NotePadBas().NotePadIndex);
    s.DateFont = MakeFont("Arial");
    s.TextFont = MakeFont("Times New Roman");
    s.Text1 = std::make_unique<TextBox>(form, true);
    s.Text1->SetFont(FontFromHandle(s.TextFont));
    if (auto* frame = qobject_cast<QFrame*>(s.Text1->Widget())) frame->setFrameShape(QFrame::NoFrame);
    s.Text1->onChange = [] { NotePadBas().EditorText = S().Text1->ShownText(); };
    s.Text1->Move(kTextLeft, kTextTop, kFirstTextWidth, kFirstTextHeight);
    SizeFromText();
    const QPoint at = PlaceBesideIcon(form->width(), form->height());
    form->SetLeft(at.x());
    form->SetTop(at.y());
    InitNotePad();
    DrawForm();
    s.Dragging = 0;
    s.DragMode = kNoArea;
    s.Text1->SetShownText(OpenedText());
    NotePadBas().EditorText = NotePadBas().EditorOpenedText = s.Text1->ShownText();
    NotePadBas().GoneTold = false;
    s.Text1->SetVisible(true);
    s.Text1->SetFocus();
}

void FormActivate() {
    if (!Shell().TakeFirstActivation()) return;
    Shell().Refresh();
    if (S().Text1) S().Text1->SetFocus();
    MainBas().BusyFlag = 0;
    SetHourglass(false);
    if (Shell().Form()) Shell().Form()->SetFormCursor(0);
}

void FormMouseMove(int, int, int x, int y) {
    NotePadFrmState& s = S();
    if (Busy()) return;
    MainFrm::PassedMouseMove();
    if (s.Dragging) {
        MoveDragFrame(x, y);
        return;
    }
    s.DragMode = kNoArea;
    if (Inside(s.CloseBox, x, y)) return;
    if (Inside(s.DragAreas[kTitleStrip], x, y)) s.DragMode = kTitleStrip;
    else if (Inside(s.DragAreas[kGrip], x, y)) s.DragMode = kGrip;
}

void FormMouseDown(int button, int shift, int x, int y) {
    NotePadFrmState& s = S();
    if (Busy() || button != kLeftButton) return;
    FormMouseMove(0, shift, x, y);  // the press decides by its own point
    if (s.DragMode == kNoArea) return;
    s.Dragging = -1;
    BeginDragFrame(x, y);
}

void FormMouseUp(int, int, int x, int y) {
    NotePadFrmState& s = S();
    if (Busy()) return;
    if (s.Dragging) {
        MainBas().BusyFlag = -1;
        EndDragFrame();
        s.Dragging = 0;
        MainBas().BusyFlag = 0;
        return;
    }
    if (Inside(s.CloseBox, x, y)) Unload();
}

// Esc closes the editor as its close box does (its text is stored).
void FormKeyDown(int& keyCode, int) {
    if (Busy() || keyCode != VK_ESCAPE) return;
    keyCode = 0;
    Unload();
}

void FormUnload() {
    NotePadFrmState& s = S();
    if (s.Text1) NotePadBas().EditorText = s.Text1->ShownText();
    s.TmpPict.Clear();
    if (s.Dragging) platform::EndDragFrame();
    s.Dragging = 0;
    // The text box goes once the event that closed the window has been handled.
    if (s.Text1) s.Text1.release()->deleteLater();
    DeleteObject(s.DateFont);
    DeleteObject(s.TextFont);
    s.DateFont = s.TextFont = 0;
}

// The editor shows a note (its reference is set): closing it stores the text.
bool ShowsANote() {
    const NotePadBasState& n = NotePadBas();
    return n.NotePadPane > 0 && (n.NotePadIndex > 0 || !n.NotePadId.isEmpty());
}

// What closes the editor.
enum class Closer { ItsOwnClose, AQuit };

// Stores the editor's text (EditorText). At an end that cannot wait nothing
// is left for a later try: a refused text is kept elsewhere, or said lost.
TextStore StoreText(Closer closer = Closer::ItsOwnClose) {
    if (QuitCannotWait()) return StoreEditorTextAtEnd();
    return closer == Closer::AQuit ? StoreEditorTextAtQuit() : StoreEditorText();
}

// Stores the text while the editor is still there to keep it.
TextStore StoreBeforeClosing(Closer closer) {
    NotePadBasState& n = NotePadBas();
    if (!ShowsANote() || !S().Text1) return TextStore::Stored;
    n.EditorText = S().Text1->ShownText();
    return StoreText(closer);
}

bool LetsGoFor(Closer closer) {
    // Refused for a cause the user can mend (told how), or by a data file
    // gone (told to copy the text out), the text stays in the editor, shown
    // again where a closer hid it, until a later close; what no try can
    // store, and what an end that cannot wait refuses, is kept elsewhere; a
    // text nothing keeps stays so too. Each box where the text stays lets
    // the user give it up instead.
    if (IsLoaded() && StoreBeforeClosing(closer) == TextStore::TryAgain) {
        Show();
        return false;
    }
    // Stored, or told why not: the unload neither stores nor tells again.
    NotePadBas().EditorOpenedText = NotePadBas().EditorText;
    return true;
}

void StoreClosedNote() {
    const NotePadBasState& n = NotePadBas();
    if (ShowsANote()) {
        const int pane = n.NotePadPane;
        StoreText();
        const int index = EditorNoteIndex();
        const bool reopened = pane == S().ReopenPane && index == S().ReopenIndex;
        if (index > 0 && PaneAt(pane).CurNote == index && !reopened) {
            PaneAt(pane).CurNote = 0;
            DrawWindowText(pane, true);
        }
    }
    ClearEditorNote();
}

ToolWindowEvents Events() {
    return {
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .queryUnload = LetsGo,
        .unload = FormUnload,
        .afterRelease = StoreClosedNote,
        .extra = [](SkinForm& form) { form.SetBackColor(qRgb(255, 255, 255)); },
    };
}

}  // namespace

void OpenOnNote(int position, int index) {
    if (IsLoaded()) {
        Hide();
        Refresh();
        S().ReopenPane = position;
        S().ReopenIndex = index;
        Unload();  // stores the note it showed
        S().ReopenPane = S().ReopenIndex = 0;
    }
    if (IsLoaded()) {
        // Its text could not be stored yet: it stays on its note, and no
        // first activation will end the opener's busy span.
        MainBas().BusyFlag = 0;
        SetHourglass(false);
        return;
    }
    SetEditorNote(position, index);
    Show();
}

bool LetsGo() { return LetsGoFor(Closer::ItsOwnClose); }

bool LetsQuit() { return LetsGoFor(Closer::AQuit); }

void Unload() {
    if (LetsGo()) Shell().Unload();
}

void Show() { Shell().Show(); }
void Hide() { Shell().Hide(); }
bool IsLoaded() { return Shell().IsLoaded(); }
bool IsShown() { return Shell().IsShown(); }
void Refresh() { Shell().Refresh(); }
SkinForm* Form() { return IsLoaded() ? Shell().Form() : nullptr; }
TextBox* Text1() { return IsLoaded() ? S().Text1.get() : nullptr; }

}  // namespace NotePadFrm
