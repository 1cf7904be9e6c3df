/*
 * Fills the program's global drawing state by hand so that a pane can be drawn and its pixels read
 * back. SetUpPane must come first; AddLine then appends words and lines to pane 1, and CloseRow
 * gathers the lines added since the last row. After a drawing, Surface gives the image and LineY
 * says where in it a line lies. Words, lines and rows are numbered from 1, with an unused element
 * at index 0 of their lists.
 */
#include "DrawFixture.h"

#include "annotations/ColorBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/PaneKindSetup.h"
#include "search/FindBas.h"
#include "startup/MainBas.h"

using namespace platform;

namespace drawtest {

namespace {
HBITMAP g_bitmap = 0;

HFONT MakeFont(int height, int weight, bool italic, const QString& face = "DejaVu Sans") {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfFaceName = face;
    return CreateFontIndirect(lf);
}
}  // namespace

void SetUpPane() {
    // A test may call this again in a loop for a fresh pane; a live MemDC shows that the last
    // surface has to be released first.
    if (MemSurface().MemDC) TearDownPane();
    ResetWindowBasForTests();
    ResetColorBasForTests();
    ResetFindBasForTests();
    RegisterPaneKinds();
    MemSurfaceState& m = MemSurface();
    m.MemDC = CreateCompatibleDC();
    g_bitmap = CreateCompatibleBitmap(m.MemDC, 800, 600);
    SelectObject(m.MemDC, g_bitmap);
    // Text must not paint a box of its own behind the letters, or it would cover the bands drawn
    // below it.
    SetBkMode(m.MemDC, TRANSPARENT);
    m.PenBlack = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m.PenBlue = CreatePen(PS_SOLID, 1, RGB(23, 119, 249));
    m.PenDotted = CreatePen(PS_DOT, 1, RGB(110, 76, 4));

    WindowBasState& s = WindowBas();
    s.WinCount = 1;
    s.FirstWin = 1;
    s.ActiveWin = 1;
    s.SelectionColor = RGB(215, 225, 245);
    WindowRec& r = Pane();
    r.Inited = -1;
    r.Nature = "BIBLE";
    r.Left = 100;
    r.Top = 50;
    r.Width = 400;
    r.Height = 300;
    r.TitleHeight = 27;
    r.TextRect = ShortRect{120, 92, 369, 243};
    r.LineHeight = 20;
    r.LineSpacing = 8;
    r.LinesPerPage = 8;
    r.Scroll.Value = 1;
    r.BkgColor = kBackground;
    r.TextColor = kText;
    r.Brush = CreateSolidBrush(kBackground);
    r.HotTextColor = RGB(139, 99, 16);
    r.HoverColor = RGB(255, 142, 80);
    r.L1Color = RGB(0, 40, 70);
    r.VerseNumColor = RGB(150, 0, 35);
    r.CommentTagColor = RGB(0, 0, 255);
    r.PhoneticColor = RGB(0, 0, 255);
    r.FontNormal = MakeFont(18, 400, false);
    r.FontBold = MakeFont(18, 700, false);
    r.FontItalic = MakeFont(18, 400, true);
    r.FontBoldItalic = MakeFont(18, 700, true);
    r.FontSmall = MakeFont(12, 400, false);
    r.FontTitle = MakeFont(16, 400, false);
    r.FontArial = MakeFont(14, 400, false, "Arial");
    r.LockShown = 0;
    r.DropDownState = -1;
}

void TearDownPane() {
    ResetWindowBasForTests();
    MemSurfaceState& m = MemSurface();
    // The DC goes before its bitmap, since GDI does not delete a bitmap that is still selected
    // into a DC.
    DeleteDC(m.MemDC);
    DeleteObject(g_bitmap);
    DeleteObject(m.PenBlack);
    DeleteObject(m.PenBlue);
    DeleteObject(m.PenDotted);
    // Clears the handles, so the next SetUpPane sees no live MemDC and does not release them
    // twice.
    m = MemSurfaceState();

}

WindowRec& Pane() { return PaneAt(1); }

void AddLine(std::initializer_list<Piece> pieces) {
    WindowRec& r = Pane();
    LineEntry line;
    // Words are numbered through the whole pane: after a line of two words, the next line starts
    // at word 3.
    line.FirstWord = r.WordCount + 1;
    for (const Piece& p : pieces) {
        WordEntry w;
        w.X = p.x;
        w.Text = p.text;
        w.Tags = p.tags;
        w.Width = p.width;
        r.Words.push_back(w);
        ++r.WordCount;
    }
    line.LastWord = r.WordCount;
    r.Lines.push_back(line);
    ++r.LineCount;
    if (r.LineCount > r.LinesPerPage) {
        r.HasScroll = -1;
        r.Scroll.Min = 1;
        r.Scroll.Max = r.LineCount - r.LinesPerPage + 1;
    }
}

void CloseRow(const QString& rowId) {
    WindowRec& r = Pane();
    VerseEntry row;
    row.RowId = rowId;
    // Starts after the previous row's last line, or at 1 for the first row. Without a new line in
    // between, the row would end before it starts.
    row.FirstLine = r.RowCount ? r.Rows[r.RowCount].LastLine + 1 : 1;
    row.LastLine = r.LineCount;
    r.Rows.push_back(row);
    ++r.RowCount;
}

QImage Surface() { return DcImage(MemSurface().MemDC); }

int LineY(int n) {
    const WindowRec& r = Pane();
    const int yo = r.TextRect.Y - (r.Top + r.TitleHeight);
    return yo + (n - 1) * (r.LineHeight + r.LineSpacing);
}

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The right and bottom edges are exclusive, the rectangle is clipped to the image, and alpha is
// ignored. Only an exact match counts, so blended edge pixels of text do not.
bool HasColor(const QImage& image, int x1, int y1, int x2, int y2, COLORREF color) {
    const QRgb want = Rgb(color);
    for (int y = std::max(0, y1); y < std::min(image.height(), y2); ++y) {
        for (int x = std::max(0, x1); x < std::min(image.width(), x2); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
        }
    }
    return false;
}

}  // namespace drawtest
