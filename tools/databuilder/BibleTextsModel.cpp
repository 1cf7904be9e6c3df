/*
 * Writes a VersionText to a version database and supplies the pieces needed to prepare one.
 * Sources that know only where paragraphs start use BuildParagraphs to get paragraph rows;
 * ReadBookTable supplies the table names under which WriteVersionDatabase stores each book. The
 * key helpers are shared, so that the same chapter or paragraph is spelled alike wherever it is
 * written. CountVerses and WriteVerseSumTable then carry the chapter lengths of the same text into
 * the main database.
 */
#include "tools/databuilder/BibleTextsModel.h"

#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace databuilder {

namespace {

using dao::FieldType;

const int kMaxTitleLines = 10;  // the paragraph loader shows heading lines 1..10

// Names the characters `from` to `to` of a verse. The second number is a length, with 0 for "to
// the end": in a verse 5 of 50 characters, 0 to 20 gives "5:0-20", 20 to 35 gives "5:20-15" and 20
// to 50 gives "5:20-0". A whole verse, or an empty one, is its bare label.
QString Part(const QString& label, int from, int to, int length) {
    if (from == 0 && to >= length) return label;
    return QString("%1:%2-%3").arg(label).arg(from).arg(to >= length ? 0 : to - from);
}

QString JoinTitle(QStringList lines) {
    if (lines.size() > kMaxTitleLines) {
        lines[kMaxTitleLines - 1] = lines.mid(kMaxTitleLines - 1).join(' ');
        lines = lines.mid(0, kMaxTitleLines);
    }
    return lines.join("\r\n");
}

void Index(dao::Database& db, const QString& table, const QString& field,
           const QString& indexName = "PrimaryKey") {
    db.CreateIndex(table, dao::IndexDef{indexName, {field}, true});
}

// `id` follows the order of the verses vector from 1, so the vector must already be in reading
// order.
void WriteVerseTable(dao::Database& db, const QString& table, const BookText& book) {
    db.CreateTable(table,
                   {{"id", FieldType::Long}, {"chpver", FieldType::Text}, {"content", FieldType::Memo}});
    auto rs = db.OpenRecordset(table);
    int id = 0;
    for (const auto& v : book.verses) {
        rs->AddNew();
        rs->Fields("id") = ++id;
        rs->Fields("chpver") = QString("%1:%2").arg(v.chapter).arg(v.label);
        rs->Fields("content") = v.content;
        rs->Update();
    }
    rs->Close();
    Index(db, table, "chpver");
}

void WriteParagraphTable(dao::Database& db, const QString& table, const BookText& book) {
    db.CreateTable(table,
                   {{"chpver", FieldType::Text}, {"title", FieldType::Memo}, {"paragh", FieldType::Memo}});
    auto rs = db.OpenRecordset(table);
    for (const auto& p : book.paragraphs) {
        rs->AddNew();
        rs->Fields("chpver") = ParagraphKey(p.chapter, p.number);
        rs->Fields("title") = p.title;
        rs->Fields("paragh") = p.paragh;
        rs->Update();
    }
    rs->Close();
    Index(db, table, "chpver");
}

// Both tables are created even when the version has no marks; verses and headings without marks
// get no row.
void WriteMarkTables(dao::Database& db, const VersionText& text) {
    db.CreateTable("TagMark", {{"tagkey", FieldType::Text}, {"content", FieldType::Memo}});
    db.CreateTable("Title_TagMark", {{"tagkey", FieldType::Text}, {"content", FieldType::Memo}});
    auto marks = db.OpenRecordset("TagMark");
    auto titleMarks = db.OpenRecordset("Title_TagMark");
    for (int b = 1; b <= 66; ++b) {
        for (const auto& v : text.books[b].verses) {
            if (v.marks.isEmpty()) continue;
            marks->AddNew();
            marks->Fields("tagkey") = TagMarkKey(b, v.chapter, v.label);
            marks->Fields("content") = v.marks;
            marks->Update();
        }
        for (const auto& p : text.books[b].paragraphs) {
            if (p.titleMarks.isEmpty()) continue;
            titleMarks->AddNew();
            titleMarks->Fields("tagkey") = TitleTagMarkKey(b, p.chapter, p.number);
            titleMarks->Fields("content") = p.titleMarks;
            titleMarks->Update();
        }
    }
    marks->Close();
    titleMarks->Close();
    Index(db, "TagMark", "tagkey");
    Index(db, "Title_TagMark", "tagkey");
}

void WriteIntroAndComment(dao::Database& db, const VersionText& text) {
    db.CreateTable("Intro", {{"id", FieldType::Text}, {"content", FieldType::Memo},
                             {"tagmark", FieldType::Memo}});
    {
        auto rs = db.OpenRecordset("Intro");
        for (const auto& [book, intro] : text.intros) {
            rs->AddNew();
            // Two digits with a leading zero, so book 1 is "01", as in the heading mark keys.
            rs->Fields("id") = QString("%1").arg(book, 2, 10, QChar('0'));
            rs->Fields("content") = intro.content;
            rs->Fields("tagmark") = intro.tagmark;
            rs->Update();
        }
        rs->Close();
    }
    Index(db, "Intro", "id");

    db.CreateTable("comment", {{"id", FieldType::Text}, {"chpver", FieldType::Text},
                               {"content", FieldType::Memo}, {"tagmark", FieldType::Memo}});
    {
        auto rs = db.OpenRecordset("comment");
        for (const auto& c : text.comments) {
            rs->AddNew();
            rs->Fields("id") = c.id;
            rs->Fields("chpver") = c.chpver;
            rs->Fields("content") = c.content;
            rs->Fields("tagmark") = c.tagmark;
            rs->Update();
        }
        rs->Close();
    }
    Index(db, "comment", "id");
}

}  // namespace

// The position in index order, not a stored number, becomes the book number. Names and chapter
// counts are therefore only right if that index follows the order of the books.
BookTable ReadBookTable(dao::Database& mainDb) {
    BookTable books;
    auto rs = mainDb.OpenRecordset("volume");
    rs->SetIndex("Primarykey");
    int n = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        // Stops before a 67th row could be written past the arrays. `n` is then 67, so the check
        // below also refuses a table with too many books.
        if (++n > 66) break;
        books.tableName[n] = rs->Fields("tablename").Text();
        books.chapters[n] = static_cast<int>(rs->Fields("chaptersum").Long());
    }
    rs->Close();
    if (n != 66)
        throw std::runtime_error(
            QString("table \"volume\" of the main database holds %1 books, not 66").arg(n).toStdString());
    return books;
}

// Works in two passes: the first settles which verse and offset each start belongs to, the second
// walks the verses and cuts them there. If verse 5 has 50 characters and a start at 20, and verse
// 6 follows, the item lists are "5:0-20" and "5:20-0,6".
std::vector<ParagraphRow> BuildParagraphs(int chapter, const std::vector<SourceVerse>& verses,
                                          const QStringList& trailingTitle) {
    // Paragraph starts per verse, a start at a verse's end moved to the next verse.
    std::vector<std::map<int, QStringList>> starts(verses.size());
    QStringList trailing;
    for (size_t i = 0; i < verses.size(); ++i) {
        const int length = static_cast<int>(verses[i].content.size());
        for (const auto& [offset, titles] : verses[i].breaks) {
            // In an empty verse offset 0 is both start and end; the second test keeps such a start
            // with its own verse.
            if (offset >= length && (length > 0 || offset > 0)) {
                // The map sorts the offsets and merges equal ones. Headings moved here from the
                // end of the previous verse are added before the next verse's own, which keeps
                // them in reading order.
                if (i + 1 < verses.size()) starts[i + 1][0] += titles;
                else trailing += titles;
            } else {
                starts[i][std::max(offset, 0)] += titles;
            }
        }
    }
    trailing += trailingTitle;

    std::vector<ParagraphRow> rows;
    QStringList title;
    QStringList items;
    // Ends the paragraph collected so far and numbers it from the rows already present. With
    // nothing collected it does nothing, so no blank row can arise.
    auto close = [&] {
        if (items.isEmpty() && title.isEmpty()) return;
        ParagraphRow row;
        row.chapter = chapter;
        row.number = static_cast<int>(rows.size()) + 1;
        row.title = JoinTitle(title);
        row.paragh = items.join(',');
        rows.push_back(row);
        items.clear();
        title.clear();
    };
    for (size_t i = 0; i < verses.size(); ++i) {
        const auto& v = verses[i];
        const int length = static_cast<int>(v.content.size());
        int pos = 0;
        for (const auto& [offset, titles] : starts[i]) {
            // A start at offset 0 has no text before it in this verse, so no part is cut.
            if (offset > pos) {
                items << Part(v.label, pos, offset, length);
                pos = offset;
            }
            // Without verse items the paragraph stays open, so headings that follow each other
            // with no text between them gather in one title. The new headings are added after the
            // close, because they belong to the paragraph that follows.
            if (!items.isEmpty()) close();
            title += titles;
        }
        // The rest of the verse after its last start, or the whole verse if nothing was cut. An
        // empty verse still gets its item, so that its label is not lost.
        if (pos < length || length == 0) items << Part(v.label, pos, length, length);
    }
    close();
    // The last paragraph with verses is closed first; the headings left over then form a row of
    // their own.
    if (!trailing.isEmpty()) {
        title = trailing;
        close();
    }
    return rows;
}

// Stops at the first character that is not a digit, so a text beginning with a letter or a space
// gives 0.
int LeadingNumber(const QString& text) {
    int n = 0;
    for (const QChar c : text) {
        if (!c.isDigit()) break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// The numbers are not padded, unlike in the keys below, so these keys do not sort in reading
// order: "1:10:1" comes before "1:2:1".
QString TagMarkKey(int book, int chapter, const QString& label) {
    return QString("%1:%2:%3").arg(book).arg(chapter).arg(label);
}

// Three digits each make the text order of the keys equal to the numeric order, up to 999.
QString ParagraphKey(int chapter, int number) {
    return QString("%1:%2").arg(chapter, 3, 10, QChar('0')).arg(number, 3, 10, QChar('0'));
}

QString TitleTagMarkKey(int book, int chapter, int number) {
    return QString("%1:").arg(book, 2, 10, QChar('0')) + ParagraphKey(chapter, number);
}

QString VerseSumKey(int book, int chapter) {
    return QString("%1%2").arg(book, 2, 10, QChar('0')).arg(chapter, 3, 10, QChar('0'));
}

// The database is built in full under a ".part" name and only then takes the place of the old one,
// so an exception during the build leaves an existing database as it was. A part file left by an
// earlier run is removed first.
void WriteVersionDatabase(const QString& path, const QString& password, const BookTable& books,
                          const VersionText& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString part = path + ".part";
    QFile::remove(part);
    {
        auto db = dao::CreateDatabase(part, password);
        db->BeginBulk();
        for (int b = 1; b <= 66; ++b) {
            WriteVerseTable(*db, books.tableName[b], text.books[b]);
            WriteParagraphTable(*db, "P_" + books.tableName[b], text.books[b]);
        }
        WriteMarkTables(*db, text);
        WriteIntroAndComment(*db, text);
        // The paragraph maintenance commands keep a copy of a paragraph table here.
        db->CreateTable("zTemp", {{"chpver", FieldType::Text}, {"title", FieldType::Memo},
                                  {"paragh", FieldType::Memo}});
        db->EndBulk();
        db->Close();
    }
    // QFile::rename does not overwrite, so the old file has to go first. The result is not checked
    // here: a file that could not be removed makes the rename fail, and that throws.
    QFile::remove(path);
    if (!QFile::rename(part, path))
        throw std::runtime_error(("cannot move the new version database to " + path).toStdString());
}

std::map<QString, int> CountVerses(const VersionText& text) {
    // The verse lists run 1 to the count: a row of combined verses ("16-17")
    // counts up to its last verse, not as one.
    std::map<QString, int> counts;
    std::map<QString, int> rows;
    for (int b = 1; b <= 66; ++b) {
        for (const auto& v : text.books[b].verses) {
            const QString key = VerseSumKey(b, v.chapter);
            // The section after the last dash is the last verse: "16-17" gives 17 and "16" gives
            // 16. A label such as "3a" is no number and gives 0, which leaves the maximum
            // unchanged.
            const int last = v.label.section('-', -1).toInt();
            counts[key] = std::max(counts[key], last);
            ++rows[key];
        }
    }
    // Rows 1, 2-3 and 4 give a last verse of 4 against 3 rows, so 4 stays. Rows 1, 2 and 2a give 2
    // against 3 rows, so the count becomes 3.
    for (auto& [key, count] : counts) count = std::max(count, rows[key]);
    return counts;
}

// An existing table is emptied and refilled, keeping its own fields and indexes, so it must
// already have "chpkey" and "versesum".
void WriteVerseSumTable(dao::Database& mainDb, const QString& tableName,
                        const std::map<QString, int>& counts) {
    if (mainDb.HasTable(tableName)) {
        auto old = mainDb.OpenRecordset(tableName);
        while (!old->Eof()) {
            old->Delete();
            old->MoveNext();
        }
        old->Close();
    } else {
        mainDb.CreateTable(tableName, {{"chpkey", FieldType::Text}, {"versesum", FieldType::Long}});
        mainDb.CreateIndex(tableName, dao::IndexDef{"primarykey", {"chpkey"}, true});
    }
    auto rs = mainDb.OpenRecordset(tableName);
    for (const auto& [key, count] : counts) {
        rs->AddNew();
        rs->Fields("chpkey") = key;
        rs->Fields("versesum") = count;
        rs->Update();
    }
    rs->Close();
}

// Each mark line is "n)" followed by marks joined with "|", where n counts the text's lines from
// 1. Only positions are checked, not the codes. An empty `tagmark` passes, but an empty line
// within it is refused because it has no number.
void CheckMarkLines(const QString& file, int line, const QString& content, const QString& tagmark) {
    if (tagmark.isEmpty()) return;
    const QStringList lines = content.split("\r\n");
    for (const QString& markLine : tagmark.split("\r\n")) {
        const qsizetype paren = markLine.indexOf(')');
        const int n = paren > 0 ? markLine.left(paren).toInt() : 0;
        if (n < 1 || n > lines.size())
            throw SourceError(file, line, "mark line \"" + markLine + "\" names no line of the text");
        for (const QString& item : markLine.mid(paren + 1).split('|')) {
            const QStringList parts = item.split(',');
            if (parts.size() < 3)
                throw SourceError(file, line, "mark \"" + item + "\" is not start,length,code");
            const int start = parts[0].toInt();
            const int length = parts[1].toInt();
            // A mark may end exactly at the end of its line: on a line of 4 characters "1,3,code"
            // passes, as 1 + 3 is 4, and "2,3,code" is refused.
            if (start < 0 || length < 0 || start + length > lines[n - 1].size())
                throw SourceError(file, line, "mark \"" + item + "\" reaches past its line");
        }
    }
}

}  // namespace databuilder
