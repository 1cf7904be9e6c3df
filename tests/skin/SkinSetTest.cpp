// The embedded skin set against its manifest: every "1.0" number is there at
// its size, masks are the exact shapes of their pictures, numbers outside
// the set give nothing, and the textures tile without seams.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>

#include "platform/Resources.h"
#include "tools/skingen/Manifest.h"

using platform::HasResPicture;
using platform::LoadResCursor;
using platform::LoadResPicture;
using skingen::ManifestRow;

namespace {

QList<ManifestRow> Manifest() {
  QString error;
  const QList<ManifestRow> rows = skingen::ReadManifest(QStringLiteral(SKIN_MANIFEST), &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return rows;
}

const ManifestRow* Find(const QList<ManifestRow>& rows, int number) {
  for (const ManifestRow& row : rows)
    if (row.number == number) return &row;
  return nullptr;
}

bool IsWhite(QRgb pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }
bool IsBlack(QRgb pixel) { return (pixel & 0xFFFFFF) == 0; }

}  // namespace

TEST(SkinSet, ManifestNumbersAreUniqueAndInTheirRanges) {
  const QList<ManifestRow> rows = Manifest();
  ASSERT_FALSE(rows.isEmpty());
  QSet<int> seen;
  for (const ManifestRow& row : rows) {
    EXPECT_FALSE(seen.contains(row.number)) << row.number;
    seen.insert(row.number);
    if (row.kind == QLatin1String("cursor"))
      EXPECT_TRUE((row.number >= 201 && row.number <= 208) || row.number == 565) << row.number;
    else if (row.inSet())
      EXPECT_TRUE(row.number >= 302 && row.number <= 647) << row.number;
    else
      ADD_FAILURE() << row.number << " is not in the set";
  }
}

// Exactly the numbers the windows load: a row lost from the manifest, or one
// added that nothing loads, shows here.
TEST(SkinSet, ManifestHoldsExactlyTheNumbersTheWindowsLoad) {
  const QList<QPair<int, int>> pictureRuns = {
      {302, 315}, {317, 324}, {327, 343}, {345, 346}, {521, 527}, {529, 530}, {533, 540}, {544, 549},
      {551, 551}, {557, 564}, {566, 569}, {571, 582}, {585, 603}, {605, 609}, {612, 634},
      {635, 637}, {640, 647}};  // release 2.0: the bar blocks, colour tool and reading buttons
  QSet<int> pictures, cursors = {201, 202, 203, 204, 205, 206, 207, 208, 565};
  for (const auto& run : pictureRuns)
    for (int n = run.first; n <= run.second; ++n) pictures.insert(n);
  QSet<int> manifestPictures, manifestCursors;
  for (const ManifestRow& row : Manifest()) {
    if (!row.inSet()) continue;
    (row.kind == QLatin1String("cursor") ? manifestCursors : manifestPictures).insert(row.number);
  }
  EXPECT_EQ(manifestPictures, pictures);
  EXPECT_EQ(manifestCursors, cursors);
}

// Numbers that windows compute as base + state or base + index must all exist.
TEST(SkinSet, ManifestHoldsEveryComputedNumber) {
  const QList<ManifestRow> rows = Manifest();
  struct Rule {
    int base;
    QList<int> offsets;
  };
  const Rule rules[] = {
      {594, {0, 1, 2}}, {597, {0, 1, 2}}, {630, {0, 1, 2}}, {615, {0, 1, 2}},  // text buttons
      {338, {1, 2}},                                                          // chooser hovers
      {300, {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}},                          // toolbar hovers
      {521, {1, 2, 3, 4}},                                                    // chooser headings
  };
  for (const Rule& rule : rules)
    for (int offset : rule.offsets) {
      const ManifestRow* row = Find(rows, rule.base + offset);
      ASSERT_NE(row, nullptr) << rule.base << " + " << offset;
      EXPECT_TRUE(row->inSet()) << row->number;
    }
  // The states of one text button share its size.
  for (int base : {594, 597, 630, 615})
    for (int state : {1, 2}) {
      EXPECT_EQ(Find(rows, base + state)->width, Find(rows, base)->width);
      EXPECT_EQ(Find(rows, base + state)->height, Find(rows, base)->height);
    }
}

TEST(SkinSet, EveryPictureOfRelease10LoadsAtItsSize) {
  int checked = 0;
  for (const ManifestRow& row : Manifest()) {
    if (!row.inSet() || row.kind == QLatin1String("cursor")) continue;
    const QImage picture = LoadResPicture(row.number);
    ASSERT_FALSE(picture.isNull()) << row.number;
    EXPECT_TRUE(HasResPicture(row.number)) << row.number;
    EXPECT_EQ(picture.width(), row.width) << row.number;
    EXPECT_EQ(picture.height(), row.height) << row.number;
    EXPECT_EQ(picture.format(), QImage::Format_RGB32) << row.number;
    ++checked;
  }
  EXPECT_GT(checked, 100);  // the whole set, not an empty manifest
}

TEST(SkinSet, EveryMaskIsTheExactShapeOfItsPictures) {
  const QList<ManifestRow> rows = Manifest();
  for (const ManifestRow& row : rows) {
    if (!row.inSet() || row.kind != QLatin1String("mask")) continue;
    const QImage mask = LoadResPicture(row.number);
    ASSERT_FALSE(mask.isNull()) << row.number;
    for (int pictureNumber : row.maskOf) {
      const QImage picture = LoadResPicture(pictureNumber);
      ASSERT_EQ(picture.size(), mask.size()) << row.number << " of " << pictureNumber;
      int shapePixels = 0;
      for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
          const QRgb m = mask.pixel(x, y);
          ASSERT_TRUE(IsBlack(m) || IsWhite(m)) << row.number << " at " << x << "," << y;
          // Black exactly where the picture has its shape (anything not white).
          EXPECT_EQ(IsBlack(m), !IsWhite(picture.pixel(x, y)))
              << "mask " << row.number << " vs " << pictureNumber << " at " << x << "," << y;
          shapePixels += IsBlack(m);
        }
      EXPECT_GT(shapePixels, 0) << row.number;
      EXPECT_LT(shapePixels, mask.width() * mask.height()) << row.number;
    }
  }
}

TEST(SkinSet, PicturesDrawnWithAndAreDarkOnWhite) {
  for (int number : {561, 634}) {
    const QImage picture = LoadResPicture(number);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(IsWhite(picture.pixel(picture.width() - 1, 0))) << number;
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) dark += IsBlack(picture.pixel(x, y));
    EXPECT_GT(dark, 10) << number;
  }
}

TEST(SkinSet, NumbersOutsideTheSetGiveNoPicture) {
  for (int number : {638, 316, 999}) {
    EXPECT_TRUE(LoadResPicture(number).isNull()) << number;
    EXPECT_FALSE(HasResPicture(number)) << number;
  }
}

// Under release 2.0 the colour tool's button shows 637 under the mouse: the
// same look as 613, as the button stands where it stands under 1.0.
TEST(SkinSet, TheColourToolsHoverOfRelease20IsThatOfRelease10) {
  const QImage hover = LoadResPicture(637);
  ASSERT_FALSE(hover.isNull());
  EXPECT_EQ(hover.convertToFormat(QImage::Format_RGB32), LoadResPicture(613).convertToFormat(QImage::Format_RGB32));
}

// The reading buttons: play and pause, loop off and on, each with its look
// under the mouse, all of one size and each different from the others.
TEST(SkinSet, ReadingButtonsAreDrawnOneDifferentPictureEach) {
  QList<QImage> seen;
  for (int number = 640; number <= 647; ++number) {
    const QImage picture = LoadResPicture(number);
    ASSERT_FALSE(picture.isNull()) << number;
    EXPECT_EQ(picture.size(), QSize(22, 21)) << number;
    for (const QImage& other : seen) EXPECT_NE(picture, other) << number;
    seen << picture;
  }
  EXPECT_EQ(LoadResPicture(635).size(), LoadResPicture(603).size()) << "the block it replaces";
  EXPECT_FALSE(LoadResPicture(636).isNull());
}

TEST(SkinSet, ProgramIconIsSquareWithAPlateAndTransparentCorners) {
    const QImage icon = platform::LoadProgramIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.width(), icon.height());
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the rounded plate leaves the corner clear";
    EXPECT_EQ(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 255);
}

// Shared objects of the process whose path holds `part`.
QStringList MappedLibraries(const QString& part) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  QStringList found;
  if (!maps.open(QIODevice::ReadOnly | QIODevice::Text)) return found;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
    if (line.contains('/') && path.contains(part) && !found.contains(path)) found << path;
  }
  return found;
}

TEST(SkinSet, PicturesIconAndCursorsLoadWithoutTheImageFormatPlugins) {
  // The set is all PNG, which the toolkit reads itself: loading a plugin for
  // every other format first is start-up time for nothing.
  ASSERT_FALSE(platform::LoadProgramIcon().isNull());
  ASSERT_FALSE(LoadResPicture(330).isNull());
  ASSERT_EQ(LoadResCursor(203).shape(), Qt::BitmapCursor);
  ASSERT_TRUE(QFile::exists(QStringLiteral("/proc/self/maps")));
  EXPECT_EQ(MappedLibraries(QStringLiteral("/imageformats/")), QStringList());
}

TEST(SkinSet, EveryCursorLoadsWithAHotSpotInside) {
  for (const ManifestRow& row : Manifest()) {
    if (row.kind != QLatin1String("cursor")) continue;
    const QCursor cursor = LoadResCursor(row.number);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << row.number;
    EXPECT_EQ(cursor.pixmap().size(), QSize(row.width, row.height)) << row.number;
    const QPoint hot = cursor.hotSpot();
    EXPECT_TRUE(QRect(0, 0, row.width, row.height).contains(hot)) << row.number;
    // The hot spot lies on or next to the drawn shape.
    const QImage image = cursor.pixmap().toImage();
    bool nearShape = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QPoint p = hot + QPoint(dx, dy);
        if (image.rect().contains(p) && qAlpha(image.pixel(p)) > 0) nearShape = true;
      }
    EXPECT_TRUE(nearShape) << row.number;
  }
  EXPECT_EQ(LoadResCursor(203).hotSpot(), QPoint(6, 0));
  EXPECT_EQ(LoadResCursor(999).shape(), Qt::ArrowCursor);
}

// A texture tiled across has identical columns; one tiled down identical rows;
// the body texture is the panel colour the windows fill with.
TEST(SkinSet, TexturesTileWithoutSeams) {
  for (int number : {551, 602, 521, 332, 334}) {
    const QImage t = LoadResPicture(number);
    for (int y = 0; y < t.height(); ++y)
      for (int x = 1; x < t.width(); ++x)
        ASSERT_EQ(t.pixel(x, y), t.pixel(0, y)) << number << " at " << x << "," << y;
  }
  for (int number : {323, 331, 333}) {
    const QImage t = LoadResPicture(number);
    for (int y = 1; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x)
        ASSERT_EQ(t.pixel(x, y), t.pixel(x, 0)) << number << " at " << x << "," << y;
  }
  const QImage body = LoadResPicture(593);
  for (int y = 0; y < body.height(); ++y)
    for (int x = 0; x < body.width(); ++x) ASSERT_EQ(body.pixel(x, y), qRgb(197, 208, 217));
  // The middle of the title item background repeats in runs of 90 columns.
  const QImage item = LoadResPicture(526);
  for (int y = 0; y < item.height(); ++y)
    for (int x = 6; x < 95; ++x) ASSERT_EQ(item.pixel(x, y), item.pixel(5, y));
}

// Heading and label pictures hold their whole caption: no ink is cut at the
// picture's left or right edge, and the caption is there at all.
TEST(SkinSet, LabelPicturesHoldTheirWholeCaption) {
  const QRgb ground = qRgb(197, 208, 217);
  for (int number : {522, 523, 524, 525, 547, 548, 567, 568, 569, 572, 573, 574, 575, 576, 577, 578,
                     585, 586, 587, 588, 633}) {
    const QImage label = LoadResPicture(number);
    ASSERT_FALSE(label.isNull()) << number;
    int ink = 0;
    for (int y = 0; y < label.height(); ++y) {
      EXPECT_EQ(label.pixel(0, y) | 0xFF000000u, ground) << number << " left edge, row " << y;
      EXPECT_EQ(label.pixel(label.width() - 1, y) | 0xFF000000u, ground)
          << number << " right edge, row " << y;
      for (int x = 0; x < label.width(); ++x) ink += (label.pixel(x, y) | 0xFF000000u) != ground;
    }
    EXPECT_GT(ink, 20) << number;
  }
}

// Pieces painted over a texture continue it at their edges: the left tool
// bar block and the undo and redo looks over 323 (painted from x 4), the
// bottom bar pieces beside the filler 602.
TEST(SkinSet, PiecesJoinTheTextureUnderThem) {
  const struct {
    int piece, pieceX, texture, textureX;
  } joins[] = {
      {345, 0, 323, 15 - 4},  {345, 50, 323, 65 - 4}, {533, 0, 323, 20 - 4}, {534, 0, 323, 20 - 4},
      {535, 0, 323, 27 - 4},  {536, 0, 323, 27 - 4},  {601, 319, 602, 0},     {603, 0, 602, 0},
      {603, 57, 602, 0},      {605, 0, 602, 0},
  };
  for (const auto& j : joins) {
    const QImage piece = LoadResPicture(j.piece), texture = LoadResPicture(j.texture);
    const int rows = std::min(piece.height(), texture.height());
    for (int y = 0; y < rows; ++y)
      ASSERT_EQ(piece.pixel(j.pieceX, y), texture.pixel(j.textureX, y))
          << j.piece << " column " << j.pieceX << " row " << y;
  }
}

TEST(SkinSet, ButtonStatesAreVisiblyDistinct) {
  auto distance = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
  };
  for (int base : {594, 597, 630, 615}) {
    const QImage states[3] = {LoadResPicture(base), LoadResPicture(base + 1), LoadResPicture(base + 2)};
    const QPoint face(states[0].width() / 2, states[0].height() / 2);
    const QPoint edge(states[0].width() / 2, 0);
    for (int a = 0; a < 3; ++a)
      for (int b = a + 1; b < 3; ++b) {
        const int differs = distance(states[a].pixel(face), states[b].pixel(face)) +
                            distance(states[a].pixel(edge), states[b].pixel(edge));
        EXPECT_GT(differs, 40) << base << ": states " << a << " and " << b;
      }
  }
  // Image buttons: the hover look differs from the normal look under it.
  const QImage close = LoadResPicture(546), closeHot = LoadResPicture(339);
  EXPECT_GT(distance(close.pixel(3, 12), closeHot.pixel(3, 12)), 60);
}

TEST(SkinManifest, ReaderRejectsMalformedRows) {
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"546\t20\t23\tpicture\t1.0\tclose button", true},
      {"620\t10\t11\tmask\t1.0\tmask of 328", true},
      {"640\t0\t0\tpicture\t2.0\tnot in the set", true},
      {"546\t20\t23\tpicture\t1.0", false},               // a column short
      {"546\tx\t23\tpicture\t1.0\tclose", false},         // width not a number
      {"546\t20\t23\tbitmap\t1.0\tclose", false},         // unknown kind
      {"546\t0\t23\tpicture\t1.0\tclose", false},         // in the set without a size
      {"620\t10\t11\tmask\t1.0\tlock mask", false},       // a mask must name its pictures
  };
  for (const auto& c : cases) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("# comment\nnumber\twidth\theight\tkind\trelease\trole\n");
    file.write(c.line);
    file.write("\n");
    file.close();
    QString error;
    const QList<ManifestRow> rows = skingen::ReadManifest(file.fileName(), &error);
    EXPECT_EQ(error.isEmpty(), c.ok) << c.line;
    EXPECT_EQ(rows.size(), c.ok ? 1 : 0) << c.line;
  }
  const QList<ManifestRow> rows = Manifest();
  const ManifestRow* shared = Find(rows, 624);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->maskOf, (QList<int>{537, 538}));
}

// The arrow cell of the title item background (columns 100-110) carries the
// up and down arrows in their normal look at the places the pane gives them
// (3 and 11 pixels down), so an item's arrows show before the mouse comes
// near; their hover look differs from it.
TEST(SkinSet, TitleItemArrowCellHoldsTheArrowsInTheirNormalLook) {
  const QImage item = LoadResPicture(526);
  const QImage up = LoadResPicture(320);
  const QImage down = LoadResPicture(322);
  EXPECT_NE(LoadResPicture(319), up) << "the up arrow's hover look";
  EXPECT_NE(LoadResPicture(321), down) << "the down arrow's hover look";
  ASSERT_EQ(up.size(), QSize(11, 6));
  ASSERT_EQ(down.size(), QSize(11, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 11; ++x) {
      ASSERT_EQ(item.pixel(100 + x, 3 + y), up.pixel(x, y)) << x << "," << y;
      ASSERT_EQ(item.pixel(100 + x, 11 + y), down.pixel(x, y)) << x << "," << y;
    }
  EXPECT_NE(up.pixel(5, 2), up.pixel(0, 0)) << "the arrow has ink";
}
