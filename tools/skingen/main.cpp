// skingen: draws the skin set from resources/manifest.tsv.
//   skingen <manifest.tsv> <output folder>
// Writes NNN.png for every picture and mask, cursor-NNN.png for every cursor,
// cursors.txt (number, hot spot x, hot spot y) and skin.qrc listing them all.
// Exits non-zero when a row cannot be drawn at exactly its size.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QTextStream>
#include <cstdio>
#include <exception>

#include "tools/skingen/Icons.h"
#include "tools/skingen/Manifest.h"
#include "tools/skingen/Pictures.h"
#include "tools/skingen/PixelArt.h"
#include "tools/common/RuntimeFolder.h"

using namespace skingen;

namespace {

// Returns 1, so that main can report and leave in one statement.
int Fail(const QString& message) {
  std::fprintf(stderr, "skingen: %s\n", qPrintable(message));
  return 1;
}

bool WriteText(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) return false;
  file.write(text.toUtf8());
  return true;
}

}  // namespace

// Runs in stages that build on each other: read the manifest, draw the pictures, derive masks and
// draw cursors while saving, then write the icon, cursors.txt and last skin.qrc, which lists what
// the earlier stages wrote. The first failure reported ends the run with 1 and leaves files
// already saved in place.
int main(int argc, char** argv) {
  // Declared before `app` and so destroyed after it.
  const auto runtimeFolder = tooldata::LeftIfKilledRuntimeFolderWhenNone();
  QGuiApplication app(argc, argv);
  // Checked once `app` exists, because QGuiApplication removes Qt's own options, such as
  // -platform, from argc and argv; two arguments must remain.
  if (argc != 3) return Fail(QStringLiteral("usage: skingen <manifest.tsv> <output folder>"));
  QString error;
  const QList<ManifestRow> rows = ReadManifest(QString::fromLocal8Bit(argv[1]), &error);
  if (!error.isEmpty()) return Fail(error);
  const QDir out(QString::fromLocal8Bit(argv[2]));
  if (!QDir().mkpath(out.path())) return Fail(QStringLiteral("cannot create ") + out.path());

  QHash<int, QImage> pictures;
  QStringList files;
  QString hotSpots;
  try {
    // Pictures first: masks are taken from them.
    for (const ManifestRow& row : rows) {
      if (!row.inSet() || row.kind != QLatin1String("picture")) continue;
      const QImage image = DrawPicture(row.number, row.width, row.height);
      if (image.isNull()) return Fail(QStringLiteral("no drawing for picture %1").arg(row.number));
      if (image.width() != row.width || image.height() != row.height)
        return Fail(QStringLiteral("picture %1 drawn at the wrong size").arg(row.number));
      pictures.insert(row.number, image);
    }
    for (const ManifestRow& row : rows) {
      if (!row.inSet()) continue;
      if (row.kind == QLatin1String("mask")) {
        // value() gives a null image for a number that was not drawn, and its mask is 0 x 0. Such
        // a mask cannot pass: either it differs from a drawn picture's mask or the size check
        // below rejects it, as sizes in the set are above zero.
        const QImage mask = MaskOf(pictures.value(row.maskOf.first()));
        for (int other : row.maskOf)
          if (MaskOf(pictures.value(other)) != mask)
            return Fail(QStringLiteral("pictures sharing mask %1 differ in shape").arg(row.number));
        if (mask.size() != QSize(row.width, row.height))
          return Fail(QStringLiteral("mask %1 does not fit its picture").arg(row.number));
        // Stored beside the pictures so that the save below serves both kinds.
        pictures.insert(row.number, mask);
      }
      if (row.kind == QLatin1String("cursor")) {
        const CursorPicture cursor = DrawCursor(row.number, row.width, row.height);
        if (cursor.image.isNull()) return Fail(QStringLiteral("no drawing for cursor %1").arg(row.number));
        const QString name = QStringLiteral("cursor-%1.png").arg(row.number);
        if (!cursor.image.save(out.filePath(name))) return Fail(QStringLiteral("cannot write ") + name);
        files.append(name);
        hotSpots += QStringLiteral("%1\t%2\t%3\n").arg(row.number).arg(cursor.hotSpot.x()).arg(cursor.hotSpot.y());
        // Cursors are saved above and have no entry in `pictures`, so they must not reach the
        // common save.
        continue;
      }
      const QString name = QStringLiteral("%1.png").arg(row.number);
      if (!pictures.value(row.number).save(out.filePath(name))) return Fail(QStringLiteral("cannot write ") + name);
      files.append(name);
    }
  } catch (const std::exception& e) {
    // PaintPattern, for one, throws when a pattern's rows differ in length; that ends here as a
    // message and exit code 1.
    return Fail(QString::fromUtf8(e.what()));
  }

  // The program's own icon (window and task bar), one size that scales well.
  if (!skingen::DrawProgramIcon(64).save(out.filePath(QStringLiteral("icon.png"))))
    return Fail(QStringLiteral("cannot write icon.png"));
  files.append(QStringLiteral("icon.png"));

  if (!WriteText(out.filePath(QStringLiteral("cursors.txt")), hotSpots))
    return Fail(QStringLiteral("cannot write cursors.txt"));
  // Added before the list is written out, so that cursors.txt becomes a resource too.
  files.append(QStringLiteral("cursors.txt"));
  QString qrc = QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/skin\">\n");
  // Names are relative to skin.qrc in the same folder, and the prefix makes 324.png available as
  // :/skin/324.png.
  for (const QString& f : files) qrc += QStringLiteral("  <file>%1</file>\n").arg(f);
  qrc += QStringLiteral("</qresource>\n</RCC>\n");
  if (!WriteText(out.filePath(QStringLiteral("skin.qrc")), qrc)) return Fail(QStringLiteral("cannot write skin.qrc"));
  return 0;
}
