#include "annotations/MarkColorFrm.h"

DEFINE_POP_UP_STAND_IN(MarkColorFrm)
