#include "platform/Resources.h"

#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QTextStream>

namespace platform {

namespace {

// Pictures are read from the embedded set once and kept: windows load the
// same few numbers on every paint.
struct ResourceCache {
  QHash<int, QImage> pictures;
  QHash<int, QPoint> hotSpots;
  bool hotSpotsRead = false;
};

ResourceCache& Cache() {
  static ResourceCache cache;
  return cache;
}

QString PicturePath(int number) { return QStringLiteral(":/skin/%1.png").arg(number); }

void ReadHotSpots(ResourceCache& cache) {
  cache.hotSpotsRead = true;
  QFile file(QStringLiteral(":/skin/cursors.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList f = in.readLine().split(QLatin1Char('\t'));
    if (f.size() == 3) cache.hotSpots.insert(f[0].toInt(), QPoint(f[1].toInt(), f[2].toInt()));
  }
}

}  // namespace

QImage LoadResPicture(int number) {
  ResourceCache& cache = Cache();
  const auto known = cache.pictures.constFind(number);
  if (known != cache.pictures.constEnd()) return *known;
  QImage image;
  if (QFile::exists(PicturePath(number)) && image.load(PicturePath(number)))
    image = image.convertToFormat(QImage::Format_RGB32);
  else
    image = QImage();
  cache.pictures.insert(number, image);
  return image;
}

QCursor LoadResCursor(int number) {
  ResourceCache& cache = Cache();
  if (!cache.hotSpotsRead) ReadHotSpots(cache);
  const QString path = QStringLiteral(":/skin/cursor-%1.png").arg(number);
  QPixmap pixmap;
  if (!cache.hotSpots.contains(number) || !pixmap.load(path)) return QCursor(Qt::ArrowCursor);
  const QPoint hot = cache.hotSpots.value(number);
  return QCursor(pixmap, hot.x(), hot.y());
}

bool HasResPicture(int number) { return QFile::exists(PicturePath(number)); }

QImage LoadProgramIcon() { return QImage(QStringLiteral(":/skin/icon.png")); }

}  // namespace platform
