#pragma once
// Pixel memory for the program's own images. A new image is black (zeroed
// RGB32: the top byte is ignored). One of 2 MiB or more (a window's face, the
// screen-sized scratch surface) takes a mapping of its own that starts on a
// 2 MiB boundary and asks the system for huge pages: where the system grants
// them, the first write of each 2 MiB costs one page fault instead of 512,
// and the pages of a freshly started program's large images are most of its
// start-up time otherwise. Only the 2 MiB blocks written to cost memory.
// Smaller images come from the ordinary heap.
#include <QImage>

#include <cstddef>

namespace platform {

// Images of at least this many bytes take their own huge-page mapping.
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// A black Format_RGB32 image of width x height (each at least 1); a null
// image when the memory cannot be had.
QImage NewBlackImage(int width, int height);

}  // namespace platform
