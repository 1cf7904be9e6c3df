#include "navigation/CommentFrm.h"

DEFINE_POP_UP_STAND_IN(CommentFrm)
