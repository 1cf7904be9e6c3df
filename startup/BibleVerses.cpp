// The verse-by-verse chapter loader and the verse lookups of a pane laid out
// verse by verse (and the marked-verse test of both layouts).
#include "startup/BibleBas.h"

#include "mainwindow/MainFrm.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "phonetics/PhoneticRows.h"
#include "platform/Dao.h"
#include "platform/Gdi.h"
#include "search/FindBas.h"
#include "search/FindHits.h"
#include "startup/VersionBas.h"

#include <algorithm>
#include <climits>

namespace {

// The bounds test keeps the array index legal; a book outside 1 to 66 gives an empty name, which
// LoadChapterVerses takes as a chapter without rows.
QString VerseTableOf(int book) { return book >= 1 && book <= 66 ? BibleBas().VolTableName[book] : QString(); }

// Verses a row label covers: "16-17" its two numbers; a single number from
// the running lower bound up to itself, so a verse that no label names falls
// to the next labelled row.
struct VerseRange {
    int first = 0;
    int last = 0;
    bool Holds(int verse) const { return first <= verse && verse <= last; }
};

// With labels "15", "16-17" and "19" the ranges are 0-15, 16-17 and 18-19, so verse 18 lands on
// the row labelled "19". This works only when labels are visited in ascending order and the caller
// carries the bound from one to the next.
VerseRange RangeOfLabel(const QString& label, int lowerBound) {
    const qsizetype dash = label.indexOf('-');
    if (dash >= 0) return {LeadingNumber(label.left(dash)), LeadingNumber(label.mid(dash + 1))};
    return {lowerBound, LeadingNumber(label)};
}

// LeadingNumber caps at INT_MAX, so adding one to a capped label would overflow a signed int.
int NextLowerBound(const VerseRange& range) { return range.last == INT_MAX ? INT_MAX : range.last + 1; }

// The first row (1-based) whose range holds the verse; 0 when none.
qint32 RowOfVerse(const WindowRec& r, int verse) {
    // Starting at 0 lets a first row with a single number also take verse 0, which is what
    // LeadingNumber gives for a position without digits.
    int lower = 0;
    for (qint32 i = 1; i <= r.RowCount && size_t(i) < r.Rows.size(); ++i) {
        const VerseRange range = RangeOfLabel(r.Rows[i].Label, lower);
        if (range.Holds(verse)) return i;
        lower = NextLowerBound(range);
    }
    return 0;
}

// Lines count from 1. Both the count and the vector size are tested, since the two are kept
// separately and either may be the smaller.
const LineEntry* LineAt(const WindowRec& r, qint32 line) {
    if (line < 1 || line > r.LineCount || size_t(line) >= r.Lines.size()) return nullptr;
    return &r.Lines[line];
}

const WordEntry* WordAt(const WindowRec& r, qint32 word) {
    if (word < 1 || word > r.WordCount || size_t(word) >= r.Words.size()) return nullptr;
    return &r.Words[word];
}

// The marks a verse row shows: while search results of this version are on
// show, those of its hit; else the stored ones.
QString VerseMarks(WindowRec& r, const QString& chpver) {
    // The found flag decides, not the string: a hit with empty marks still hides the stored ones.
    if (FindBas().FindResultShown == -1) {
        bool found = false;
        const QString hit = KeptHitMarks(r.Version, r.Volume, chpver, &found);
        if (found) return hit;
    }
    return StoredTagMark(r, QString("%1:%2").arg(r.Volume).arg(chpver));
}

// FirstRowId is taken while the pane is still empty, before AppendRow raises the count. The marks
// are fetched before the name replacement because ReplaceGodName shifts their offsets along with
// the text.
void AddVerseRow(WindowRec& r, dao::Recordset& verses, ChapterPhonetics& phonetics) {
    const QString chpver = verses.Fields("chpver").Text();
    if (r.RowCount == 0) r.FirstRowId = qint32(qRound64(verses.Fields("id").Number()));
    VerseEntry row;
    row.RowId = chpver;
    row.Label = GetLastColonPart(chpver);
    QString marks = VerseMarks(r, chpver);
    const QString content = verses.Fields("content").Text();
    row.Text = !IsPinyinOrZhuyin(r.Nature) && UsesGodName(r.Version) ? ReplaceGodName(content, &marks) : content;
    if (phonetics.Active()) row.Phonetic = phonetics.Verse(chpver);
    AppendRow(r, std::move(row), marks);
}

}  // namespace

// Rows is cut to RowCount + 1 first, so leftovers go, slot 0 stays unused and the new row lands at
// the index equal to the raised count. ParseTagMark rejects a row beyond RowCount, so the count
// must rise before it is called.
void AppendRow(WindowRec& r, VerseEntry row, QString marks) {
    row.MarkCount = 0;
    r.Rows.resize(size_t(r.RowCount) + 1);
    r.Rows.push_back(std::move(row));
    ++r.RowCount;
    if (!marks.isEmpty()) ParseTagMark(r.RowCount, marks);
}

dao::Database& PaneDatabase(const WindowRec& r) {
    dao::Database* db = OpenDb(r.DbIndex);
    if (!db) throw dao::DaoError(r.DbPath, "the version database is not open");
    return *db;
}

// The key is volume, chapter and verse: volume 1 with chpver "3:16" looks up "1:3:16". Without an
// open tag table the verse simply has no marks.
QString StoredTagMark(WindowRec& r, const QString& key) {
    if (!r.TagRs) return QString();
    r.TagRs->Seek("=", key);
    return r.TagRs->NoMatch() ? QString() : r.TagRs->Fields("content").Text();
}

// The colon in the pattern keeps chapter 1 from also matching 10 or 11, and the order by id is the
// order in which the label ranges are later built. The label width is measured once all rows are
// in, just before the layout.
void LoadChapterVerses() {
    WindowRec& r = PaneAt(WindowBas().CurDrawWin);
    r.RowCount = 0;
    r.Rows.resize(1);
    const QString table = VerseTableOf(r.Volume);
    if (!table.isEmpty()) {
        dao::Database& db = PaneDatabase(r);
        // Only numbers and a table name of the book table go into the query.
        auto query = db.CreateQueryDef(
            "", "select * from " + table + " where chpver like '" + QString::number(r.Chapter) + ":*' order by id");
        auto verses = query->OpenRecordset(dao::dbOpenSnapshot);
        ChapterPhonetics phonetics(r.Nature, table, false);
        for (; !verses->Eof(); verses->MoveNext()) AddVerseRow(r, *verses, phonetics);
        verses->Close();
        query->Close();
    }
    if (r.RowCount > 0) {
        r.LabelWidth = GetVerseLabelWidth();
        LayoutWindowText();
    } else {
        r.LineCount = 0;
    }
}

// A joined row "16-17" reports 16, and a label without digits is raised to 1.
int GetTopVerseOfVerses(int position) {
    const WindowRec& r = PaneAt(position);
    for (qint32 i = 1; i <= r.RowCount && size_t(i) < r.Rows.size(); ++i) {
        const VerseEntry& row = r.Rows[i];
        if (row.FirstLine <= r.FirstDrawnLine && r.FirstDrawnLine <= row.LastLine)
            return std::max(1, LeadingNumber(row.Label.section('-', 0, 0)));
    }
    return 1;
}

int GetVerseRowFirstLine(int position, int verse) {
    const WindowRec& r = PaneAt(position);
    qint32 row = RowOfVerse(r, verse);
    if (row == 0) row = 1;
    if (size_t(row) >= r.Rows.size() || row > r.RowCount) return 1;
    return r.Rows[row].FirstLine;
}

bool IsMarkedVerseWord(int position, qint32 word) {
    return PaneAt(position).ParaghFlag != 0 ? IsMarkedVerseWordInParagh(position, word)
                                            : IsMarkedVerseWordInRows(position, word);
}

// The test covers the whole row, from the first word of its first line to the last word of its
// last line.
bool IsMarkedVerseWordInRows(int position, qint32 word) {
    const WindowRec& r = PaneAt(position);
    qint32 row = RowOfVerse(r, LeadingNumber(r.MarkedPos));
    if (row == 0) row = 1;
    if (row > r.RowCount || size_t(row) >= r.Rows.size()) return false;
    const LineEntry* first = LineAt(r, r.Rows[row].FirstLine);
    const LineEntry* last = LineAt(r, r.Rows[row].LastLine);
    return first && last && first->FirstWord <= word && word <= last->LastWord;
}

bool IsMarkedVerseWordInParagh(int position, qint32 word) {
    const WindowRec& r = PaneAt(position);
    const int verse = LeadingNumber(r.MarkedPos);
    qint32 row = 0;
    int lower = 0;
    for (qint32 i = 1; i <= r.RowCount && size_t(i) < r.Rows.size() && row == 0; ++i) {
        // Heading rows must not move the running bound, so only rows whose id starts with 'P' take
        // part.
        if (!r.Rows[i].RowId.startsWith('P')) continue;
        const VerseRange range = RangeOfLabel(r.Rows[i].Label, lower);
        if (range.Holds(verse)) row = i;
        lower = NextLowerBound(range);
    }
    if (row == 0) return false;

    // The span begins after the verse's label and ends before the next label of another verse.
    // With label "3" at word 10 and label "4" at word 15, verse 3 covers words 11 to 14. The last
    // verse of a paragraph runs to the row's last word.
    qint32 spanStart = 0, spanEnd = 0;
    int labelLower = 0;
    for (qint32 line = r.Rows[row].FirstLine; line <= r.Rows[row].LastLine; ++line) {
        const LineEntry* l = LineAt(r, line);
        if (!l) continue;
        for (qint32 w = l->FirstWord; w <= l->LastWord; ++w) {
            const WordEntry* entry = WordAt(r, w);
            if (!entry) continue;
            if (IsVerseLabelWord(*entry)) {
                const VerseRange range = RangeOfLabel(entry->Text, labelLower);
                if (range.Holds(verse) && spanStart == 0) {
                    spanStart = spanEnd = w + 1;
                } else if (!range.Holds(verse) && spanStart != 0) {
                    return spanStart <= word && word <= spanEnd;
                }
                labelLower = NextLowerBound(range);
            } else if (spanStart != 0) {
                spanEnd = w;
            }
        }
    }
    return spanStart != 0 && spanStart <= word && word <= spanEnd;
}

// The small font is selected first because the extent depends on the font in the device context.
// Without rows the result is 10.
int GetVerseLabelWidth() {
    const WindowRec& r = PaneAt(WindowBas().CurDrawWin);
    const platform::HDC dc = MemSurface().MemDC;
    platform::SelectObject(dc, r.FontSmall);
    int widest = 0;
    for (qint32 i = 1; i <= r.RowCount && size_t(i) < r.Rows.size(); ++i)
        widest = std::max(widest, int(platform::GetTextExtentPoint32A(dc, r.Rows[i].Label).cx));
    return widest + 10;
}

// "3:16" gives "16"; without a colon lastIndexOf returns -1, so the whole text comes back.
QString GetLastColonPart(const QString& text) { return text.mid(text.lastIndexOf(':') + 1); }

// "16-17" gives 16, and text without leading digits gives 0. The sum is held in 64 bits and capped
// at each digit, so a long run of digits cannot overflow.
int LeadingNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ' ') ++i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i)
        value = std::min<qint64>(INT_MAX, value * 10 + text.at(i).digitValue());
    return int(value);
}

// Splitting at commas demands a whole tag, so a longer tag that merely contains VERSE does not
// count.
bool IsVerseLabelWord(const WordEntry& w) { return w.Tags.split(',').contains("VERSE"); }
