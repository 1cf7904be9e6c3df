#pragma once
// A pane drawn on its own: an off-screen MemDC with the underline pens, one
// pane record with fonts made here, and words and lines placed by hand, so
// the drawing is tested without the loaders and the layout.
#include "panes/WindowBas.h"

#include <QImage>
#include <QString>

namespace drawtest {

constexpr platform::COLORREF kBackground = platform::RGB(250, 251, 230);
constexpr platform::COLORREF kText = platform::RGB(0, 65, 115);

// Makes MemDC (800 x 600) and the pens, and a pane at display position 1 with
// rectangle (100, 50, 400, 300), title height 27, text area left 120, top 92,
// line height 20 and spacing 8, fonts of DejaVu Sans 18.
void SetUpPane();
void TearDownPane();

// Appends a line holding the given words; each word {x, text, tags, width}.
struct Piece {
    int x;
    QString text;
    QString tags;
    int width;
};
void AddLine(std::initializer_list<Piece> pieces);
// One row over every line added so far.
void CloseRow(const QString& rowId = "1:1");

WindowRec& Pane();
// The composed pane as MemDC holds it after a drawing.
QImage Surface();
// y in MemDC of display line n when the page starts at line 1.
int LineY(int n);
// Whether the colour appears anywhere inside the rectangle of the surface.
bool HasColor(const QImage& image, int x1, int y1, int x2, int y2, platform::COLORREF color);
QRgb Rgb(platform::COLORREF color);

}  // namespace drawtest
