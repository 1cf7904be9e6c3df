#include "search/FindFrm.h"

DEFINE_POP_UP_STAND_IN(FindFrm)
