#include "annotations/SelNotePadFrm.h"

DEFINE_POP_UP_STAND_IN(SelNotePadFrm)
