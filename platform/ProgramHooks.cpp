/*
 * Holds the one hook set all callers share, built empty on first call.
 */
#include "platform/ProgramHooks.h"

namespace platform {

ProgramHooks& Hooks() {
    static ProgramHooks hooks;
    return hooks;
}

}  // namespace platform
