// Comparison forms of verse texts and terms, and the occurrence counts.
#include "search/FindScan.h"

#include <algorithm>
#include <bit>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Trail bytes of GBK pairs move to the private-use area in the comparison
// form, so that neither an ASCII term nor a pair can match from the middle
// of a character, and a trail byte never passes for a letter.
constexpr char16_t kTrailBase = 0xE000;
constexpr char16_t kTypographicApostrophe = 0x2019;

bool IsAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

QChar FoldedSingle(QChar c, ScanFold fold, bool pairs) {
    const char16_t u = c.unicode();
    if (fold == ScanFold::None) return c;
    if (u == kTypographicApostrophe) return QLatin1Char('\'');
    if (fold != ScanFold::CaseAndApostrophe) return c;
    if (u >= 'A' && u <= 'Z') return QChar(static_cast<char16_t>(u + 32));
    // Program text of Palvo holds only code-page bytes above 127: no letters.
    if (u < 0x80 || pairs || c.isSurrogate()) return c;
    return QChar(static_cast<char16_t>(QChar::toCaseFolded(u)));
}

// Writes a number's decimal digits at `out`; returns the end.
char16_t* WriteNumber(char16_t* out, int value) {
    char16_t digits[12];
    int n = 0;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *out++ = u'-';
    while (n > 0) *out++ = digits[--n];
    return out;
}

// One "start,length,SEARCH" item for the match at folded position `at`, built
// in place: a search of a common word writes tens of thousands of them.
void AppendSearchMark(std::u16string& marks, size_t marksStart, const QString& text, const ScanText& verse, qsizetype at,
                      qsizetype length) {
    const qsizetype from = verse.Origin(at);
    const qsizetype to = verse.Origin(at + length);
    const bool pairs = codepage::CharsPerHanzi() == 2;
    const int start = pairs ? CharCount(text.left(from)) : static_cast<int>(from);
    const int chars = pairs ? CharCount(text.mid(from, to - from)) : static_cast<int>(to - from);
    char16_t item[40];
    char16_t* end = item;
    if (marks.size() > marksStart) *end++ = u'|';
    end = WriteNumber(end, start);
    *end++ = u',';
    end = WriteNumber(end, chars);
    for (char16_t c : u",SEARCH") {
        if (c != 0) *end++ = c;
    }
    for (const char16_t* c = item; c != end; ++c) marks.push_back(*c);  // items are short: no call to copy them
}

// The first occurrence of `term` (not empty) in `text` from `from`, -1 when
// none. Terms are a few characters, texts a verse, and a common word starts
// a candidate every few characters: eight positions are tested at once for
// the term's first and last characters before any is compared in full.
qsizetype FindTerm(const QString& text, const QString& term, qsizetype from) {
    const auto* hay = reinterpret_cast<const char16_t*>(text.constData());
    const auto* needle = reinterpret_cast<const char16_t*>(term.constData());
    const qsizetype m = term.size();
    const qsizetype last = text.size() - m;  // the last position a match can start at
    const char16_t first = needle[0];
    const char16_t final = needle[m - 1];
    const char16_t* middleEnd = needle + std::max<qsizetype>(m - 1, 1);  // the characters between first and last
    // A loop, not a compare call: the middle is a character or two.
    const auto middleMatches = [&](qsizetype at) {
        const char16_t* place = hay + at + 1;
        for (const char16_t* c = needle + 1; c < middleEnd; ++c, ++place) {
            if (*c != *place) return false;
        }
        return true;
    };
    const auto matchesAt = [&](qsizetype at) { return hay[at + m - 1] == final && middleMatches(at); };
    qsizetype at = from;
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(static_cast<short>(first));
    const __m128i finals = _mm_set1_epi16(static_cast<short>(final));
    for (; at + 7 <= last; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + at + m - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(starts, firsts), _mm_cmpeq_epi16(ends, finals))));
        for (; mask != 0; mask &= mask - 1) {
            const qsizetype candidate = at + std::countr_zero(mask) / 2;
            mask &= mask - 1;  // each position is two bits of the mask
            if (middleMatches(candidate)) return candidate;
        }
    }
#endif
    for (; at <= last; ++at) {
        if (hay[at] == first && matchesAt(at)) return at;
    }
    return -1;
}

bool IsWholeWord(const ScanTerm& term, const QString& folded, qsizetype at) {
    const qsizetype end = at + term.folded.size();
    const bool left = !term.startsAlnum || at == 0 || !IsAsciiAlnum(folded.at(at - 1));
    const bool right = !term.endsAlnum || end >= folded.size() || !IsAsciiAlnum(folded.at(end));
    return left && right;
}

// Unicode text (Ketrin) keeps its length when folded. `out` keeps its
// buffer from row to row. One simple pass does ASCII, the common case; the
// characters beyond it, if any, are folded after it one by one.
void FoldInto(const QString& text, ScanFold fold, QString& out) {
    const bool caseless = fold == ScanFold::CaseAndApostrophe;
    const qsizetype n = text.size();
    out.resize(n);
    const char16_t* read = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* write = reinterpret_cast<char16_t*>(out.data());
    const char16_t letters = caseless ? 26 : 0;  // none folds when case counts
    char16_t high = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time; one from 0x8000 up is negative here, so it
    // is never taken for a capital.
    const __m128i beforeA = _mm_set1_epi16('A' - 1);
    const __m128i afterZ = _mm_set1_epi16(caseless ? 'Z' + 1 : 'A');  // no capital at all when case counts
    const __m128i toLower = _mm_set1_epi16(32);
    const __m128i beyondAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    __m128i highBits = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(read + i));
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi16(chars, beforeA), _mm_cmplt_epi16(chars, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(write + i), _mm_add_epi16(chars, _mm_and_si128(capital, toLower)));
        highBits = _mm_or_si128(highBits, _mm_and_si128(chars, beyondAscii));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(highBits, _mm_setzero_si128())) != 0xFFFF) high = 0x80;
#endif
    for (; i < n; ++i) {
        const char16_t u = read[i];
        high |= u;
        write[i] = static_cast<char16_t>(u - u'A') < letters ? static_cast<char16_t>(u + 32) : u;
    }
    if (high < 0x80) return;
    for (qsizetype k = 0; k < n; ++k) {
        if (read[k] >= 0x80) write[k] = FoldedSingle(QChar(read[k]), fold, false).unicode();
    }
}

}  // namespace

QString TypographicApostrophe() {
    return codepage::ToProgramText(QString(QChar(kTypographicApostrophe)));
}

int CountApostrophes(const QString& text) {
    const QString typographic = TypographicApostrophe();
    int count = 0;
    ForEachCharacter(text, [&](qsizetype pos, qsizetype len) {
        const QStringView unit = QStringView(text).mid(pos, len);
        if (unit == QLatin1String("'") || unit == typographic) ++count;
    });
    return count;
}

ScanText PrepareScanText(const QString& text, ScanFold fold) {
    ScanText out;
    PrepareScanText(text, fold, out);
    return out;
}

void PrepareScanText(const QString& text, ScanFold fold, ScanText& out) {
    out.origin.clear();
    const bool pairs = codepage::CharsPerHanzi() == 2;
    if (!pairs) {
        if (fold == ScanFold::None) out.folded = text;
        else FoldInto(text, fold, out.folded);
        return;
    }
    const qsizetype n = text.size();
    const QChar* read = text.constData();
    out.folded.resize(n);
    QChar* write = out.folded.data();
    qsizetype w = 0;
    // Only Palvo's two-position apostrophe can shorten the text.
    const bool track = pairs && fold != ScanFold::None;
    const QString typographic = track ? TypographicApostrophe() : QString();
    if (track) out.origin.reserve(static_cast<size_t>(n) + 1);
    for (qsizetype i = 0; i < n;) {
        const QChar c = read[i];
        if (pairs && IsLeadChar(c) && i + 1 < n) {
            if (track && typographic.size() == 2 && c == typographic[0] && read[i + 1] == typographic[1]) {
                out.origin.push_back(i);
                write[w++] = QLatin1Char('\'');
            } else {
                if (track) out.origin.push_back(i), out.origin.push_back(i + 1);
                write[w++] = c;
                write[w++] = QChar(static_cast<char16_t>(kTrailBase + read[i + 1].unicode()));
            }
            i += 2;
            continue;
        }
        if (track) out.origin.push_back(i);
        write[w++] = FoldedSingle(c, fold, pairs);
        ++i;
    }
    out.folded.truncate(w);
    if (track) {
        if (w == n) out.origin.clear();
        else out.origin.push_back(n);
    }
}

ScanQuery PrepareScanQuery(ScanFold fold) {
    const FindBasState& s = FindBas();
    ScanQuery query;
    query.fold = fold;
    for (int g = 1; g <= s.FindGroupCount; ++g) {
        for (int t = 1; t <= s.FindTermCount[g]; ++t) {
            const FindWord& word = s.FindWords[g][t];
            ScanTerm term;
            term.folded = PrepareScanText(word.Text, fold).folded;
            term.negated = word.Negated != 0;
            term.startsAlnum = !term.folded.isEmpty() && IsAsciiAlnum(term.folded.front());
            term.endsAlnum = !term.folded.isEmpty() && IsAsciiAlnum(term.folded.back());
            query.groups[g].push_back(term);
        }
    }
    return query;
}

bool RowMeetsQuery(const ScanQuery& query, const ScanText& verse) {
    for (const auto& group : query.groups) {
        if (group.empty()) continue;
        bool met = true;
        for (const ScanTerm& term : group) {
            if (verse.folded.contains(term.folded) == term.negated) {
                met = false;
                break;
            }
        }
        if (met) return true;
    }
    return false;
}

int CountChineseOccurrences(const ScanQuery& query, const QString& text, const ScanText& verse, std::u16string& marks) {
    const size_t marksStart = marks.size();
    int count = 0;
    for (const auto& group : query.groups) {
        for (const ScanTerm& term : group) {
            if (term.negated || term.folded.isEmpty()) continue;
            const qsizetype length = term.folded.size();
            for (qsizetype at = FindTerm(verse.folded, term.folded, 0); at >= 0; at = FindTerm(verse.folded, term.folded, at + length)) {
                ++count;
                AppendSearchMark(marks, marksStart, text, verse, at, length);
            }
        }
    }
    return count;
}

int CountEnglishOccurrences(const ScanQuery& query, const QString& text, const ScanText& verse, std::u16string& marks) {
    const size_t marksStart = marks.size();
    int count = 0;
    for (const auto& group : query.groups) {
        // The group's items go straight into the marks and are taken back when it fails.
        const size_t marksBefore = marks.size();
        int groupCount = 0;
        bool failed = false;
        for (const ScanTerm& term : group) {
            if (term.negated || term.folded.isEmpty()) continue;
            const qsizetype length = term.folded.size();
            int termCount = 0;
            for (qsizetype at = FindTerm(verse.folded, term.folded, 0); at >= 0; at = FindTerm(verse.folded, term.folded, at + length)) {
                if (!IsWholeWord(term, verse.folded, at)) continue;
                ++termCount;
                AppendSearchMark(marks, marksStart, text, verse, at, length);
            }
            if (termCount == 0) {
                failed = true;
                break;
            }
            groupCount += termCount;
        }
        if (failed) marks.resize(marksBefore);
        else count += groupCount;
    }
    return count;
}
