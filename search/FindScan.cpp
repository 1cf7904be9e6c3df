// Comparison forms of verse texts and terms, and the occurrence counts.
#include "search/FindScan.h"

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

// The number of characters before text position `pos`.
int CharsBefore(const QString& text, qsizetype pos) {
    if (codepage::CharsPerHanzi() != 2) return static_cast<int>(pos);
    return CharCount(text.left(pos));
}

void AppendSearchMark(QString& marks, const QString& text, const ScanText& verse, qsizetype at, qsizetype length) {
    const qsizetype from = verse.Origin(at);
    const qsizetype to = verse.Origin(at + length);
    const int start = CharsBefore(text, from);
    const int chars = codepage::CharsPerHanzi() == 2 ? CharCount(text.mid(from, to - from)) : static_cast<int>(to - from);
    if (!marks.isEmpty()) marks += QLatin1Char('|');
    marks += QString::number(start) + QLatin1Char(',') + QString::number(chars) + QLatin1String(",SEARCH");
}

bool IsWholeWord(const ScanTerm& term, const QString& folded, qsizetype at) {
    const qsizetype end = at + term.folded.size();
    const bool left = !term.startsAlnum || at == 0 || !IsAsciiAlnum(folded.at(at - 1));
    const bool right = !term.endsAlnum || end >= folded.size() || !IsAsciiAlnum(folded.at(end));
    return left && right;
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

QString WithPlainApostrophes(const QString& text) {
    QString plain = text;
    return plain.replace(TypographicApostrophe(), QLatin1String("'"));
}

ScanText PrepareScanText(const QString& text, ScanFold fold) {
    ScanText out;
    const bool pairs = codepage::CharsPerHanzi() == 2;
    if (!pairs && fold == ScanFold::None) {
        out.folded = text;
        return out;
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
    return out;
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

int CountChineseOccurrences(const ScanQuery& query, const QString& text, const ScanText& verse, QString& marks) {
    int count = 0;
    for (const auto& group : query.groups) {
        for (const ScanTerm& term : group) {
            if (term.negated || term.folded.isEmpty()) continue;
            const qsizetype length = term.folded.size();
            for (qsizetype at = verse.folded.indexOf(term.folded); at >= 0; at = verse.folded.indexOf(term.folded, at + length)) {
                ++count;
                AppendSearchMark(marks, text, verse, at, length);
            }
        }
    }
    return count;
}

int CountEnglishOccurrences(const ScanQuery& query, const QString& text, const ScanText& verse, QString& marks) {
    int count = 0;
    for (const auto& group : query.groups) {
        int groupCount = 0;
        QString groupMarks;
        bool failed = false;
        for (const ScanTerm& term : group) {
            if (term.negated || term.folded.isEmpty()) continue;
            const qsizetype length = term.folded.size();
            int termCount = 0;
            for (qsizetype at = verse.folded.indexOf(term.folded); at >= 0; at = verse.folded.indexOf(term.folded, at + length)) {
                if (!IsWholeWord(term, verse.folded, at)) continue;
                ++termCount;
                AppendSearchMark(groupMarks, text, verse, at, length);
            }
            if (termCount == 0) {
                failed = true;
                break;
            }
            groupCount += termCount;
        }
        if (failed || groupCount == 0) continue;
        count += groupCount;
        if (!marks.isEmpty()) marks += QLatin1Char('|');
        marks += groupMarks;
    }
    return count;
}
