#include "mainwindow/PaneKindSetup.h"
#include "startup/MainBas.h"

// The release this executable runs: "1.0" unless its build names another.
#ifndef LUMORA_RELEASE
#define LUMORA_RELEASE "1.0"
#endif

int main(int argc, char** argv) {
    RegisterPaneKinds();
    return RunProgram(PalvoEdition(), argc, argv, LUMORA_RELEASE);
}
