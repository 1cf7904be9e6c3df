// The search conditions, the query language and the candidate condition built
// from it, and the ten book groups.
#include "search/FindBas.h"
#include "search/FindScan.h"

#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

namespace {

constexpr int kMaxApostrophesSpelledOut = 3;  // 2^3 spellings of one term at most

// ---- Book groups -------------------------------------------------------------------

constexpr std::array<BookGroupRec, kMaxFindGroups + 1> kBookGroups{{
    {0, 0}, {1, 5}, {6, 17}, {18, 22}, {23, 27}, {28, 39}, {40, 43}, {44, 44}, {45, 57}, {58, 65}, {66, 66},
}};

// ---- Parsing -----------------------------------------------------------------------

void AddTerm(const QString& piece, int negated) {
    FindBasState& s = FindBas();
    const int group = s.FindGroupCount;
    if (piece.isEmpty() || s.FindTermCount[group] >= kMaxFindTerms) return;
    FindWord& word = s.FindWords[group][++s.FindTermCount[group]];
    word.Text = piece;
    word.Length = static_cast<int>(piece.size());
    word.CharCount = CharCount(piece);
    word.Negated = negated;
}

void StartNewGroupIfAllowed() {
    FindBasState& s = FindBas();
    if (s.FindGroupCount >= kMaxFindGroups || s.FindTermCount[s.FindGroupCount] == 0) return;
    s.FindTermCount[++s.FindGroupCount] = 0;
}

// ---- The candidate condition ---------------------------------------------------------

QString QuotedPattern(const QString& pattern) {
    QString quoted = pattern;
    quoted.replace('\'', QLatin1String("''"));
    return '\'' + quoted + '\'';
}

// The spellings of a term with each apostrophe written both ways.
QStringList ApostropheSpellings(const QString& term) {
    QStringList spellings{QString()};
    const QString typographic = TypographicApostrophe();
    ForEachCharacter(term, [&](qsizetype pos, qsizetype len) {
        const QString unit = term.mid(pos, len);
        const bool apostrophe = unit == QLatin1String("'") || unit == typographic;
        QStringList next;
        for (const QString& start : spellings) {
            if (apostrophe) next << start + '\'' << start + typographic;
            else next << start + unit;
        }
        spellings = next;
    });
    return spellings;
}

// Whether the term can be selected exactly by the database's LIKE, whose "*"
// stands for any run and which knows nothing of the two apostrophes.
bool TermIsExactInLike(const QString& term) {
    return !term.contains('*') && CountApostrophes(term) <= kMaxApostrophesSpelledOut;
}

// The condition of one term, or "" when it is left to RowMeetsQuery.
QString TermCondition(const QString& field, const FindWord& word) {
    if (!TermIsExactInLike(word.Text)) {
        if (word.Negated) return QString();
        // Every apostrophe becomes a run: a superset of the verses that hold the term.
        QString pattern = word.Text;
        pattern.replace('\'', '*').replace(TypographicApostrophe(), QLatin1String("*"));
        return field + " like " + QuotedPattern('*' + pattern + '*');
    }
    const QStringList spellings = ApostropheSpellings(word.Text);
    QStringList parts;
    for (const QString& spelling : spellings)
        parts << field + (word.Negated ? " not like " : " like ") + QuotedPattern('*' + spelling + '*');
    if (parts.size() == 1) return parts.front();
    return '(' + parts.join(word.Negated ? " And " : " Or ") + ')';
}

QString GroupCondition(const QString& field, int group) {
    const FindBasState& s = FindBas();
    if (s.FindTermCount[group] == 0) return QString();
    QStringList terms;
    for (int t = 1; t <= s.FindTermCount[group]; ++t) {
        const QString term = TermCondition(field, s.FindWords[group][t]);
        if (!term.isEmpty()) terms << term;
    }
    // Only terms left to RowMeetsQuery: every verse with a text is a candidate.
    if (terms.isEmpty()) terms << field + " like '*'";
    return '(' + terms.join(" And ") + ')';
}

}  // namespace

// ---- Book groups -----------------------------------------------------------------------

void InitBookGroups() { FindBas().BookGroup = kBookGroups; }

int BookGroupOf(int book) {
    const FindBasState& s = FindBas();
    for (int g = 1; g <= kMaxFindGroups; ++g) {
        if (s.BookGroup[g].FirstBook <= book && book <= s.BookGroup[g].LastBook) return g;
    }
    return 0;
}

QString GetBookGroupName(int book, int version) {
    const int group = BookGroupOf(book);
    if (group == 0) return QString();
    const VersionBasState& v = VersionBas();
    const bool chinese = version >= 1 && version <= v.VersionCount && v.VersionTable[version].Chinese == -1;
    return UiString((chinese ? 75 : 99) + group);
}

// ---- Conditions ----------------------------------------------------------------------------

void ClearFindRange() {
    FindBasState& s = FindBas();
    s.FromBook = s.FromChapter = s.FromVerse = 0;
    s.ToBook = s.ToChapter = s.ToVerse = 0;
    s.PickerMode = 0;
}

void InitFindCondition() {
    FindBasState& s = FindBas();
    if (s.FindCondInited == -1) return;
    s.FindCondInited = -1;
    VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = 0;
    if (v.VersionCount >= 1) v.VersionTable[1].FindChecked = -1;
    s.FindItemCount = 1;
    s.FindItem[1].Offered = -1;
    s.FindItem[1].Ticked = -1;
    s.SelFindCount = kSelFindCount;
    for (int k = 1; k <= kSelFindCount; ++k) s.SelFind[k].Ticked = -1;
    InitBookGroups();
    s.MatchCaseFlag = 0;
}

// ---- The query language ------------------------------------------------------------------------

void ParseFindCondition() {
    FindBasState& s = FindBas();
    // Cleared for every parse, so an empty query leaves nothing of the last one.
    s.FindGroupCount = 0;
    s.FindTermCount.fill(0);
    s.FindSingleTerm = 0;
    const QString& query = s.FindCondition;
    if (query.isEmpty()) return;
    s.FindGroupCount = 1;
    Public().TagScanPos = 1;
    AddTerm(NextTextPiece(query), 0);
    for (;;) {
        const QString tag = NextTagName(query);
        const QString piece = NextTextPiece(query);
        int negated = 0;
        if (tag == QLatin1String("NOT")) negated = -1;
        else if (tag == QLatin1String("OR")) StartNewGroupIfAllowed();
        AddTerm(piece, negated);
        // No further tag, an unmatched "<" or an empty tag ends the query.
        if (tag.isEmpty()) break;
    }
    s.FindSingleTerm = s.FindGroupCount == 1 && s.FindTermCount[1] == 1 ? -1 : 0;
}

bool ParsedQueryHasTerm() {
    const FindBasState& s = FindBas();
    for (int g = 1; g <= s.FindGroupCount; ++g) {
        if (s.FindTermCount[g] > 0) return true;
    }
    return false;
}

QString MakeLikeCondition(const QString& field) {
    const FindBasState& s = FindBas();
    QStringList groups;
    for (int g = 1; g <= s.FindGroupCount; ++g) {
        const QString group = GroupCondition(field, g);
        if (!group.isEmpty()) groups << group;
    }
    const QString condition = groups.join(" Or ");
    if (!condition.isEmpty() && s.FindGroupCount > 1) return '(' + condition + ')';
    return condition;
}

bool LikeConditionIsExact() {
    const FindBasState& s = FindBas();
    for (int g = 1; g <= s.FindGroupCount; ++g) {
        for (int t = 1; t <= s.FindTermCount[g]; ++t) {
            if (!TermIsExactInLike(s.FindWords[g][t].Text)) return false;
        }
    }
    return true;
}

void PrepareFindRun(const QString& typedQuery) {
    FindBasState& s = FindBas();
    s.TypedFindCondition = typedQuery;
    s.FindCondition = typedQuery;
    // Only the Chinese script keeps an English version from being searched:
    // a Latin letter with a diacritic ("Cæsar") is English text too.
    s.ConditionHasHanzi = HasHanziChar(typedQuery);
    s.FindVersions = {FindVersion()};
    s.FindVersionCount = 0;
    const VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) {
        const VersionRec& rec = v.VersionTable[i];
        if (rec.FindChecked != -1) continue;
        FindVersion version;
        version.VersionId = rec.Id;
        version.VersionIndex = i;
        // One left-to-right pass: a replacement that holds the text it replaces
        // can never make it loop.
        const QString shown = UiString(163);
        if (rec.Id == QLatin1String("cunpgod") && !shown.isEmpty()) s.FindCondition.replace(shown, UiString(162));
        FindTarget bible;
        bible.Name = "BIBLE";
        version.Targets.push_back(bible);
        version.TargetCount = 1;
        s.FindVersions.push_back(version);
        ++s.FindVersionCount;
    }
}
