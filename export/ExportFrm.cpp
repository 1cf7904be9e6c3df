#include "export/ExportFrm.h"

DEFINE_POP_UP_STAND_IN(ExportFrm)
