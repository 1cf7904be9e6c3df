// Pixel memory of the program's images: black from the start, and a large
// image in a mapping of its own on a huge-page boundary, given back whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/ImageMemory.h"

using namespace platform;

namespace {

// The fields of the mapping of this process that holds `address` (from
// /proc/self/smaps), as "Name: value" lines; nothing when none holds it.
std::optional<QStringList> MappingFields(const void* address) {
  QFile smaps("/proc/self/smaps");
  if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::optional<QStringList> found;
  bool inside = false;
  for (const QByteArray& raw : smaps.readAll().split('\n')) {
    const QString line = QString::fromLatin1(raw);
    const QString range = line.section(' ', 0, 0);
    if (range.contains('-') && !range.contains(':')) {  // a mapping's header line
      if (found) break;
      bool okStart = false, okEnd = false;
      const auto start = range.section('-', 0, 0).toULongLong(&okStart, 16);
      const auto end = range.section('-', 1, 1).toULongLong(&okEnd, 16);
      inside = okStart && okEnd && start <= wanted && wanted < end;
      if (inside) found = QStringList{};
    } else if (inside && found) {
      found->append(line.simplified());
    }
  }
  return found;
}

// Whether the page at `address` is mapped; asks the system without
// allocating, so no new mapping can take a freed one's place meanwhile.
bool PageIsMapped(const void* address) {
  unsigned char resident = 0;
  const auto page = reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t(sysconf(_SC_PAGESIZE) - 1);
  return mincore(reinterpret_cast<void*>(page), 1, &resident) == 0;
}

bool HugePagesOffInThisSystem() {
  QFile setting("/sys/kernel/mm/transparent_hugepage/enabled");
  if (!setting.open(QIODevice::ReadOnly)) return true;
  return setting.readAll().contains("[never]");
}

bool AllBlack(const QImage& image) {
  for (int y = 0; y < image.height(); y += 97)
    for (int x = 0; x < image.width(); x += 89)
      if (image.pixel(x, y) != qRgb(0, 0, 0)) return false;
  return image.pixel(image.width() - 1, image.height() - 1) == qRgb(0, 0, 0);
}

struct ImageCase {
  int width, height;
  bool ownMapping;
};

class ImageMemoryTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageMemoryTest, ANewImageIsBlackAndALargeOneStartsOnAHugePageBoundary) {
  const ImageCase c = GetParam();
  QImage image = NewBlackImage(c.width, c.height);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(std::max(c.width, 1), std::max(c.height, 1)));
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  EXPECT_TRUE(AllBlack(image));
  const auto address = reinterpret_cast<std::uintptr_t>(image.constBits());
  if (!c.ownMapping) return;
  EXPECT_EQ(address % kHugePageBytes, 0u) << "a large image starts on a huge-page boundary";
  const std::optional<QStringList> fields = MappingFields(image.constBits());
  ASSERT_TRUE(fields.has_value());
  // Where the system has huge pages on and says which mappings may take them.
  if (HugePagesOffInThisSystem() || fields->filter("THPeligible:").isEmpty()) return;
  EXPECT_TRUE(fields->contains("THPeligible: 1")) << fields->join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageMemoryTest,
                         ::testing::Values(ImageCase{1600, 1000, true},  // a window's face
                                           ImageCase{1024, 512, true},   // 2 MiB exactly
                                           ImageCase{1024, 511, false},  // a row less: the heap
                                           ImageCase{0, 0, false}, ImageCase{3, 2, false}),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(ImageMemory, ALargeImageWrittenThroughStaysItsOwnAndIsGivenBackWithTheLastCopy) {
  QImage image = NewBlackImage(1600, 1000);
  const uchar* pixels = image.constBits();
  image.fill(qRgb(10, 20, 30));  // writing does not move the pixels elsewhere
  EXPECT_EQ(image.constBits(), pixels);
  EXPECT_EQ(image.pixel(1599, 999), qRgb(10, 20, 30));
  {
    const QImage copy = image;  // shares the pixels
    image = QImage();
    ASSERT_TRUE(PageIsMapped(pixels)) << "still held by the copy";
    EXPECT_EQ(copy.pixel(0, 0), qRgb(10, 20, 30));
  }
  EXPECT_FALSE(PageIsMapped(pixels)) << "the mapping is gone with the last copy";
}

}  // namespace
