#pragma once
// Every picture and cursor of the skin, drawn by number.
#include <QImage>
#include <QPoint>

namespace skingen {

// The picture numbered `number` drawn at width x height (RGB32), or a null
// image when the generator knows no such picture. Masks are not drawn here:
// they are taken from their pictures (MaskOf).
QImage DrawPicture(int number, int width, int height);

struct CursorPicture {
  QImage image;  // ARGB32, transparent around the shape
  QPoint hotSpot;
};
// The cursor numbered `number` at width x height; a null image when unknown.
CursorPicture DrawCursor(int number, int width, int height);

}  // namespace skingen
