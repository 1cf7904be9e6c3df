#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/MainFrmState.h"

#include "annotations/ColorBas.h"
#include "annotations/KeptNoteFiles.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/DIYFrm.h"
#include "mainwindow/ParaghMaint.h"
#include "mainwindow/PictMenu.h"
#include "mainwindow/HookBas.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/TipsFrm.h"
#include "mainwindow/UndoBas.h"
#include "navigation/OutLineBas.h"
#include "navigation/SelBibleBas.h"
#include "navigation/SelBibleFrm.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "phonetics/SoundBas.h"
#include "panes/WindowDraw.h"
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/ProgramHooks.h"
#include "platform/QuitFromOutside.h"
#include "platform/Resources.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

using namespace platform;

MemSurfaceState& MemSurface() {
    static MemSurfaceState surface;
    return surface;
}

namespace MainFrm {

// ---- Placement ---------------------------------------------------------------

int TwipsToPixels(std::int32_t twips) {
    return int(std::nearbyint(double(twips) / kTwipsPerPixel));  // ties to even
}

TwipsPlace MaxPlacement(const QRect& workArea, const QSize& screenPixels) {
    TwipsPlace p;
    if (workArea.isEmpty()) {
        p.width = screenPixels.width() * kTwipsPerPixel;
        p.height = screenPixels.height() * kTwipsPerPixel;
        return p;
    }
    p.left = workArea.left() * kTwipsPerPixel;
    p.top = workArea.top() * kTwipsPerPixel;
    p.width = workArea.width() * kTwipsPerPixel;
    p.height = workArea.height() * kTwipsPerPixel;
    return p;
}

namespace {

MainFrmState& StateRef() {
    static MainFrmState state;
    return state;
}

bool IsRelease1() { return MainBas().ReleaseVersion == "1.0"; }

// ---- TmpPict: a picture by number, copied from the holder ------------------------

// Loads picture `number` into TmpPict; its size, {0, 0} when the set lacks it.
SIZE LoadTmpPict(int number) {
    skin::TmpPict& pict = State().TmpPict;
    if (!pict.Load(number)) return {0, 0};
    return {pict.Width(), pict.Height()};
}

// Copies picture `number` whole to (x, y) of the window; its size.
SIZE PaintPicture(int number, int x, int y) {
    const SIZE size = LoadTmpPict(number);
    if (size.cx > 0) BitBlt(State().formDc, x, y, size.cx, size.cy, State().TmpPict.Dc(), 0, 0, SRCCOPY);
    return size;
}

// Tiles picture `number` along a row at y from x `from` to `to`, or down a
// column at x, the last tile cut.
void TileAcross(int number, int y, int from, int to) {
    const SIZE size = LoadTmpPict(number);
    if (size.cy > 0 && to > from) skin::TilePicture(State().formDc, State().TmpPict, number, RECT{from, y, to, y + size.cy});
}

void TileDown(int number, int x, int from, int to) {
    const SIZE size = LoadTmpPict(number);
    if (size.cx > 0 && to > from) skin::TilePicture(State().formDc, State().TmpPict, number, RECT{x, from, x + size.cx, to});
}

// ---- Splitters, the first drawing of the panes, the player ----------------------

void FillSplitters(const std::vector<RECT>& splitters) {
    const HBRUSH brush = CreateSolidBrush(RGB(146, 167, 183));
    for (const RECT& r : splitters) FillRect(State().formDc, r, brush);
    DeleteObject(brush);
}

// First load and drawing of every shown pane; while FirstLoad is -1 each
// layout restores the pane's saved top line.
void FirstDrawThisForm() {
    const WindowBasState& w = WindowBas();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        InitWindow(k);
        LoadWindowContent(k);
        DrawWindowText(k, false);
    }
}

// The multimedia control: under release "1.0" no file is ever opened.
void StopPlayer() { CloseMainMci(); }

// ---- Image buttons ---------------------------------------------------------------

void PlaceButn(int index, int left, int top, int width, int height) {
    if (ImageButton* b = Butn(index)) b->Move(left, top, width, height);
}

// A reading button's glyph at the button's place, the button sized to it.
void PaintReadingButn(int index, int picture, int x, int y) {
    const SIZE size = PaintPicture(picture, x, y);
    PlaceButn(index, x, y, std::max<int>(size.cx, 1), std::max<int>(size.cy, 1));
}

void PaintReadingButns(int x3, int y) {
    PaintReadingButn(20, SoundBas().Playing == -1 ? 641 : 640, x3 + 21, y);
    PaintReadingButn(21, SoundBas().LoopPlayFlag == -1 ? 643 : 642, x3 + 49, y);
}

void CreateImgButns() {
    MainFrmState& s = State();
    s.ImgButn.clear();
    for (int i = 0; i <= s.LastButn; ++i) {
        auto button = std::make_unique<ImageButton>(s.form.get());
        button->onMouseMove = [i](int, int, int, int) { ImgButnMouseMove(i); };
        button->onClick = [i] { ImgButnClick(i); };
        button->SetVisible(true);
        s.ImgButn.push_back(std::move(button));
    }
    Butn(s.UndoButn)->SetVisible(false);
    Butn(s.RedoButn)->SetVisible(false);
    InitHelpBox();
}

// ---- The frame's pictures --------------------------------------------------------------

void EmptyZone(RECT& zone) {
    zone = RECT{};
    zone.right = zone.left - 1;
}

void LayOutFrameZones() {
    MainFrmState& s = State();
    const int W = s.FormW;
    const int H = s.FormH;
    if (SettingsBas().Maximized == -1) {
        for (int z = 1; z <= 8; ++z) EmptyZone(s.FrameZones[z]);
        return;
    }
    s.FrameZones[1] = {0, 10, 5, H - 10};
    s.FrameZones[2] = {10, 0, W - 10, 5};
    s.FrameZones[3] = {W - 3, 10, W, H - 10};
    s.FrameZones[4] = {10, H - 5, W - 10, H};
    s.FrameZones[5] = {0, 0, 10, 10};
    s.FrameZones[6] = {W - 10, 0, W, 10};
    s.FrameZones[7] = {W - 10, H - 10, W, H};
    s.FrameZones[8] = {0, H - 10, 10, H};
}

void DrawLeftBar() {
    MainFrmState& s = State();
    // The background is copied whole each time, not cut at the bottom.
    for (int y = 4; y - 4 < s.FormH - 6; y += 480) PaintPicture(323, 4, y);
    PaintPicture(345, 15, 32);
    if (UndoBas().UndoTop != -1) PaintPicture(533, 20, 249);
    if (UndoBas().RedoTop != -1) PaintPicture(535, 27, 284);
    PaintPicture(SettingsBas().Maximized == -1 ? 335 : 336, 5, 8);
    const SIZE about = PaintPicture(628, 8, s.FormH - 160 - 5);
    PlaceButn(0, 8, s.FormH - 165, about.cx > 0 ? about.cx : 61, about.cy > 0 ? about.cy : 160);
}

void DrawMarkColorSwatch() {
    ImageButton* b = Butn(13);
    if (!b) return;
    const ColorBasState& c = ColorBas();
    const int id = (c.CurMarkColor >= 1 && c.CurMarkColor < int(c.MarkColors.size())) ? c.CurMarkColor : 2;
    const HBRUSH brush = CreateSolidBrush(c.MarkColors[id]);
    const RECT swatch{b->Left() + 2, b->Top() + 16, b->Left() + 2 + 17, b->Top() + 16 + 5};
    FillRect(State().formDc, swatch, brush);
    DeleteObject(brush);
}

void DrawBottomBar() {
    MainFrmState& s = State();
    const int W = s.FormW;
    const int H = s.FormH;
    const int Y = H - s.BottomBarHeight;
    const SIZE left = PaintPicture(601, s.LeftBarWidth, Y);
    const int X0 = s.LeftBarWidth + left.cx;
    const SIZE right = LoadTmpPict(605);
    const int X1 = W - right.cx;
    PaintPicture(605, X1, Y);
    PlaceButn(12, X1 + 9, Y, 22, 21);
    PlaceButn(13, X1 + 39, Y, 21, 22);
    PlaceButn(15, X1 + 59, Y + 12, 9, 6);
    PlaceButn(14, X1 + 67, Y, 22, 20);
    PlaceButn(16, X1 + 97, Y, 22, 20);
    PlaceButn(17, X1 + 127, Y, 20, 20);
    DrawMarkColorSwatch();
    const int block = IsRelease1() ? 603 : 635;
    const SIZE blockSize = LoadTmpPict(block);
    const int X2 = X1 - blockSize.cx;
    PaintPicture(block, X2, Y);
    PlaceButn(18, X2 + 25, Y + 4, 14, 16);
    PlaceButn(19, X2 + 3, Y, 22, 21);
    int fillerEnd = X2;
    if (!IsRelease1()) {
        const SIZE readings = LoadTmpPict(636);
        fillerEnd = X2 - readings.cx;
        PaintPicture(636, fillerEnd, Y);
        PaintReadingButns(fillerEnd, Y);
    }
    TileAcross(602, Y, X0, fillerEnd);
}

// ---- Load, activation, unload ---------------------------------------------------

}  // namespace

void PlaceWindow() {
    MainFrmState& s = State();
    const SettingsBasState& set = SettingsBas();
    if (set.Maximized == -1) {
        const std::optional<QRect> work = ScreenWorkArea();
        const std::optional<QRect> screen = ScreenRect();
        s.maxPlace = MaxPlacement(work.value_or(QRect()), screen ? screen->size() : QSize(800, 600));
        // The size is known before the window takes it, so that its resize
        // event is not taken for one from outside.
        s.FormW = TwipsToPixels(s.maxPlace.width);
        s.FormH = TwipsToPixels(s.maxPlace.height);
        s.form->MoveTo(TwipsToPixels(s.maxPlace.left), TwipsToPixels(s.maxPlace.top), s.FormW, s.FormH);
    } else {
        s.FormW = set.NormalWidth;
        s.FormH = set.NormalHeight;
        s.form->MoveTo(TwipsToPixels(set.NormalLeft), TwipsToPixels(set.NormalTop), s.FormW, s.FormH);
    }
    s.form->FitFaceToSize();
}

namespace {

void InitMem() {
    MainFrmState& s = State();
    MemSurfaceState& m = MemSurface();
    const std::optional<QRect> screen = ScreenRect();
    const QSize size = screen ? screen->size() : QSize(s.FormW, s.FormH);
    m.MemDC = CreateCompatibleDC(s.formDc);
    s.MemBitmap = CreateCompatibleBitmap(m.MemDC, size.width(), size.height());
    s.MemOldBitmap = SelectObject(m.MemDC, s.MemBitmap);
    CreateTextFonts();
    s.MemOldFont = SelectObject(m.MemDC, ProgramFonts().FontText);
    SetBkMode(m.MemDC, TRANSPARENT);
    m.PenBlack = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m.PenBlue = CreatePen(PS_SOLID, 1, RGB(23, 119, 249));
    m.PenDotted = CreatePen(PS_DOT, 1, RGB(110, 76, 4));
    s.MemOldPen = SelectObject(m.MemDC, m.PenBlack);
}

void ReleaseMem() {
    MainFrmState& s = State();
    MemSurfaceState& m = MemSurface();
    if (s.MemOldFont) SelectObject(m.MemDC, s.MemOldFont);
    if (s.MemOldPen) SelectObject(m.MemDC, s.MemOldPen);
    DeleteFonts();
    if (s.MemOldBitmap) SelectObject(m.MemDC, s.MemOldBitmap);
    DeleteDC(m.MemDC);
    DeleteObject(s.MemBitmap);
    DeleteObject(m.PenBlack);
    DeleteObject(m.PenBlue);
    DeleteObject(m.PenDotted);
    m = MemSurfaceState();
    s.MemBitmap = 0;
    s.MemOldBitmap = s.MemOldFont = s.MemOldPen = 0;
}

QString Caption() {
    return MainBas().LocaleKind == 2 ? UiString(157) : MainBas().WindowTitle;
}

void InitButton() {
    MainFrmState& s = State();
    s.form->SetCaption(Caption());
    // Window buttons, then moved 4 right and 2 down to their final places.
    // Each is as tall as its picture (19): a taller one would reach below the
    // skin's button block, where a click on the bare left bar would quit.
    for (int i = 1; i <= 4; ++i) PlaceButn(i, 1 + 17 * (i - 1) + 4, 6 + 2, 17, 19);
    // Left-bar buttons, then moved 15 right and 32 down.
    const int places[7][4] = {{8, 218, 29, 29}, {14, 254, 29, 29}, {5, 1, 40, 32}, {5, 37, 39, 39},
                              {7, 176, 35, 37}, {11, 84, 31, 42}, {9, 133, 34, 37}};
    for (int i = 5; i <= 11; ++i) {
        const int* p = places[i - 5];
        PlaceButn(i, p[0] + 15, p[1] + 32, p[2], p[3]);
    }
    s.HotButn = -1;
    s.FrameZoneCount = 11;
    s.form->SetFormCursor(0);
    s.DragActive = false;
    s.form->Refresh();
    SetImgButnToolTips();
    s.ArrowDir = -1;
    s.UndoButn = 5;
    s.RedoButn = 6;
    Butn(s.UndoButn)->SetVisible(false);
    Butn(s.RedoButn)->SetVisible(false);
}


void FormActivate() {
    MainFrmState& s = State();
    if (!s.FirstActivate) return;
    s.FirstActivate = false;
    // A quit asked from outside during the start is on its way: no tips then.
    if (TipsBas().LoadTipsFlag == -1 && !QuitAskedFromOutside()) ShowTipsAtStart();
    DeleteExportFiles();
    WindowBas().FirstLoad = 0;
    MainBas().BusyFlag = 0;
    SetHourglass(false);
    // Note texts an earlier run kept in files: told over the window now up,
    // once the start has ended.
    QTimer::singleShot(0, s.form.get(), [] {
        if (!QuitCannotWait()) TellKeptNoteFiles();
    });
    platform::RunHook(platform::Hooks().whenIdle);
}

void FormMouseMove(int buttons, int shift, int x, int y) {
    // Nothing moves while an operation lets messages through, the toolbar's
    // hover look and a held drag included.
    if (MainBas().BusyFlag == -1) return;
    if (FormMouseMoveDrags(buttons, shift, x, y)) return;
    DropHoverLook();
    FormMouseMoveHover(x, y);
}

void StopTimers() {
    MainFrmState& s = State();
    s.CheckTimer.SetEnabled(false);
    s.CheckCommentTimer.SetEnabled(false);
}

void FormUnload() {
    MainFrmState& s = State();
    // Every road out of the program (exit button, Esc, the window manager's
    // close, the end of the session, the application quitting) writes the
    // settings and closes the databases.
    if (!ExitProgramRan()) ExitProgram();
    StopTimers();
    StopPlayer();
    UnhookWindow(s.form.get());
    s.ScrollTimer.SetEnabled(false);
    s.ArrowTimer.SetEnabled(false);
    // A click on a button may be what unloads the window: its control goes
    // once that event has been handled.
    for (auto& button : s.ImgButn) {
        button->SetVisible(false);
        button.release()->deleteLater();
    }
    s.ImgButn.clear();
    ParaghMaint::ReleaseButtons();
    ReleasePictMenu();
    ReleaseMem();
    s.TmpPict.Clear();
    s.form->SetFormCursor(0);
    s.HotButn = -1;
    // An unloaded window is gone; the next Show makes a new one. The host is
    // still finishing this unload, so it goes once control returns.
    DeleteDC(s.formDc);
    s.formDc = 0;
    s.form.release()->deleteLater();
    // The program ends with its main window.
    QCoreApplication::quit();
}

void FormLoad() {
    MainFrmState& s = State();
    SetHourglass(true);
    MainBas().BusyFlag = -1;
    WindowBas().FirstLoad = -1;
    s.BottomBarHeight = 25;
    LoadSettings();
    s.FirstActivate = true;
    PlaceWindow();
    s.LeftBarWidth = 75;
    s.LastButn = IsRelease1() ? kLastButnRelease1 : kLastButnRelease2;
    CreateImgButns();
    ParaghMaint::CreateButtons(s.form.get());
    ConnectInputTimers();
    DrawForm();
    InitMem();
    ArrangeWindowSize();
    RunStartHook("drawing");
    FirstDrawThisForm();
    InitButton();
    HookBas().MainHwnd = s.form.get();
    HookWindow(s.form.get());
}

}  // namespace

// ---- Public procedures ----------------------------------------------------------

void Show() {
    MainFrmState& s = State();
    if (!s.form) {
        s.form = std::make_unique<SkinForm>();
        s.form->setObjectName("MainFrm");  // how test actions find the window
        s.formDc = DcFromImage(&s.form->BackImage());
        s.form->onLoad = FormLoad;
        s.form->onActivate = FormActivate;
        s.form->onKeyDown = FormKeyDown;
        s.form->onKeyPress = FormKeyPress;
        s.form->onDblClick = FormDblClick;
        s.form->onMouseMove = FormMouseMove;
        s.form->onMouseDown = FormMouseDown;
        s.form->onMouseUp = FormMouseUp;
        s.form->onResize = FormResize;
        s.ArrowTimer.onTick = ArrowTimerTick;
        // Leaving the window drops the hover marks too: a highlight must not stay
        // behind where the pointer no longer is.
        s.form->onMouseLeave = PassedMouseMove;
        s.form->onUnload = FormUnload;
        // The window manager's close is the user's quit: it gives way to a
        // note the editor keeps; the application's quit from outside does not.
        s.form->onQueryUnload = QuitMayGoOn;
    }
    s.form->Show();
    s.form->BringToFront();
    // A window manager may withhold focus from a new window: the first
    // activation's work (which ends the start-up's busy span) must not wait
    // for an activation that never comes. It runs once, whichever is first.
    if (s.FirstActivate) QTimer::singleShot(0, s.form.get(), [] {
        if (IsLoaded()) FormActivate();
    });
}

void Unload() {
    MainFrmState& s = State();
    if (s.form) s.form->Unload();
}

bool IsLoaded() {
    const MainFrmState& s = State();
    return s.form && s.form->IsLoaded();
}

QWidget* Widget() { return IsLoaded() ? State().form.get() : nullptr; }

void DrawFormBorder() {
    MainFrmState& s = State();
    const int W = s.FormW;
    const int H = s.FormH;
    const SIZE topLeft = PaintPicture(330, 0, 0);
    const SIZE topRight = LoadTmpPict(346);
    PaintPicture(346, W - topRight.cx, 0);
    const SIZE bottomRight = LoadTmpPict(338);
    PaintPicture(338, W - bottomRight.cx, H - bottomRight.cy);
    const SIZE bottomLeft = LoadTmpPict(324);
    PaintPicture(324, 0, H - bottomLeft.cy);
    TileDown(331, 0, topLeft.cy, H - bottomLeft.cy);
    TileAcross(332, 0, topLeft.cx, W - topRight.cx);
    const SIZE rightEdge = LoadTmpPict(333);
    TileDown(333, W - rightEdge.cx, topRight.cy, H - bottomRight.cy);
    const SIZE bottomEdge = LoadTmpPict(334);
    TileAcross(334, H - bottomEdge.cy, bottomLeft.cx, W - bottomRight.cx);
}

void DrawForm() {
    if (!State().form) return;
    DrawFormBorder();
    DrawLeftBar();
    LayOutFrameZones();
    DrawBottomBar();
    State().form->Refresh();
}

void PassedMouseMove() {
    if (IsLoaded()) FormMouseMove(0, 0, 0, 0);
}

void ShowMarkColorButton(bool hot) {
    MainFrmState& s = State();
    ImageButton* b = Butn(13);
    if (!b) return;
    PaintPicture(hot ? 313 : 609, b->Left(), b->Top());
    DrawMarkColorSwatch();
    s.form->Refresh();
}

// ---- Pane arrangement ------------------------------------------------------------

namespace {

void EmptyRect(RECT& zone) {
    zone = RECT{};
    zone.right = zone.left - 1;
}

void SetPaneRect(WindowRec& r, qint32 left, qint32 top, qint32 width, qint32 height) {
    r.Left = left;
    r.Top = top;
    r.Width = width;
    r.Height = height;
}

qint32 RightOf(const WindowRec& r) { return r.Left + r.Width; }
qint32 BottomOf(const WindowRec& r) { return r.Top + r.Height; }

// A share of `usable` pixels, kept `margin` pixels from either end (the lower
// bound tested first).
qint32 Share(qint32 usable, double rate, qint32 margin) {
    qint32 size = qint32(std::nearbyint(usable * rate));  // halves to even
    if (size < margin) size = margin;
    else if (size > usable - margin) size = usable - margin;
    return size;
}

bool OutlineFits(const WindowRec& first) {
    const bool bibleKind = first.Nature == "BIBLE" || first.Nature == "PINYIN" || first.Nature == "ZHUYIN";
    const VersionBasState& v = VersionBas();
    const bool hasOutline = first.Version >= 1 && first.Version <= v.VersionCount &&
                            v.VersionTable[first.Version].HasOutline;
    return bibleKind && hasOutline;
}

}  // namespace

PaneArrangement ArrangePanes(int formW, int formH, int leftBarWidth, int bottomBarHeight) {
    WindowBasState& w = WindowBas();
    OutLineBasState& o = OutLineBas();
    const qint32 W = formW, H = formH, L = leftBarWidth, B = bottomBarHeight;
    const qint32 U = W - L - 7;
    const qint32 V = qint16(H - B - 9);
    PaneArrangement a;
    EmptyRect(a.zone9);
    EmptyRect(a.zone10);
    EmptyRect(a.zone11);
    o.OutLineVisible = 0;
    if (w.WinCount == 1) {
        WindowRec& p1 = PaneAt(1);
        if (OutlineFits(p1)) o.OutLineVisible = o.OutLineShown;
        if (o.OutLineVisible) {
            WindowRec& outline = w.WinRec[0];
            SetPaneRect(outline, L, 4, Share(U, o.OutLineRate, 20), H - B - 4);
            SetPaneRect(p1, RightOf(outline) + 5, outline.Top, 0, 0);
            p1.Width = W - 2 - p1.Left;
            p1.Height = H - B - p1.Top;
            a.zone9 = RECT{p1.Left - 8, 0, p1.Left + 4, H};
            a.splitters.push_back(RECT{RightOf(outline), outline.Top - 1, RightOf(outline) + 5, H - B});
        } else {
            SetPaneRect(p1, L, 4, W - 2 - L, H - B - 4);
        }
    } else if (w.WinCount >= 2 && w.WinCount <= 4) {
        WindowRec& p1 = PaneAt(1);
        WindowRec& p2 = PaneAt(2);
        const qint32 left = Share(U, SettingsBas().WinRate1, 20);
        if (w.WinCount == 2) {
            SetPaneRect(p1, L, 4, left, H - B - 4);
            SetPaneRect(p2, RightOf(p1) + 5, p1.Top, 0, 0);
            p2.Width = W - 2 - p2.Left;
            p2.Height = H - B - p2.Top;
            a.zone9 = RECT{p2.Left - 8, 0, p2.Left + 4, H};
            a.splitters.push_back(RECT{RightOf(p1), p1.Top - 1, RightOf(p1) + 5, H - B});
        } else {
            WindowRec& p3 = PaneAt(3);
            const qint32 top = Share(V, SettingsBas().WinRate2, 40);
            SetPaneRect(p1, L, 4, left, top);
            SetPaneRect(p2, RightOf(p1) + 5, p1.Top, 0, p1.Height);
            p2.Width = W - 2 - p2.Left;
            SetPaneRect(p3, p1.Left, BottomOf(p1) + 5, 0, 0);
            a.zone10 = RECT{p1.Left, BottomOf(p1) - 5, RightOf(p1), BottomOf(p1) + 10};
            a.splitters.push_back(RECT{p1.Left, BottomOf(p1), W - 2, BottomOf(p1) + 5});
            if (w.WinCount == 3) {
                p3.Width = W - 2 - p3.Left;
                p3.Height = H - B - p3.Top;
                a.zone9 = RECT{p2.Left - 8, 0, p2.Left + 4, p3.Top};
                a.zone11 = RECT{p2.Left, BottomOf(p2), RightOf(p2), BottomOf(p2) + 5};
                a.splitters.insert(a.splitters.begin(), RECT{RightOf(p1), p1.Top - 1, RightOf(p1) + 5, p3.Top});
            } else {
                WindowRec& p4 = PaneAt(4);
                p3.Width = p1.Width;
                p3.Height = H - B - p3.Top;
                SetPaneRect(p4, p2.Left, p3.Top, p2.Width, p3.Height);
                a.zone9 = RECT{p2.Left - 8, 0, p2.Left + 4, H};
                a.zone11 = RECT{p2.Left, BottomOf(p2) - 5, RightOf(p2), BottomOf(p2) + 10};
                a.splitters.insert(a.splitters.begin(), RECT{RightOf(p1), p1.Top - 1, RightOf(p1) + 5, H - B});
            }
        }
    }
    w.FirstWin = o.OutLineVisible == -1 ? 0 : 1;
    if (w.ActiveWin < w.FirstWin || w.ActiveWin > w.WinCount) w.ActiveWin = w.FirstWin;
    return a;
}

void ArrangeWindowSize() {
    MainFrmState& s = State();
    const PaneArrangement a = ArrangePanes(s.FormW, s.FormH, s.LeftBarWidth, s.BottomBarHeight);
    s.FrameZones[9] = a.zone9;
    s.FrameZones[10] = a.zone10;
    s.FrameZones[11] = a.zone11;
    if (s.formDc) FillSplitters(a.splitters);
    // The outline pane's frame is laid out and drawn with the arrangement.
    if (OutLineBas().OutLineVisible == -1) InitOutLineWindow(0);
}

FrameInfo Frame() {
    const MainFrmState& s = State();
    FrameInfo f;
    f.maxPlace = s.maxPlace;
    f.formW = s.FormW;
    f.formH = s.FormH;
    f.lastButn = s.LastButn;
    f.firstActivate = s.FirstActivate;
    return f;
}

QRect ImgButnRect(int index) {
    ImageButton* b = Butn(index);
    return b ? QRect(b->Left(), b->Top(), b->Width(), b->Height()) : QRect();
}

bool ImgButnVisible(int index) {
    ImageButton* b = Butn(index);
    return b && b->Visible();
}

QString ImgButnToolTip(int index) {
    const MainFrmState& s = State();
    return (index >= 0 && index <= s.LastButn && index < int(s.toolTips.size())) ? s.toolTips[index] : QString();
}

RECT FrameZone(int zone) {
    const MainFrmState& s = State();
    return (zone >= 0 && zone < kFrameZoneSlots) ? s.FrameZones[zone] : RECT{};
}

}  // namespace MainFrm

// ---- State shared with the window's other modules ------------------------------------

namespace MainFrm {

MainFrmState& State() { return StateRef(); }

platform::ImageButton* Butn(int index) {
    MainFrmState& s = State();
    if (index < 0 || index >= int(s.ImgButn.size())) return nullptr;
    return s.ImgButn[size_t(index)].get();
}

HDC FormDc() { return State().formDc; }
skin::TmpPict& PanePict() { return State().TmpPict; }
int FormWidth() { return State().FormW; }
int FormHeight() { return State().FormH; }

void RefreshForm() {
    if (State().form) State().form->Refresh();
}

MemOnFace::MemOnFace(int left, int top, int width, int height) {
    const HDC mem = MemSurface().MemDC;
    if (!mem || !FormDc()) return;
    view_ = CreateBitmapOver(FormDc(), left, top, width, height);
    if (view_) previous_ = SelectObject(mem, view_);
}

MemOnFace::~MemOnFace() {
    if (!view_) return;
    const HDC mem = MemSurface().MemDC;
    SelectObject(mem, previous_);
    if (corner_.cx > 0 && corner_.cy > 0) {
        const HDC drawn = CreateCompatibleDC();
        SelectObject(drawn, view_);
        BitBlt(mem, 0, 0, corner_.cx, corner_.cy, drawn, 0, 0, SRCCOPY);
        DeleteDC(drawn);
    }
    DeleteObject(view_);
}

// ---- The reading buttons (release "2.0") -------------------------------------------

namespace {

void RepaintReadingButn(int index, int picture) {
    MainFrmState& s = State();
    ImageButton* b = Butn(index);
    if (!b || IsRelease1()) return;
    PaintPicture(picture, b->Left(), b->Top());
    b->SetPicture(QImage());
    if (s.HotButn == index) s.HotButn = -1;
    RefreshForm();
}

}  // namespace

void SetPlayPauseButn() { RepaintReadingButn(20, SoundBas().Playing == -1 ? 641 : 640); }
void SetLoopNotLoopButn() { RepaintReadingButn(21, SoundBas().LoopPlayFlag == -1 ? 643 : 642); }

}  // namespace MainFrm
