// Kind 3: the text by paragraph. For every paragraph that reaches into the
// range: its section title (when asked for and the paragraph begins in the
// range), its verses together on one line (with verse numbers when asked
// for), each cut to the part the paragraph holds, and after the paragraph
// that ends the range or a chapter a reference line indented by 40 blanks;
// one empty line after each paragraph and after each chapter.
#include "export/ExportBas.h"
#include "export/ExportWriters.h"

#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {

const QString kReferenceIndent(40, ' ');

struct ParaghRow {
    QString title;
    QString paragh;
};

// What one book of the item needs: its paragraph rows by chapter (key
// order) and its verse texts by key, each read in one pass over its table.
struct BookParagraphs {
    QHash<int, std::vector<ParaghRow>> rows;
    QHash<QString, QString> verses;
};

BookParagraphs ReadBookParagraphs(dao::Database& db, int book, const ExportChapterSpan& span) {
    BookParagraphs read;
    const QString table = BibleBas().VolTableName[size_t(book)];
    {
        auto query = db.CreateQueryDef("", "select * from P_" + table + " order by chpver");
        auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
        while (!rs->Eof()) {
            const QString key = rs->Fields("chpver").Text();
            // The rows of chapter c are those whose key begins with c in
            // three digits and ":".
            const int chapter = key.size() >= 4 && key[3] == ':' ? LeadingNumber(key.left(3)) : -1;
            if (chapter >= span.first && chapter <= span.last && key.left(3) == QString("%1").arg(chapter, 3, 10, QChar('0')))
                read.rows[chapter].push_back({rs->Fields("title").Text(), rs->Fields("paragh").Text()});
            rs->MoveNext();
        }
        rs->Close();
    }
    auto query = db.CreateQueryDef("", "select * from " + table);
    auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
    while (!rs->Eof()) {
        const QString key = rs->Fields("chpver").Text();
        const int chapter = LeadingNumber(key);
        // The first row of a key wins, as a keyed seek finds it.
        if (chapter >= span.first && chapter <= span.last && !read.verses.contains(key))
            read.verses.insert(key, rs->Fields("content").Text());
        rs->MoveNext();
    }
    rs->Close();
    return read;
}

// One item of a verse list: "label" or "label:start-length".
struct ParaghItem {
    QString text;   // as the list holds it
    QString label;  // "16" or "16-17"
    int firstVerse = 0;
    int lastVerse = 0;
    int start = 0;   // characters left out at the verse's start
    int length = 0;  // characters kept; 0: to the end
    bool part = false;  // "label:start-length"
};

ParaghItem ReadParaghItem(const QString& text) {
    ParaghItem item;
    item.text = text;
    const qsizetype colon = text.indexOf(':');
    item.label = colon < 0 ? text : text.left(colon);
    const qsizetype dash = item.label.indexOf('-');
    item.firstVerse = LeadingNumber(dash < 0 ? item.label : item.label.left(dash));
    item.lastVerse = LeadingNumber(dash < 0 ? item.label : item.label.mid(dash + 1));
    if (colon >= 0) {
        const QString part = text.mid(colon + 1);
        const qsizetype partDash = part.indexOf('-');
        if (partDash >= 0) {
            item.part = true;
            item.start = LeadingNumber(part.left(partDash));
            item.length = LeadingNumber(part.mid(partDash + 1));
        }
    }
    return item;
}

// One chapter of the item and what holds for all its paragraphs.
struct ChapterWalk {
    int version = 0;
    int book = 0;
    int chapter = 0;
    int verseCount = 0;  // n
    bool chinese = false;  // the version's text is Chinese
    bool first = false;    // the first chapter of the range
    bool last = false;     // the last chapter of the range
    bool titles = false;
    bool verseNumbers = false;
    bool psalmHeading = false;     // the "cunp" psalm rule holds in this chapter
    bool psalmLabelShown = false;  // P: the label of verse 1 stands
    QString marker;
    QString shortName;
};

QString ReferenceOf(const ChapterWalk& w) {
    const ExportVolumeRec& r = ExportBas().ExportVolume;
    const QString c = QString::number(w.chapter);
    const QString n = QString::number(w.verseCount);
    if (w.first || w.last) {
        if (r.FromBook == r.ToBook && r.FromChapter == r.ToChapter) {
            if (r.FromVerse == r.ToVerse) return c + ":" + QString::number(r.FromVerse);
            return c + ":" + QString::number(r.FromVerse) + "-" + QString::number(r.ToVerse);
        }
        // The first chapter is the one of the first book: the same chapter
        // number in the last book is the range's end.
        if (w.first) return c + ":" + QString::number(r.FromVerse) + "-" + n;
        return c + ":1-" + QString::number(r.ToVerse);
    }
    return c + ":1-" + n;
}

// The verse text of an item as the paragraph holds it, or nothing when the
// verse table lacks its key.
std::optional<QString> ItemText(const ChapterWalk& w, const BookParagraphs& book, const ParaghItem& item) {
    const auto found = book.verses.constFind(QString::number(w.chapter) + ":" + item.label);
    if (found == book.verses.cend()) return std::nullopt;
    const QString& original = *found;
    const QString text = ExportGodName(w.version, original);
    if (item.start == 0 && item.length == 0) return text;
    // The part is given in characters of the stored text; the "cunpgod" name
    // moves it with the replacement, so the two parts of a verse still meet.
    const bool godName = UsesGodName(w.version);
    const auto moved = [&](qint64 offset) {
        const int at = int(std::min<qint64>(offset, INT_MAX));
        return godName ? MapGodNameOffset(original, at) : at;
    };
    const int start = moved(item.start);
    if (item.length == 0) return CharMid(text, start);
    const int end = moved(qint64(item.start) + item.length);
    return CharMid(text, start, std::max(0, end - start));
}

// The verse label written before an item, or "". The psalm rule moves the
// number of verse 1 from its heading part to its first later part; a whole
// verse 1 keeps its number.
QString LabelBefore(ChapterWalk& w, const ParaghItem& item) {
    if (!w.verseNumbers) return {};
    if (!item.part) return item.label;
    const bool h = w.psalmHeading && item.firstVerse == 1;
    if (item.start == 0) return h ? QString() : item.label;
    if (!h || w.psalmLabelShown) return {};
    w.psalmLabelShown = true;
    return item.label;
}

// Whether one blank goes between two pieces of an English paragraph line
// (verse texts and verse numbers): its verses carry no blank at their ends,
// so without one "lifted up:" and "That whosoever" would run together. None
// where either side already has one, or is a Chinese character, which runs
// on without blanks.
bool BlankBetween(const QString& before, const QString& after) {
    if (before.isEmpty() || after.isEmpty()) return false;
    // Whole characters, as the edition holds them (a byte pair in Palvo).
    const QString last = CharMid(before, CharCount(before) - 1);
    const QString first = CharLeft(after, 1);
    if (codepage::ToUnicode(last).trimmed().isEmpty() || codepage::ToUnicode(first).trimmed().isEmpty()) return false;
    return !HasHanziChar(last) && !HasHanziChar(first);
}

// Adds a piece to the paragraph line: a Chinese version's pieces run on as
// they are; an English version's stand one blank apart.
void AppendPiece(QString& line, const QString& piece, bool chinese) {
    if (!chinese && BlankBetween(line, piece)) line += ' ';
    line += piece;
}

// Writes one paragraph row; whether it wrote text of the item's kind.
bool WriteParagraph(ChapterWalk& w, const BookParagraphs& book, const ParaghRow& row, bool lastRow) {
    const ExportVolumeRec& r = ExportBas().ExportVolume;
    std::vector<ParaghItem> list;
    for (const QString& text : row.paragh.split(',', Qt::SkipEmptyParts)) list.push_back(ReadParaghItem(text));
    const std::vector<ParaghItem> all = list;
    bool reachesEnd = false;
    const auto keep = [&list](const auto& test) {
        list.erase(std::remove_if(list.begin(), list.end(), [&test](const ParaghItem& i) { return !test(i); }),
                   list.end());
    };
    if (w.first) {
        for (const ParaghItem& i : list) reachesEnd = reachesEnd || i.lastVerse >= w.verseCount;
        keep([&](const ParaghItem& i) { return i.lastVerse >= r.FromVerse && (!w.last || i.lastVerse <= r.ToVerse); });
    }
    if (w.last) {
        // Every item of the paragraph counts, also one that the first chapter's
        // test dropped: a row of verses that runs past the range's last verse
        // ends the range within this paragraph.
        for (const ParaghItem& i : all) reachesEnd = reachesEnd || i.lastVerse >= r.ToVerse;
        keep([&](const ParaghItem& i) { return i.lastVerse <= r.ToVerse && (!w.first || i.lastVerse >= r.FromVerse); });
    }
    if (list.empty()) return false;

    const QString title = ExportGodName(w.version, row.title);
    if (!w.first && !w.last && lastRow) reachesEnd = true;
    bool wrote = false;
    QStringList kept;
    for (const ParaghItem& i : list) kept << i.text;
    if (w.titles && !title.isEmpty() && row.paragh.startsWith(kept.join(','))) {
        WriteExportLine(title);
        wrote = true;
    }
    QString text;
    for (const ParaghItem& item : list) {
        AppendPiece(text, LabelBefore(w, item), w.chinese);
        if (const auto piece = ItemText(w, book, item)) AppendPiece(text, *piece, w.chinese);
    }
    if (text.isEmpty()) return wrote;
    WriteExportLine(text);
    if (reachesEnd) WriteExportLine(kReferenceIndent + w.marker + w.shortName + ReferenceOf(w));
    WriteExportLine(QString());
    return true;
}

}  // namespace

WriterResult WriteParagraphText(int version, bool titles, bool verseNumbers) {
    const QString id = ExportVersionId(version);
    const bool chinese = IsChineseExportVersion(version);
    const QString marker = chinese ? TextTables().HanziSigns.value(13).repeated(2) : QString("--");
    return WriteBooksOfRange(version, [&](dao::Database& db, int b, WriterResult& result) {
        const ExportVolumeRec& r = ExportBas().ExportVolume;
        const ExportChapterSpan span = ExportChaptersOfBook(b);
        if (span.first > span.last) return;
        const BookParagraphs book = ReadBookParagraphs(db, b, span);
        for (int c = span.first; c <= span.last; ++c) {
            ChapterWalk w;
            w.version = version;
            w.book = b;
            w.chapter = c;
            w.verseCount = GetVerseSum(version, b, c);
            w.chinese = chinese;
            w.first = b == r.FromBook && c == r.FromChapter;
            w.last = b == r.ToBook && c == r.ToChapter;
            w.titles = titles;
            w.verseNumbers = verseNumbers;
            // Every chapter gets its own psalm label: a range over several
            // psalms shows the number of each one's verse 1.
            w.psalmHeading = IsPsalmHeadingChapter(id, b, c);
            w.marker = marker;
            w.shortName = ExportBookShortName(version, b);
            const auto rows = book.rows.constFind(c);
            if (rows != book.rows.cend()) {
                for (size_t k = 0; k < rows->size(); ++k) {
                    if (WriteParagraph(w, book, (*rows)[k], k + 1 == rows->size())) result.wroteText = true;
                }
            }
            ExportBas().ExportFirstItem = 0;
            WriteExportLine(QString());
        }
    });
}
