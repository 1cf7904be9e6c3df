// The main window's frame: border tiles, left tool bar, bottom bar and the
// image buttons' normal and hover looks. A hover picture is drawn on the same
// ground and with its icon at the same window place as the normal look under
// it, so that showing it changes only the plate and the ink.
#include "tools/skingen/Drawings.h"

#include "tools/skingen/Grounds.h"
#include "tools/skingen/Icons.h"
#include "tools/skingen/Palette.h"
#include "tools/skingen/PixelArt.h"

namespace skingen {

namespace {

// Toolbar buttons 7 to 11 and their window rectangles (x, y, w, h).
struct ToolButton {
  // Number of the button's hover picture, by which DrawToolHover finds the entry.
  int hover;
  Icon icon;
  // In window coordinates; DrawToolBlock shifts it into the block, while the hover picture uses
  // its x for the ground and its size for the icon.
  QRect rect;
};
const ToolButton kToolButtons[] = {
    {307, Icon::Chooser, QRect(20, 33, 40, 32)},   {308, Icon::Search, QRect(20, 69, 39, 39)},
    {309, Icon::DisplayMode, QRect(22, 208, 35, 37)}, {310, Icon::Bookmarks, QRect(26, 116, 31, 42)},
    {311, Icon::Export, QRect(24, 165, 34, 37)},
};
// Top left of the block in the window. Subtracting it turns a window place into a place in the
// block: the chooser at (20, 33) lands at (5, 1).
const QPoint kToolBlockAt(15, 32);

// Bottom-bar buttons relative to the left of their block (x, y, w, h).
struct BarButton {
  int hover;
  Icon icon;
  QRect rect;
  int block;  // 605 or 603
};
// The mark button (hover 313) and the small arrow beside it (hover 315) are not listed, as
// DrawBarBlock and DrawBarHover draw them separately.
const BarButton kBarButtons[] = {
    {312, Icon::NotesList, QRect(9, 0, 22, 21), 605}, {314, Icon::Font, QRect(67, 0, 22, 20), 605},
    {607, Icon::TextColour, QRect(97, 0, 22, 20), 605},
    {608, Icon::BackColour, QRect(127, 0, 20, 20), 605},
    {613, Icon::ColourTool, QRect(3, 0, 22, 21), 603}, {614, Icon::Tips, QRect(25, 4, 14, 16), 603},
};

// A 3-pixel margin on every side; the smallest buttons (the 14 x 16 tips
// button) keep 1.5 so their glyph stays readable.
double IconSide(const QRectF& box) {
  // A 40 x 32 button gives an icon of 26, the 14 x 16 one an icon of 11.
  const double side = std::min(box.width(), box.height());
  return side < 18 ? side - 3 : side - 6;
}

QRectF IconBox(const QRectF& box) {
  // Stays in fractions so that the icon is truly centred: a 14 x 16 box at the origin gives a
  // square of 11 at (1.5, 2.5). Rounding here would have to match in the normal and the hover
  // look.
  const double side = IconSide(box);
  return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

// Window buttons 1 to 4 inside blocks 335 and 336 (17 x 19 each at x 0, 17, 34, 51).
Icon WindowButtonIcon(int index, bool maximised) {
  switch (index) {
    case 0: return Icon::Help;
    case 1: return Icon::Minimise;
    case 2: return maximised ? Icon::Restore : Icon::Maximise;
    default: return Icon::Close;
  }
}

// A glyph of 12 in a cell of 17 leaves 2.5 on either side. The hover picture is a single cell and
// so passes 0.
QRectF WindowButtonGlyphBox(int cellX) { return QRectF(cellX + 2.5, 3.5, 12, 12); }

const QStringList kSmallDown = {"#########", ".#######.", "..#####..", "...###...", "....#...."};

}  // namespace

// Fills the tile with the rim colour, then lays a two-pixel frame on it, kMenuFrame outermost and
// kFrame just inside. A number without a case stays plain rim.
QImage DrawBorderTile(int number, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  // Drops points outside the tile, so the cases can use fixed offsets even on a very small one.
  auto set = [&](int x, int y, const QColor& c) {
    if (x >= 0 && y >= 0 && x < w && y < h) img.setPixel(x, y, c.rgb());
  };
  img.fill(kRim);
  switch (number) {
    case 331:  // left edge: outer line, inner line, rim
      for (int y = 0; y < h; ++y) set(0, y, kMenuFrame), set(1, y, kFrame);
      break;
    case 332:  // top edge
      for (int x = 0; x < w; ++x) set(x, 0, kMenuFrame), set(x, 1, kFrame);
      break;
    case 333:  // right edge
      for (int y = 0; y < h; ++y) set(0, y, kFrame), set(1, y, kMenuFrame);
      break;
    case 334:  // bottom edge
      for (int x = 0; x < w; ++x) set(x, 0, kFrame), set(x, 1, kMenuFrame);
      break;
    case 330:  // top-left corner over the tool bar
      for (int x = 0; x < w; ++x) set(x, 0, kMenuFrame), set(x, 1, kFrame);
      for (int y = 0; y < h; ++y) set(0, y, kMenuFrame);
      // Starts at 1 to keep the outer line's pixel at (1, 0).
      for (int y = 1; y < h; ++y) set(1, y, kFrame);
      break;
    case 346:  // top-right corner, 4 wide: rim, inner line, outer line
      for (int y = 0; y < h; ++y) set(2, y, kFrame), set(3, y, kMenuFrame);
      // Drawn after the columns so that the outer line runs through the whole top row; the inner
      // line below stops at x 2 for the same reason, leaving column 3 to the outer line.
      for (int x = 0; x < w; ++x) set(x, 0, kMenuFrame);
      for (int x = 0; x < 3; ++x) set(x, 1, kFrame);
      break;
    case 338:  // bottom-right corner
      // The inner line fills column 0 first, then its lowest pixel is overwritten so that the
      // outer line turns the corner.
      for (int y = 0; y < h; ++y) set(0, y, kFrame), set(1, y, kMenuFrame);
      set(0, h - 1, kMenuFrame);
      break;
    case 324:  // bottom-left corner
      for (int y = 0; y < h; ++y) set(0, y, kMenuFrame), set(1, y, kFrame);
      // Starts at 1 to spare the outer line in column 0; the last row then covers both columns.
      for (int x = 1; x < w; ++x) set(x, h - 2, kFrame);
      for (int x = 0; x < w; ++x) set(x, h - 1, kMenuFrame);
      break;
  }
  return img;
}

QImage DrawToolbarBackground(int w, int h) { return ToolbarGround(w, h, 4); }

QImage DrawToolBlock(int w, int h) {
  // The ground is taken from the block's window x, as DrawToolHover takes it from the button's, so
  // the two match where they overlap.
  QImage img = ToolbarGround(w, h, kToolBlockAt.x());
  QPainter p(&img);
  for (const ToolButton& b : kToolButtons)
    DrawIcon(p, b.icon, IconBox(QRectF(b.rect.translated(-kToolBlockAt))), kText);
  return img;
}

QImage DrawToolHover(int number, int w, int h) {
  for (const ToolButton& b : kToolButtons) {
    if (b.hover != number) continue;
    QImage img = ToolbarGround(w, h, b.rect.x());
    QPainter p(&img);
    DrawPlate(p, QRectF(0, 0, w, h), kHoverPlate, kHoverText);
    // The box comes from the table's size rather than w and h, which keeps the icon where
    // DrawToolBlock put it.
    DrawIcon(p, b.icon, IconBox(QRectF(0, 0, b.rect.width(), b.rect.height())), kHoverText);
    return img;
  }
  // An unknown number yields a null image.
  return {};
}

// Undo 533/534 at (20, 249), redo 535/536 at (27, 284); hovers 305 at (23, 250), 306 at (29, 286).
QImage DrawUndoRedo(int number, int w, int h) {
  const bool undo = number == 533 || number == 534 || number == 305;
  const QRect look = undo ? QRect(20, 249, 29, 29) : QRect(27, 284, 32, 32);
  const QPoint hoverAt = undo ? QPoint(23, 250) : QPoint(29, 286);
  const bool hover = number == 305 || number == 306;
  // A hover picture starts a few pixels away from the normal look, so the glyph is placed by
  // window coordinates. For undo, the look moves to (-3, -1) in the hover picture and the glyph to
  // (2, 4); from (23, 250) that is (25, 254), the same place as 5 pixels inside the normal look at
  // (20, 249).
  const QPoint origin = hover ? hoverAt : look.topLeft();
  QImage img = ToolbarGround(w, h, origin.x());
  QPainter p(&img);
  const QRectF glyph = QRectF(look.translated(-origin)).adjusted(5, 5, -5, -5);
  if (hover) DrawPlate(p, QRectF(0, 0, w, h), kHoverPlate, kHoverText);
  const bool disabled = number == 534 || number == 536;
  DrawIcon(p, undo ? Icon::Undo : Icon::Redo, glyph,
           hover ? kHoverText : (disabled ? kDisabled : kText));
  return img;
}

QImage DrawWindowButtons(bool maximised, int w, int h) {
  QImage img = ToolbarGround(w, h, 5);
  QPainter p(&img);
  DrawPlate(p, QRectF(0, 0, w, 20), kButtonFace, kFrame);
  p.setPen(kFrame);
  // Separators at the cell borders, 17 apart, matching the glyph step below.
  for (int x : {17, 34, 51}) p.drawLine(x, 3, x, 16);
  for (int i = 0; i < 4; ++i)
    DrawIcon(p, WindowButtonIcon(i, maximised), WindowButtonGlyphBox(17 * i), kText);
  return img;
}

QImage DrawWindowButtonHover(int number, int w, int h) {
  // Restore (317) and maximise (318) share cell 2, as only one of them shows at a time in
  // DrawWindowButtons. A number not listed is drawn as help.
  int index = 0;
  bool maximised = false;
  switch (number) {
    case 302: index = 0; break;
    case 303: index = 1; break;
    case 317: index = 2, maximised = true; break;
    case 318: index = 2; break;
    case 304: index = 3; break;
  }
  // Starts from the 5 that DrawWindowButtons uses and adds the cell's offset: close, in cell 3,
  // begins at 56.
  QImage img = ToolbarGround(w, h, 5 + 17 * index);
  QPainter p(&img);
  // Reversed against the other hovers: kHoverText fills the plate and the icon is white.
  DrawPlate(p, QRectF(0, 0, w, h), kHoverText, kHoverText);
  DrawIcon(p, WindowButtonIcon(index, maximised), WindowButtonGlyphBox(0), kWhite);
  return img;
}

QImage DrawAboutBlock(bool hover, int w, int h) {
  QImage img = ToolbarGround(w, h, 8);
  QPainter p(&img);
  DrawPlate(p, QRectF(0, 0, w, h), hover ? kHoverPlate : kButtonFace, hover ? kHoverText : kFrame);
  const QColor ink = hover ? kHoverText : kText;
  DrawIcon(p, Icon::Emblem, QRectF(8, 14, 45, 45), ink);
  DrawCaption(p, QRectF(0, 70, w, 22), QStringLiteral("关于"), 16, ink);
  DrawCaption(p, QRectF(0, 96, w, 16), QStringLiteral("Lumora"), 11, ink, Qt::AlignCenter, true);
  p.setPen(hover ? kHoverText : kFrame);
  // Leaves 14 pixels free at both ends.
  p.drawLine(14, 120, w - 15, 120);
  DrawCaption(p, QRectF(0, 126, w, 16), QStringLiteral("1.0"), 11, ink);
  return img;
}

QImage DrawBarLeft(int w, int h) {
  QImage img = BarGround(w, h, 0);
  QPainter p(&img);
  DrawCaption(p, QRectF(10, 1, 120, 22), QStringLiteral("Lumora"), 11, kFrame,
              Qt::AlignLeft | Qt::AlignVCenter, true);
  return img;
}

QImage DrawBarFiller(int w, int h) { return BarGround(w, h, 0); }

// Serves both as hover picture 313 and as the normal look pasted into block 605, so the pen sits
// alike in the two.
QImage DrawMarkButton(bool hover, int w, int h) {
  QImage img = BarGround(w, h, 0);
  QPainter p(&img);
  if (hover) DrawPlate(p, QRectF(0, 0, w, h), kHoverPlate, kHoverText);
  DrawIcon(p, Icon::MarkPen, QRectF(3, 1, 15, 15), hover ? kHoverText : kText);
  return img;
}

QImage DrawBarBlock(int number, int w, int h) {
  QImage img = BarGround(w, h, 0);
  QPainter p(&img);
  for (const BarButton& b : kBarButtons)
    if (b.block == number) DrawIcon(p, b.icon, IconBox(QRectF(b.rect)), kText);
  if (number == 605) {
    p.drawImage(39, 0, DrawMarkButton(false, 21, 22));
    // Ended because the lines below write to the image directly instead of through the painter.
    p.end();
    PaintPattern(img, 59, 12, kSmallDown, {{QLatin1Char('#'), kText}});
    for (int y = 0; y < h; ++y) {
      // The right edge repeats the frame's two lines; in the bottom row both pixels take the outer
      // colour, closing the corner.
      img.setPixel(w - 2, y, (y == h - 1 ? kMenuFrame : kFrame).rgb());
      img.setPixel(w - 1, y, kMenuFrame.rgb());
    }
  }
  return img;
}

QImage DrawBarHover(int number, int w, int h) {
  if (number == 313) return DrawMarkButton(true, w, h);
  if (number == 315) {
    // 12 is the arrow's y in block 605, so the ground continues unbroken; there is no plate here,
    // only a change of ink.
    QImage img = BarGround(w, h, 12);
    PaintPattern(img, 0, 0, kSmallDown, {{QLatin1Char('#'), kHoverText}});
    return img;
  }
  for (const BarButton& b : kBarButtons) {
    if (b.hover != number) continue;
    // The bar's ground is offset by y, where the tool bar's is offset by x: the tips button starts
    // 4 pixels down.
    QImage img = BarGround(w, h, b.rect.y());
    QPainter p(&img);
    DrawPlate(p, QRectF(0, 0, w, h), kHoverPlate, kHoverText);
    DrawIcon(p, b.icon, IconBox(QRectF(0, 0, b.rect.width(), b.rect.height())), kHoverText);
    return img;
  }
  return {};
}

}  // namespace skingen
