#include "mainwindow/DIYFrm.h"

DEFINE_POP_UP_STAND_IN(DIYFrm)

namespace DIYFrm {
// The colour tool itself replaces this.
void SetCurColor() {}
}
