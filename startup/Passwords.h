#pragma once
// Connect strings of the data files. The passwords are settings whose defaults
// are the shipped values; they are read, never written back, printed or logged.
#include <QString>

// ";pwd=" + the main database password.
QString MainDbConnect();
// ";pwd=" + the password of every other data file (version texts, phonetics).
QString BibleDbConnect();
