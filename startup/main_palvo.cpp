#include "mainwindow/PaneKindSetup.h"
#include "platform/QuitFromOutside.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#ifdef LUMORA_READS_ALOUD
#include "platform/Mci.h"
#endif

// The release this executable runs: "1.0" unless its build names another.
#ifndef LUMORA_RELEASE
#define LUMORA_RELEASE "1.0"
#endif

int main(int argc, char** argv) {
    // The very first step: a standard descriptor the program was started
    // without is open on /dev/null, so that nothing opened later takes its
    // number (an X connection as standard error would get every line said
    // there written into it).
    platform::OpenClosedStandardDescriptors();
    // From here on a stop from outside never kills the program (the editions
    // that read aloud look through the media plugins before the start
    // proper); the start ends in order at its next step.
    platform::CatchQuitSignals();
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
