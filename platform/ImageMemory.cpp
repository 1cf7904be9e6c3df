#include "platform/ImageMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

struct Mapping {
    void* start;
    std::size_t length;
};

void Unmap(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->start, mapping->length);
    delete mapping;
}

// A zeroed mapping of at least `bytes` whose start lies on a huge-page
// boundary, marked for huge pages; nullptr when none can be had.
Mapping* MapAligned(std::size_t bytes) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t length = (bytes + page - 1) / page * page;
    // Map a huge page more than needed and give back what lies before the
    // first boundary and after the end.
    const std::size_t span = length + kHugePageBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto rawAddress = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = (rawAddress + kHugePageBytes - 1) & ~std::uintptr_t(kHugePageBytes - 1);
    if (start > rawAddress) munmap(raw, start - rawAddress);
    const std::uintptr_t end = start + length;
    if (rawAddress + span > end) munmap(reinterpret_cast<void*>(end), rawAddress + span - end);
    // Advice only: where huge pages are off the mapping works as any other.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
    return new Mapping{reinterpret_cast<void*>(start), length};
}

}  // namespace

QImage NewBlackImage(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(height);
    if (bytes >= kHugePageBytes) {
        if (Mapping* mapping = MapAligned(bytes))
            return QImage(static_cast<uchar*>(mapping->start), width, height, bytesPerLine, QImage::Format_RGB32,
                          Unmap, mapping);
    }
    // A large calloc is fresh zeroed memory too; only the rows written cost.
    void* pixels = std::calloc(bytes, 1);
    if (!pixels) return QImage();
    return QImage(static_cast<uchar*>(pixels), width, height, bytesPerLine, QImage::Format_RGB32,
                  [](void* p) { std::free(p); }, pixels);
}

}  // namespace platform
