#pragma once
// What lumora-find and the search benchmarks share: the program's data opened
// the way the program opens it at start (without a window), the search
// conditions set from options as the search window sets them, and a search
// run as the window runs it.
#include "search/FindBas.h"

#include <QString>
#include <QStringList>

namespace findtool {

struct Options {
    QString version;    // version identifier; "" keeps the first-use choice (version 1)
    QString scope;      // 13 characters "1"/"0", one per scope item; "" keeps all ticked
    QString from;       // "book:chapter", "" for no end
    QString to;
    bool matchCase = false;
    bool help = false;  // --help or -h: the usage asked for, nothing else done
    QString query;      // as typed, Unicode
};

// What --help prints (and a refused command line after its reason).
inline constexpr char kUsage[] =
    "usage: lumora-find [--version ID] [--scope 13-character-string] [--from B:C] [--to B:C] [--match-case] QUERY";

// Reads the command line (without the program name). False with `error` set
// on a malformed or missing argument (a scope included, and a range end in a
// book no Bible holds, said as lumora-export says such a verse). A range
// given from its end back to its start is taken, and searched forwards. A
// --help or -h before "--" (and not an option's value) asks for the usage
// alone: true with `help` set, whatever else the line holds.
bool ParseArguments(const QStringList& args, Options& options, QString& error);


// The search window's conditions from the options: its first-use defaults,
// then the version, the scope ticks, the range and match case; no tick and no
// range means the whole Bible, as the window decides. False with `error` set
// for an unknown version (or a scope or range that ParseArguments refuses).
bool ApplyConditions(const Options& options, QString& error);

// Starts a search as the window does (query texts, the chosen version) and
// runs it. The hits stay in the working lists until ReleaseFindWork.
FindStatus RunQuery(const QString& typedQuery);

// One line per hit of the working lists, "book:chapter:verse count", in hit
// order, then "N hits, M occurrences".
QStringList HitLines();

}  // namespace findtool
