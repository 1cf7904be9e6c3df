// The commentary pop-up's menu: built, placed, highlighted and run as the pane
// menu of the main window is painted, in a window of its own.
#include "navigation/MenuFrm.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentPopUp.h"
#include "panes/CopyBas.h"
#include "platform/Gdi.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QTimer>

#include <memory>
#include <vector>

using namespace platform;

namespace MenuFrm {

namespace {

// DrawMenu repeats these three numbers as a qRgb value for the back colour and the image fill, so
// both places must change together.
constexpr COLORREF kMenuColor = RGB(214, 221, 227);
constexpr COLORREF kBandColor = RGB(105, 132, 155);
constexpr int kHandCursor = 203;

struct MenuItem {
    int Command = 0;
    QString Text;
    RECT Rect;
};

// One menu exists at a time. form owns the window, and formDc draws into that form's back image,
// so the two are made together in Show and given up together in FormUnload.
struct MenuFrmState {
    std::unique_ptr<SkinForm> form;
    HDC formDc = 0;
    std::vector<MenuItem> MenuItems{MenuItem()};  // 1..MenuItemCount
    int MenuItemCount = 0;
    RECT MenuRect;
    int HotMenuItem = 0;
    int MenuItemHeight = 0;
    // Is -1 from the load until the first activation, which refreshes the form once and clears it.
    int FirstActivateFlag = 0;
};

MenuFrmState& State() {
    static MenuFrmState state;
    return state;
}

// Entry 0 of MenuItems is a placeholder, so the count is the size less one and is also the index
// of the item just added.
void AddItem(int command, const QString& text) {
    MenuFrmState& s = State();
    s.MenuItems.push_back(MenuItem{command, text, RECT{}});
    s.MenuItemCount = int(s.MenuItems.size()) - 1;
}

// The text of an item: black, the part between "<S>" and "</S>" blue (white
// throughout on the hot band).
void DrawItemText(HDC dc, int x, int y, const QString& text, bool hot) {
    SetTextColor(dc, hot ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (hot) {
        TextOut(dc, x, y, StripTags(text));
        return;
    }
    // The scan position is shared state counted from 1, so it must be reset before each scan.
    // "Save<S>A</S>" draws "Save" in black, then "A" in blue right behind it, since x grows only
    // by the width of the drawn pieces.
    Public().TagScanPos = 1;
    while (Public().TagScanPos <= text.size()) {
        const QString piece = NextTextPiece(text);
        if (!piece.isEmpty()) {
            TextOut(dc, x, y, piece);
            x += GetTextExtentPoint32(dc, piece).cx;
        }
        if (Public().TagScanPos > text.size()) break;
        const QString tag = NextTagName(text);
        if (tag.isEmpty()) break;
        if (tag == "S") SetTextColor(dc, RGB(0, 0, 255));
        else if (tag == "/S") SetTextColor(dc, RGB(0, 0, 0));
    }
}

void SetSize(int width, int height) {
    SkinForm& f = *State().form;
    f.SetWidth(width);
    f.SetHeight(height);
    f.FitFaceToSize();
}

// At the mouse; left of it near the right edge, above it near the bottom.
void Place() {
    SkinForm& f = *State().form;
    const QRect screen = ScreenRect().value_or(QRect(0, 0, 1024, 768));
    const qint32 tpp = MainFrm::kTwipsPerPixel;
    const QPoint cursor = CursorPos();
    const qint32 w = f.Width() * tpp;
    const qint32 h = f.Height() * tpp;
    qint32 left = cursor.x() * tpp;
    if (left + w + 20 > (screen.right() + 1) * tpp) left = cursor.x() * tpp - w - 10;
    qint32 top = cursor.y() * tpp;
    // Compares in twips, keeping 25 pixels free below the menu. On a screen 768 pixels high, a
    // menu of 52 with the mouse at 700 gives 777, so it goes above the mouse, near 648. QRect's
    // bottom() is the last row inside the screen, hence the + 1.
    if (top + h + 25 * tpp > (screen.bottom() + 1) * tpp) top = cursor.y() * tpp - h - 10;
    // Flipping can push the menu past the opposite edge, so the left and top screen edges have the
    // last word.
    f.SetLeft(std::max(MainFrm::TwipsToPixels(left), screen.left()));
    f.SetTop(std::max(MainFrm::TwipsToPixels(top), screen.top()));
}

void EndHover() {
    MenuFrmState& s = State();
    if (s.HotMenuItem > 0) {
        // Cleared before the repaint, because ShowMenuItems reads it to decide which row gets the
        // band.
        s.HotMenuItem = 0;
        ShowMenuItems();
    }
    if (s.form) s.form->SetFormCursor(0);
}

void FormLoad() {
    MenuFrmState& s = State();
    s.FirstActivateFlag = -1;
    // Must come before Place, which needs the width and height that DrawMenu works out from the
    // texts.
    DrawMenu();
    Place();
    CommentBas().MenuFrmOpen = -1;
}

void FormActivate() {
    MenuFrmState& s = State();
    if (s.FirstActivateFlag != -1) return;
    s.FirstActivateFlag = 0;
    s.form->Refresh();
}

void FormUnload() {
    MenuFrmState& s = State();
    CommentBas().MenuFrmOpen = 0;
    s.HotMenuItem = 0;
    DeleteDC(s.formDc);
    s.formDc = 0;
    // Unloading can start inside one of the form's own event handlers, such as FormMouseUp, so the
    // object is deleted later from the event loop. Releasing the pointer at once makes the next
    // Show build a new form.
    s.form.release()->deleteLater();
}

void RunCommand(int command) {
    CommentBasState& c = CommentBas();
    if (command == kCopyCommand) {
        ClipboardClear();
        ClipboardSetText(c.CommentText);
    } else if (command == kNotepadCommand) {
        // Raised before the delivery, so whatever runs during it already sees the flag.
        CommentPopUp().NotepadSent = -1;
        DeliverCopyText(c.CommentText, CopyToNotepad);
    }
}

// Esc closes the menu alone; the keyboard goes back to the pop-up.
void FormKeyDown(int& keyCode, int) {
    if (keyCode != VK_ESCAPE || MainBas().BusyFlag == -1) return;
    // The key code is passed by reference; zero tells the caller that the key has been used up.
    keyCode = 0;
    CommentPopUp().CommentLeaveCount = 0;
    Unload();
}

}  // namespace

void Show(QWidget* owner) {
    MenuFrmState& s = State();
    // The handlers are attached before the form is first shown, so that its load already reaches
    // FormLoad. A form that still exists is only shown again.
    if (!s.form) {
        s.form = std::make_unique<SkinForm>(owner);
        s.formDc = DcFromImage(&s.form->BackImage());
        s.form->onLoad = FormLoad;
        s.form->onActivate = FormActivate;
        s.form->onUnload = FormUnload;
        s.form->onMouseMove = FormMouseMove;
        s.form->onMouseUp = FormMouseUp;
        s.form->onMouseLeave = [] { EndHover(); };
        s.form->onKeyDown = FormKeyDown;
    }
    s.form->Show();
}

void Unload() {
    if (State().form) State().form->Unload();
}

bool IsLoaded() { return CommentBas().MenuFrmOpen == -1; }

// Goes by the open flag and not by the pointer, so it gives null until FormLoad has finished.
QWidget* Widget() { return IsLoaded() ? State().form.get() : nullptr; }

void DrawMenu() {
    MenuFrmState& s = State();
    // The list is rebuilt from its placeholder each time, so repeated calls do not pile up items.
    s.MenuItems.assign(1, MenuItem());
    s.MenuItemCount = 0;
    AddItem(kCopyCommand, UiString(141));
    AddItem(kNotepadCommand, UiString(143));
    const HDC mem = MemSurface().MemDC;
    SelectObject(mem, ProgramFonts().FontMenu);
    int widest = 0;
    for (int i = 1; i <= s.MenuItemCount; ++i) {
        const SIZE size = GetTextExtentPoint32A(mem, StripTags(s.MenuItems[i].Text));
        widest = std::max<int>(widest, size.cx);
        s.MenuItemHeight = size.cy;
    }
    s.HotMenuItem = 0;
    s.form->SetBackColor(qRgb(214, 221, 227));
    // The 40 leaves 20 pixels on each side of the widest text, matching the x of 20 in
    // ShowMenuItems. With a text height of 16, two items give 2 * 21 + 10 = 52 pixels.
    SetSize(widest + 40, s.MenuItemCount * (s.MenuItemHeight + 5) + 10);
    s.form->BackImage().fill(qRgb(214, 221, 227));
    skin::FrameRect(s.formDc, RECT{0, 0, s.form->Width(), s.form->Height()}, kBandColor);
    ShowMenuItems();
}

void ShowMenuItems() {
    MenuFrmState& s = State();
    if (!s.form) return;
    const HDC mem = MemSurface().MemDC;
    // Leaves out the outermost pixel on each side, so repainting the items keeps the border drawn
    // by DrawMenu.
    s.MenuRect = RECT{1, 1, s.form->Width() - 1, s.form->Height() - 1};
    const HBRUSH ground = CreateSolidBrush(kMenuColor);
    FillRect(mem, s.MenuRect, ground);
    DeleteObject(ground);
    // The memory DC is shared with other painting, so the font is selected again for each repaint.
    SelectObject(mem, ProgramFonts().FontMenu);
    int y = 8;
    for (int i = 1; i <= s.MenuItemCount; ++i) {
        const bool hot = i == s.HotMenuItem;
        if (hot) {
            const HBRUSH band = CreateSolidBrush(kBandColor);
            // The band starts 3 pixels above the text. With a text height of 16 the second item
            // has y = 8 + 21 = 29, and its band runs from 26 to 45.
            FillRect(mem, RECT{s.MenuRect.left, y - 3, s.MenuRect.right, y + s.MenuItemHeight}, band);
            DeleteObject(band);
        }
        DrawItemText(mem, 20, y, s.MenuItems[i].Text, hot);
        // These rectangles are what FormMouseMove tests, so the items have to be painted before
        // the mouse can hit them.
        s.MenuItems[i].Rect = RECT{s.MenuRect.left, y, s.MenuRect.right, y + s.MenuItemHeight};
        y += s.MenuItemHeight + 5;
    }
    BitBlt(s.formDc, s.MenuRect.left, s.MenuRect.top, s.MenuRect.right - s.MenuRect.left,
           s.MenuRect.bottom - s.MenuRect.top, mem, s.MenuRect.left, s.MenuRect.top, SRCCOPY);
    s.form->Refresh();
}

void FormMouseMove(int, int, int x, int y) {
    MenuFrmState& s = State();
    if (MainBas().BusyFlag == -1 || !s.form) return;
    if (x < 0 || x > s.form->Width() || y < 0 || y > s.form->Height()) {
        EndHover();
        return;
    }
    int hit = 0;
    for (int i = 1; i <= s.MenuItemCount && !hit; ++i) {
        const RECT& r = s.MenuItems[i].Rect;
        // The edges do not count as hits, nor do the gaps between the rows; there the highlight
        // goes out.
        if (r.left < x && x < r.right && r.top < y && y < r.bottom) hit = i;
    }
    if (hit == 0) {
        EndHover();
        return;
    }
    // Moving about within the hot item causes no repaint.
    if (hit == s.HotMenuItem) return;
    s.HotMenuItem = hit;
    ShowMenuItems();
    s.form->SetFormCursor(kHandCursor);
}

void FormMouseUp(int, int, int, int) {
    MenuFrmState& s = State();
    MainBasState& m = MainBas();
    if (m.BusyFlag == -1 || !s.form) return;
    // While the command runs, mouse moves, further releases and Esc are ignored, as their handlers
    // return on this flag.
    m.BusyFlag = -1;
    s.form->SetFormCursor(0);
    if (s.HotMenuItem >= 1 && s.HotMenuItem <= s.MenuItemCount) RunCommand(s.MenuItems[s.HotMenuItem].Command);
    s.form->Hide();
    s.form->Refresh();
    CommentPopUp().CommentLeaveCount = 0;
    m.BusyFlag = 0;
    Unload();
}

int HotMenuItem() { return State().HotMenuItem; }

QRect MenuItemRect(int item) {
    const MenuFrmState& s = State();
    if (item < 1 || item > s.MenuItemCount) return {};
    const RECT& r = s.MenuItems[item].Rect;
    // RECT's right and bottom lie just outside, QRect's corners inside, hence the - 1: a row from
    // 8 to 24 becomes 8 to 23, still 16 high.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace MenuFrm
