#include "mainwindow/PaneKindSetup.h"
#include "startup/MainBas.h"
#ifdef LUMORA_READS_ALOUD
#include "platform/Mci.h"
#endif

// The release this executable runs: "1.0" unless its build names another.
#ifndef LUMORA_RELEASE
#define LUMORA_RELEASE "1.0"
#endif

int main(int argc, char** argv) {
    RegisterPaneKinds();
#ifdef LUMORA_READS_ALOUD
    platform::UseMediaPlayer();
#endif
    const int code = RunProgram(PalvoEdition(), argc, argv, LUMORA_RELEASE);
#ifdef LUMORA_READS_ALOUD
    return platform::EndOfPlayers(code);
#else
    return code;
#endif
}
