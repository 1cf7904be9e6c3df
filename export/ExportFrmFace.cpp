// The export window's face: the skin frame, the range group with its captions,
// labels, lists and arrows, the content group with its radios, ticks and
// brackets, the text buttons, and the rectangles the mouse handlers test.
#include "export/ExportFrmState.h"

#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/TextTables.h"

using namespace platform;

namespace ExportFrm {
namespace {

constexpr COLORREF kEtchDark = RGB(20, 20, 20);
constexpr COLORREF kEtchLight = RGB(255, 255, 255);
constexpr COLORREF kBracket = RGB(85, 85, 85);
constexpr int kArrowLeft = 557, kArrowRight = 558, kArrowLeftHot = 559, kArrowRightHot = 560;
constexpr int kRadioOff = 579, kRadioOn = 580, kTickOff = 589, kTickOn = 590;
constexpr int kButnW = 52, kButnH = 20;
// Label pictures of options 1..8.
constexpr int kOptionLabel[kExportOptionCount + 1] = {0, 573, 577, 578, 574, 575, 576, 587, 588};
// UI texts of the add, export and clear buttons.
constexpr int kButnText[5] = {0, 0, 126, 11, 161};

// Halves go to the even neighbour, so the upper frame's top edge, 35 + 23 / 2.0 = 46.5, lands on
// 46, while 47.5 would land on 48.
int Int(double value) { return skin::RoundHalfEven(value); }

// Copies a picture whole to (x, y) and gives its size.
SIZE Put(int number, int x, int y) {
    ExportFrmState& s = State();
    skin::CopyPicture(FrmDc(), x, y, s.TmpPict, number);
    // TmpPict is shared by all the drawing here, so the size has to be read before the next
    // picture replaces this one.
    return SIZE{s.TmpPict.Width(), s.TmpPict.Height()};
}

// The top arrives unrounded and is rounded once here, so callers can go on reckoning with half
// pixels.
void PlaceList(ComboBox* list, int left, double top, int width) {
    if (list) list->Move(left, Int(top), width, kListHeight);
}

void SetArrow(int arrow, int x, int y) {
    ArrowItem& a = State().face.ArrowItems[arrow];
    a.PictX = x;
    a.PictY = y;
    a.HitRect = arrow % 2 == 1 ? RECT{x - 5, y - 3, x + 6, y + 14} : RECT{x, y - 3, x + 11, y + 14};
    Put(arrow % 2 == 1 ? kArrowLeft : kArrowRight, x, y);
}

// A group frame etched into the face, its caption in the gap of the top edge
// from gapLeft to gapRight.
void EtchedFrame(int gapLeft, int gapRight, int top, int bottom) {
    const HDC dc = FrmDc();
    constexpr int right = kFormW - 10;
    // The dark line and the light lines one pixel beside it give the engraved look. Both stop at
    // the gap, so the caption picture is not crossed.
    skin::DrawPolyline(dc, kEtchDark, {{gapLeft, top}, {10, top}, {10, bottom}, {right, bottom}, {right, top}, {gapRight, top}});
    skin::DrawPolyline(dc, kEtchLight, {{gapLeft, top + 1}, {11, top + 1}, {11, bottom - 1}});
    skin::DrawPolyline(dc, kEtchLight, {{11, bottom + 1}, {right + 1, bottom + 1}, {right + 1, top + 1}, {gapRight, top + 1}});
}

// A bracket from the right edge a of a group label on its middle line m.
void Bracket(int a, int m) {
    const HDC dc = FrmDc();
    // The arms end at a + 16, where DrawSelectContent places the marks of the options that the
    // bracket joins. A change of width here must be made there too.
    skin::DrawPolyline(dc, kBracket, {{a, m}, {a + 8, m}});
    skin::DrawPolyline(dc, kBracket, {{a + 8, m + 12}, {a + 8, m - 12}});
    skin::DrawPolyline(dc, kBracket, {{a + 8, m - 12}, {a + 16, m - 12}});
    skin::DrawPolyline(dc, kBracket, {{a + 8, m + 12}, {a + 16, m + 12}});
}

// Gives 0 for a version past the end of the table. No option has that number, so no radio is then
// drawn as on.
int KindOfShownVersion() {
    const ExportBasState& e = ExportBas();
    const size_t version = size_t(std::max(0, e.ExportVolume.Version));
    return version < e.ExportTypes.size() ? e.ExportTypes[version] : 0;
}

// A tick carries its own state in Ticked, while a radio is on only when it equals the version's
// one stored kind, so two radios can never be drawn on together.
int MarkPicture(int option) {
    const TickItem& item = State().face.OptionItems[size_t(option)];
    if (option >= OptionTitles) return item.Ticked == -1 ? kTickOn : kTickOff;
    return option == KindOfShownVersion() ? kRadioOn : kRadioOff;
}

// One option: its radio or tick at (markX, markY), its label at (labelX,
// labelY); the hit rectangle runs from the mark's left over the label.
int DrawOption(int option, int markX, int markY, int labelX, int labelY) {
    // The mark's place is kept so that ShowSelContentTick can repaint the mark alone. The hit
    // rectangle takes its height from the label, not from the mark, and the right edge returned
    // lets the caller place what follows.
    TickItem& item = State().face.OptionItems[size_t(option)];
    item.PictX = markX;
    item.PictY = markY;
    Put(MarkPicture(option), markX, markY);
    const SIZE label = Put(kOptionLabel[option], labelX, labelY);
    item.Left = markX;
    item.Top = labelY;
    item.Right = labelX + label.cx;
    item.Bottom = labelY + label.cy;
    return item.Right;
}

bool Offered(int option) { return State().face.OptionItems[size_t(option)].Offered != 0; }

// Lays the window out from top to bottom, each row measured from the one above, so moving one row
// shifts all that follow. The left and right edges of the text buttons must already stand from
// ComputeFormSize, since two of the buttons are painted here.
void DrawSelectArea() {
    ExportFrmState& s = State();
    Face& f = s.face;
    const int captionX = Int((kFormW - 181) / 2.0);
    Put(567, captionX, 35);
    const int y1 = Int(35 + 23 / 2.0);
    int y = 35 + 23;
    Put(568, 18, y + 10);
    const int listLeft = 18 + 35 + 10;
    PlaceList(s.VersionList.get(), listLeft, y + 10 + (22 - kListHeight) / 2.0, kFormW - 20 - listLeft);
    // From here y is the bottom of the version row: 58 + 10 + 22 = 90, which puts the book label
    // at 100.
    y = y + 10 + 22;
    Put(569, 18, y + 10);
    const double bookTop = y + 10 + (20 - kListHeight) / 2.0;
    PlaceList(s.FromList[1].get(), listLeft, bookTop, 160);
    const int row1 = Int(bookTop + kListHeight + 3);
    SetArrow(1, listLeft, row1);
    SetArrow(2, listLeft + 6 + 3, row1);
    // The number row hangs from the hit rectangle of arrow 1, not from its picture, so SetArrow
    // must have run first. The label comes out 14 + 5 = 19 pixels below the arrow's top.
    const int labelY = f.ArrowItems[1].HitRect.bottom + 5;
    Put(585, 31, labelY);
    const double numberTop = labelY + (17 - kListHeight) / 2.0;
    constexpr int numberWidth = 78;
    PlaceList(s.FromList[2].get(), listLeft, numberTop, numberWidth);
    const int verseLabelX = listLeft + numberWidth + 3;
    Put(586, verseLabelX, labelY);
    const int fromVerseLeft = verseLabelX + 24 + 2;
    PlaceList(s.FromList[3].get(), fromVerseLeft, numberTop, numberWidth);
    const int toLabelX = fromVerseLeft + numberWidth + 2;
    Put(633, toLabelX, labelY);
    const int toVerseLeft = toLabelX + 24;
    PlaceList(s.ToList.get(), toVerseLeft, numberTop, numberWidth);
    const int row2 = Int(numberTop + kListHeight + 3);
    const int lefts[3] = {listLeft, fromVerseLeft, toVerseLeft};
    // Gives the pairs 3 and 4, 5 and 6, 7 and 8 to chapter, first verse and last verse. ArrowList
    // relies on this numbering to find the list of an arrow.
    for (int i = 0; i < 3; ++i) {
        SetArrow(3 + 2 * i, lefts[i], row2);
        SetArrow(4 + 2 * i, lefts[i] + 9, row2);
    }
    for (ComboBox* list : {s.FromList[1].get(), s.FromList[2].get(), s.FromList[3].get(), s.ToList.get()})
        if (list) list->SetVisible(true);
    // The bottom edge falls 16 pixels below the tops of the arrows, 2 below the end of their hit
    // rectangles.
    const int y2 = Int(numberTop + kListHeight + 12 + 2 + 5);
    EtchedFrame(captionX - 5, captionX + 181 + 5, y1, y2);

    const int contentCaptionX = Int((kFormW - 97) / 2.0);
    const int contentCaptionY = y2 + 9;
    Put(572, contentCaptionX, contentCaptionY);
    // The rectangle lies just inside the frame's lines: it starts at 12, next to the light line at
    // 11, and its width stops short of the dark line at kFormW - 10. Wiping it therefore leaves
    // the frame standing. Its bottom follows once y3 is known, and must be set before
    // DrawSelectContent reads it.
    f.ContentRect = RECT{12, contentCaptionY + 19 + 1, kFormW - 10, 0};
    const int y3 = Int(contentCaptionY + 19 / 2.0);
    EtchedFrame(contentCaptionX - 5, contentCaptionX + 97 + 5, y3, y3 + 80);
    f.ContentRect.bottom = y3 + 80;

    // Centres the buttons in the strip between the content frame and the window's lower edge. The
    // clear button gets its place as well, though it is not painted here.
    const int buttonTop = Int((y3 + 81) + (kFormH - (y3 + 81) - kButnH) / 2.0);
    for (int b : {kAddButn, kExportButn, kClearButn}) {
        f.ButnRects[b].top = buttonTop;
        f.ButnRects[b].bottom = buttonTop + kButnH;
    }
    ShowImgButn(kAddButn, skin::kButtonNormal);
    ShowImgButn(kExportButn, skin::kButtonNormal);
    DrawSelectContent(0);
    if (s.VersionList) s.VersionList->SetVisible(true);
    RefreshWindow();
}

}  // namespace

void ComputeFormSize() {
    ExportFrmState& s = State();
    // Call this once for a drawing context: a second call would put the program's own font into
    // OldFont and lose the one to be restored.
    s.OldFont = SelectObject(FrmDc(), ProgramFonts().FontText);
    SetBkMode(FrmDc(), TRANSPARENT);
    // Three buttons of 52 with two gaps of 10 take 176 pixels, centred. From left to right they
    // stand add, clear, export, which is not the order of their numbers.
    const int first = Int((kFormW - 3 * kButnW - 20) / 2.0);
    s.face.ButnRects[kAddButn].left = first;
    s.face.ButnRects[kClearButn].left = first + kButnW + 10;
    s.face.ButnRects[kExportButn].left = first + 2 * (kButnW + 10);
    for (int b : {kAddButn, kExportButn, kClearButn}) s.face.ButnRects[b].right = s.face.ButnRects[b].left + kButnW;
}

// The frame comes first because everything else is painted over it. The count goes back to 3,
// which leaves out button 4, the clear button.
void DrawForm() {
    ExportFrmState& s = State();
    const skin::FrameRects rects =
        skin::DrawToolFrame(FrmDc(), s.TmpPict, skin::ToolFrameOf(skin::ToolWindow::ExportFrm, kFormW, kFormH));
    s.face.ButnRects[kCloseButn] = rects.closeButton;
    s.face.DragRect = rects.dragArea;
    DrawSelectArea();
    s.face.ButnCount = 3;
}

// Pass -1 to redraw over an earlier content, so that the old marks are wiped first; 0 suits a
// freshly drawn frame. What is drawn follows the Offered flags of the face's own option row, not
// those of the stored table.
void DrawSelectContent(int clearFlag) {
    ExportFrmState& s = State();
    Face& f = s.face;
    const RECT& c = f.ContentRect;
    if (clearFlag == -1) skin::ClearFormBkg(FrmDc(), s.TmpPict, c.left, c.top, c.right - c.left, c.bottom - c.top);
    // Options not drawn now cannot be hit.
    for (int option = 1; option <= kExportOptionCount; ++option) {
        TickItem& item = f.OptionItems[size_t(option)];
        item.Left = item.Top = item.Right = item.Bottom = 0;
    }
    const int y0 = c.top;
    int y = y0 + 18;
    int x = 0;
    if (Offered(ContentByVerse) || Offered(ContentByParagraph)) {
        // With a finer choice on offer, the scripture label is only the heading of a bracket and
        // cannot be picked. Without one, the else branch makes it a radio of its own.
        f.OptionItems[ContentScripture].Offered = 0;
        const SIZE group = Put(kOptionLabel[ContentScripture], 20, y);
        const int a = 20 + group.cx;
        const int m = y + group.cy / 2;
        Bracket(a, m);
        const int armX = a + 16;
        int right2 = armX;
        if (Offered(ContentByVerse)) right2 = DrawOption(ContentByVerse, armX, m - 18, armX + 17, m - 18);
        // Stands in for the right edge of the paragraph label when that kind is not offered, so
        // the next column starts no further left than armX + 48 + 20.
        int right3 = armX + 17 + 31;
        if (Offered(ContentByParagraph)) {
            right3 = DrawOption(ContentByParagraph, armX, m + 6, armX + 17, m + 6);
            const int m3 = m + 6 + 16 / 2;
            Bracket(right3, m3);
            const int tickX = right3 + 16;
            DrawOption(OptionTitles, tickX, m3 - 18, tickX + 17, m3 - 12 - 18 / 2);
            DrawOption(OptionVerseNumbers, tickX, m3 + 6, tickX + 17, Int(m3 + 12 - 19 / 2.0));
            // The column after the ticks allows a fixed 30 pixels for their labels; the edges
            // returned by the two calls above are not used.
            x = tickX + 17 + 30 + 20;
        } else {
            x = std::max(right2, right3) + 20;
        }
    } else {
        f.OptionItems[ContentScripture].Offered = -1;
        x = DrawOption(ContentScripture, 20, y, 37, y) + 20;
    }
    const int x0 = x;
    for (int option : {ContentIntro, ContentFootnote}) {
        if (Offered(option)) x = DrawOption(option, x, y, x + 17, y) + 20;
    }
    // Notes share the first row while x is at most 260. From 261 on they go to the start of this
    // column, 22 pixels below the first row.
    if (x > 260) {
        x = x0;
        y = y0 + 40;
    }
    if (Offered(ContentNotes)) DrawOption(ContentNotes, x, y, x + 17, y);
}

void ShowImgButn(int button, int state) {
    ExportFrmState& s = State();
    if (button < kCloseButn || button > kClearButn) return;
    const RECT& r = s.face.ButnRects[button];
    if (button == kCloseButn) {
        skin::ShowImageButton(FrmDc(), s.TmpPict, r, skin::kCloseButton, skin::kCloseButtonHot, state);
    } else {
        skin::ShowTextButton(FrmDc(), s.TmpPict, r, skin::kTextButton52, state, UiString(kButnText[button]),
                             ProgramFonts().FontText, true);
    }
    RefreshWindow();
}

// BusyFlag is 0 on return whatever it was before, so a caller that needs it set must set it again.
void ShowArrowButn(int arrow, bool hover) {
    if (arrow < 1 || arrow > 8) return;
    MainBas().BusyFlag = -1;
    const ArrowItem& a = State().face.ArrowItems[arrow];
    const bool left = arrow % 2 == 1;
    Put(hover ? (left ? kArrowLeftHot : kArrowRightHot) : (left ? kArrowLeft : kArrowRight), a.PictX, a.PictY);
    RefreshWindow();
    MainBas().BusyFlag = 0;
}

// Paints only; the stored tick or kind is the caller's to change. Moving a radio takes two calls,
// one off and one on, and the place is the one left by the last DrawSelectContent.
void ShowSelContentTick(int option, bool on) {
    if (option < 1 || option > kExportOptionCount) return;
    const TickItem& item = State().face.OptionItems[size_t(option)];
    const int picture = option >= OptionTitles ? (on ? kTickOn : kTickOff) : (on ? kRadioOn : kRadioOff);
    Put(picture, item.PictX, item.PictY);
    RefreshWindow();
}

// Covers the button with body texture taken from the picture's top left corner. The window is not
// refreshed here, so the caller must do it, as Text1Change does.
void WipeClearButton() {
    ExportFrmState& s = State();
    const RECT& r = s.face.ButnRects[kClearButn];
    if (s.TmpPict.Load(skin::kBodyTexture))
        BitBlt(FrmDc(), r.left, r.top, r.right - r.left, r.bottom - r.top, s.TmpPict.Dc(), 0, 0, SRCCOPY);
}

}  // namespace ExportFrm
