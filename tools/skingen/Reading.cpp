// The reading buttons of the bottom bar: play, pause and loop play, their
// looks under the mouse, and the bar blocks that hold them.
#include <QPainter>
#include <QPainterPath>

#include "tools/skingen/Drawings.h"
#include "tools/skingen/Grounds.h"
#include "tools/skingen/Icons.h"
#include "tools/skingen/Palette.h"

namespace skingen {

namespace {

void PlayTriangle(QPainter& p, const QRectF& box, const QColor& ink) {
  QPainterPath path;
  const double cx = box.center().x(), cy = box.center().y();
  path.moveTo(cx - 4, cy - 6);
  path.lineTo(cx + 6, cy);
  path.lineTo(cx - 4, cy + 6);
  path.closeSubpath();
  p.fillPath(path, ink);
}

void PauseBars(QPainter& p, const QRectF& box, const QColor& ink) {
  const double cx = box.center().x(), cy = box.center().y();
  p.fillRect(QRectF(cx - 5, cy - 6, 3.5, 12), ink);
  p.fillRect(QRectF(cx + 1.5, cy - 6, 3.5, 12), ink);
}

// Two arrows chasing round a loop; with loop play on, a dot inside.
void LoopArrows(QPainter& p, const QRectF& box, const QColor& ink, bool on) {
  const QRectF ring = box.adjusted(4, 4, -4, -4);
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(ring, 30 * 16, 150 * 16);
  p.drawArc(ring, 210 * 16, 150 * 16);
  // Arrow heads at the two ends of the arcs: down on the left, up on the right.
  auto head = [&](QPointF tip, double dir) {
    QPainterPath path;
    path.moveTo(tip + QPointF(0, 3 * dir));
    path.lineTo(tip + QPointF(-3, -1 * dir));
    path.lineTo(tip + QPointF(3, -1 * dir));
    path.closeSubpath();
    p.fillPath(path, ink);
  };
  head(QPointF(ring.left(), ring.center().y()), 1);
  head(QPointF(ring.right(), ring.center().y()), -1);
  if (on) p.fillRect(QRectF(box.center().x() - 1.5, box.center().y() - 1.5, 3, 3), ink);
}

void Glyph(QPainter& p, int kind, const QRectF& box, const QColor& ink) {
  switch (kind) {
    case 0: PlayTriangle(p, box, ink); break;
    case 1: PauseBars(p, box, ink); break;
    case 2: LoopArrows(p, box, ink, false); break;
    default: LoopArrows(p, box, ink, true); break;
  }
}

// 640 play, 641 pause, 642 loop off, 643 loop on; 644 to 647 the looks under
// the mouse (play, pause, loop off, loop on).
int GlyphKind(int number) { return (number - 640) % 4; }

}  // namespace

QImage DrawReadingButton(int number, int w, int h) {
  QImage img = BarGround(w, h, 0);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const bool hover = number >= 644;
  if (hover) DrawPlate(p, QRectF(0, 0, w, h), kHoverPlate, kHoverText);
  Glyph(p, GlyphKind(number), QRectF(0, 0, w, h), hover ? kHoverText : kText);
  return img;
}

QImage DrawReadingBlock(int number, int w, int h) {
  if (number == 635) return DrawBarBlock(603, w, h);
  QImage img = BarGround(w, h, 0);
  QPainter p(&img);
  p.setPen(kFrame);
  p.drawLine(w - 1, 4, w - 1, h - 5);
  return img;
}

}  // namespace skingen
