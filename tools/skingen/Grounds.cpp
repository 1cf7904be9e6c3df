/*
 * Computes the background colours of the skin pictures and draws the text that goes on them. The
 * colour functions take a position in the whole surface, not in the picture, and the ground
 * builders add the picture's own offset to each row or column before asking them. Pictures cut
 * from different places of one surface therefore join without a step. The toolbar is shaded along
 * x, the other grounds along y. DrawCaption gets its font from CaptionFont, which adapts the one
 * from SkinFont to the text.
 */
#include "tools/skingen/Grounds.h"

#include <algorithm>

#include "tools/skingen/Palette.h"

namespace skingen {

namespace {

// A t of 0 gives a and 1 gives b; callers keep it in that range. Adding 0.5 before the cut to int
// rounds to the nearest value.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5),
                int(a.green() + (b.green() - a.green()) * t + 0.5),
                int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

}  // namespace

QColor ToolbarColor(int windowX) {
  if (windowX >= 74) return kFrame;
  const double t = std::clamp((windowX - 4) / 69.0, 0.0, 1.0);
  return Mix(QColor(216, 224, 231), QColor(193, 206, 216), t);
}

QColor BarColor(int row) {
  if (row <= 0) return kFrame;
  if (row == 23) return kFrame;
  if (row >= 24) return kMenuFrame;
  // Only rows 1 to 22 get here, so t runs from 0 / 21 to 21 / 21 and needs no clamp.
  return Mix(QColor(226, 232, 237), QColor(197, 209, 218), (row - 1) / 21.0);
}

// Rows 0 to 24 are the strip; a title picture placed one row lower ends on
// row 25, which belongs to the body.
QColor StripColor(int row) {
  if (row <= 0) return kTitleHighlight;
  return row >= 25 ? kPanel : kTitleBar;
}

QColor AboutColor(int row) {
  return Mix(QColor(240, 244, 247), QColor(201, 213, 222), std::clamp(row / 246.0, 0.0, 1.0));
}

QImage ToolbarGround(int width, int height, int windowX) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int x = 0; x < width; ++x) {
    const QRgb c = ToolbarColor(windowX + x).rgb();
    for (int y = 0; y < height; ++y) image.setPixel(x, y, c);
  }
  return image;
}

static QImage RowGround(int width, int height, int firstRow, QColor (*colour)(int)) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const QRgb c = colour(firstRow + y).rgb();
    for (int x = 0; x < width; ++x) image.setPixel(x, y, c);
  }
  return image;
}

QImage BarGround(int width, int height, int firstRow) {
  return RowGround(width, height, firstRow, BarColor);
}
QImage StripGround(int width, int height, int firstRow) {
  return RowGround(width, height, firstRow, StripColor);
}
QImage AboutGround(int width, int height, int firstRow) {
  return RowGround(width, height, firstRow, AboutColor);
}

QFont SkinFont(int pixelSize, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing CN"),
                    QStringLiteral("AR PL UMing TW")});
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QFont CaptionFont(const QString& text, int pixelSize, bool bold) {
  QFont font = SkinFont(pixelSize, bold);
  // Small Chinese text is drawn from the CJK face's own bitmaps: smoothed
  // outlines of its thin strokes turn grey and blur at these sizes.
  const bool chinese = std::any_of(text.begin(), text.end(),
                                   [](QChar c) { return c.unicode() >= 0x2E80; });
  // One character from 0x2E80 up is enough to turn smoothing off for the whole caption, Latin
  // letters included.
  if (chinese && pixelSize <= 16) font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

void DrawCaption(QPainter& p, const QRectF& box, const QString& text, int pixelSize,
                 const QColor& ink, int align, bool bold) {
  // Saving and restoring keeps the caller's font, pen and hints, so captions can be drawn between
  // other strokes.
  p.save();
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(CaptionFont(text, pixelSize, bold));
  p.setPen(ink);
  p.drawText(box, align, text);
  p.restore();
}

}  // namespace skingen
