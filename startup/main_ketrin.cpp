/*
 * Registers the pane kinds first, then returns RunProgram's result as exit code.
 */
#include "mainwindow/PaneKindSetup.h"
#include "startup/MainBas.h"

int main(int argc, char** argv) {
    RegisterPaneKinds();
    return RunProgram(KetrinEdition(), argc, argv);
}
