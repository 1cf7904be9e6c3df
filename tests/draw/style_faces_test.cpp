// Each style code draws its word in the face it names: the drawn word matches,
// pixel for pixel, the same word drawn alone in that pane font and colour, and
// not the word in the plain font.
#include "DrawFixture.h"

#include "panes/WindowDraw.h"

#include <gtest/gtest.h>

using namespace drawtest;
using namespace platform;

namespace {

const QString kWord = QString::fromUtf8("Habakkuk 神");
constexpr int kWordX = 10;
constexpr int kBoxWidth = 200;

// The word drawn alone at (x, y) on a fresh surface like MemDC's.
QImage DrawnAlone(HFONT font, COLORREF colour, int x, int y) {
    HDC dc = CreateCompatibleDC();
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 800, 600);
    SelectObject(dc, bitmap);
    HBRUSH ground = CreateSolidBrush(kBackground);
    FillRect(dc, RECT{0, 0, 800, 600}, ground);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SelectObject(dc, font);
    TextOut(dc, x, y, kWord);
    QImage image = DcImage(dc).copy();
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(ground);
    return image;
}

using FontOf = HFONT (*)(const WindowRec&);
using ColourOf = COLORREF (*)(const WindowRec&);

TEST(StyleFaces, EachCodeDrawsItsWordInTheFaceItNames) {
    const FontOf bold = [](const WindowRec& r) { return r.FontBold; };
    const FontOf italic = [](const WindowRec& r) { return r.FontItalic; };
    const FontOf boldItalic = [](const WindowRec& r) { return r.FontBoldItalic; };
    const FontOf small = [](const WindowRec& r) { return r.FontSmall; };
    const FontOf arial = [](const WindowRec& r) { return r.FontArial; };
    const FontOf normal = [](const WindowRec& r) { return r.FontNormal; };
    const ColourOf text = [](const WindowRec& r) { return COLORREF(r.TextColor); };
    const ColourOf verseNum = [](const WindowRec& r) { return r.VerseNumColor; };
    const ColourOf comment = [](const WindowRec& r) { return r.CommentTagColor; };
    struct Case {
        const char* tags;
        FontOf font;
        ColourOf colour;
        int raise;  // pixels above the line (commentary markers, spacing 8)
    } cases[] = {
        {"B", bold, text, 0},           {"H1", bold, text, 0},
        {"INOTB", italic, text, 0},     {"I", boldItalic, text, 0},
        {"B,INOTB", boldItalic, text, 0},
        {"VERSE", small, verseNum, 0},  {"VERSE,I", small, verseNum, 0},
        {"CA-1", arial, comment, 5},    {"", normal, text, 0},
    };
    for (const Case& c : cases) {
        SetUpPane();
        const WindowRec& pane = Pane();
        AddLine({{kWordX, kWord, c.tags, kBoxWidth}});
        CloseRow();
        DrawWindowText(1, false);
        const int x = pane.TextRect.X - pane.Left + kWordX;
        const int y = LineY(1) - c.raise;
        const QRect box(x - 2, y - 4, kBoxWidth, pane.LineHeight + 8);
        const QImage drawn = Surface().copy(box);
        SCOPED_TRACE(c.tags);
        EXPECT_EQ(drawn, DrawnAlone(c.font(pane), c.colour(pane), x, y).copy(box)) << "the face the code names";
        if (c.font != normal)
            EXPECT_NE(drawn, DrawnAlone(pane.FontNormal, c.colour(pane), x, y).copy(box)) << "not the plain face";
        TearDownPane();
    }
}

}  // namespace
