// The search window's face: the skin picture, the buttons, the version radios,
// the scope ticks and the range row, each item's hit rectangle, and the hover
// look with its pointer. After the first painting only the item that changes
// is repainted.
#include "search/FindFrmState.h"

#include "mainwindow/MainFrm.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>

using namespace platform;

namespace FindFrm {
namespace {

constexpr COLORREF kNormalText = RGB(8, 32, 52);
constexpr COLORREF kHoverText = RGB(58, 107, 149);
constexpr COLORREF kBoxGround = RGB(255, 255, 255);

// Versions 1 to 3 stand in the column at x 25 and the rest in the one at x 180. All layout values
// here are client pixels of the fixed-size window.
constexpr int kVersionColumn1 = 25;
constexpr int kVersionColumn2 = 180;
constexpr int kVersionTop = 145;
constexpr int kRadioSize = 12;
constexpr int kTickSize = 14;
constexpr int kScopeLeft = 25;
constexpr int kScopeTop = 237;
// The longest scope column has five rows: its last tick starts at 237 + 4 * 21 = 321 and ends at
// 335, just above the range row at 347. A larger step or a sixth row would run into that row.
constexpr int kScopeStep = 21;
constexpr int kRangeY = 347;
constexpr int kRangeBoxWidth = 90;
constexpr int kRangeBoxHeight = 20;

// Captions of scope items 1..13.
constexpr int kScopeCaption[kSelFindCount + 1] = {0, 43, 41, 42, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85};

int Int(double value) { return skin::RoundHalfEven(value); }

// Selects a font into the window's DC for the scope of a drawing and selects
// the one before it again afterwards.
class FontScope {
public:
    explicit FontScope(HFONT font) : old_(SelectObject(FrmDc(), font)) {}
    // The font goes back into whatever DC the window has at this moment, so the window must stay
    // open while a scope lives. A null old font means the selection failed and there is nothing to
    // put back.
    ~FontScope() {
        if (old_) SelectObject(FrmDc(), old_);
    }
    // A copy would select the old font a second time when it ended, so copying is ruled out.
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HGDIOBJ old_;
};

// The result depends on the font selected at the time, so callers need a live FontScope with the
// font they will draw in.
SIZE Measure(const QString& text) { return GetTextExtentPoint32(FrmDc(), text); }

void DrawText(const QString& text, int x, int y, COLORREF color) {
    const HDC dc = FrmDc();
    SetBkMode(dc, TRANSPARENT);
    const COLORREF old = SetTextColor(dc, color);
    TextOut(dc, x, y, text);
    SetTextColor(dc, old);
}

// A caption on the face, drawn over what the face picture holds there: a
// caption painted again (each hover change, a version chosen, a history entry
// taken) then looks as it did the first time instead of over itself. A
// glyph's ink may reach one pixel past the extent on either side and above it.
void DrawCaption(const QString& text, int x, int y, COLORREF color) {
    FindFrmState& s = State();
    const int face = skin::ToolFrameOf(skin::ToolWindow::FindFrm, kWidth, kHeight).backgroundPicture;
    const SIZE extent = Measure(text);
    // The face picture and the window share coordinates, so source and target corner are the same.
    // A caption at (44, 145) measuring 60 by 13 restores 62 by 14 pixels from (43, 144). If the
    // picture does not load, the caption is still drawn, over what is there.
    if (s.TmpPict.Load(face)) BitBlt(FrmDc(), x - 1, y - 1, extent.cx + 2, extent.cy + 1, s.TmpPict.Dc(), x - 1, y - 1, SRCCOPY);
    DrawText(text, x, y, color);
}

// Ticks, radios, buttons and captions all go through the one TmpPict, which is why DrawCaption
// loads the face each time instead of counting on what an earlier call left in it.
void CopyPicture(int x, int y, int number) { skin::CopyPicture(FrmDc(), x, y, State().TmpPict, number); }

void FillBox(const RECT& box, COLORREF color) {
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(FrmDc(), box, brush);
    DeleteObject(brush);
}

QString VersionCaption(int version) { return VersionBas().VersionTable[version].ShortName; }

bool Inside(const RECT& r, int x, int y) { return skin::InsideButton(r, x, y); }
// The edges themselves do not count, so an item whose rectangle is still all zero contains no
// point and cannot be hit before it is laid out.
bool Inside(const TickItem& item, int x, int y) {
    return item.Left < x && x < item.Right && item.Top < y && y < item.Bottom;
}

// ---- Range row -------------------------------------------------------------------------

// The box's content without a refresh.
void PaintRangeBox(int which) {
    FindFrmState& s = State();
    const FindBasState& f = FindBas();
    const RECT box = which == 1 ? s.face.FromBox : s.face.ToBox;
    // The fill comes before the test for an empty text, so a range that was given up leaves a
    // blank box, and the colour RangeBox puts on a box during a pick disappears too.
    FillBox(box, kBoxGround);
    const QString text = which == 1 ? RangeBoxText(f.FromBook, f.FromChapter) : RangeBoxText(f.ToBook, f.ToChapter);
    if (text.isEmpty()) return;
    // This nests inside the menu font scope when DrawVolumeZone calls it; the menu font is
    // selected again on return.
    FontScope font(ProgramFonts().FontText);
    const SIZE extent = Measure(text);
    DrawText(text, Int(box.left + (box.right - box.left - extent.cx) / 2.0),
             Int(box.top + (box.bottom - box.top - extent.cy) / 2.0), kNormalText);
}

// A label at (x, kRangeY) and the box after it; returns the box.
RECT DrawRangeLabelAndBox(int labelCode, int x) {
    const QString label = UiString(labelCode);
    const SIZE extent = Measure(label);
    DrawCaption(label, x, kRangeY, kNormalText);
    RECT box;
    box.left = x + extent.cx;
    box.right = box.left + kRangeBoxWidth;
    // The box is centred on the label's height, not the other way round: a label 16 high gives (16
    // - 20) / 2 + 347, so the box runs from 345 to 365.
    box.top = Int((extent.cy - kRangeBoxHeight) / 2.0 + kRangeY);
    box.bottom = box.top + kRangeBoxHeight;
    FillBox(box, kBoxGround);
    // The frame lies one pixel outside the box, so PaintRangeBox can refill the box later without
    // drawing the frame again.
    skin::FrameRect(FrmDc(), RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1}, kNormalText);
    return box;
}

}  // namespace

// The flag is the program's, not this window's: while it is -1 the mouse and key handlers here
// return at once. Code that sets it must clear it on every path, or the window stops answering.
bool Busy() { return MainBas().BusyFlag == -1; }

void RefreshWindow() {
    if (Frm()) Frm()->Refresh();
}

// ---- Buttons -----------------------------------------------------------------------------

void ShowImgButn(int button, int state) {
    FindFrmState& s = State();
    // A number outside the buttons paints nothing, but the window is still refreshed below.
    if (button >= 1 && button <= kButnSum) {
        const RECT& r = s.face.FindButtons[button];
        if (button == kCloseButn) {
            skin::ShowImageButton(FrmDc(), s.TmpPict, r, skin::kCloseButton, skin::kCloseButtonHot, state);
        } else if (button == kFindButn) {
            skin::ShowTextButton(FrmDc(), s.TmpPict, r, skin::kTextButton74, state, UiString(73),
                                 ProgramFonts().FontText, true);
        } else {
            // The operator labels stand one pixel higher than the find button's.
            skin::ShowTextButton(FrmDc(), s.TmpPict, r, skin::kTextButton35, state, OperatorTag(button).mid(1).chopped(1),
                                 ProgramFonts().FontText, false);
        }
    }
    RefreshWindow();
}

// ---- Versions ---------------------------------------------------------------------------

void PaintVersionRadio(int version) {
    FindFrmState& s = State();
    // The items are empty until DrawVersion1 has run and entry 0 is unused, so both ends need the
    // check.
    if (version < 1 || version >= int(s.face.VersionItems.size())) return;
    const TickItem& item = s.face.VersionItems[version];
    CopyPicture(item.PictX, item.PictY, VersionBas().VersionTable[version].FindChecked == -1 ? kRadioOn : kRadioOff);
}

void DrawVersion1() {
    FindFrmState& s = State();
    const VersionBasState& v = VersionBas();
    FontScope font(ProgramFonts().FontMenu);
    // The list is rebuilt at each call, with one extra entry so that version numbers serve as
    // indexes directly.
    s.face.VersionItems.assign(size_t(v.VersionCount) + 1, TickItem());
    for (int i = 1; i <= v.VersionCount; ++i) {
        TickItem& item = s.face.VersionItems[i];
        const int x = i <= 3 ? kVersionColumn1 : kVersionColumn2;
        // Each row hangs below the one before, so the items must be filled in ascending order.
        // With captions 14 high, row one has its radio at 145 and its caption from 144 to 158,
        // which puts the next radio at 163.
        const int y = (i == 1 || i == 4) ? kVersionTop : s.face.VersionItems[i - 1].Bottom + 5;
        item.Ticked = v.VersionTable[i].FindChecked;
        item.PictX = x;
        item.PictY = y;
        PaintVersionRadio(i);
        const QString caption = VersionCaption(i);
        const SIZE extent = Measure(caption);
        item.CaptionX = x + kRadioSize + 7;
        item.CaptionY = Int((kRadioSize - extent.cy) / 2.0 + y);
        DrawCaption(caption, item.CaptionX, item.CaptionY, kNormalText);
        item.Left = x;
        item.Top = item.CaptionY;
        item.Right = item.CaptionX + extent.cx;
        item.Bottom = item.CaptionY + std::max<int>(kRadioSize, extent.cy);
    }
}

void ShowVersionItem(int version, bool hot) {
    FindFrmState& s = State();
    if (version < 1 || version >= int(s.face.VersionItems.size())) return;
    const TickItem& item = s.face.VersionItems[version];
    {
        FontScope font(ProgramFonts().FontMenu);
        DrawCaption(VersionCaption(version), item.CaptionX, item.CaptionY, hot ? kHoverText : kNormalText);
    }
    RefreshWindow();
}

// ---- Scope -------------------------------------------------------------------------------

void ShowSelFindTick(int k) {
    // The chooser may change the scope while this window is closed; there is then no DC to paint
    // on, and the call does nothing.
    if (!Frm() || k < 1 || k > kSelFindCount) return;
    const TickItem& item = FindBas().SelFind[k];
    CopyPicture(item.PictX, item.PictY, item.Ticked == -1 ? kTickOn : kTickOff);
}

void DrawVolumeZone() {
    FindFrmState& s = State();
    FindBasState& f = FindBas();
    FontScope font(ProgramFonts().FontMenu);
    // The captions of items 1, 6 and 10 stand for the widths of their columns; a longer caption
    // elsewhere in a column is not taken into account.
    const int w1 = Measure(UiString(43)).cx, w2 = Measure(UiString(78)).cx, w3 = Measure(UiString(82)).cx;
    // The three columns share 300 pixels; 63 is three times the 21 from a tick to its caption.
    // Widths 70, 60 and 51 leave 56, so each gap is 28, the columns start at 25, 144 and 253, and
    // the last caption ends at 325.
    const int gap = Int((300 - (w1 + w2 + w3 + 63)) / 2.0);
    const int column[4] = {0, kScopeLeft, kScopeLeft + 21 + w1 + gap, kScopeLeft + 21 + w1 + gap + 21 + w2 + gap};
    for (int k = 1; k <= kSelFindCount; ++k) {
        const int col = k <= 3 ? 1 : (k <= 8 ? 2 : 3);
        // The first item of the column gives the row: item 10 is in column 3, which starts at 9,
        // so it stands in row 1 at y 258. Columns 2 and 3 match the Old and New Testament groups
        // of ToggleSelFind.
        const int first = col == 1 ? 1 : (col == 2 ? 4 : 9);
        // The geometry is stored beside the ticks in FindBas, where HitTest and ShowSelFindTick
        // read it. PictX and PictY must be set before the tick is painted.
        TickItem& item = f.SelFind[k];
        item.PictX = column[col];
        item.PictY = kScopeTop + (k - first) * kScopeStep;
        ShowSelFindTick(k);
        const QString caption = UiString(kScopeCaption[k]);
        const SIZE extent = Measure(caption);
        item.CaptionX = item.PictX + 21;
        item.CaptionY = Int((kTickSize - extent.cy) / 2.0 + item.PictY);
        DrawCaption(caption, item.CaptionX, item.CaptionY, kNormalText);
        item.Left = item.PictX;
        item.Top = item.CaptionY;
        item.Right = item.CaptionX + extent.cx;
        item.Bottom = item.CaptionY + kTickSize;
    }
    s.face.FromBox = DrawRangeLabelAndBox(74, kScopeLeft);
    s.face.ToBox = DrawRangeLabelAndBox(75, s.face.FromBox.right + 10);
    // Both boxes have just been filled white, so only an end with a book and a chapter needs
    // painting.
    if (f.FromBook > 0 && f.FromChapter > 0) PaintRangeBox(1);
    if (f.ToBook > 0 && f.ToChapter > 0) PaintRangeBox(2);
}

void ShowSelFind(int k, bool hot) {
    if (k < 1 || k > kSelFindCount) return;
    const TickItem& item = FindBas().SelFind[k];
    {
        FontScope font(ProgramFonts().FontMenu);
        DrawCaption(UiString(kScopeCaption[k]), item.CaptionX, item.CaptionY, hot ? kHoverText : kNormalText);
    }
    RefreshWindow();
}

void ShowFromTo(int which) {
    LogStep(QString("FindFrm.ShowFromTo %1").arg(which));
    // FormUnload clears the open flag while the form still exists, so the flag is tested as well
    // as the form: a pick that ends during the unload paints nothing.
    if (!Frm() || !IsLoaded()) return;
    if (which == 1 || which == 2) PaintRangeBox(which);
    RefreshWindow();
}

// ---- Match case -----------------------------------------------------------------------------

void PaintMatchCaseTick() {
    const TickItem& item = State().face.MatchCaseItem;
    CopyPicture(item.PictX, item.PictY, FindBas().MatchCaseFlag == -1 ? kTickOn : kTickOff);
}

// ---- The whole face ---------------------------------------------------------------------------

void DrawForm() {
    FindFrmState& s = State();
    // The frame is drawn first because everything else is painted over it; it also yields the
    // close button and the drag strip, which have no fixed coordinates here.
    const skin::FrameRects frame =
        skin::DrawToolFrame(FrmDc(), s.TmpPict, skin::ToolFrameOf(skin::ToolWindow::FindFrm, kWidth, kHeight));
    s.face.FindButtons[kCloseButn] = frame.closeButton;
    s.face.TitleDragRect = frame.dragArea;
    if (s.Combo1) s.Combo1->Move(22, 90, 303, 24);
    const int findLeft = Int((kWidth - 74) / 2.0);
    s.face.FindButtons[kFindButn] = RECT{findLeft, 384, findLeft + 74, 404};
    s.face.FindButtons[kAndButn] = RECT{80, 67, 115, 87};
    s.face.FindButtons[kOrButn] = RECT{117, 67, 152, 87};
    s.face.FindButtons[kNotButn] = RECT{154, 67, 189, 87};
    // The loop relies on the numbers from the find button to the NOT button being consecutive.
    for (int b = kFindButn; b <= kNotButn; ++b) ShowImgButn(b, skin::kButtonNormal);
    TickItem& matchCase = s.face.MatchCaseItem;
    matchCase.PictX = 228 - kTickSize;
    matchCase.PictY = 68 + 2;
    matchCase.Left = matchCase.PictX;
    matchCase.Top = 68;
    // The hit area runs from the tick at x 214 to 334, so a click well to the right of the tick
    // toggles it too.
    matchCase.Right = 334;
    matchCase.Bottom = 88;
    PaintMatchCaseTick();
    DrawVersion1();
    DrawVolumeZone();
}

// ---- Hover ------------------------------------------------------------------------------------

namespace {

struct Candidates {
    int button = 0;
    int scope = 0;
    int version = 0;
    bool hand = false;
};

// Tests run in a fixed order and the first hit mostly decides. The match-case item and the range
// boxes only ask for the hand pointer, as they have no hover look.
Candidates HitTest(int x, int y) {
    const Face& face = State().face;
    Candidates c;
    if (Inside(face.MatchCaseItem, x, y)) {
        c.hand = true;
        return c;
    }
    c.button = skin::HitButton(face.FindButtons, kButnSum, x, y);
    if (c.button != 0) {
        c.hand = true;
        return c;
    }
    for (int i = 1; i < int(face.VersionItems.size()); ++i) {
        if (!Inside(face.VersionItems[i], x, y)) continue;
        if (VersionBas().VersionTable[i].FindChecked != -1) {
            c.version = i;
            c.hand = true;
        }
        // The chosen version gives neither hover nor hand, and the search through the versions
        // stops at it all the same.
        break;
    }
    for (int k = 1; k <= kSelFindCount; ++k) {
        if (Inside(FindBas().SelFind[k], x, y)) {
            c.scope = k;
            c.hand = true;
            return c;
        }
    }
    if (Inside(face.FromBox, x, y) || Inside(face.ToBox, x, y)) c.hand = true;
    return c;
}

// Brings one hover kind up to date: the old item normal, the new one hovered.
template <typename Paint>
void TrackHover(int& hovered, int candidate, Paint paint) {
    // Moving within one item repaints nothing. From AND to OR, button 3 is painted normal, the
    // hover becomes 4, and button 4 is painted hot.
    if (candidate == hovered) return;
    if (hovered != 0) paint(hovered, false);
    hovered = candidate;
    if (candidate != 0) paint(candidate, true);
}

void PaintButtonHover(int button, bool hot) { ShowImgButn(button, hot ? skin::kButtonHover : skin::kButtonNormal); }

}  // namespace

void FormMouseMove(int, int, int x, int y) {
    FindFrmState& s = State();
    if (Busy() || !Frm()) return;
    MainFrm::PassedMouseMove();
    Candidates c;
    const bool outside = x < 0 || x > kWidth || y < 0 || y > kHeight;
    // Outside the window the candidates stay zero, which returns each hovered item to normal.
    // FormMouseUp acts on these hover fields for buttons, scope and versions, so they decide what
    // a click does.
    if (!outside) c = HitTest(x, y);
    TrackHover(s.face.CurButn, c.button, PaintButtonHover);
    TrackHover(s.face.CurSelFind, c.scope, ShowSelFind);
    TrackHover(s.face.CurVersionItem, c.version, ShowVersionItem);
    Frm()->SetFormCursor(c.hand ? kHandCursor : 0);
}

void FormMouseDown(int, int, int x, int y) {
    FindFrmState& s = State();
    if (Busy() || !Frm()) return;
    if (Inside(s.face.TitleDragRect, x, y)) {
        Shell().DragByTitle();
        return;
    }
    // Only the pressed look is shown here; the action waits for FormMouseUp. The close button gets
    // no pressed look.
    if (s.face.CurButn >= kFindButn && s.face.CurButn <= kNotButn) {
        MainBas().BusyFlag = -1;
        ShowImgButn(s.face.CurButn, skin::kButtonPressed);
        MainBas().BusyFlag = 0;
    }
}

// ---- Texts ------------------------------------------------------------------------------------

QString RangeBoxText(int book, int chapter) {
    // The range check also guards the index into the name table; the empty text makes
    // PaintRangeBox leave the box blank.
    if (book < 1 || book > 66 || chapter < 1) return QString();
    return BibleBas().VolGbSimName[book] + QString::number(chapter);
}

// OperatorMayFollow tests for these same three spellings, so a changed tag must be changed there
// too.
QString OperatorTag(int button) {
    switch (button) {
        case kAndButn: return QStringLiteral("<AND>");
        case kOrButn: return QStringLiteral("<OR>");
        case kNotButn: return QStringLiteral("<NOT>");
        default: return QString();
    }
}

}  // namespace FindFrm
