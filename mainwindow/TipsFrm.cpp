#include "mainwindow/TipsFrm.h"

DEFINE_POP_UP_STAND_IN(TipsFrm)
