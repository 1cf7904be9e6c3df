// Small glyphs drawn pixel by pixel: arrows, locks, dots, thumb, tree boxes,
// pointers, note icons, radios and ticks.
#include "tools/skingen/Drawings.h"

#include "tools/skingen/Grounds.h"
#include "tools/skingen/Icons.h"
#include "tools/skingen/Palette.h"
#include "tools/skingen/PixelArt.h"

namespace skingen {

namespace {

// These keys tie the patterns below to the colour maps built by Inks, so a character used in a
// pattern has to be one of them. The '.' of the patterns gets no entry in those maps.
const QChar kInk('#');
const QChar kFill('o');
const QChar kLight('+');

const QStringList kLockClosed = {
    "..######..",
    ".##....##.",
    ".#......#.",
    ".#......#.",
    "##########",
    "#oooooooo#",
    "#ooo##ooo#",
    "#ooo##ooo#",
    "#oooo#ooo#",
    "#oooooooo#",
    "##########",
};
// Differs from kLockClosed only in the fourth row, where the right leg of the shackle is missing,
// so nothing else moves when one lock replaces the other.
const QStringList kLockOpen = {
    "..######..",
    ".##....##.",
    ".#......#.",
    ".#........",
    "##########",
    "#oooooooo#",
    "#ooo##ooo#",
    "#ooo##ooo#",
    "#oooo#ooo#",
    "#oooooooo#",
    "##########",
};
const QStringList kDot = {
    ".####.",
    "######",
    "######",
    "######",
    "######",
    ".####.",
};
const QStringList kThumb = {
    ".#######.",
    "#ooooooo#",
    "#ooooooo#",
    "#ooooooo#",
    "#ooooooo#",
    "#o+++++o#",
    "#ooooooo#",
    "#o+++++o#",
    "#ooooooo#",
    "#o+++++o#",
    "#ooooooo#",
    "#ooooooo#",
    "#ooooooo#",
    "#ooooooo#",
    ".#######.",
};
const QStringList kMarkArrow = {
    ".......#......",
    ".......##.....",
    ".......###....",
    ".......####...",
    "###########...",
    "############..",
    "#############.",
    "############..",
    "###########...",
    ".......####...",
    ".......###....",
    ".......##.....",
    ".......#......",
};
// A hand pointing right: cuff at the left, index finger to the right edge.
const QStringList kVerseHand = {
    "..#######.........",
    "##.......########.",
    "##...............#",
    "##.......########.",
    "##......#...#.....",
    "##.......###......",
    "##......#...#.....",
    "##.......###......",
    "..#######.........",
};
const QStringList kTreePlus = {
    "##########",
    "#oooooooo#",
    "#ooo##ooo#",
    "#ooo##ooo#",
    "#o######o#",
    "#o######o#",
    "#ooo##ooo#",
    "#ooo##ooo#",
    "#oooooooo#",
    "##########",
};
const QStringList kTreeMinus = {
    "##########",
    "#oooooooo#",
    "#oooooooo#",
    "#oooooooo#",
    "#o######o#",
    "#o######o#",
    "#oooooooo#",
    "#oooooooo#",
    "#oooooooo#",
    "##########",
};
const QStringList kRadioRing = {
    "....####....",
    "..##oooo##..",
    ".#oooooooo#.",
    ".#oooooooo#.",
    "#oooooooooo#",
    "#oooooooooo#",
    "#oooooooooo#",
    "#oooooooooo#",
    ".#oooooooo#.",
    ".#oooooooo#.",
    "..##oooo##..",
    "....####....",
};
const QStringList kRadioDot = {
    ".##.",
    "####",
    "####",
    ".##.",
};
const QStringList kTick9 = {
    ".......##",
    "......##.",
    "#....##..",
    "##..##...",
    ".####....",
    "..##.....",
};
const QStringList kTick7 = {
    "......#",
    ".....##",
    "#...##.",
    "##.##..",
    ".###...",
    "..#....",
};
const QStringList kCross = {
    "##.....##",
    "###...###",
    ".###.###.",
    "..#####..",
    "...###...",
    "..#####..",
    ".###.###.",
    "###...###",
    "##.....##",
};
const QStringList kCrossSmall = {
    "#.....#",
    "##...##",
    ".##.##.",
    "..###..",
    ".##.##.",
    "##...##",
    "#.....#",
};

// A default-constructed QColor is invalid, and that is how a caller leaves a key out: '#' is
// always mapped, 'o' and '+' only when a colour is passed. A pattern with 'o' in it therefore
// needs a fill, and kThumb needs all three.
QMap<QChar, QColor> Inks(const QColor& ink, const QColor& fill = QColor(),
                         const QColor& light = QColor()) {
  QMap<QChar, QColor> inks{{kInk, ink}};
  if (fill.isValid()) inks.insert(kFill, fill);
  if (light.isValid()) inks.insert(kLight, light);
  return inks;
}

// Centres a pattern in an image of the given size and ground.
QImage Centred(int w, int h, const QColor& ground, const QStringList& rows,
               const QMap<QChar, QColor>& inks, int dx = 0, int dy = 0) {
  QImage img = Filled(w, h, ground);
  // The width comes from the first row, so all rows of a pattern should be equally long. Odd
  // leftovers go to the right and bottom: the 6 by 6 kDot in a 9 by 9 picture starts at (1, 1),
  // with one free pixel before it and two after.
  const int pw = rows.isEmpty() ? 0 : int(rows.first().size());
  PaintPattern(img, (w - pw) / 2 + dx, (h - int(rows.size())) / 2 + dy, rows, inks);
  return img;
}

}  // namespace

// 319 and 320 point up, any other number down; 319 and 321 are the hovered looks. The pairs are
// thus 319 with 320 and 321 with 322.
QImage DrawTitleArrow(int number, int w, int h) {
  const bool up = number == 319 || number == 320;
  const bool hover = number == 319 || number == 321;
  return Centred(w, h, kStrip, up ? TriangleUp(9, 5) : TriangleDown(9, 5),
                 Inks(hover ? kHoverText : kText));
}

QImage DrawDropDown(int number, int w, int h) {
  const bool up = number == 537 || number == 538;  // dropped down: collapse upward
  const bool hover = number == 537 || number == 539;
  return Centred(w, h, kWhite, up ? TriangleUp(9, 5) : TriangleDown(9, 5),
                 Inks(hover ? kHoverText : kText));
}

// The pairs interleave here, unlike in the two functions above: 557 is the plain left arrow and
// 559 its hovered look, while 560 is the hovered right arrow and any other number the plain one.
QImage DrawSideArrow(int number, int w, int h) {
  const bool left = number == 557 || number == 559;
  const bool hover = number == 559 || number == 560;
  QImage img = Filled(w, h, kPanel);
  PaintPattern(img, 0, 0, left ? TriangleLeft(6, 11) : TriangleRight(6, 11),
               Inks(hover ? kHoverText : kText));
  return img;
}

QImage DrawOutlineCollapse(int w, int h) {
  QImage img = Filled(w, h, kWhite);
  PaintPattern(img, 0, 0, TriangleRight(6, 11), Inks(kText));
  return img;
}

QImage DrawLock(bool linked, int w, int h) {
  QImage img = Filled(w, h, kWhite);
  PaintPattern(img, 0, 0, linked ? kLockClosed : kLockOpen,
               Inks(kText, linked ? QColor(214, 168, 60) : kFrame));
  return img;
}

QImage DrawDot(int w, int h) { return Centred(w, h, kWhite, kDot, Inks(kText)); }

QImage DrawSelectedBullet(int w, int h) { return Centred(w, h, kSelected, kDot, Inks(kHoverText)); }

QImage DrawThumb(int w, int h) {
  QImage img = Filled(w, h, kWhite);
  PaintPattern(img, 0, 0, kThumb, Inks(kMenuFrame, kFrame, QColor(206, 216, 224)));
  return img;
}

QImage DrawMarkPointer(int w, int h) {
  QImage img = Filled(w, h, kWhite);
  PaintPattern(img, 0, 0, kMarkArrow, Inks(QColor(0, 0, 0)));
  return img;
}

QImage DrawVersePointer(int w, int h) {
  QImage img = Filled(w, h, kWhite);
  PaintPattern(img, 0, 0, kVerseHand, Inks(QColor(0, 0, 0)));
  return img;
}

// Frame and sign share the key '#', so both are first painted in the frame colour, and the loop
// then recolours what is not on the picture's outermost rows and columns. This relies on the
// picture being exactly 10 by 10 like the pattern; in a larger one the box's right and bottom
// edges would lie inside and be recoloured as well.
QImage DrawTreeBox(bool plus, int w, int h) {
  QImage img = Filled(w, h, kWhite);
  PaintPattern(img, 0, 0, plus ? kTreePlus : kTreeMinus, Inks(kMenuFrame, kWhite));
  // The sign in text colour over the box's frame colour.
  for (int y = 0; y < h; ++y)
    for (int x = 1; x < w - 1; ++x)
      if (y > 0 && y < h - 1 && img.pixel(x, y) == kMenuFrame.rgb()) img.setPixel(x, y, kText.rgb());
  return img;
}

QImage DrawRadio(bool on, int w, int h) {
  QImage img = Centred(w, h, kPanel, kRadioRing, Inks(kMenuFrame, kWhite));
  // The dot stays in the ring's middle for any size from 12 up, because both offsets round the
  // same way: at w 12 the ring starts at 0 and the dot at 4, and at w 13 it is again 0 and 4.
  if (on) PaintPattern(img, (w - 4) / 2, (h - 4) / 2, kRadioDot, Inks(kText));
  return img;
}

QImage DrawTick(bool on, const QColor& ground, int w, int h) {
  QImage img = Filled(w, h, ground);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      img.setPixel(x, y, (edge ? kMenuFrame : kWhite).rgb());
    }
  if (on) {
    // Boxes narrower than 14 take the smaller tick so that it stays clear of the frame: at w 13
    // the 7-pixel tick covers columns 3 to 9, and at w 14 the 9-pixel one covers 2 to 10.
    const QStringList& tick = w >= 14 ? kTick9 : kTick7;
    const int tw = int(tick.first().size()), th = int(tick.size());
    PaintPattern(img, (w - tw) / 2, (h - th) / 2, tick, Inks(kText));
  }
  return img;
}

QImage DrawNoteIcon(bool current, int w, int h) {
  const QColor paper = current ? kNoteCurrentPaper : kNotePaper;
  const QColor edge = current ? kNoteCurrentEdge : kNoteEdge;
  QImage img = Filled(w, h, paper);
  const int fold = current ? 5 : 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int fromRight = w - 1 - x;
      const bool border = x == 0 || y == 0 || y == h - 1 || x == w - 1;
      // fromRight + y counts the steps from the top-right corner, so the fold is a triangle: with
      // fold 4 it takes four pixels in row 0, three in row 1 and one in row 3. The test comes
      // before the border test, or the corner would get the edge colour. The diagonal where the
      // sum equals fold is the crease.
      if (fromRight + y < fold) {
        img.setPixel(x, y, edge.lighter(150).rgb());  // folded corner
      } else if (border || fromRight + y == fold) {
        img.setPixel(x, y, edge.rgb());
      }
    }
  for (int line = 0; line < (current ? 4 : 3); ++line) {
    // Text lines lie on rows 5, 8 and 11, and also 14 for the current note, none of them above the
    // end of the fold. A line that would come within two rows of the bottom is dropped: at h 13
    // the one on row 11 is not drawn.
    const int y = 5 + line * 3;
    for (int x = 3; x < w - 3 && y < h - 2; ++x) img.setPixel(x, y, edge.rgb());
  }
  return img;
}

QImage DrawNoteCloseBox(int w, int h) {
  QImage img = Filled(w, h, QColor(246, 238, 190));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) img.setPixel(x, y, kNoteEdge.rgb());
  PaintPattern(img, (w - 7) / 2, (h - 7) / 2, kCrossSmall, Inks(kText));
  return img;
}

QImage DrawActiveMarker(int w, int h) {
  QImage img = Filled(w, h, kStrip);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(kHoverText);
  p.drawEllipse(QRectF(1.5, 1.5, w - 3, h - 3));
  p.setBrush(kWhite);
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), 2.2, 2.2);
  return img;
}

QImage DrawCloseButton(int number, int w, int h) {
  // 546 normal, 339 hovered or pressed; both sit at y 1 (or 2) of a title strip.
  QImage img = StripGround(w, h, 1);
  QPainter p(&img);
  const bool hover = number == 339;
  // At 20 by 23 the plate is 18 by 18 from (1, 3). The cross below is centred on the plate and not
  // on the picture, hence the 3 + and the h - 5 in its position, which comes to (5, 7).
  const QRectF plate(1, 3, w - 2, h - 5);
  if (hover)
    DrawPlate(p, plate, kHoverText, kHoverText);
  else
    DrawPlate(p, plate, kButtonFace, kFrame);
  p.end();
  PaintPattern(img, (w - 9) / 2, 3 + (h - 5 - 9) / 2, kCross, Inks(hover ? kWhite : kText));
  return img;
}

QImage DrawGoButton(bool hover, int w, int h) {
  QImage img = StripGround(w, h, 1);
  QPainter p(&img);
  const QRectF plate(1, 3, w - 2, h - 5);
  DrawPlate(p, plate, hover ? kHoverText : kButtonFace, hover ? kHoverText : kFrame);
  p.end();
  // The extra 1 sets the triangle one pixel right of the middle: at 22 by 23 it starts at (9, 6),
  // not (8, 6).
  PaintPattern(img, (w - 6) / 2 + 1, 3 + (h - 5 - 11) / 2, TriangleRight(6, 11),
               Inks(hover ? kWhite : kText));
  return img;
}

QImage DrawChooserButtonBlock(int w, int h) {
  QImage img = StripGround(w, h, 1);
  QPainter p(&img);
  // The buttons adjoin, on columns 2 to 23 and 24 to 43. Each brings a ground made for strip row 1
  // but lands one row lower; that leaves no seam because StripColor gives rows 1 to 24 the same
  // colour.
  p.drawImage(2, 1, DrawGoButton(false, 22, 23));
  p.drawImage(24, 1, DrawCloseButton(546, 20, 23));
  return img;
}

}  // namespace skingen
