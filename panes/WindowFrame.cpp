// The geometry of a text pane's frame: title strip, lock, text area, scroll
// bar and lines per page, from the pane's rectangle.
#include "panes/WindowBas.h"

#include "mainwindow/MainFrm.h"
#include "panes/PaneKinds.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

namespace {

constexpr int kStripLeft = 20;
constexpr int kStripTop = 4;
constexpr int kRowHeight = 19;
constexpr int kRowGap = 2;
constexpr int kCellGap = 2;
constexpr int kCellExtra = 21;  // arrow column 11 + 5 before and 5 after the text
constexpr int kArrowWidth = 11;
constexpr int kArrowHeight = 6;
constexpr int kTextIndent = 16;

// Flags here use -1 for true. With FirstWin 1 and WinCount 1 the lock is hidden and LockFlag keeps
// its value; with FirstWin 0 and WinCount 1 it is hidden and LockFlag is forced on; with FirstWin
// 0 and WinCount 2 it is shown.
void LayOutLock(WindowRec& r) {
    const WindowBasState& s = WindowBas();
    if (s.WinCount == s.FirstWin || (s.WinCount == 1 && s.FirstWin == 0)) {
        r.LockShown = 0;
        r.LockRect.left = 0;
        r.LockRect.right = 0;
        // Beside the outline pane the one text pane always leads it.
        if (s.WinCount == 1 && s.FirstWin == 0) r.LockFlag = -1;
        return;
    }
    r.LockShown = -1;
}

// The limits are strict: a width of 100 gets a margin of 10, and 101 gets 20.
int LeftMarginFor(qint32 width) {
    if (width > 100) return 20;
    if (width > 50) return 10;
    if (width > 30) return 5;
    return 3;
}

// Measures in whatever font MemDC holds at the moment, so LayoutWindowFrame selects FontTitle
// before any item is placed.
int TitleTextWidth(const QString& text) {
    return platform::GetTextExtentPoint32A(MemSurface().MemDC, text).cx;
}

struct StripCursor {
    qint32 x = kStripLeft;
    qint32 y = kStripTop;
};

// Places item k at the cursor; an item that does not fit starts a new row
// when the strip is dropped down, and in any case asks for the drop-down glyph.
void PlaceItem(WindowRec& r, int k, const QString& text, StripCursor& at, bool mayWrap) {
    TitleItem& item = r.TitleItems[k];
    item.Text = text;
    item.Width = TitleTextWidth(text);
    // With r.Width 100, a first item 40 wide spans 20 to 81 and the next starts at 83; if that one
    // is 30 wide it would end at 134, so it overflows. When the strip is not dropped down it stays
    // on the same row and runs past the edge.
    if (mayWrap && at.x + item.Width + kCellExtra > r.Width) {
        if (r.DropDownFlag) {
            at.x = kStripLeft;
            at.y += kRowHeight + kRowGap;
        }
        r.DropDownState = 0;
    }
    // Cells are relative to the pane's corner. The bottom stays 0 here and is filled in by
    // PlaceItemArrows.
    r.TitleCells[k] = platform::RECT{at.x, at.y, at.x + item.Width + kCellExtra, 0};
    at.x = r.TitleCells[k].right + kCellGap;
    item.Clickable = -1;
}

// Equal left and right edges are the mark of a hidden cell, which PlaceItemArrows tests for;
// clickable is set apart from that, so a hidden item can still count as clickable.
void HideItem(WindowRec& r, int k, bool clickable) {
    r.TitleCells[k].left = 0;
    r.TitleCells[k].right = 0;
    r.TitleItems[k].Clickable = clickable ? -1 : 0;
}

// Returns an empty record for a version number out of range, so the title strip can be laid out
// even when no version is installed.
const VersionRec& VersionOf(const WindowRec& r) {
    static const VersionRec none;
    const VersionBasState& versions = VersionBas();
    return r.Version >= 1 && r.Version <= versions.VersionCount ? versions.VersionTable[r.Version] : none;
}

// Returns the y of the last row used.
qint32 LayOutTitleItems(WindowRec& r) {
    const VersionRec& v = VersionOf(r);
    const BibleBasState& books = BibleBas();
    const bool release1 = MainBas().ReleaseVersion == "1.0";
    StripCursor at;
    // Starts at -1, meaning everything fits; PlaceItem turns it to 0 at the first overflow, so it
    // must be reset before the items are placed.
    r.DropDownState = -1;
    r.TitleRowHeight = kRowHeight;
    // Placing order sets the order on screen, which is 1, 4, 2, 3, 5 and not the index order. The
    // first item may not wrap, since it already stands at the start of a row.
    PlaceItem(r, 1, v.ShortName, at, false);
    if (v.NatureCount > 1) PlaceItem(r, 4, v.Natures.at(GetNatureIndex(r.Nature, r.Version)).Name, at, true);
    else HideItem(r, 4, false);
    const bool bookInRange = r.Volume >= 1 && r.Volume <= 66;
    const QString bookName = !bookInRange ? QString() : r.Chinese ? books.VolGbName[r.Volume] : books.VolEName[r.Volume];
    PlaceItem(r, 2, bookName, at, true);
    // The chapter is left out for kinds that show a whole book and for books of a single chapter.
    if (!PaneKindOf(r.Nature).WholeBook && bookInRange && books.VolChapterSum[r.Volume] > 1)
        PlaceItem(r, 3, QString::number(r.Chapter), at, true);
    else HideItem(r, 3, false);
    if (!release1 && (v.Id == "cunpshen" || v.Id == "cunpgod")) {
        PlaceItem(r, 5, UiString(r.SoundMode == 1 ? 55 : 56), at, true);
    } else {
        HideItem(r, 5, true);
        if (release1) r.TitleItems[5].Width = 0;
    }
    return at.y;
}

// Turns the pane-relative cells into window coordinates for the arrows and item positions, while
// the cells themselves stay relative. Item k owns arrows 2k-1 and 2k, so item 3 has 5 and 6.
void PlaceItemArrows(WindowRec& r) {
    for (int k = 1; k <= r.TitleItemCount; ++k) {
        platform::RECT& cell = r.TitleCells[k];
        TitleItem& item = r.TitleItems[k];
        ShortRect& upper = r.TitleArrows[2 * k - 1];
        ShortRect& lower = r.TitleArrows[2 * k];
        if (cell.right - cell.left < 1) {
            item.Width = 0;
            upper.W = 0;
            lower.W = 0;
            continue;
        }
        cell.bottom = cell.top + kRowHeight;
        upper = ShortRect{int(r.Left + cell.left), int(r.Top + cell.top + 3), kArrowWidth, kArrowHeight};
        lower = ShortRect{int(r.Left + cell.left), int(r.Top + cell.top + 11), kArrowWidth, kArrowHeight};
        item.X = r.Left + cell.left + kTextIndent;
        item.Y = r.Top + cell.top;
        item.Height = kRowHeight;
    }
}

// The text width is what remains left of the scroll track after a margin on both sides, so the
// track is placed first. With Left 0, Width 400 and LeftMargin 20, the track starts at 389 and the
// text is 349 wide.
void LayOutTextAndScrollBar(WindowRec& r) {
    const qint32 textLeft = r.Left + r.LeftMargin;
    const qint32 textTop = r.Top + r.TitleHeight + 15;
    platform::RECT& up = r.ArrowRects[1];
    platform::RECT& down = r.ArrowRects[2];
    up.left = r.Left + r.Width - 10;
    up.right = up.left + 6;
    up.top = r.Top + r.TitleHeight + 1;
    up.bottom = up.top + 6;
    down.left = up.left;
    down.right = up.right;
    down.top = r.Top + r.Height - 10;
    // A very short pane: the down arrow stays below the up arrow.
    if (down.top <= up.top + 6) down.top = up.top + 7;
    down.bottom = down.top + 6;
    r.TrackRect.left = up.left - 1;
    r.TrackRect.right = r.TrackRect.left + 9;
    r.TrackRect.top = up.bottom;
    r.TrackRect.bottom = down.top;
    r.ThumbSize = 15;
    r.TextRect.X = textLeft;
    r.TextRect.Y = textTop;
    // Can come out negative in a very short pane; LinesThatFit then answers 0.
    r.TextRect.H = r.Top + r.Height - 15 - textTop;
    r.TextRect.W = r.TrackRect.left - r.LeftMargin - textLeft;
}

qint32 LinesThatFit(qint32 textHeight, qint32 lineHeight, qint32 lineSpacing) {
    if (lineHeight <= 0 || textHeight < lineHeight) return 0;
    // The last line needs no spacing below it, hence one line is taken off first and added back.
    // Height 100 with lines of 20 and spacing 5 gives 80 / 25 + 1 = 4 lines, which use 95.
    return (textHeight - lineHeight) / (lineHeight + lineSpacing) + 1;
}

}  // namespace

// Relies on TitleHeight, LeftMargin and LineHeight being current, as it recomputes none of them.
void LayOutTextArea(WindowRec& r) {
    LayOutTextAndScrollBar(r);
    r.LinesPerPage = LinesThatFit(r.TextRect.H, r.LineHeight, r.LineSpacing);
}

void LayoutWindowFrame(int position) {
    WindowRec& r = PaneAt(position);
    // A kind with its own LayoutFrame takes over entirely: none of the steps below run for it, the
    // final DrawWindow included.
    if (const auto& layoutFrame = PaneKindOf(r.Nature).LayoutFrame) {
        layoutFrame(position);
        return;
    }
    LayOutLock(r);
    r.LeftMargin = LeftMarginFor(r.Width);
    // Selected directly for measuring: MemDCFont is left as it is.
    platform::SelectObject(MemSurface().MemDC, r.FontTitle);
    const qint32 lastRowY = LayOutTitleItems(r);
    // One row ends at 19 + 4 + 4 = 27; a second row starts at y 25 and makes it 48. The cap keeps
    // the title within the pane.
    r.TitleHeight = std::min<qint32>(kRowHeight + lastRowY + 4, r.Height);
    PlaceItemArrows(r);
    LayOutTextArea(r);
    // Nonzero means no item overflowed, so the drop-down glyph gets no width.
    if (r.DropDownState) r.DropDownRect.W = 0;
    MainFrm::DrawWindow(position);
}
