#pragma once
// Pixel memory for images written whole, such as a window's face. A new
// image is black (zeroed RGB32: the top byte is ignored). One of 2 MiB or
// more takes a mapping of its own that starts on a 2 MiB boundary and asks
// the system for huge pages: where the system grants them, the first write of
// each 2 MiB costs one page fault instead of 512 (the first writes of a
// freshly started program's large images were most of its start-up time).
// A huge page costs its whole 2 MiB at its first write, so an image written
// only in parts (a scratch surface) is better off on the heap. Smaller
// images come from the heap too.
#include <QImage>

#include <cstddef>

namespace platform {

// Images of at least this many bytes take their own huge-page mapping.
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

// A black Format_RGB32 image of width x height (each at least 1); a null
// image when the memory cannot be had.
QImage NewBlackImage(int width, int height);

}  // namespace platform
