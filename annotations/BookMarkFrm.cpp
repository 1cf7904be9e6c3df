#include "annotations/BookMarkFrm.h"

DEFINE_POP_UP_STAND_IN(BookMarkFrm)
