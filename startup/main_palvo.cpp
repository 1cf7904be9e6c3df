#include "startup/MainBas.h"

int main(int argc, char** argv) { return RunProgram(PalvoEdition(), argc, argv); }
