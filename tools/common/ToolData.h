#pragma once
// The developer commands open the program's data the way the program does
// (the data folder beside the executable, or $LUMORA_APP_DIR, and the user's
// main database in the user's data folder, made or brought up to date from
// it), with the start-up messages collected instead of shown.
#include <QString>

namespace tooldata {

// Registers the kinds of pane and runs the program's data opening; false
// with the messages it gave. Later messages go to standard error.
bool OpenProgramData(QString& error);

}  // namespace tooldata
