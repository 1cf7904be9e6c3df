#pragma once
// Reading an installed SWORD Bible module through the SWORD tools: the module is
// exported with "mod2imp" (libsword-utils) and its import format parsed into
// one entry per verse key, the OSIS markup left as it is.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace databuilder::sword {

class SwordError : public std::runtime_error {
public:
    explicit SwordError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

// One "$$$Book C:V" entry of the import format. Chapter 0 holds the book's
// front matter, verse 0 a chapter's heading matter.
struct Entry {
    int book = 0;      // 1..66; entries of other books (deuterocanon) are dropped
    int chapter = 0;
    int verse = 0;
    QString osis;      // the entry's markup, its lines joined by a blank
};

// The SWORD name of the module whose configuration says Abbreviation=`abbreviation`
// and Lang=en, searched in `modsDir` (the library's mods.d folder).
QString FindModuleName(const QString& modsDir, const QString& abbreviation);

// Runs "mod2imp <module>" (no shell) and parses its output. Throws SwordError
// naming the tool and the package to install when the tool or module is missing.
std::vector<Entry> ExportModule(const QString& moduleName);

// Parses mod2imp output. Entry keys are "$$$" + English book name (SWORD's
// KJV versification names) + " C:V"; headings of the module and testaments
// ("$$$[ ... ]") and books outside the 66 are skipped.
std::vector<Entry> ParseImport(const QByteArray& output);

// 1..66 for a SWORD English book name ("Genesis", "I Samuel", "Revelation of John"), else 0.
int BookNumber(const QString& swordName);

}  // namespace databuilder::sword
