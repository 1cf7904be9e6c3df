#pragma once
// Grounds the pictures sit on, as functions of their place, so that a hover
// picture or a title picture continues exactly the ground it covers.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

namespace skingen {

// Left tool bar of the main window, by window x (4 to 74; 74 is its edge line).
QColor ToolbarColor(int windowX);
// Bottom bar of the main window, by row 0 to 24 (23 and 24 are the border).
QColor BarColor(int row);
// Tool window title strip, by row from the window's top.
QColor StripColor(int row);
// About box ground, by row.
QColor AboutColor(int row);

// Grounds of a picture placed at the given window column or row.
QImage ToolbarGround(int width, int height, int windowX);
QImage BarGround(int width, int height, int firstRow);
QImage StripGround(int width, int height, int firstRow);
QImage AboutGround(int width, int height, int firstRow);

// Interface font: a Latin face with a CJK fallback, at a pixel size.
QFont SkinFont(int pixelSize, bool bold = false);
// The font `text` is drawn in: SkinFont, without smoothing for small Chinese text.
QFont CaptionFont(const QString& text, int pixelSize, bool bold = false);
// Draws `text` in `box` with the given alignment.
void DrawCaption(QPainter& p, const QRectF& box, const QString& text, int pixelSize,
                 const QColor& ink, int align = Qt::AlignCenter, bool bold = false);

}  // namespace skingen
