// Cursors: black arrows with a white outline on a transparent ground; the hand
// cursors are white with a black outline, as pointers usually are.
#include "tools/skingen/Pictures.h"

#include "tools/skingen/PixelArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

namespace skingen {

namespace {

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  return img;
}

// A double-headed arrow along the x axis through the origin, half length `half`.
QPainterPath DoubleArrow(double half) {
  QPainterPath path;
  path.moveTo(-half, 0);
  path.lineTo(-half + 5, -5);
  path.lineTo(-half + 5, -1.5);
  path.lineTo(half - 5, -1.5);
  path.lineTo(half - 5, -5);
  path.lineTo(half, 0);
  path.lineTo(half - 5, 5);
  path.lineTo(half - 5, 1.5);
  path.lineTo(-half + 5, 1.5);
  path.lineTo(-half + 5, 5);
  path.closeSubpath();
  return path;
}

// Fills `path` in black without smoothing, then rings the shape with one
// pixel of white so it shows on dark and light grounds alike.
void BlackWithWhiteRing(QImage& img, QPainterPath path) {
  path.setFillRule(Qt::WindingFill);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPath(path);
  }
  const QImage shape = img.copy();
  auto isShape = [&shape](int x, int y) {
    return shape.rect().contains(x, y) && qAlpha(shape.pixel(x, y)) > 0;
  };
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      if (isShape(x, y)) continue;
      bool touches = false;
      for (int dy = -1; dy <= 1 && !touches; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (isShape(x + dx, y + dy)) touches = true;
      if (touches) img.setPixel(x, y, qRgb(255, 255, 255));
    }
}

CursorPicture Arrows(int w, int h, double angle, bool fourWay) {
  QImage img = Blank(w, h);
  QTransform t;
  t.translate(w / 2.0, h / 2.0);
  t.rotate(angle);
  QPainterPath path = t.map(DoubleArrow(10.5));
  path.setFillRule(Qt::WindingFill);
  if (fourWay) {
    QTransform t2;
    t2.translate(w / 2.0, h / 2.0);
    t2.rotate(angle + 90);
    QPainterPath second = t2.map(DoubleArrow(10.5));
    second.setFillRule(Qt::WindingFill);
    path = path.united(second);
  }
  BlackWithWhiteRing(img, path);
  return {img, QPoint(w / 2, h / 2)};
}

CursorPicture TextBeam(int w, int h) {
  QImage img = Blank(w, h);
  QPainterPath path;
  const double cx = w / 2.0, cy = h / 2.0;
  path.addRect(QRectF(cx - 1, cy - 8, 2, 16));
  path.addRect(QRectF(cx - 4, cy - 9, 8, 2));
  path.addRect(QRectF(cx - 4, cy + 7, 8, 2));
  BlackWithWhiteRing(img, path);
  return {img, QPoint(w / 2, h / 2)};
}

// The hand cursors are pixel art: '#' black outline, 'o' white inside.
const QStringList kPointingHand = {
    ".....##..........",
    "....#oo#.........",
    "....#oo#.........",
    "....#oo#.........",
    "....#oo#.........",
    "....#oo###.......",
    "....#oo#oo###....",
    "....#oo#oo#oo##..",
    "###.#oo#oo#oo#o#.",
    "#oo##oooooooo#oo#",
    "#ooo#ooooooooooo#",
    ".#oo#ooooooooooo#",
    "..#oooooooooooo#.",
    "..#oooooooooooo#.",
    "...#ooooooooooo#.",
    "...#oooooooooo#..",
    "....#ooooooooo#..",
    "....#ooooooooo#..",
    "....###########..",
};
const QStringList kClosedHand = {
    "....##.##.##....",
    "...#oo#oo#oo##..",
    "..##oo#oo#oo#o#.",
    ".#o#oo#oo#oo#o#.",
    ".#oooooooooooo#.",
    ".#oooooooooooo#.",
    "..#ooooooooooo#.",
    "..#ooooooooooo#.",
    "...#ooooooooo#..",
    "....#oooooooo#..",
    "....#########...",
};
const QMap<QChar, QColor> kHandInks{{QLatin1Char('#'), Qt::black}, {QLatin1Char('o'), Qt::white}};

// A hand pointing up with the index fingertip at (6, 0).
CursorPicture PointingHand(int w, int h) {
  QImage img = Blank(w, h);
  PaintPattern(img, 0, 0, kPointingHand, kHandInks);
  return {img, QPoint(6, 0)};
}

// A closed hand gripping, its middle on the hot spot.
CursorPicture ClosedHand(int w, int h) {
  QImage img = Blank(w, h);
  PaintPattern(img, w / 2 - 8, h / 2 - 6, kClosedHand, kHandInks);
  return {img, QPoint(w / 2, h / 2)};
}

// A small note page; its top-left corner is where the note goes.
CursorPicture NotePage(int w, int h) {
  QImage img = Blank(w, h);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(150, 110, 20));
  p.setBrush(QColor(255, 236, 150));
  p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(14, 1), QPoint(14, 13), QPoint(10, 17),
                          QPoint(1, 17)}));
  for (int y : {5, 8, 11}) p.drawLine(3, y, 11, y);
  p.setPen(Qt::black);
  p.drawLine(0, 0, 4, 0);
  p.drawLine(0, 0, 0, 4);
  return {img, QPoint(1, 1)};
}

}  // namespace

CursorPicture DrawCursor(int number, int width, int height) {
  switch (number) {
    case 201: return Arrows(width, height, 0, false);
    case 202: return Arrows(width, height, 90, false);
    case 203: return PointingHand(width, height);
    case 204: return Arrows(width, height, 0, true);
    case 205: return TextBeam(width, height);
    case 206: return Arrows(width, height, 45, false);
    case 207: return Arrows(width, height, -45, false);
    case 208: return ClosedHand(width, height);
    case 565: return NotePage(width, height);
    default: return {};
  }
}

}  // namespace skingen
