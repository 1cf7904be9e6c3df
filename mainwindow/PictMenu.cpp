// The pane context menu: its items by pane and selection, its box on the main
// window, the highlight that follows the pointer and the commands it runs.
#include "mainwindow/PictMenu.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/UndoBas.h"
#include "navigation/OutLineBas.h"
#include "panes/CopyBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "phonetics/SoundBas.h"
#include "platform/Resources.h"
#include "platform/SkinForm.h"
#include "search/FindBas.h"
#include "platform/System.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace MainFrm {

using platform::COLORREF;
using platform::HDC;
using platform::RECT;
using platform::RGB;

namespace {

constexpr COLORREF kMenuColor = RGB(214, 221, 227);
constexpr COLORREF kBandColor = RGB(105, 132, 155);
constexpr COLORREF kTextColor = RGB(0, 0, 0);
constexpr COLORREF kMarkedColor = RGB(0, 0, 255);
constexpr COLORREF kHotTextColor = RGB(255, 255, 255);
constexpr int kEdgeGap = 2;  // the menu ends this far inside the client area

// UI texts of the items.
constexpr int kTextClose = 144;
constexpr int kTextShowOutline = 138;
constexpr int kTextToVerseLayout = 147;
constexpr int kTextToParagraphLayout = 148;
constexpr int kTextCloseIntro = 158;
constexpr int kTextOpenIntro = 159;
constexpr int kTextIntro = 17;
constexpr int kTextCopySelection = 140;
constexpr int kTextCopyPane = 141;
constexpr int kTextNotepadSelection = 142;
constexpr int kTextNotepadPane = 143;
constexpr int kTextSearch = 146;
constexpr int kTextMark = 145;
constexpr int kTextOpenNote = 149;
constexpr int kTextDeleteNote = 150;

// The picture box: borderless, showing its persistent image; its pointer is
// the normal one or the hand. A window of its own, owned by the main window,
// so that it stands over the main window's other pop-ups too (a note's
// editor lies beside the icon the menu opens on); it asks never to take the
// focus, but a window manager whose focus follows the pointer may give it the
// keyboard all the same.
//
// While it shows, Esc closes it wherever the keyboard is: in the main window,
// in the box itself, or in a pop-up such as the note editor, which the menu
// stands over (one Esc closes the topmost thing only).
class PictMenuBox : public QWidget {
public:
    explicit PictMenuBox(QWidget* parent)
        : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_ShowWithoutActivating);
        hide();
    }
    ~PictMenuBox() override {
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    }

    QImage image;  // a DC wraps it: the object stays, its content is replaced
    bool hand = false;

    void SetHand(bool on) {
        if (hand == on) return;
        hand = on;
        setCursor(on ? platform::LoadResCursor(kHandCursor) : QCursor(Qt::ArrowCursor));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }
    // A press on the menu is the menu's own: it must not reach the main
    // window, whose press hides the menu.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        PictMenuMouseMove(platform::ButtonsFromQt(event->buttons()), platform::ShiftFromQt(event->modifiers()), p.x(),
                          p.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        PictMenuMouseUp(platform::ButtonsFromQt(event->button()), platform::ShiftFromQt(event->modifiers()), p.x(),
                        p.y());
    }
    // The pointer left the menu: as a move outside it.
    void leaveEvent(QEvent*) override { PictMenuMouseMove(0, 0, -1, -1); }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        QCoreApplication::instance()->installEventFilter(this);
    }
    void hideEvent(QHideEvent* event) override {
        QCoreApplication::instance()->removeEventFilter(this);
        QWidget::hideEvent(event);
    }
    // Every key of the program passes here while the box shows. A toolkit's
    // pop-up menu (a text box's) opened meanwhile stands over it and takes
    // its own Esc.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        if (MainBas().BusyFlag == -1 || QApplication::activePopupWidget()) return false;
        DisvisibleRightMenu();
        return true;
    }
};

struct PictMenuHost {
    QPointer<PictMenuBox> box;
    HDC dc = 0;  // over box->image
};

PictMenuHost& Host() {
    static PictMenuHost host;
    return host;
}

void DropBox() {
    PictMenuHost& h = Host();
    if (h.dc) platform::DeleteDC(h.dc);
    h.dc = 0;
    if (h.box) {
        h.box->hide();
        h.box->deleteLater();
    }
    h.box = nullptr;
}

// The box of the loaded main window, made on first use.
PictMenuBox* Box() {
    PictMenuHost& h = Host();
    QWidget* form = State().form.get();
    if (!form) return nullptr;
    if (h.box && h.box->parentWidget() == form) return h.box;
    DropBox();
    h.box = new PictMenuBox(form);
    h.box->image = QImage(1, 1, QImage::Format_RGB32);
    h.dc = platform::DcFromImage(&h.box->image);
    return h.box;
}

// ---- Items ---------------------------------------------------------------------

void AddItem(int command, const QString& text, int win = 0) {
    PictMenuState& s = PictMenu();
    s.MenuItems.push_back(MenuItem{command, text, RECT{}, win});
    s.MenuItemCount = int(s.MenuItems.size()) - 1;
}

bool SelectionIn(int position) { return WindowBas().CurSelection.Win == position; }

bool VersionHasOutline(int version) {
    const VersionBasState& v = VersionBas();
    return version >= 1 && version <= v.VersionCount && v.VersionTable[size_t(version)].HasOutline != 0;
}

// The first shown pane that holds the introduction of `volume`; 0 none.
int OpenIntroPane(int volume) {
    const WindowBasState& w = WindowBas();
    for (int k = 1; k <= w.WinCount; ++k) {
        const WindowRec& r = PaneAt(k);
        if (r.Nature == "INTRO" && r.Volume == volume) return k;
    }
    return 0;
}

QString BookName(int volume) {
    const auto& names = BibleBas().VolGbName;
    return volume >= 1 && volume < int(names.size()) ? names[size_t(volume)] : QString();
}

void AddIntroItem(const WindowRec& r) {
    const int open = OpenIntroPane(r.Volume);
    const QString text = UiString(open > 0 ? kTextCloseIntro : kTextOpenIntro) + BookName(r.Volume) + "<S>" +
                         UiString(kTextIntro) + "</S>";
    AddItem(kMenuIntro, text, open);
}

// The copy items say whether they take the selection or the whole pane.
void AddCopyItems(int position) {
    const bool here = SelectionIn(position);
    AddItem(kMenuCopyClipboard, UiString(here ? kTextCopySelection : kTextCopyPane));
    AddItem(kMenuCopyNotepad, UiString(here ? kTextNotepadSelection : kTextNotepadPane));
}

void AddPaneItems(int position) {
    const WindowBasState& w = WindowBas();
    const WindowRec& r = PaneAt(position);
    const bool bible = r.Nature == "BIBLE";
    if (w.WinCount > w.FirstWin) AddItem(kMenuClosePane, UiString(kTextClose));
    if (bible && w.WinCount == 1 && VersionHasOutline(r.Version) && w.FirstWin != 0)
        AddItem(kMenuShowOutline, UiString(kTextShowOutline));
    if (bible && r.HasParagh != 0) {
        if (r.ParaghFlag != 0) AddItem(kMenuToVerseLayout, UiString(kTextToVerseLayout));
        else AddItem(kMenuToParagraphLayout, UiString(kTextToParagraphLayout));
    }
    if (r.HasIntro != 0) AddIntroItem(r);
    AddCopyItems(position);
    const bool selectionHasText = CopySelectedText(CopyToClipboard, true) == -1;
    if (selectionHasText) AddItem(kMenuSearch, UiString(kTextSearch));
    // A results pane takes no colour marks (the outline pane has its own menu).
    if (selectionHasText && SelectionIn(position) && r.Nature != "SEARCH") AddItem(kMenuMark, UiString(kTextMark));
}

// ---- Measuring, placing, painting -------------------------------------------------

HDC MenuSurface() {
    const HDC mem = MemSurface().MemDC;
    platform::SelectObject(mem, ProgramFonts().FontMenu);
    // Selected here directly: the font cache no longer tells what MemDC holds.
    MemSurface().MemDCFont = 0;
    return mem;
}

QSize MeasureMenu() {
    PictMenuState& s = PictMenu();
    const HDC mem = MenuSurface();
    int widest = 0;
    for (int i = 1; i <= s.MenuItemCount; ++i) {
        const platform::SIZE size = platform::GetTextExtentPoint32(mem, StripTags(s.MenuItems[size_t(i)].Text));
        widest = std::max<int>(widest, size.cx);
        s.MenuItemHeight = size.cy;
    }
    return QSize(widest + 40, s.MenuItemCount * (s.MenuItemHeight + 5) + 10);
}

// `at` in the main window's client pixels.
void SizeBox(PictMenuBox& box, QPoint at, QSize size) {
    box.setGeometry(QRect(box.parentWidget()->mapToGlobal(at), size));
    box.image = QImage(size, QImage::Format_RGB32);
    box.image.fill(QColor(platform::GetRValue(kMenuColor), platform::GetGValue(kMenuColor),
                          platform::GetBValue(kMenuColor)));
}

// Black text, its "<S>".."</S>" parts blue; white throughout on the hot band.
void DrawItemText(HDC dc, int x, int y, const QString& text, bool hot) {
    if (hot) {
        platform::SetTextColor(dc, kHotTextColor);
        platform::TextOut(dc, x, y, StripTags(text));
        return;
    }
    platform::SetTextColor(dc, kTextColor);
    int& scan = Public().TagScanPos;
    scan = 1;
    for (;;) {
        const QString piece = NextTextPiece(text);
        if (!piece.isEmpty()) {
            platform::TextOut(dc, x, y, piece);
            x += platform::GetTextExtentPoint32(dc, piece).cx;
        }
        if (scan > text.size()) break;
        const int before = scan;
        const QString tag = NextTagName(text).trimmed().toUpper();
        if (scan == before) break;  // no closed mark follows: the rest is not shown
        if (tag == "S") platform::SetTextColor(dc, kMarkedColor);
        else if (tag == "/S") platform::SetTextColor(dc, kTextColor);
    }
}

void FillArea(HDC dc, const RECT& area, COLORREF color) {
    const platform::HBRUSH brush = platform::CreateSolidBrush(color);
    platform::FillRect(dc, area, brush);
    platform::DeleteObject(brush);
}

void SetPointerNormal() {
    if (PictMenuBox* box = Host().box) box->SetHand(false);
}

// The pointer is on no item: the highlight goes.
void EndHover() {
    PictMenuState& s = PictMenu();
    if (s.HotMenuItem > 0) {
        s.HotMenuItem = 0;
        ShowMenuItems();
    }
    SetPointerNormal();
}

int ItemAt(int x, int y) {
    const PictMenuState& s = PictMenu();
    for (int i = 1; i <= s.MenuItemCount; ++i) {
        const RECT& r = s.MenuItems[size_t(i)].HitRect;
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) return i;
    }
    return 0;
}

void HideBox() {
    if (PictMenuBox* box = Host().box) {
        box->hide();
        box->update();
    }
}

// ---- Commands ----------------------------------------------------------------------

void ReloadShownPanes() {
    const WindowBasState& w = WindowBas();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        LoadWindowContent(k);
        DrawWindowText(k, false);
    }
    RefreshForm();
}

// Close the pane; on the results pane leave the results and bring back the
// view from before the search.
void ClosePane(int position) {
    if (PaneAt(position).Nature == "SEARCH" && FindBas().FindResultShown == -1) {
        CloseResultsPane(position);
        return;
    }
    StopPlay();
    PushUndo();
    CloseOneWindow(position);
}

void OpenOrCloseIntro(const MenuItem& item) {
    if (item.Win > 0) {
        PushUndo();
        CloseOneWindow(item.Win);
    } else {
        OpenOneWindow("INTRO");
    }
}

void CopyFromMenu(int position, int mode) {
    if (SelectionIn(position)) CopySelectedText(mode, false);
    else CopyWindowText(position, mode);
}

// The other layout, at the verse that was at the pane's top; no view is
// recorded and linked panes stay.
void SwitchLayout(int position) {
    WindowRec& r = PaneAt(position);
    VersionBasState& versions = VersionBas();
    if (r.HasParagh == 0 || r.Version < 1 || r.Version > versions.VersionCount) return;
    r.Verse = GetTopVerse(position);
    r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
    int& flag = versions.VersionTable[size_t(r.Version)].ParaghFlag[size_t(RecordIndexAt(position))];
    flag = flag != 0 ? 0 : -1;
    r.ParaghFlag = flag;
    LoadWindowContent(position);
    DrawWindowText(position, true);
}

void OpenNote(int position) {
    const int note = PaneAt(position).CurNote;
    if (note < 1) return;
    NotePadFrm::OpenOnNote(position, note);  // stores the note being edited first
}

void DeleteNote(int position) {
    if (PaneAt(position).CurNote >= 1) DeleteCurrentNote(position);
}

void ShowOutline() {
    WindowBasState& w = WindowBas();
    StopPlay();
    PushUndo();
    OutLineBas().OutLineShown = -1;
    InitWindow(0);
    ArrangeWindowSize();
    WindowRec& outline = w.WinRec[0];
    outline.Nature = "OUTLINE";
    outline.Version = PaneAt(1).Version;
    outline.Volume = PaneAt(1).Volume;
    ReloadShownPanes();
}

void HideOutline() {
    PushUndo();
    OutLineBas().OutLineShown = 0;
    CloseWindow(0);
    ArrangeWindowSize();
    ReloadShownPanes();
}

// Runs the item's command. True when the command handed the busy span on to
// a window it opened, whose first activation ends it.
bool RunMenuCommand(const MenuItem& item) {
    const WindowBasState& w = WindowBas();
    const int pane = MouseState().MenuPane;
    // The panes may have changed while the menu stood open (the search window
    // works beside it): a pane no longer shown is not acted on.
    if (pane < w.FirstWin || pane > w.WinCount) return false;
    switch (item.Command) {
        case kMenuClosePane: ClosePane(pane); break;
        case kMenuIntro: OpenOrCloseIntro(item); break;
        case kMenuSearch:
            // The toolbar command tests and sets the flag itself, and leaves
            // it set exactly when it opened the window. That window's first
            // activation comes later, from the event loop: until then the
            // window is still being opened and must see the program busy.
            MainBas().BusyFlag = 0;
            ImgButnClick(8);
            return MainBas().BusyFlag == -1;
        case kMenuCopyClipboard: CopyFromMenu(pane, CopyToClipboard); break;
        case kMenuCopyNotepad: CopyFromMenu(pane, CopyToNotepad); break;
        case kMenuToVerseLayout:
        case kMenuToParagraphLayout:
            // The menu's own pane, not the active one: a wheel notch over
            // another pane makes that one active while the menu stands open.
            SwitchLayout(pane);
            break;
        case kMenuOpenNote: OpenNote(pane); break;
        case kMenuDeleteNote: DeleteNote(pane); break;
        case kMenuShowOutline: ShowOutline(); break;
        case kMenuHideOutline: HideOutline(); break;
        case kMenuMark:
            if (SelectionIn(pane)) MarkSelection();
            break;
        default: break;
    }
    return false;
}

}  // namespace

PictMenuState& PictMenu() {
    static PictMenuState state;
    return state;
}

void BuildMenuItems(int position, int mode) {
    PictMenuState& s = PictMenu();
    s.MenuItems.assign(1, MenuItem());
    s.MenuItemCount = 0;
    if (mode == kNoteMenu) {
        AddItem(kMenuOpenNote, UiString(kTextOpenNote));
        AddItem(kMenuDeleteNote, UiString(kTextDeleteNote));
    } else if (position != 0) {
        AddPaneItems(position);
    } else {
        AddItem(kMenuHideOutline, UiString(kTextClose));
        AddCopyItems(position);
    }
}

QPoint PlaceMenu(QPoint cursor, QSize menu, QSize client) {
    int x = cursor.x();
    int y = cursor.y();
    if (x + menu.width() > client.width() - kEdgeGap) x = client.width() - kEdgeGap - menu.width();
    if (y + menu.height() > client.height() - kEdgeGap) y = client.height() - kEdgeGap - menu.height();
    return QPoint(std::max(x, 0), std::max(y, 0));
}

void PopupRightMenu(int position, int mode) {
    QWidget* form = State().form.get();
    PictMenuBox* box = Box();
    if (!form || !box || !MemSurface().MemDC) return;
    BuildMenuItems(position, mode);
    const QSize size = MeasureMenu();
    const QPoint cursor = form->mapFromGlobal(platform::CursorPos());
    SizeBox(*box, PlaceMenu(cursor, size, form->size()), size);
    box->SetHand(false);
    PictMenu().HotMenuItem = 0;
    ShowMenuItems();
    skin::FrameRect(Host().dc, RECT{0, 0, size.width(), size.height()}, kBandColor);
    box->raise();
    box->show();
    box->update();
}

void ShowMenuItems() {
    PictMenuState& s = PictMenu();
    PictMenuBox* box = Host().box;
    const HDC mem = MemSurface().MemDC;
    if (!box || !mem) return;
    s.MenuRect = RECT{1, 1, box->width() - 1, box->height() - 1};
    FillArea(mem, s.MenuRect, kMenuColor);
    MenuSurface();
    int y = 8;
    for (int i = 1; i <= s.MenuItemCount; ++i) {
        MenuItem& item = s.MenuItems[size_t(i)];
        const bool hot = i == s.HotMenuItem;
        if (hot) FillArea(mem, RECT{s.MenuRect.left, y - 3, s.MenuRect.right, y + s.MenuItemHeight}, kBandColor);
        DrawItemText(mem, 20, y, item.Text, hot);
        item.HitRect = RECT{s.MenuRect.left, y, s.MenuRect.right, y + s.MenuItemHeight};
        y += s.MenuItemHeight + 5;
    }
    platform::BitBlt(Host().dc, s.MenuRect.left, s.MenuRect.top, s.MenuRect.right - s.MenuRect.left,
                     s.MenuRect.bottom - s.MenuRect.top, mem, s.MenuRect.left, s.MenuRect.top, platform::SRCCOPY);
    box->update();
}

int DisvisibleRightMenu() {
    PictMenuBox* box = Host().box;
    if (!box || !box->isVisible()) return 0;
    HideBox();
    return -1;
}

bool PictMenuVisible() {
    const PictMenuBox* box = Host().box;
    return box && box->isVisible();
}

void PictMenuMouseMove(int, int, int x, int y) {
    PictMenuState& s = PictMenu();
    PictMenuBox* box = Host().box;
    if (MainBas().BusyFlag == -1 || !box) return;
    if (x < 0 || x > box->width() || y < 0 || y > box->height()) {
        EndHover();
        return;
    }
    const int item = ItemAt(x, y);
    if (item == 0) {
        EndHover();
        return;
    }
    if (item == s.HotMenuItem) return;
    s.HotMenuItem = item;
    ShowMenuItems();
    box->SetHand(true);
}

void PictMenuMouseUp(int, int, int, int) {
    MainBasState& m = MainBas();
    if (m.BusyFlag == -1) return;
    m.BusyFlag = -1;
    SetPointerNormal();
    const PictMenuState& s = PictMenu();
    bool handedOn = false;
    if (s.HotMenuItem >= 1 && s.HotMenuItem <= s.MenuItemCount) {
        const MenuItem item = s.MenuItems[size_t(s.HotMenuItem)];
        // Whatever the command meets, the menu closes and the program is idle
        // again (or busy on behalf of the window the command opened).
        try {
            handedOn = RunMenuCommand(item);
        } catch (...) {
        }
    }
    HideBox();
    if (!handedOn) m.BusyFlag = 0;
}

QRect PictMenuRect() {
    const PictMenuBox* box = Host().box;
    if (!box) return QRect();
    return QRect(box->parentWidget()->mapFromGlobal(box->pos()), box->size());
}

QWidget* PictMenuWindow() { return Host().box; }

QImage PictMenuImage() {
    const PictMenuBox* box = Host().box;
    return box ? box->image : QImage();
}

bool PictMenuShowsHand() {
    const PictMenuBox* box = Host().box;
    return box && box->hand;
}

void ReleasePictMenu() {
    DropBox();
    PictMenuState& s = PictMenu();
    s.MenuItems.assign(1, MenuItem());
    s.MenuItemCount = 0;
    s.HotMenuItem = 0;
}

}  // namespace MainFrm
