// Kept apart from SkinForm.cpp: it is the host's only use of the program
// resources, so code that never sets a resource pointer links without them.
#include "platform/Resources.h"
#include "platform/SkinForm.h"

namespace platform {

bool SkinForm::SetFormCursor(int number) { return SetFormCursorWith(number, &LoadResCursor); }

}  // namespace platform
