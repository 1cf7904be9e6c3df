#include "startup/MainBas.h"

#include <QApplication>

int RunProgram(const Edition& edition, int argc, char** argv) {
    SetCurrentEdition(edition);
    QApplication app(argc, argv);
    return 0;
}
