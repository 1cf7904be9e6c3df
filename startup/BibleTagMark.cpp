// Tag marks: reading a TagMarkText into a row's marks, the commentary labels
// set into the text, and the "cunpgod" name replacement that keeps marks on
// their words.
//
// Offsets are characters as CharCount counts them. Every mark that leaves here
// lies inside its row's text: stored mark texts are data, and a mark past the
// end or before the start would make the layout cut outside the text.
#include "startup/BibleBas.h"

#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>

namespace {

// Far beyond any text, far below overflow when offsets are added up.
constexpr qint64 kNumberLimit = 1000000000;

// Case mapping of ASCII letters only: in byte-pair text the characters
// 0x80..0xFF are GBK bytes and must never change.
QString AsciiUpper(QString text) {
    for (QChar& c : text)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return text;
}

QString AsciiLower(QString text) {
    for (QChar& c : text)
        if (c >= 'A' && c <= 'Z') c = QChar(c.unicode() - 'A' + 'a');
    return text;
}

bool IsDigit(QChar c) { return c >= '0' && c <= '9'; }

// The decimal number a mark field begins with: blanks skipped, a sign, digits,
// a fraction rounded half to even; 0 when the field begins otherwise.
qint64 ReadMarkNumber(QStringView field) {
    qsizetype i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
    qint64 value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i)
        value = std::min(kNumberLimit, value * 10 + field[i].digitValue());
    if (i < field.size() && field[i] == '.' && i + 1 < field.size() && IsDigit(field[i + 1])) {
        const int first = field[++i].digitValue();
        bool restNonZero = false;
        for (++i; i < field.size() && IsDigit(field[i]); ++i) restNonZero |= field[i] != '0';
        if (first > 5 || (first == 5 && (restNonZero || value % 2 == 1))) value = std::min(kNumberLimit, value + 1);
    }
    return negative ? -value : value;
}

bool IsCommentCode(const QString& code) { return code.startsWith('C'); }

qint64 Clamp(qint64 value, qint64 low, qint64 high) { return std::max(low, std::min(value, high)); }

void AppendMark(VerseEntry& row, qint64 start, qint64 length, const QString& code) {
    row.Marks.resize(size_t(row.MarkCount) + 1);
    MarkEntry mark;
    mark.Start = int(Clamp(start, -kNumberLimit, kNumberLimit));
    mark.Length = int(Clamp(length, -kNumberLimit, kNumberLimit));
    mark.Code = code;
    row.Marks.push_back(mark);
    ++row.MarkCount;
}

// Every mark inside the text: a start before it moves to 0 (the length
// shrinks by as much), a span past the end is cut at the end.
void ClampMarksToText(VerseEntry& row) {
    const qint64 length = CharCount(row.Text);
    for (int i = 1; i <= row.MarkCount; ++i) {
        MarkEntry& m = row.Marks[i];
        qint64 start = m.Start, span = std::max<qint64>(m.Length, 0);
        if (start < 0) {
            span = std::max<qint64>(span + start, 0);
            start = 0;
        }
        start = std::min(start, length);
        m.Start = int(start);
        m.Length = int(std::min(span, length - start));
    }
}

// The exchange sort the layout and the drawing expect: marks of equal start
// come out in the order this procedure leaves them.
void SortMarks(VerseEntry& row) {
    for (int i = 1; i < row.MarkCount; ++i)
        for (int j = i + 1; j <= row.MarkCount; ++j)
            if (row.Marks[i].Start > row.Marks[j].Start) std::swap(row.Marks[i], row.Marks[j]);
}

bool CommentaryMode(const WindowRec& r) {
    return r.Nature == "BIBLE" && r.HasComment == -1 && r.CommentFlag == -1;
}

void AppendPlainMarks(VerseEntry& row, const std::vector<TagMarkItem>& items) {
    for (const TagMarkItem& item : items)
        if (!IsCommentCode(item.Code)) AppendMark(row, item.Start, item.Length, item.Code);
}

// The referenced entry copied into the pane; a key the table lacks, or a
// table that cannot be read, makes no reference (the label shows all the same).
void AddCommentRef(WindowRec& r, const QString& key) {
    if (!r.CommentRs) return;
    try {
        r.CommentRs->Seek("=", key);
        if (r.CommentRs->NoMatch()) return;
        CommentRef ref;
        ref.Key = key;
        ref.Content = r.CommentRs->Fields("content").Text();
        ref.TagMark = r.CommentRs->Fields("tagmark").Text();
        r.CommentRefs.resize(size_t(r.CommentRefCount) + 1);
        r.CommentRefs.push_back(ref);
        ++r.CommentRefCount;
    } catch (const dao::DaoError&) {
    }
}

// A commentary label set into the entry text: at an offset of the text as
// this call found it, `count` characters.
struct Insertion {
    qint64 at = 0;
    QString text;
    qint64 count = 0;
};

// Characters inserted at offsets up to `offset` (or strictly before it).
qint64 InsertedBefore(const std::vector<Insertion>& insertions, qint64 offset, bool atToo) {
    qint64 sum = 0;
    for (const Insertion& ins : insertions)
        if (ins.at < offset || (atToo && ins.at == offset)) sum += ins.count;
    return sum;
}

// A span of the entry text after the labels went in: a label at its start
// goes before it, one inside it widens it.
struct SpanMove {
    qint64 start = 0;
    qint64 length = 0;
};
SpanMove MoveSpan(const std::vector<Insertion>& insertions, qint64 start, qint64 length) {
    SpanMove moved{start + InsertedBefore(insertions, start, true), length};
    if (length > 0) {
        const qint64 end = start + length;
        moved.length = end + InsertedBefore(insertions, end, false) - moved.start;
    }
    return moved;
}

// Commentary mode: each label goes into the text, in parentheses, at its
// item's start (the end of the text at most); the commentary mark covers
// exactly what was inserted, and every other mark is moved so that it still
// covers its own characters (widened when a label falls inside it). Items are
// taken in order of start, so an unsorted list lands the same as a sorted one.
void InsertCommentLabels(WindowRec& r, VerseEntry& row, std::vector<TagMarkItem> items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const TagMarkItem& a, const TagMarkItem& b) { return a.Start < b.Start; });
    const QString entry = row.Text;
    const qint64 entryChars = CharCount(entry);

    std::vector<Insertion> insertions;
    for (const TagMarkItem& item : items) {
        if (!IsCommentCode(item.Code)) continue;
        const QString body = item.Code.mid(1);
        const qsizetype dash = body.indexOf('-');
        const QString label = dash < 0 ? body : body.left(dash);
        const QString key = dash < 0 ? body : body.mid(dash + 1);
        AddCommentRef(r, key);
        Insertion ins;
        ins.at = Clamp(item.Start, 0, entryChars);
        ins.text = "(" + AsciiLower(label) + ")";
        ins.count = CharCount(ins.text);
        insertions.push_back(ins);
    }

    // Marks of an earlier call for this row stay on their characters too.
    for (int i = 1; i <= row.MarkCount; ++i) {
        MarkEntry& m = row.Marks[i];
        const SpanMove moved = MoveSpan(insertions, m.Start, m.Length);
        m.Start = int(Clamp(moved.start, -kNumberLimit, kNumberLimit));
        m.Length = int(Clamp(moved.length, -kNumberLimit, kNumberLimit));
    }

    size_t next = 0;
    qint64 insertedSoFar = 0;
    for (const TagMarkItem& item : items) {
        if (IsCommentCode(item.Code)) {
            const Insertion& ins = insertions[next++];
            AppendMark(row, ins.at + insertedSoFar, ins.count, item.Code);
            insertedSoFar += ins.count;
            continue;
        }
        const SpanMove moved = MoveSpan(insertions, item.Start, item.Length);
        AppendMark(row, moved.start, moved.length, item.Code);
    }

    QString rebuilt;
    qint64 taken = 0;
    for (const Insertion& ins : insertions) {
        rebuilt += CharMid(entry, int(taken), int(ins.at - taken)) + ins.text;
        taken = ins.at;
    }
    row.Text = rebuilt + CharMid(entry, int(taken));
}

// One found "cunpgod" word: where it stood and how many characters it took
// and takes now.
struct NameHit {
    qint64 at = 0;
    qint64 oldChars = 0;
    qint64 newChars = 0;
};

// One left-to-right pass over the text, matching only at character
// boundaries (a pair's trail byte never starts a match), so a replacement that
// contains the word it replaces cannot loop.
QString ReplaceNames(const QString& text, std::vector<NameHit>* hits) {
    const QString oldWord = UiString(162);
    const QString newWord = UiString(163);
    if (oldWord.isEmpty() || oldWord == newWord) return text;
    const qint64 oldChars = CharCount(oldWord);
    const qint64 newChars = CharCount(newWord);
    const bool pairs = codepage::CharsPerHanzi() == 2;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    qint64 chars = 0;
    while (i < text.size()) {
        if (QStringView(text).mid(i).startsWith(oldWord)) {
            if (hits) hits->push_back({chars, oldChars, newChars});
            out += newWord;
            i += oldWord.size();
            chars += oldChars;
            continue;
        }
        const qsizetype step = pairs && IsLeadChar(text.at(i)) && i + 1 < text.size() ? 2 : 1;
        out += QStringView(text).mid(i, step);
        i += step;
        ++chars;
    }
    return out;
}

qint64 MapOffset(const std::vector<NameHit>& hits, qint64 offset) {
    qint64 moved = 0;
    for (const NameHit& h : hits) {
        if (offset >= h.at + h.oldChars) {
            moved += h.newChars - h.oldChars;
        } else if (offset > h.at) {
            return h.at + moved + std::min(offset - h.at, h.newChars);
        } else {
            break;
        }
    }
    return offset + moved;
}

}  // namespace

std::vector<TagMarkItem> ReadTagMarkItems(const QString& text) {
    std::vector<TagMarkItem> items;
    qint64 start = 0, length = 0;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        const qsizetype bar = rest.indexOf('|');
        QStringView item = bar < 0 ? rest : rest.left(bar);
        rest = bar < 0 ? QStringView() : rest.mid(bar + 1);
        const qsizetype firstComma = item.indexOf(',');
        if (firstComma >= 0) {
            start = ReadMarkNumber(item.left(firstComma));
            item = item.mid(firstComma + 1);
            const qsizetype secondComma = item.indexOf(',');
            if (secondComma >= 0) {
                length = ReadMarkNumber(item.left(secondComma));
                item = item.mid(secondComma + 1);
            }
        }
        const QString code = AsciiUpper(item.toString());
        if (!code.isEmpty()) items.push_back({start, length, code});
    }
    return items;
}

QString JoinTagMarkItems(const std::vector<TagMarkItem>& items) {
    QStringList parts;
    for (const TagMarkItem& item : items)
        parts << QString("%1,%2,%3").arg(item.Start).arg(item.Length).arg(item.Code);
    return parts.join('|');
}

void ParseTagMark(qint32 row, QString& text) {
    const QString marks = std::move(text);
    text.clear();
    WindowRec& r = PaneAt(WindowBas().CurDrawWin);
    if (row < 1 || row > r.RowCount || size_t(row) >= r.Rows.size()) return;
    VerseEntry& entry = r.Rows[row];
    std::vector<TagMarkItem> items = ReadTagMarkItems(marks);
    if (items.empty()) return;
    if (CommentaryMode(r)) InsertCommentLabels(r, entry, std::move(items));
    else AppendPlainMarks(entry, items);
    ClampMarksToText(entry);
    SortMarks(entry);
}

bool UsesGodName(int version) {
    const VersionBasState& v = VersionBas();
    return version >= 1 && version <= v.VersionCount && size_t(version) < v.VersionTable.size() &&
           v.VersionTable[version].Id == "cunpgod";
}

QString ReplaceGodName(const QString& text, QString* marks) {
    std::vector<NameHit> hits;
    const QString replaced = ReplaceNames(text, &hits);
    if (hits.empty() || !marks || marks->isEmpty()) return replaced;
    std::vector<TagMarkItem> items = ReadTagMarkItems(*marks);
    for (TagMarkItem& item : items) {
        const qint64 start = MapOffset(hits, item.Start);
        // A commentary mark's length is its label's, not a span of the text.
        if (item.Length > 0 && !IsCommentCode(item.Code))
            item.Length = MapOffset(hits, item.Start + item.Length) - start;
        item.Start = start;
    }
    *marks = JoinTagMarkItems(items);
    return replaced;
}

int MapGodNameOffset(const QString& original, int offset) {
    std::vector<NameHit> hits;
    ReplaceNames(original, &hits);
    return int(MapOffset(hits, offset));
}
