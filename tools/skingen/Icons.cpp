/*
 * Draws each icon as vector strokes on a fixed 16 x 16 grid and lets the painter's transform fit
 * that grid to the caller's box. DrawIcon sets up the transform and picks the drawing: simple
 * marks are drawn in its switch, the others by helpers that work purely in grid units, pen widths
 * included. The helpers share the painter and leave their last pen and brush on it, so each sets
 * what it needs first. DrawIcon and DrawPlate undo their changes through save and restore, and
 * DrawProgramIcon combines the two.
 */
#include "tools/skingen/Icons.h"

#include "tools/skingen/Palette.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace skingen {

namespace {

// Icons are designed on a 16 x 16 grid and scaled into the box.
constexpr double kGrid = 16.0;

QPen Stroke(const QColor& ink, double width) {
  QPen pen(ink, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Builds a filled triangle back from its tip. y grows downwards, so positive angles turn clockwise
// from pointing right. With tip (15.3, 11.5), angle 0 and size 3.4, back is (-3.4, 0) and side (0,
// 2.04), giving base corners (11.9, 13.54) and (11.9, 9.46). It drops the pen and leaves the ink
// as brush, so callers draw it last.
void Arrowhead(QPainter& p, QPointF tip, double angleDeg, double size, const QColor& ink) {
  const double a = angleDeg * M_PI / 180.0;
  const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
  const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawPolygon(QPolygonF({tip, tip + back + side, tip + back - side}));
}

// The two branches mirror each other about x = 8 (12.5 becomes 3.5, 13.5 becomes 2.5), so change
// both together. The 12 degree tilt points the head slightly downwards along the end of the curve,
// whose last point lies inside the head and hides the join.
void CurvedArrow(QPainter& p, const QColor& ink, bool toLeft) {
  QPainterPath path;
  if (toLeft) {
    path.moveTo(12.5, 12.5);
    path.cubicTo(13.5, 7.0, 10.0, 4.5, 5.5, 5.5);
  } else {
    path.moveTo(3.5, 12.5);
    path.cubicTo(2.5, 7.0, 6.0, 4.5, 10.5, 5.5);
  }
  p.setPen(Stroke(ink, 1.8));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  if (toLeft)
    Arrowhead(p, QPointF(2.0, 6.2), 180.0 - 12.0, 4.2, ink);
  else
    Arrowhead(p, QPointF(14.0, 6.2), 12.0, 4.2, ink);
}

void OpenBook(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.2));
  p.setBrush(Qt::white);
  QPainterPath left, right;
  left.moveTo(8, 4.5);
  left.cubicTo(6, 3, 3.5, 3, 1.5, 3.8);
  left.lineTo(1.5, 13);
  left.cubicTo(3.5, 12.2, 6, 12.2, 8, 13.5);
  left.closeSubpath();
  right.moveTo(8, 4.5);
  right.cubicTo(10, 3, 12.5, 3, 14.5, 3.8);
  right.lineTo(14.5, 13);
  right.cubicTo(12.5, 12.2, 10, 12.2, 8, 13.5);
  right.closeSubpath();
  p.drawPath(left);
  p.drawPath(right);
  p.setPen(Stroke(ink, 0.8));
  for (double y : {6.0, 8.0, 10.0}) {
    p.drawLine(QPointF(3.2, y), QPointF(6.6, y + 0.4));
    p.drawLine(QPointF(9.4, y + 0.4), QPointF(12.8, y));
  }
}

// The handle starts 4.67 from the lens centre, within the 1.8 wide rim around radius 4.3, so the
// two join without a gap. The translucent fill lets a little of the ground through the lens.
void Magnifier(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.8));
  p.setBrush(QColor(255, 255, 255, 200));
  p.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
  p.setPen(Stroke(ink, 2.6));
  p.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
}

void Grid(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
  p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
  // Painted last and without a pen, so the header band covers the top of the middle divider.
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  p.drawRect(QRectF(1.5, 2.5, 13, 2));
}

void Ribbon(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.2));
  p.setBrush(QColor(200, 60, 60));
  p.drawPolygon(QPolygonF({QPointF(4, 1.5), QPointF(12, 1.5), QPointF(12, 14.5), QPointF(8, 11),
                           QPointF(4, 14.5)}));
}

void DocumentWithArrow(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.2));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(2.5, 1.5), QPointF(8.5, 1.5), QPointF(11.5, 4.5),
                           QPointF(11.5, 14.5), QPointF(2.5, 14.5)}));
  p.setPen(Stroke(ink, 0.8));
  for (double y : {5.5, 7.5, 9.5}) p.drawLine(QPointF(4.2, y), QPointF(8.5, y));
  // The shaft ends at x 13, under the head that spans 11.9 to 15.3, so its round cap does not
  // show.
  p.setPen(Stroke(ink, 1.6));
  p.drawLine(QPointF(7.5, 11.5), QPointF(13, 11.5));
  Arrowhead(p, QPointF(15.3, 11.5), 0, 3.4, ink);
}

void NotePage(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.1));
  p.setBrush(QColor(255, 236, 150));
  p.drawPolygon(QPolygonF({QPointF(2.5, 2.5), QPointF(13.5, 2.5), QPointF(13.5, 10.5),
                           QPointF(9.5, 14.5), QPointF(2.5, 14.5)}));
  p.setPen(Stroke(ink, 0.8));
  for (double y : {5.5, 7.8, 10.1}) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
}

void Pen(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.1));
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygonF({QPointF(10.5, 1.5), QPointF(13.5, 4.5), QPointF(6, 12),
                           QPointF(2.5, 13), QPointF(3.5, 9.5)}));
  p.drawLine(QPointF(8.8, 3.2), QPointF(11.8, 6.2));
}

// The crossbar stays 4 units above the feet and so moves with `bottom`: to 10.5 for Font, and to
// 7.5 for TextColour, which ends the letter at 11.5 to leave room for its colour bar at 13.
void LetterA(QPainter& p, const QColor& ink, double bottom) {
  p.setPen(Stroke(ink, 1.8));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({QPointF(3, bottom), QPointF(8, 1.8), QPointF(13, bottom)}));
  p.drawLine(QPointF(5, bottom - 4), QPointF(11, bottom - 4));
}

void Bulb(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.1));
  p.setBrush(QColor(255, 240, 150));
  p.drawEllipse(QPointF(8, 6), 4.6, 4.6);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(5.8, 10.5, 4.4, 3.2));
  p.drawLine(QPointF(6.5, 15), QPointF(9.5, 15));
}

void PaletteIcon(QPainter& p, const QColor& ink) {
  p.setPen(Stroke(ink, 1.1));
  p.setBrush(Qt::white);
  QPainterPath path;
  path.addEllipse(QPointF(8, 8), 6.8, 6.0);
  QPainterPath hole;
  hole.addEllipse(QPointF(10.5, 11), 1.6, 1.5);
  // Subtracting the hole keeps the ground visible through it; a white ellipse would cover the
  // ground.
  p.drawPath(path.subtracted(hole));
  p.setPen(Qt::NoPen);
  // Colours and centres are paired by index, so both arrays and the loop's 4 must change together.
  const QColor dots[] = {QColor(210, 50, 50), QColor(40, 160, 60), QColor(40, 90, 210),
                         QColor(230, 180, 30)};
  const QPointF at[] = {QPointF(5, 6), QPointF(8, 4.3), QPointF(11.2, 5.6), QPointF(4.8, 9.8)};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(dots[i]);
    p.drawEllipse(at[i], 1.3, 1.3);
  }
}

// The book comes first; the small cross then stands above its spine in a fixed gold that ignores
// `ink`.
void Emblem(QPainter& p, const QColor& ink) {
  OpenBook(p, ink);
  p.setPen(Stroke(QColor(200, 150, 40), 1.0));
  p.drawLine(QPointF(8, 0.6), QPointF(8, 2.6));
  p.drawLine(QPointF(7, 1.6), QPointF(9, 1.6));
}

}  // namespace

void DrawPlate(QPainter& p, const QRectF& box, const QColor& face, const QColor& edge) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(edge, 1.0));
  p.setBrush(face);
  // Half a pixel inwards puts the 1 pixel edge wholly inside the box: for a box from 0 to 24 the
  // outline runs at 0.5 and 23.5, covering 0 to 1 and 23 to 24.
  p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.restore();
}

void DrawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& ink) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The shorter side sets the scale, so icons keep their proportions: a 40 x 32 box gives side 32,
  // a shift of 4 to the right and a factor of 2. Translating before scaling keeps the shift in the
  // box's own units.
  const double side = std::min(box.width(), box.height());
  p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
  p.scale(side / kGrid, side / kGrid);
  // There is no default, so an Icon value without a case draws nothing.
  switch (icon) {
    case Icon::Help: {
      QFont f(QStringLiteral("DejaVu Sans"));
      // Counted in grid units, because the scale above applies to text too.
      f.setPixelSize(13);
      f.setBold(true);
      p.setFont(f);
      p.setPen(ink);
      p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
      break;
    }
    case Icon::Minimise:
      p.setPen(Stroke(ink, 2.2));
      p.drawLine(QPointF(4, 12), QPointF(12, 12));
      break;
    case Icon::Maximise:
      p.setPen(Stroke(ink, 1.4));
      p.drawRect(QRectF(3.5, 3.5, 9, 9));
      p.setPen(Stroke(ink, 2.2));
      p.drawLine(QPointF(3.5, 4), QPointF(12.5, 4));
      break;
    case Icon::Restore:
      p.setPen(Stroke(ink, 1.3));
      p.drawRect(QRectF(5.5, 2.5, 8, 7));
      p.setBrush(QColor(255, 255, 255, 0));
      p.drawRect(QRectF(2.5, 6.5, 8, 7));
      break;
    case Icon::Close:
      p.setPen(Stroke(ink, 2.2));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case Icon::Undo: CurvedArrow(p, ink, true); break;
    case Icon::Redo: CurvedArrow(p, ink, false); break;
    case Icon::Chooser: OpenBook(p, ink); break;
    case Icon::Search: Magnifier(p, ink); break;
    case Icon::DisplayMode: Grid(p, ink); break;
    case Icon::Bookmarks: Ribbon(p, ink); break;
    case Icon::Export: DocumentWithArrow(p, ink); break;
    case Icon::NotesList: NotePage(p, ink); break;
    case Icon::MarkPen: Pen(p, ink); break;
    case Icon::Font: LetterA(p, ink, 14.5); break;
    case Icon::TextColour:
      LetterA(p, ink, 11.5);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(200, 40, 40));
      p.drawRect(QRectF(2, 13, 12, 2.6));
      break;
    case Icon::BackColour:
      p.setPen(Stroke(ink, 1.1));
      p.setBrush(QColor(120, 170, 220));
      p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 5.5, 5, 5));
      break;
    case Icon::Tips: Bulb(p, ink); break;
    case Icon::ColourTool:
    case Icon::Palette: PaletteIcon(p, ink); break;
    case Icon::Emblem: Emblem(p, ink); break;
  }
  p.restore();
}

}  // namespace skingen

namespace skingen {

QImage DrawProgramIcon(int size) {
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  // Size 64 gives a plate of 62, then an icon inset by 8.96 on each side, which leaves 44.08.
  const QRectF plate(1, 1, size - 2, size - 2);
  DrawPlate(p, plate, kPanel, kMenuFrame);
  DrawIcon(p, Icon::Emblem, plate.adjusted(size * 0.14, size * 0.14, -size * 0.14, -size * 0.14), kText);
  return icon;
}

}  // namespace skingen
