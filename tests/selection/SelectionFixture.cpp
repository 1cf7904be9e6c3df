/*
 * Fills the drawing fixture's pane with rows of measured words and replays a mouse drag over them,
 * so that tests can select text by character position. AddRow lays the words out in the shared
 * window record, XAfter and MidY turn character and line numbers into points of that layout, and
 * Drag feeds such points to the selection code. Rows must therefore be added before points are
 * asked for.
 */
#include "tests/selection/SelectionFixture.h"

#include "mainwindow/MainFrm.h"
#include "panes/ParseBas.h"
#include "panes/TextSelection.h"
#include "panes/WindowDraw.h"
#include "platform/CodePage.h"
#include "platform/Gdi.h"
#include "startup/Public.h"

using namespace platform;

namespace seltest {

void SelectionTest::SetUp() {
    drawtest::SetUpPane();
    WindowRec& r = drawtest::Pane();
    r.Chapter = 3;
    r.ParaghFlag = 0;
}

void SelectionTest::TearDown() {
    codepage::SetCharsPerHanzi(1);
    drawtest::TearDownPane();
}

int SelectionTest::Measure(const QString& text) const {
    SelectObject(MemSurface().MemDC, drawtest::Pane().FontNormal);
    return GetTextExtentPoint32(MemSurface().MemDC, text).cx;
}

void SelectionTest::AddRow(const QString& rowId, const QList<QStringList>& lines) {
    WindowRec& r = drawtest::Pane();
    for (const QStringList& words : lines) {
        LineEntry line;
        // Words are numbered from 1 across the whole pane, so a line's range goes on where the
        // last one ended.
        line.FirstWord = r.WordCount + 1;
        int x = kLeft;
        for (QString text : words) {
            WordEntry w;
            if (text.startsWith('#')) {
                text = text.mid(1);
                w.Tags = "VERSE";
            }
            w.X = x;
            w.Text = text;
            // The tags must be set by now, as they choose the face the width is measured in.
            SelectObject(MemSurface().MemDC, GetWordFont(1, w.Tags));
            w.Width = GetTextExtentPoint32(MemSurface().MemDC, text).cx;
            x += w.Width;
            r.Words.push_back(w);
            ++r.WordCount;
        }
        line.LastWord = r.WordCount;
        r.Lines.push_back(line);
        ++r.LineCount;
    }
    drawtest::CloseRow(rowId);
}

// A verse number's characters count too: in a line of "1" and "In the beginning ", 4 characters
// use up the "1" and end after "In ". A count past the line's end gives the right edge of its last
// word.
int SelectionTest::XAfter(int line, int chars) const {
    const WindowRec& r = drawtest::Pane();
    const LineEntry& l = r.Lines[line];
    for (int w = l.FirstWord; w <= l.LastWord; ++w) {
        const int n = CharCount(r.Words[w].Text);
        if (chars <= n) return GetWordCharPosX(1, w, chars);
        chars -= n;
    }
    return r.Words[l.LastWord].X + r.Words[l.LastWord].Width;
}

int SelectionTest::MidY(int n) const {
    const WindowRec& r = drawtest::Pane();
    return (n - 1) * (r.LineHeight + r.LineSpacing) + r.LineHeight / 2;
}

// The press point must be in MousePos before the hit test, and the page drawn before the selection
// is updated. A failed assertion leaves only this function; the calling test runs on.
void SelectionTest::Drag(int ax, int ay, int cx, int cy) {
    WindowBasState& w = WindowBas();
    MousePos() = {ax, ay};
    const int line = HitTestTextLine(1);
    ASSERT_GT(line, 0) << "the press must hit a line";
    TextSelection& s = w.CurSelection;
    s = TextSelection();
    s.Win = 1;
    s.AnchorLine = s.CurLine = line;
    s.AnchorX = s.CurX = ax;
    s.AnchorY = s.CurY = ay;
    DrawWindowText(1, false);  // the page's drawn lines
    s.CurX = cx;
    s.CurY = cy;
    UpdateDragSelection(float(cx), float(cy));
}

}  // namespace seltest
