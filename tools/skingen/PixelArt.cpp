#include "tools/skingen/PixelArt.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace skingen {

void PaintPattern(QImage& image, int x, int y, const QStringList& rows,
                  const QMap<QChar, QColor>& inks) {
  if (rows.isEmpty()) return;
  const int width = rows.first().size();
  for (int r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != width)
      throw std::runtime_error("pattern row " + std::to_string(r) + " has the wrong length");
    for (int c = 0; c < width; ++c) {
      const auto ink = inks.constFind(rows[r][c]);
      if (ink == inks.constEnd()) continue;
      const int px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) continue;
      image.setPixel(px, py, ink->rgb());
    }
  }
}

QImage Filled(int width, int height, const QColor& ground) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(ground);
  return image;
}

QImage MaskOf(const QImage& picture) {
  QImage mask(picture.size(), QImage::Format_RGB32);
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      mask.setPixel(x, y, (picture.pixel(x, y) & 0xFFFFFF) == (white & 0xFFFFFF) ? white : qRgb(0, 0, 0));
  return mask;
}

// A triangle whose base is the full `width` on the last row and whose apex is
// one or two pixels wide on the first row, widening by two pixels per row.
QStringList TriangleUp(int width, int height) {
  QStringList rows;
  for (int r = 0; r < height; ++r) {
    const int fromBottom = height - 1 - r;
    QString row(width, QLatin1Char('.'));
    for (int c = fromBottom; c < width - fromBottom; ++c) row[c] = QLatin1Char('#');
    rows.append(row);
  }
  return rows;
}

QStringList TriangleDown(int width, int height) {
  QStringList rows = TriangleUp(width, height);
  std::reverse(rows.begin(), rows.end());
  return rows;
}

// Pointing left: the apex column 0 holds the middle row; column c spans c rows
// either side of the middle.
QStringList TriangleLeft(int width, int height) {
  QStringList rows;
  const int middle = height / 2;
  for (int r = 0; r < height; ++r) {
    QString row(width, QLatin1Char('.'));
    const int reach = std::abs(r - middle);
    for (int c = reach; c < width; ++c) row[c] = QLatin1Char('#');
    rows.append(row);
  }
  return rows;
}

QStringList TriangleRight(int width, int height) {
  QStringList rows = TriangleLeft(width, height);
  for (QString& row : rows) std::reverse(row.begin(), row.end());
  return rows;
}

}  // namespace skingen
