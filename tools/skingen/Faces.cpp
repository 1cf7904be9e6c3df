// Textures, text buttons, title pictures, labels and the whole faces of the
// logo, the search window and the colour tool.
#include "tools/skingen/Drawings.h"

#include <QFontMetrics>
#include <algorithm>

#include "tools/skingen/Grounds.h"
#include "tools/skingen/Icons.h"
#include "tools/skingen/Palette.h"
#include "tools/skingen/PixelArt.h"

namespace skingen {

namespace {

// An etched frame with a caption breaking its top line (the caption's ground
// is the panel colour).
void EtchedFrame(QPainter& p, const QRect& r, const QString& caption) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kFrame);
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen covers one pixel more than the rectangle's width and height, hence the -1:
  // QRect(13, 38, 320, 81) gets a dark outline on columns 13 to 332 and rows 38 to 118. The white
  // one is the same size moved one pixel right and down, so it reaches column 333 and row 119,
  // just outside r.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.setPen(kWhite);
  p.drawRect(r.adjusted(1, 1, 0, 0));
  p.setPen(kFrame);
  p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
  if (caption.isEmpty()) return;
  p.setFont(CaptionFont(caption, 13));
  const int textWidth = p.fontMetrics().horizontalAdvance(caption);
  // The gap covers rows top - 8 to top + 8, which puts the frame's top line in its middle row. It
  // has to be filled after both outlines, because it wipes the dark and the white line behind the
  // caption.
  const QRect gap(r.left() + 8, r.top() - 8, textWidth + 8, 17);
  p.fillRect(gap, kPanel);
  DrawCaption(p, QRectF(gap), caption, 13, kText);
}

// firstRow is the strip row shown at the picture's top; icon and caption move up by it, so with
// firstRow 1 the icon box starts at y 3 instead of 4. At most 25 rows are painted, and a taller
// image keeps its own ground below them. The painter ends with this function, so callers can open
// their own on the same image afterwards.
void TitleStrip(QImage& img, int firstRow, Icon icon, const QString& caption, int width) {
  const QImage strip = StripGround(width, std::min(img.height(), 25), firstRow);
  QPainter p(&img);
  p.drawImage(0, 0, strip);
  DrawIcon(p, icon, QRectF(5, 4 - firstRow, 16, 16), kText);
  DrawCaption(p, QRectF(25, -firstRow, width - 25, 25), caption, 14, kText,
              Qt::AlignLeft | Qt::AlignVCenter);
}

void Band(QPainter& p, int y, int width) {
  p.setPen(kFrame);
  p.drawLine(0, y, width - 1, y);
  p.setPen(kWhite);
  p.drawLine(0, y + 1, width - 1, y + 1);
}

}  // namespace

QImage DrawTitleTexture(int w, int h) { return StripGround(w, h, 0); }

QImage DrawBodyTexture(int w, int h) { return Filled(w, h, kPanel); }

QImage DrawBand(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  Band(p, 0, w);
  return img;
}

QImage DrawTitlePicture(int w, int h, int firstRow, Icon icon, const QString& caption) {
  QImage img(w, h, QImage::Format_RGB32);
  TitleStrip(img, firstRow, icon, caption, w);
  return img;
}

// The starting size also depends on the height: h 14 starts at 11, h 20 at 13. The loop stops at 8
// even if the text is still too wide, and a height of 11 or less skips it and uses h - 3 as it is.
QImage DrawLabel(int w, int h, const QString& text) {
  QImage img = Filled(w, h, kPanel);
  QPainter p(&img);
  // The largest size up to 13 pixels whose caption leaves a free column at
  // either edge, so no stroke is cut.
  int size = std::min(13, h - 3);
  while (size > 8 && QFontMetrics(CaptionFont(text, size)).horizontalAdvance(text) > w - 2) --size;
  DrawCaption(p, QRectF(0, 0, w, h), text, size, kText);
  return img;
}

// Text buttons: state 0 normal, 1 hovered, 2 pressed; the label is drawn by
// the window over it.
QImage DrawTextButton(int state, int w, int h) {
  QImage img = Filled(w, h, kPanel);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the smoothed
  // straight edges sharp: at w 60 the outline runs from x 0.5 to 59.5 and fills columns 0 and 59.
  const QRectF outer(0.5, 0.5, w - 1, h - 1);
  switch (state) {
    case 0:
      p.setPen(QPen(kFrame, 1));
      p.setBrush(kButtonFace);
      p.drawRoundedRect(outer, 3, 3);
      p.setPen(QPen(kWhite, 1));
      p.drawLine(QPointF(3, 1.5), QPointF(w - 3, 1.5));
      break;
    case 1:
      p.setPen(QPen(kHoverText, 1));
      p.setBrush(kHoverPlate);
      p.drawRoundedRect(outer, 3, 3);
      p.setPen(QPen(QColor(150, 185, 215), 1));
      p.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 2, 2);
      break;
    default:
      p.setPen(QPen(kMenuFrame, 1));
      p.setBrush(kPressedFace);
      p.drawRoundedRect(outer, 3, 3);
      p.setPen(QPen(kPressedShade, 1));
      p.drawLine(QPointF(2, 1.5), QPointF(w - 2, 1.5));
      p.drawLine(QPointF(1.5, 2), QPointF(1.5, h - 2));
      break;
  }
  return img;
}

// 526: left cap 0-4, middle 5-94, right cap 95-99, arrow cell 100-110.
QImage DrawTitleItemBackground(int w, int h) {
  QImage img = Filled(w, h, kStrip);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 100; ++x) img.setPixel(x, y, kTitleItem.rgb());
  const QRgb strip = kStrip.rgb();
  auto cornerCut = [&](int x, int y) { img.setPixel(x, y, strip); };
  // The corners are rounded in steps, mirrored left to right and top to bottom: the outermost row
  // loses two pixels and softens the third, the next loses one and softens the second, and the one
  // after only softens its first.
  for (int y : {0, h - 1}) {
    cornerCut(0, y), cornerCut(1, y), cornerCut(99, y), cornerCut(98, y);
  }
  for (int y : {1, h - 2}) cornerCut(0, y), cornerCut(99, y);
  const QRgb mid = QColor(178, 190, 200).rgb();  // softened corner pixels
  for (int y : {0, h - 1}) img.setPixel(2, y, mid), img.setPixel(97, y, mid);
  for (int y : {1, h - 2}) img.setPixel(1, y, mid), img.setPixel(98, y, mid);
  for (int y : {2, h - 3}) img.setPixel(0, y, mid), img.setPixel(99, y, mid);
  // The arrow cell holds the two title arrows in their normal look where the
  // pane places them (3 and 11 pixels down), so an item's arrows show before
  // any hover.
  QPainter p(&img);
  // DrawTitleArrow gives 320 and 322 the plain text colour. At 6 rows each, the arrows take rows 3
  // to 8 and 11 to 16 of the cell and do not overlap.
  p.drawImage(100, 3, DrawTitleArrow(320, 11, 6));
  p.drawImage(100, 11, DrawTitleArrow(322, 11, 6));
  return img;
}

QImage DrawAbout(int w, int h) {
  QImage img = AboutGround(w, h, 0);
  QPainter p(&img);
  DrawIcon(p, Icon::Emblem, QRectF(30, 34, 72, 72), kText);
  DrawCaption(p, QRectF(122, 34, 240, 40), QStringLiteral("Lumora"), 32, kText,
              Qt::AlignLeft | Qt::AlignVCenter, true);
  DrawCaption(p, QRectF(124, 78, 240, 22), QStringLiteral("中英文圣经阅读  1.0"), 16, kHoverText,
              Qt::AlignLeft | Qt::AlignVCenter);
  DrawCaption(p, QRectF(124, 108, 240, 20), QStringLiteral("多译本并排对照 · 查找 · 书签 · 笔记"),
              13, kText, Qt::AlignLeft | Qt::AlignVCenter);
  p.setPen(kFrame);
  p.drawLine(26, 196, w - 27, 196);
  p.setPen(kWhite);
  p.drawLine(26, 197, w - 27, 197);
  p.setPen(kMenuFrame);
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, w - 1, h - 1);
  return img;
}

QImage DrawLinkLine(bool hover, int w, int h) {
  // The gradient starts at row 209 so that this picture, laid at row 209 of the one from
  // DrawAbout, continues the same shading; both take their colours from AboutGround. Moving the
  // line there means changing this number too.
  QImage img = AboutGround(w, h, 209);
  QPainter p(&img);
  const QColor ink = hover ? kHoverText : kText;
  DrawIcon(p, Icon::Emblem, QRectF(4, 3, 17, 17), ink);
  const QString text = QStringLiteral("Lumora 使用说明 ›");
  // The text is not drawn through DrawCaption because that builds its own font, and the hover
  // underline has to be set on the font itself.
  QFont font = CaptionFont(text, 14);
  font.setUnderline(hover);
  p.setFont(font);
  p.setPen(ink);
  p.drawText(QRectF(26, 0, w - 26, h), Qt::AlignLeft | Qt::AlignVCenter, text);
  return img;
}

QImage DrawColourToolFace(int w, int h) {
  QImage img = Filled(w, h, kPanel);
  TitleStrip(img, 0, Icon::Palette, QStringLiteral("颜色设置"), w);
  // Slider arrows inside their hit rectangles (red, green, blue rows).
  const QRect lefts[] = {QRect(140, 42, 11, 12), QRect(142, 67, 9, 11), QRect(142, 91, 9, 10)};
  const QRect rights[] = {QRect(279, 42, 9, 11), QRect(279, 67, 8, 12), QRect(279, 91, 8, 10)};
  // The left arrows are placed from the right edge of their rectangles and the right ones from the
  // left edge. For QRect(140, 42, 11, 12), right() is 150 and the centre row 47, so the pattern's
  // corner goes to (144, 42).
  for (const QRect& r : lefts)
    PaintPattern(img, r.right() - 6, r.center().y() - 5, TriangleLeft(6, 11),
                 {{QLatin1Char('#'), kText}});
  for (const QRect& r : rights)
    PaintPattern(img, r.left() + 2, r.center().y() - 5, TriangleRight(6, 11),
                 {{QLatin1Char('#'), kText}});
  return img;
}

QImage DrawSearchFace(int w, int h) {
  QImage img = Filled(w, h, kPanel);
  // This comes before the painter below is opened, since an image can have only one active
  // painter. The strip ends on row 24, and Band then takes rows 25 and 26.
  TitleStrip(img, 0, Icon::Search, QStringLiteral("查找"), w);
  QPainter p(&img);
  Band(p, 25, w);
  EtchedFrame(p, QRect(13, 38, 320, 81), QStringLiteral("查找条件"));
  EtchedFrame(p, QRect(13, 129, 320, 77), QStringLiteral("译本"));
  EtchedFrame(p, QRect(13, 218, 320, 159), QStringLiteral("查找范围"));
  DrawCaption(p, QRectF(22, 46, 300, 18), QStringLiteral("输入或选择查找条件，可用 AND、OR、NOT 组合："),
              12, kText, Qt::AlignLeft | Qt::AlignVCenter);
  DrawCaption(p, QRectF(22, 67, 56, 20), QStringLiteral("组合："), 13, kText,
              Qt::AlignLeft | Qt::AlignVCenter);
  DrawCaption(p, QRectF(231, 68, 100, 20), QStringLiteral("区分大小写"), 13, kText,
              Qt::AlignLeft | Qt::AlignVCenter);
  return img;
}

}  // namespace skingen
