#include <QString>

#include "mainwindow/MainFrmPending.h"
#include "panes/WindowBas.h"

// The notes replace this; no note is placed yet.
void AddNote(int, float, float) {}


