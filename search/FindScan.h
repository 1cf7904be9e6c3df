#pragma once
// The search's own look at verse texts: characters as CharCount counts them,
// the comparison forms of texts and terms, the occurrence counts of the two
// executors and the literal check of a candidate verse. Used by the search's
// modules only.
#include "platform/CodePage.h"
#include "search/FindBas.h"
#include "startup/Public.h"

#include <QString>
#include <array>
#include <string>
#include <vector>

// How a text is compared.
enum class ScanFold {
    None,               // exactly (the Chinese versions)
    Apostrophe,         // the two apostrophes as one
    CaseAndApostrophe,  // and letters without regard to case
};

// A text in its comparison form. Every character of the text, counted as
// CharCount counts them, starts at a position of `folded` that no match of
// another character can start at, so a term found in `folded` always starts
// on a whole character.
struct ScanText {
    QString folded;
    std::vector<qsizetype> origin;  // folded position -> text position, with an end entry; empty when equal
    qsizetype Origin(qsizetype pos) const { return origin.empty() ? pos : origin[static_cast<size_t>(pos)]; }
};
ScanText PrepareScanText(const QString& text, ScanFold fold);
// The same into `out`, whose buffers are used again (one per executor run).
void PrepareScanText(const QString& text, ScanFold fold, ScanText& out);

// U+2019 in program text (a GBK pair in Palvo).
QString TypographicApostrophe();
// Apostrophes of either kind in a text.
int CountApostrophes(const QString& text);

// Calls f(position, length) for every character of program text in order.
template <typename F>
void ForEachCharacter(const QString& text, F f);

// The parsed query's terms in their comparison form.
struct ScanTerm {
    QString folded;
    bool negated = false;
    bool startsAlnum = false;  // first and last characters A-Z, a-z or 0-9
    bool endsAlnum = false;
};
struct ScanQuery {
    ScanFold fold = ScanFold::None;
    std::array<std::vector<ScanTerm>, kMaxFindGroups + 1> groups;  // 1..FindGroupCount
};
ScanQuery PrepareScanQuery(ScanFold fold);

// Whether a verse meets the query with every term taken literally.
bool RowMeetsQuery(const ScanQuery& query, const ScanText& verse);
// Occurrences of the Chinese executor: every term that is not negated, in
// every group, exactly and without overlap. Appends the verse's
// "start,length,SEARCH" items (one per occurrence, joined by "|") to `items`,
// after what it holds already, and returns the count.
int CountChineseOccurrences(const ScanQuery& query, const QString& text, const ScanText& verse, std::u16string& items);
// Occurrences of the other executor: whole words only; a group counts only
// when each of its terms that is not negated occurs.
int CountEnglishOccurrences(const ScanQuery& query, const QString& text, const ScanText& verse, std::u16string& items);

// ---- Template definition ----

template <typename F>
void ForEachCharacter(const QString& text, F f) {
    const bool pairs = codepage::CharsPerHanzi() == 2;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype len = pairs && IsLeadChar(text.at(i)) && i + 1 < n ? 2 : 1;
        f(i, len);
        i += len;
    }
}
