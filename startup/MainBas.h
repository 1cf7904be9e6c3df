#pragma once
#include "startup/Edition.h"

// The process entry shared by both editions; returns the exit code.
int RunProgram(const Edition& edition, int argc, char** argv);
