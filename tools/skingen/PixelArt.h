#pragma once
// Small glyphs drawn pixel by pixel from character patterns, so that they are
// exact at 1:1 (no smoothing that would leave grey fringes in a mask).
#include <QColor>
#include <QImage>
#include <QMap>
#include <QStringList>

namespace skingen {

// Paints `rows` onto `image` at (x, y): each character picks a colour from
// `inks`; characters without an ink (e.g. '.') leave the pixel alone.
// Every row must be as long as the first; a mismatch is a programming error
// reported by an exception so the build stops.
void PaintPattern(QImage& image, int x, int y, const QStringList& rows,
                  const QMap<QChar, QColor>& inks);

// A new RGB32 image of the given size filled with `ground`.
QImage Filled(int width, int height, const QColor& ground);

// The mask of a picture: black wherever the picture is not white, white elsewhere.
QImage MaskOf(const QImage& picture);

// Triangles of a given size, as patterns ('#' ink).
QStringList TriangleUp(int width, int height);
QStringList TriangleDown(int width, int height);
QStringList TriangleLeft(int width, int height);
QStringList TriangleRight(int width, int height);

}  // namespace skingen
