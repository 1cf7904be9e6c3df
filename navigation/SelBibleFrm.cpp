#include "navigation/SelBibleFrm.h"

DEFINE_POP_UP_STAND_IN(SelBibleFrm)
