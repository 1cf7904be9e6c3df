// Notes' places in reading terms: the paragraph rows of a chapter rebuilt
// from the version's paragraph table as the paragraph loader builds them
// (headings, their separator, the verse numbers set into the text, parts of
// verses), counted in characters only, so that a paragraph anchor names its
// verse and the character in it.
#include "annotations/NoteReading.h"

#include "annotations/ColorBas.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"
#include "startup/IntroCommentBas.h"
#include "startup/Public.h"
#include "startup/VersionBas.h"

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

constexpr int kUnknownVerse = INT_MAX;

// A verse number, or the piece of a verse, as one paragraph row holds it.
struct Segment {
    int labelChars = 0;  // the verse number set into the text before the piece; 0 none
    int verse = 0;
    int start = 0;  // characters of the verse before the piece
    int chars = 0;
};

// A gap between two characters of the chapter's verses: before character
// `before` (from 1) of verse `verse`.
struct Gap {
    int verse = 0;
    int before = 0;
};

struct ReadingRow {
    bool text = false;  // a paragraph, else a heading line or the separator before one
    // Where the row's first item stands: a heading's (and an empty
    // paragraph's) whole place, just before its paragraph's first character.
    Gap front;
    Gap back;  // just after the row's last character: where a note past its end stands
    std::vector<Segment> segments;
};

// A row of the verse-by-verse layout: its verse number, laid out before the
// verse's text and counted in the row's characters, and its first verse.
struct VerseLayoutRow {
    int labelChars = 0;  // 0 for an empty verse, which is laid out without its number
    int verse = 0;
};

struct ChapterReading {
    bool read = false;                      // false when the chapter could not be read
    std::vector<VerseLayoutRow> verseRows;  // verse by verse: row (from 1) -> what it holds
    std::vector<ReadingRow> rows;           // by paragraph: row (from 1) -> what it holds
};

struct NoteReadingState {
    std::unordered_map<qint64, ChapterReading> chapters;
    // The chapter found last: notes of one chapter mostly come one after
    // another. (An unordered map's entries stay where they are.)
    qint64 lastKey = -1;
    const ChapterReading* last = nullptr;
};

NoteReadingState& State() {
    static NoteReadingState state;
    return state;
}

qint64 ChapterKeyOf(int version, int book, int chapter);
qint64 ChapterKey(const NoteRec& n) { return ChapterKeyOf(n.VersionIndex, n.Volume, n.Chapter); }

// Asked for every note of a list: compared in place, character by character.
bool IsBible(const NoteRec& n) {
    if (n.Nature.size() != 5) return false;
    const QChar* k = n.Nature.constData();
    return k[0] == u'B' && k[1] == u'I' && k[2] == u'B' && k[3] == u'L' && k[4] == u'E';
}
bool ByParagraph(const NoteRec& n) { return n.Status != kVerseLayoutStatus && IsBible(n); }
bool ByVerse(const NoteRec& n) { return n.Status == kVerseLayoutStatus && IsBible(n); }


// The version's database, open while the object lives, through the registry
// the panes share (a pane on it keeps it open afterwards).
class VersionDb {
public:
    explicit VersionDb(int version) : index_(OpenBibleDatabaseQuietly(BibleDatabasePath(version))) {}
    ~VersionDb() {
        if (index_ != 0) CloseUnusedBibleDatabase(index_);
    }
    VersionDb(const VersionDb&) = delete;
    VersionDb& operator=(const VersionDb&) = delete;
    dao::Database* Db() const { return index_ == 0 ? nullptr : OpenDb(index_); }

private:
    int index_ = 0;
};

// A verse of a chapter being read: its characters as the panes show them,
// and, where the version replaces God's name, its stored text (the offsets
// of a verse's parts count in it).
struct VerseRow {
    qint64 id = 0;
    QString place;        // "3:16": its label is what follows the last colon
    qsizetype labelFrom = 0;
    int chars = 0;
    QString original;
    QStringView Label() const { return QStringView(place).mid(labelFrom); }
};

// A chapter of the book being read, and what building its paragraph rows
// carries from one row to the next.
struct ChapterBuild {
    ChapterReading reading;
    std::vector<VerseRow> verses;  // in row order once read
    size_t nextVerse = 0;          // where a label is looked for first: items mostly follow the verses
    bool psalmHeadings = false;
    bool psalmLabelShown = false;
    Gap end;  // after the last character of the rows so far
};

// The chapters being read of one book: chapter -> what is read of it.
using BookChapters = std::map<int, ChapterBuild>;

// A view as a string without copying it (for the functions that take one).
QString Borrowed(QStringView view) { return QString::fromRawData(view.data(), view.size()); }

// A label's first verse ("5" of "5-6"; a label's number ends at its dash) and last.
int LeadingNumberOf(QStringView text) { return LeadingNumber(Borrowed(text)); }
int LastVerseOf(QStringView label) {
    const qsizetype dash = label.indexOf(u'-');
    return LeadingNumberOf(dash < 0 ? label : label.mid(dash + 1));
}

// The query of `fields` over a book's table: the rows of the chapter written
// `chapterText` when only one chapter is read (the database skips the rest),
// else the whole book, read once for all its chapters.
QString BookQuery(const QString& fields, const QString& table, const BookChapters& chapters,
                  const QString& chapterText) {
    const QString where = chapters.size() == 1 ? " where chpver like '" + chapterText + ":*'" : QString();
    return "select " + fields + " from " + table + where;
}

// The chapters' verses in row order (as the verse-by-verse loader reads
// them, by "id"), each kept as its label and length: read in stored order
// and put in order chapter by chapter (the table has no index on "id", and
// having the database sort a whole book costs more than the rest of the
// reading).
void ReadVerses(dao::Database& db, const QString& table, bool godName, BookChapters& chapters) {
    {
        auto query = db.CreateQueryDef(
            "", BookQuery("id, chpver, content", table, chapters, QString::number(chapters.begin()->first)));
        auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
        const dao::FieldRef id = rs->Fields("id"), chpver = rs->Fields("chpver"), content = rs->Fields("content");
        for (; !rs->Eof(); rs->MoveNext()) {
            // The row's chapter ("3" of "3:16" or "003:001") read in place:
            // most rows of a book are not wanted.
            const auto wanted = chapters.find(chpver.LeadingNumber());
            if (wanted == chapters.end()) continue;
            VerseRow verse;
            verse.id = id.Long();
            verse.place = chpver.Text();
            verse.labelFrom = verse.place.lastIndexOf(':') + 1;
            // A plain ASCII text's length is its byte count, read in place;
            // a version that replaces God's name needs its text.
            const qsizetype ascii = godName ? -1 : content.AsciiLength();
            if (ascii >= 0) {
                verse.chars = int(ascii);
            } else {
                const QString text = content.Text();
                verse.chars = CharCount(godName ? ReplaceGodName(text) : text);
                if (godName) verse.original = text;
            }
            wanted->second.verses.push_back(std::move(verse));
        }
        rs->Close();
        query->Close();
    }
    for (auto& [chapter, c] : chapters) {
        std::stable_sort(c.verses.begin(), c.verses.end(),
                         [](const VerseRow& a, const VerseRow& b) { return a.id < b.id; });
        c.reading.verseRows.assign(1, VerseLayoutRow());
        for (const VerseRow& verse : c.verses)
            c.reading.verseRows.push_back(
                {verse.chars > 0 ? int(CharCount(Borrowed(verse.Label()))) : 0, LeadingNumberOf(verse.Label())});
    }
}

// The verse of chapter `c` labelled `label`; null when it has none.
const VerseRow* FindVerse(ChapterBuild& c, QStringView label) {
    const size_t n = c.verses.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t at = (c.nextVerse + i) % n;
        if (c.verses[at].Label() == label) {
            c.nextVerse = at + 1;
            return &c.verses[at];
        }
    }
    return nullptr;
}

// One item of a paragraph: a whole verse ("5") or a part ("5:start-length",
// length 0 to the verse's end), as the paragraph loader sets it into the text.
Segment ItemSegment(QStringView item, ChapterBuild& c, bool godName) {
    Segment s;
    const qsizetype colon = item.indexOf(u':');
    const QStringView label = colon < 0 ? item : item.left(colon);
    s.verse = LeadingNumberOf(label);
    const VerseRow* found = FindVerse(c, label);
    if (colon < 0) {
        s.labelChars = CharCount(Borrowed(label));
        if (found) s.chars = found->chars;
        return s;
    }
    const QStringView range = item.mid(colon + 1);
    const qsizetype dash = range.indexOf(u'-');
    const qint64 start = dash < 0 ? 0 : LeadingNumberOf(range.left(dash));
    const qint64 length = dash < 0 ? 0 : LeadingNumberOf(range.mid(dash + 1));
    const bool psalmHeading = c.psalmHeadings && LastVerseOf(label) == 1;
    if (start == 0 ? !psalmHeading : psalmHeading && !c.psalmLabelShown) {
        s.labelChars = CharCount(Borrowed(label));
        if (start != 0) c.psalmLabelShown = true;
    }
    if (!found) return s;
    const qint64 textChars = found->chars;
    auto moved = [&](qint64 offset) {
        const qint64 at =
            godName ? MapGodNameOffset(found->original, int(std::min<qint64>(offset, INT_MAX))) : offset;
        return std::min(at, textChars);
    };
    const qint64 from = moved(start);
    const qint64 to = length == 0 ? textChars : std::max(from, moved(start + length));
    s.start = int(from);
    s.chars = int(to - from);
    return s;
}

// The paragraph row of one row of the paragraph table ("paragh": its items
// joined by commas), added to chapter `c` after the heading rows its title makes.
void AddParagraphRow(ChapterBuild& c, const QString& title, const QString& items, bool godName) {
    std::vector<ReadingRow>& rows = c.reading.rows;
    const size_t headingsFrom = rows.size();
    if (!title.isEmpty()) {
        if (rows.size() > 1) rows.push_back(ReadingRow());  // the separator before a heading
        for (qsizetype line = SplitCrLfLines(title).size(); line > 0; --line) rows.push_back(ReadingRow());
    }
    ReadingRow paragraph;
    paragraph.text = true;
    const QStringView all(items);
    for (qsizetype from = 0; from < all.size();) {
        qsizetype comma = all.indexOf(u',', from);
        if (comma < 0) comma = all.size();
        if (comma > from) paragraph.segments.push_back(ItemSegment(all.mid(from, comma - from), c, godName));
        from = comma + 1;
    }
    if (!paragraph.segments.empty()) {
        const Segment& first = paragraph.segments.front();
        const Segment& last = paragraph.segments.back();
        paragraph.front = {first.verse, first.start + 1};
        c.end = {last.verse, last.start + last.chars + 1};
    } else {
        paragraph.front = c.end;
    }
    paragraph.back = c.end;
    for (size_t row = headingsFrom; row < rows.size(); ++row) rows[row].front = rows[row].back = paragraph.front;
    rows.push_back(std::move(paragraph));
}

// Whether text a comes before b as the database orders stored texts (by
// their UTF-8 bytes, which is code point order): UTF-16 units compare so but
// for the surrogates, which stand for code points above every other unit's.
bool StoredTextBefore(const QString& a, const QString& b) {
    auto order = [](char16_t u) { return u >= 0xD800 ? char16_t(u < 0xE000 ? u + 0x2000 : u - 0x800) : u; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ua = a[i].unicode(), ub = b[i].unicode();
        if (ua != ub) return order(ua) < order(ub);
    }
    return a.size() < b.size();
}

// A row of a paragraph table wanted for a chapter: kept until the chapter's
// rows are put in order.
struct ParagraphRow {
    QString chpver, title, items;
};

// The chapters' paragraph rows in "chpver" order (as the paragraph loader
// reads them): read in stored order and put in order chapter by chapter
// (ordering by the table's index would look every row up a second time).
void ReadParagraphs(dao::Database& db, const QString& table, const NoteRec& n, bool godName, BookChapters& chapters) {
    const QString one = QString("%1").arg(chapters.begin()->first, 3, 10, QChar('0'));
    std::map<int, std::vector<ParagraphRow>> wantedRows;
    {
        auto query = db.CreateQueryDef("", BookQuery("chpver, title, paragh", "P_" + table, chapters, one));
        auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
        const dao::FieldRef chpver = rs->Fields("chpver"), title = rs->Fields("title"), paragh = rs->Fields("paragh");
        for (; !rs->Eof(); rs->MoveNext()) {
            const int chapter = chpver.LeadingNumber();
            if (chapters.count(chapter)) wantedRows[chapter].push_back({chpver.Text(), title.Text(), paragh.Text()});
        }
        rs->Close();
        query->Close();
    }
    for (auto& [chapter, c] : chapters) {
        c.reading.rows.assign(1, ReadingRow());
        c.psalmHeadings = IsPsalmHeadingChapter(n.VersionId, n.Volume, chapter);
        const auto found = wantedRows.find(chapter);
        if (found == wantedRows.end()) continue;
        std::vector<ParagraphRow>& rows = found->second;
        // Rows of one "chpver" keep their stored order, as the database's
        // order by it (ties by row) leaves them.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ParagraphRow& a, const ParagraphRow& b) { return StoredTextBefore(a.chpver, b.chpver); });
        for (const ParagraphRow& row : rows) AddParagraphRow(c, row.title, row.items, godName);
    }
}

qint64 ChapterKeyOf(int version, int book, int chapter) {
    return (qint64(version) << 32) | (qint64(book & 0xFFFF) << 16) | (chapter & 0xFFFF);
}

// Reads `chapters` of the book of note `n` (in its version) into the cache:
// one chapter by its own rows, several in one pass over the book's tables.
// Chapters that cannot be read are cached as such.
void ReadChapters(const NoteRec& n, const std::vector<int>& wanted) {
    BookChapters chapters;
    for (const int chapter : wanted) chapters[chapter];
    auto& cache = State().chapters;
    auto keep = [&](BookChapters& read) {
        for (auto& [chapter, c] : read) cache[ChapterKeyOf(n.VersionIndex, n.Volume, chapter)] = std::move(c.reading);
    };
    const VersionBasState& v = VersionBas();
    const bool known = n.VersionIndex >= 1 && n.VersionIndex < int(v.VersionTable.size()) && n.Volume >= 1 &&
                       n.Volume <= 66;
    const QString table = known ? BibleBas().VolTableName[size_t(n.Volume)] : QString();
    if (table.isEmpty() || chapters.empty()) return keep(chapters);
    VersionDb version(n.VersionIndex);
    dao::Database* db = version.Db();
    if (!db) return keep(chapters);
    const bool godName = UsesGodName(n.VersionIndex);
    try {
        ReadVerses(*db, table, godName, chapters);
        ReadParagraphs(*db, table, n, godName, chapters);
        for (auto& [chapter, c] : chapters) c.reading.read = true;
    } catch (const dao::DaoError&) {
        for (auto& [chapter, c] : chapters) c.reading = ChapterReading();
    }
    keep(chapters);
}

const ChapterReading* ChapterIfRead(const NoteRec& n) {
    NoteReadingState& state = State();
    const qint64 key = ChapterKey(n);
    if (state.last && key == state.lastKey) return state.last;
    const auto found = state.chapters.find(key);
    if (found == state.chapters.end()) return nullptr;
    state.lastKey = key;
    state.last = &found->second;
    return state.last;
}

const ChapterReading& ChapterOf(const NoteRec& n) {
    if (const ChapterReading* read = ChapterIfRead(n)) return *read;
    ReadChapters(n, {n.Chapter});
    return *ChapterIfRead(n);
}

ReadingPlace Unplaced(const NoteRec& n) { return {kUnknownVerse, 0, 0, n.ParaghId, n.WordId}; }

// On a character: verse, the character in it, then 1 (after everything that
// stands before that character).
ReadingPlace OnCharacter(int verse, int character) { return {verse, character, 1, 0, 0}; }

// Before a character (a verse number, a heading, the end of a row): 0, then
// the row and the character in it, which keep such things in row order.
ReadingPlace InGap(const Gap& gap, const NoteRec& n) { return {gap.verse, gap.before, 0, n.ParaghId, n.WordId}; }

ReadingPlace ParagraphPlace(const NoteRec& n) {
    const ChapterReading& c = ChapterOf(n);
    if (!c.read || n.ParaghId < 1 || n.ParaghId >= qint32(c.rows.size())) return Unplaced(n);
    const ReadingRow& row = c.rows[size_t(n.ParaghId)];
    if (!row.text) return InGap(row.front, n);
    int before = 0;
    for (const Segment& s : row.segments) {
        // On the verse number: just before the piece's first character (the
        // verse's, or, on a later piece, the one after the piece before).
        if (n.WordId <= before + s.labelChars) return InGap({s.verse, s.start + 1}, n);
        if (n.WordId <= before + s.labelChars + s.chars) return OnCharacter(s.verse, s.start + n.WordId - before - s.labelChars);
        before += s.labelChars + s.chars;
    }
    return InGap(row.back, n);
}

// The row's character counts its verse number first, as the paragraph
// layout's does: on the number, the note stands just before the verse's text.
// Asked only against a note of the paragraph layout in the same chapter,
// which reads the chapter anyway: read here when this note is asked first.
ReadingPlace VersePlace(const NoteRec& n) {
    const ChapterReading& c = ChapterOf(n);
    if (!c.read) return OnCharacter(n.ParaghId, n.WordId);
    if (n.ParaghId < 1 || n.ParaghId >= qint32(c.verseRows.size())) return Unplaced(n);
    const VerseLayoutRow& row = c.verseRows[size_t(n.ParaghId)];
    if (n.WordId <= row.labelChars) return InGap({row.verse, 1}, n);
    return OnCharacter(row.verse, n.WordId - row.labelChars);
}

}  // namespace

ReadingPlace NoteReadingPlace(const NoteRec& note) {
    if (ByParagraph(note)) return ParagraphPlace(note);
    if (ByVerse(note)) return VersePlace(note);
    return OnCharacter(note.ParaghId, note.WordId);
}

bool SameMeasure(const NoteRec& a, const NoteRec& b) {
    // Only the "BIBLE" kind has two layouts; every other kind's places are its anchors.
    if ((a.Status == kVerseLayoutStatus) == (b.Status == kVerseLayoutStatus)) return true;
    return !IsBible(a) && !IsBible(b);
}

void PrepareReadingPlaces(const std::vector<const NoteRec*>& notes, int first, int last) {
    // The chapters not yet read, book by book: a book's tables are read once
    // for all its chapters that notes need.
    std::map<std::pair<int, int>, std::pair<const NoteRec*, std::vector<int>>> books;
    std::unordered_set<qint64> seen;
    const auto& cache = State().chapters;
    qint64 previous = -1;  // notes of one chapter mostly follow each other
    for (int e = first; e <= last && e < int(notes.size()); ++e) {
        const NoteRec& n = *notes[size_t(e)];
        if (!ByParagraph(n) || ChapterKey(n) == previous) continue;
        previous = ChapterKey(n);
        if (cache.count(previous) || !seen.insert(previous).second) continue;
        auto& book = books[{n.VersionIndex, n.Volume}];
        if (!book.first) book.first = &n;
        book.second.push_back(n.Chapter);
    }
    for (const auto& [book, wanted] : books) ReadChapters(*wanted.first, wanted.second);
}

void ForgetReadingPlaces() { State() = NoteReadingState(); }
