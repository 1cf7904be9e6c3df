#include "annotations/NotePadFrm.h"

DEFINE_POP_UP_STAND_IN(NotePadFrm)
