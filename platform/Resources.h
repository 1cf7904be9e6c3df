#pragma once
// Program resources by number: the skin pictures (302..634) and cursors
// (201..208, 565), generated at build time and embedded in both executables.
#include <QCursor>
#include <QImage>

namespace platform {

// The picture numbered `number`, or a null image when the set holds none
// (callers then draw nothing and go on).
QImage LoadResPicture(int number);
// The cursor numbered `number` with its hot spot; the arrow when the set holds none.
QCursor LoadResCursor(int number);
// Whether the set holds that picture.
bool HasResPicture(int number);
// The program's icon for its windows and the task bar.
QImage LoadProgramIcon();

}  // namespace platform
