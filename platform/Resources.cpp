#include "platform/Resources.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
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

// Every picture of the set is a PNG. Naming the format, and not letting the
// reader guess it, keeps the image reader from loading each installed
// image-format plugin to ask it about the file first.
QImage ReadPng(const QString& path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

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
  if (QFile::exists(PicturePath(number))) image = ReadPng(PicturePath(number));
  if (!image.isNull()) image = image.convertToFormat(QImage::Format_RGB32);
  cache.pictures.insert(number, image);
  return image;
}

QCursor LoadResCursor(int number) {
  ResourceCache& cache = Cache();
  if (!cache.hotSpotsRead) ReadHotSpots(cache);
  const QString path = QStringLiteral(":/skin/cursor-%1.png").arg(number);
  if (!cache.hotSpots.contains(number)) return QCursor(Qt::ArrowCursor);
  const QImage picture = ReadPng(path);
  if (picture.isNull()) return QCursor(Qt::ArrowCursor);
  const QPoint hot = cache.hotSpots.value(number);
  return QCursor(QPixmap::fromImage(picture), hot.x(), hot.y());
}

bool HasResPicture(int number) { return QFile::exists(PicturePath(number)); }

QImage LoadProgramIcon() { return ReadPng(QStringLiteral(":/skin/icon.png")); }

}  // namespace platform
