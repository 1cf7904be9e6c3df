/*
 * Turns a command line into search conditions, runs the search and formats its hits as text.
 * ParseArguments only checks and fills an Options value; ApplyConditions then writes that value
 * into the shared state behind VersionBas() and FindBas(), RunQuery searches with it, and HitLines
 * reads the hits back from FindBas(). The calls need that order, and HitLines has to come before
 * the hits are released.
 */
#include "tools/find/FindTool.h"

#include "platform/CodePage.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QRegularExpression>

namespace findtool {
namespace {

// A range end "book:chapter" ("" for none: 0 and 0), read as lumora-export
// reads a verse; "" when it is one, else what is wrong with it.
QString ReadRangeEnd(const QString& text, int& book, int& chapter) {
    // Zeroed first, so an empty text leaves 0:0, which ApplyConditions reads as no end.
    book = chapter = 0;
    if (text.isEmpty()) return {};
    return ReadPlaceInNumbers(text, "the range end \"" + text + "\"", book, chapter);
}

bool ChooseVersion(const QString& id, QString& error) {
    if (id.isEmpty()) return true;
    VersionBasState& v = VersionBas();
    int chosen = 0;
    for (int i = 1; i <= v.VersionCount; ++i) {
        // The table counts from 1, so 0 can mean not found; if two entries share an identifier,
        // the later one wins.
        if (v.VersionTable[i].Id.compare(id, Qt::CaseInsensitive) == 0) chosen = i;
    }
    if (chosen == 0) {
        error = "no version \"" + id + "\" in version.txt";
        return false;
    }
    // Reached only once the identifier is known, so a wrong one leaves the ticks as they were.
    for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = i == chosen ? -1 : 0;
    return true;
}

bool IsScopeText(const QString& scope) {
    // The length test is what lets TickScope index the text without a check of its own.
    return scope.isEmpty() || (scope.size() == kSelFindCount && !scope.contains(QRegularExpression("[^01]")));
}

void TickScope(const QString& scope) {
    if (scope.isEmpty()) return;
    // Character k - 1 belongs to item k: a scope starting "01" clears item 1 and ticks item 2.
    for (int k = 1; k <= kSelFindCount; ++k) FindBas().SelFind[k].Ticked = scope[k - 1] == '1' ? -1 : 0;
}

}  // namespace

bool ParseArguments(const QStringList& args, Options& options, QString& error) {
    // Help is looked for first, so that it wins over errors elsewhere on the line. Option values
    // are skipped: in "--version --help" the second word is an identifier.
    for (int i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] == "--version" || args[i] == "--scope" || args[i] == "--from" || args[i] == "--to") ++i;
        else if (args[i] == "--help" || args[i] == "-h") options.help = true;
    }
    if (options.help) return true;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--match-case") {
            options.matchCase = true;
        } else if (arg == "--version" || arg == "--scope" || arg == "--from" || arg == "--to") {
            if (!hasValue) {
                error = arg + " needs a value";
                return false;
            }
            const QString value = args[++i];
            if (arg == "--version") options.version = value;
            else if (arg == "--scope") options.scope = value;
            else if (arg == "--from") options.from = value;
            else options.to = value;
        } else if (arg.startsWith("--") && options.query.isEmpty() && arg != "--") {
            error = "unknown option " + arg;
            return false;
        } else {
            if (!options.query.isEmpty()) {
                error = "give the query as one argument";
                return false;
            }
            // After "--" the next argument is the query even if it starts with dashes; a "--" in
            // last place is itself the query.
            options.query = arg == "--" && hasValue ? args[++i] : arg;
        }
    }
    if (options.query.isEmpty()) {
        error = "no query given";
        return false;
    }
    if (!IsScopeText(options.scope)) {
        error = "the scope must be 13 characters of 0 and 1";
        return false;
    }
    // The numbers are dropped here; ApplyConditions reads them again into the search state.
    int book = 0, chapter = 0;
    error = ReadRangeEnd(options.from, book, chapter);
    if (error.isEmpty()) error = ReadRangeEnd(options.to, book, chapter);
    return error.isEmpty();
}

bool ApplyConditions(const Options& options, QString& error) {
    ClearFindRange();
    InitFindCondition();
    FindBasState& s = FindBas();
    if (!ChooseVersion(options.version, error)) return false;
    if (!IsScopeText(options.scope) || !ReadRangeEnd(options.from, s.FromBook, s.FromChapter).isEmpty() ||
        !ReadRangeEnd(options.to, s.ToBook, s.ToChapter).isEmpty()) {
        error = "malformed scope or range";
        return false;
    }
    TickScope(options.scope);
    s.MatchCaseFlag = options.matchCase ? -1 : 0;
    bool anyTicked = false;
    for (int k = 1; k <= kSelFindCount; ++k) anyTicked = anyTicked || s.SelFind[k].Ticked == -1;
    // With a range given, an all-zero scope stays unticked.
    if (!anyTicked && s.FromBook == 0 && s.ToBook == 0) {
        for (int k = 1; k <= kSelFindCount; ++k) s.SelFind[k].Ticked = -1;
    }
    return true;
}

FindStatus RunQuery(const QString& typedQuery) {
    PrepareFindRun(codepage::ToProgramText(typedQuery));
    return RunFind();
}

QStringList HitLines() {
    const FindBasState& s = FindBas();
    QStringList lines;
    qint64 occurrences = 0;
    for (int i = 1; i <= s.FindHitCount; ++i) {
        const FindHit& hit = s.FindHits[i];
        // Volume 43, ChpVer "3:16" and Count 2 give "43:3:16 2".
        lines << QString::number(hit.Volume) + ':' + hit.ChpVer + ' ' + QString::number(hit.Count);
        occurrences += hit.Count;
    }
    lines << QString("%1 hits, %2 occurrences").arg(s.FindHitCount).arg(occurrences);
    return lines;
}

}  // namespace findtool
