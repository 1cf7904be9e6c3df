#include "mainwindow/DIYFrm.h"

DEFINE_POP_UP_STAND_IN(DIYFrm)
