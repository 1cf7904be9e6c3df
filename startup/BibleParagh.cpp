// The paragraph chapter loader and the verse positions of a pane laid out by
// paragraph.
//
// A paragraph row is its verses' texts run together with each verse number
// set into the text as a "VERSE" mark; the stored marks of each verse are
// moved (and for parts of verses cut) into the paragraph, and never reach
// past their own verse's text.
#include "startup/BibleParagh.h"

#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "phonetics/PhoneticRows.h"
#include "phonetics/PinyinRange.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/IntroCommentBas.h"
#include "startup/Public.h"
#include "startup/VersionBas.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

// Psalms that have no heading of their own (the "cunp" texts).
const std::set<int> kPsalmsWithoutHeading = {1,   2,   10,  33,  43,  71,  91,  93,  94,  95,  96,  97,  99,
                                             104, 105, 106, 107, 111, 112, 113, 114, 115, 116, 117, 118, 119,
                                             135, 136, 137, 146, 147, 148, 149, 150};
constexpr int kPsalmsBook = 19;

QString VersionIdOf(int version) {
    const VersionBasState& v = VersionBas();
    return version >= 1 && version <= v.VersionCount && size_t(version) < v.VersionTable.size()
               ? v.VersionTable[version].Id
               : QString();
}

// One load: the pane, its open tables and what holds for the whole chapter.
struct ParaghLoad {
    WindowRec& r;
    dao::Recordset& verses;
    dao::Recordset& titleMarks;
    ChapterPhonetics& phonetics;  // a "PINYIN" or "ZHUYIN" pane's phonetic text
    QString versionId;
    bool godName = false;
    bool psalmLabelShown = false;
};

// The first and last verse an item (or its label) names.
struct ItemVerses {
    int first = 0;
    int last = 0;
};

ItemVerses VersesOfLabel(const QString& label) {
    const qsizetype dash = label.indexOf('-');
    if (dash < 0) return {LeadingNumber(label), LeadingNumber(label)};
    return {LeadingNumber(label.left(dash)), LeadingNumber(label.mid(dash + 1))};
}

// The paragraph row being built.
struct ParagraphText {
    QString text;
    std::vector<TagMarkItem> marks;
    qint64 chars = 0;  // P: characters of the text so far
    QString phonetic;  // the row's phonetic text, verse part by verse part
    int firstVerse = 0;
    int lastVerse = 0;
};

void AppendVerseLabel(ParagraphText& p, const QString& label) {
    const qint64 length = CharCount(label);
    p.marks.push_back({p.chars, length, "VERSE"});
    p.text += label;
    p.chars += length;
}

// The phonetic text names each verse where its number stands in the text.
void AppendPhoneticLabel(ParaghLoad& load, ParagraphText& p, const QString& label) {
    if (load.phonetics.Active()) p.phonetic += "<ver>" + label + "</ver>";
}

void AddRow(WindowRec& r, const QString& rowId, const QString& label, const QString& text, QString marks,
            const QString& phonetic = QString()) {
    VerseEntry row;
    row.RowId = rowId;
    row.Label = label;
    row.Text = text;
    row.Phonetic = phonetic;
    AppendRow(r, std::move(row), std::move(marks));
}

// The stored marks of each heading line, from "Title_TagMark": a line
// without ")" or numbered outside the heading's lines is skipped.
std::vector<QString> HeadingLineMarks(ParaghLoad& load, const QString& paraghKey, int lineCount) {
    std::vector<QString> marks(size_t(lineCount) + 1);
    load.titleMarks.Seek("=", TwoDigits(load.r.Volume) + ":" + paraghKey);
    if (load.titleMarks.NoMatch()) return marks;
    for (const QString& line : SplitCrLfLines(load.titleMarks.Fields("content").Text())) {
        const qsizetype close = line.indexOf(')');
        if (close < 0) continue;
        const int n = LeadingNumber(line.left(close));
        if (n < 1 || n > lineCount) continue;
        marks[n] += (marks[n].isEmpty() ? "" : "|") + line.mid(close + 1);
    }
    return marks;
}

// Every heading line of the record becomes a row (all of them, however
// many), after a separator row when rows stand before it.
void AddHeadingRows(ParaghLoad& load, const QString& paraghKey, const QString& title) {
    if (title.isEmpty()) return;
    const QStringList lines = SplitCrLfLines(title);
    std::vector<QString> stored = HeadingLineMarks(load, paraghKey, int(lines.size()));
    const QStringList phonetic = load.phonetics.TitleLines(TwoDigits(load.r.Volume) + ":" + paraghKey);
    if (load.r.RowCount > 0) AddRow(load.r, "", "", "", "");
    for (int k = 1; k <= lines.size(); ++k) {
        QString lineMarks = stored[k];
        const QString line = load.godName ? ReplaceGodName(lines[k - 1], &lineMarks) : lines[k - 1];
        QString marks = QString("0,%1,H1").arg(CharCount(line));
        if (!lineMarks.isEmpty()) marks += "|" + lineMarks;
        AddRow(load.r, QString("T%1:%2").arg(paraghKey).arg(k), "", line, marks, phonetic.value(k - 1));
    }
}

// A verse found in the verse table: its text (with the "cunpgod" name) and
// its stored marks in the coordinates of that text.
struct FoundVerse {
    bool found = false;
    QString original;
    QString text;
    std::vector<TagMarkItem> marks;
};

FoundVerse FindVerse(ParaghLoad& load, const QString& label) {
    FoundVerse v;
    load.verses.Seek("=", QString("%1:%2").arg(load.r.Chapter).arg(label));
    if (load.verses.NoMatch()) return v;
    v.found = true;
    if (load.r.FirstRowId == 0) load.r.FirstRowId = qint32(qRound64(load.verses.Fields("id").Number()));
    QString marks = StoredTagMark(load.r, QString("%1:%2:%3").arg(load.r.Volume).arg(load.r.Chapter).arg(label));
    v.original = load.verses.Fields("content").Text();
    v.text = load.godName ? ReplaceGodName(v.original, &marks) : v.original;
    v.marks = ReadTagMarkItems(marks);
    return v;
}

// The part of a verse a paragraph takes: characters `start` to `end` of the
// verse text (`end` is the text's end for a part that runs to it).
struct VersePart {
    qint64 start = 0;
    qint64 end = 0;
    qint64 statedEnd = 0;  // start + the stated length; unused when toEnd
    bool toEnd = true;
    bool whole = true;
};

// The stored marks of a verse that fall into its part, moved to offset P of
// the paragraph. A span is cut to its overlap with the part; a commentary
// mark (a point with its label's length) and a mark of no length enter when
// their point lies in the part.
void AppendPartMarks(ParagraphText& p, const std::vector<TagMarkItem>& marks, const VersePart& part) {
    for (const TagMarkItem& m : marks) {
        const bool comment = m.Code.startsWith('C');
        const qint64 extent = comment ? 0 : m.Length;
        if (extent > 0) {
            const qint64 from = std::max(m.Start, part.start);
            const qint64 to = std::min(m.Start + m.Length, part.end);
            if (to > from) p.marks.push_back({p.chars + from - part.start, to - from, m.Code});
            continue;
        }
        const bool enters = part.whole   ? true
                            : part.toEnd ? m.Start > part.start
                                         : part.start <= m.Start && m.Start <= part.statedEnd;
        if (!enters) continue;
        const qint64 at = std::clamp(m.Start, part.start, part.end) - part.start;
        p.marks.push_back({p.chars + at, comment ? m.Length : 0, m.Code});
    }
}

void AppendVerseText(ParagraphText& p, const FoundVerse& v, const VersePart& part) {
    AppendPartMarks(p, v.marks, part);
    const QString piece = CharMid(v.text, int(part.start), int(part.end - part.start));
    p.text += piece;
    p.chars += CharCount(piece);
}

QString VerseKey(const ParaghLoad& load, const QString& label) { return QString("%1:%2").arg(load.r.Chapter).arg(label); }

void AddWholeVerse(ParaghLoad& load, ParagraphText& p, const QString& label) {
    AppendVerseLabel(p, label);
    const FoundVerse v = FindVerse(load, label);
    if (!v.found) return;
    AppendPhoneticLabel(load, p, label);
    p.phonetic += load.phonetics.Verse(VerseKey(load, label));
    AppendVerseText(p, v, VersePart{0, CharCount(v.text), 0, true, true});
}

// The pinyin of the part's characters, cut out of the verse's pinyin.
void AppendPhoneticPart(ParaghLoad& load, ParagraphText& p, const QString& label, const FoundVerse& v,
                        qint64 start, qint64 length) {
    if (!load.phonetics.Active()) return;
    QString pinyin = load.phonetics.Verse(VerseKey(load, label));
    QString chinese = v.text;
    int count = int(std::clamp<qint64>(length, 0, INT_MAX));
    p.phonetic += GetPinyinOfRange(pinyin, chinese, int(std::clamp<qint64>(start, 0, INT_MAX)), count);
}

bool IsPsalmHeadingPart(const ParaghLoad& load, int lastVerse) {
    return lastVerse == 1 && IsPsalmHeadingChapter(load.versionId, load.r.Volume, load.r.Chapter);
}

// "label:start-length": the part of a verse that this paragraph holds (length
// 0: to the end). Offsets count the stored text; with the "cunpgod" name
// they are moved with it, so the two parts of a verse still meet exactly.
void AddVersePart(ParaghLoad& load, ParagraphText& p, const QString& item) {
    const qsizetype colon = item.indexOf(':');
    const QString label = item.left(colon);
    const QString range = item.mid(colon + 1);
    const qsizetype dash = range.indexOf('-');
    const qint64 start = dash < 0 ? 0 : LeadingNumber(range.left(dash));
    const qint64 length = dash < 0 ? 0 : LeadingNumber(range.mid(dash + 1));
    const bool psalmHeading = IsPsalmHeadingPart(load, VersesOfLabel(label).last);

    if (start == 0) {
        if (psalmHeading) {
            p.marks.push_back({0, 2, "L0"});
        } else {
            AppendVerseLabel(p, label);
            AppendPhoneticLabel(load, p, label);
        }
    } else if (psalmHeading && !load.psalmLabelShown) {
        AppendVerseLabel(p, label);
        AppendPhoneticLabel(load, p, label);
        load.psalmLabelShown = true;
    }

    const FoundVerse v = FindVerse(load, label);
    if (!v.found) return;
    const qint64 textChars = CharCount(v.text);
    auto moved = [&](qint64 offset) {
        const qint64 at = load.godName ? MapGodNameOffset(v.original, int(std::min<qint64>(offset, INT_MAX)))
                                       : offset;
        return std::min(at, textChars);
    };
    VersePart part;
    part.whole = false;
    part.toEnd = length == 0;
    part.start = moved(start);
    part.statedEnd = part.toEnd ? textChars : moved(start + length);
    part.end = part.toEnd ? textChars : std::max(part.start, part.statedEnd);
    AppendPhoneticPart(load, p, label, v, start, length);
    AppendVerseText(p, v, part);
}

void AddParagraphRow(ParaghLoad& load, const QString& paraghKey, const QString& paragh) {
    ParagraphText p;
    bool firstSet = false;
    for (const QString& item : paragh.split(',')) {
        if (item.isEmpty()) continue;
        const ItemVerses verses = VersesOfLabel(item.section(':', 0, 0));
        if (!firstSet && verses.first != 0) {
            p.firstVerse = verses.first;
            firstSet = true;
        }
        p.lastVerse = verses.last;
        if (item.contains(':')) AddVersePart(load, p, item);
        else AddWholeVerse(load, p, item);
    }
    AddRow(load.r, "P" + paraghKey, QString("%1-%2").arg(p.firstVerse).arg(p.lastVerse), p.text,
           JoinTagMarkItems(p.marks), p.phonetic);
}

// Where a label word lies in the pane's words: its line.
struct LabelHit {
    qint32 line = 0;
    bool found = false;
};

int NextLower(int last) { return last == INT_MAX ? INT_MAX : last + 1; }

}  // namespace

bool IsPsalmHeadingChapter(const QString& versionId, int volume, int chapter) {
    return versionId.startsWith("cunp") && volume == kPsalmsBook && !kPsalmsWithoutHeading.count(chapter);
}

void LoadChapterParagraphs() {
    WindowRec& r = PaneAt(WindowBas().CurDrawWin);
    r.RowCount = 0;
    r.Rows.resize(1);
    r.FirstRowId = 0;
    const QString table = r.Volume >= 1 && r.Volume <= 66 ? BibleBas().VolTableName[r.Volume] : QString();
    if (!table.isEmpty()) {
        dao::Database& db = PaneDatabase(r);
        // Only numbers and table names of the book table go into the query.
        auto query = db.CreateQueryDef("", "select * from P_" + table + " where chpver like '" +
                                               QString("%1").arg(r.Chapter, 3, 10, QChar('0')) +
                                               ":*' order by chpver");
        auto paragraphs = query->OpenRecordset(dao::dbOpenSnapshot);
        auto verses = db.OpenRecordset(table, dao::dbOpenTable);
        verses->SetIndex("PrimaryKey");
        auto titleMarks = db.OpenRecordset("Title_TagMark", dao::dbOpenTable);
        titleMarks->SetIndex("PrimaryKey");

        ChapterPhonetics phonetics(r.Nature, table, true);
        ParaghLoad load{r, *verses, *titleMarks, phonetics, VersionIdOf(r.Version)};
        load.godName = UsesGodName(r.Version) && !IsPinyinOrZhuyin(r.Nature);
        for (; !paragraphs->Eof(); paragraphs->MoveNext()) {
            const QString key = paragraphs->Fields("chpver").Text();
            AddHeadingRows(load, key, paragraphs->Fields("title").Text());
            AddParagraphRow(load, key, paragraphs->Fields("paragh").Text());
        }
        paragraphs->Close();
        query->Close();
        verses->Close();
        titleMarks->Close();
    }
    if (r.RowCount > 0) {
        r.LabelWidth = 0;
        LayoutWindowText();
    } else {
        r.LineCount = 0;
    }
}

namespace {

// A verse number as laid out: a label word that holds its number. In a
// phonetic pane the line above each number holds an empty label word of the
// same tag, which names no verse.
bool IsNumberedVerseLabel(const WordEntry& w) { return IsVerseLabelWord(w) && !w.Text.trimmed().isEmpty(); }

}  // namespace

int GetLineOfVerseParagh(int position, int verse) {
    const WindowRec& r = PaneAt(position);
    const qint32 rows = std::min<qint32>(r.RowCount, qint32(r.Rows.size()) - 1);

    qint32 row = 0;
    int lower = 0;
    for (qint32 i = 1; i <= rows && row == 0; ++i) {
        if (!r.Rows[i].RowId.startsWith('P')) continue;
        const QString& label = r.Rows[i].Label;
        const qsizetype dash = label.indexOf('-');
        if (dash >= 0) lower = LeadingNumber(label.left(dash));
        const int upper = LeadingNumber(dash >= 0 ? label.mid(dash + 1) : label);
        if (lower <= verse && verse <= upper) row = i;
        else lower = NextLower(upper);
    }
    if (row == 0) return 1;

    LabelHit hit;
    int from = 0;
    for (qint32 line = r.Rows[row].FirstLine; line <= r.Rows[row].LastLine && !hit.found; ++line) {
        if (line < 1 || line > r.LineCount || size_t(line) >= r.Lines.size()) continue;
        const LineEntry& l = r.Lines[line];
        for (qint32 w = l.FirstWord; w <= l.LastWord && !hit.found; ++w) {
            if (w < 1 || w > r.WordCount || size_t(w) >= r.Words.size()) continue;
            if (!IsNumberedVerseLabel(r.Words[w])) continue;
            const QString& text = r.Words[w].Text;
            const qsizetype dash = text.indexOf('-');
            if (dash >= 0) from = LeadingNumber(text.left(dash));
            const int upper = LeadingNumber(dash >= 0 ? text.mid(dash + 1) : text);
            if (from <= verse && verse <= upper) hit = {line, true};
            else from = NextLower(upper);
        }
    }
    if (!hit.found) return r.Rows[row].FirstLine;
    if (hit.line != r.Rows[row].FirstLine) return hit.line;

    // A verse that opens a paragraph shows with its section heading.
    qint32 top = row;
    while (top > 1 && r.Rows[top - 1].RowId.startsWith('T')) --top;
    return r.Rows[top].FirstLine;
}

int GetTopVerseParagh(int position) {
    const WindowRec& r = PaneAt(position);
    const qint32 words = std::min<qint32>(r.WordCount, qint32(r.Words.size()) - 1);
    const qint32 top = r.Scroll.Value;
    qint32 firstWord = 0;
    if (top >= 1 && top <= r.LineCount && size_t(top) < r.Lines.size()) firstWord = r.Lines[top].FirstWord;

    qint32 label = 0;
    for (qint32 w = std::max(firstWord, 1); w <= words && firstWord > 0 && label == 0; ++w)
        if (IsNumberedVerseLabel(r.Words[w])) label = w;
    for (qint32 w = std::min(firstWord - 1, words); w >= 1 && label == 0; --w)
        if (IsNumberedVerseLabel(r.Words[w])) label = w;
    if (label == 0) return 1;

    QString text = r.Words[label].Text;
    text = text.mid(text.lastIndexOf(':') + 1).section('-', 0, 0);
    return std::max(1, LeadingNumber(text));
}
