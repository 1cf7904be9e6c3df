#pragma once
// One Bible version's text in memory, as its version database holds it, and
// the writer of that database.
//
// Tables of a version database (every table in every version, empty ones too,
// so that every loader finds what it opens):
//  - per book, named by the book table's "tablename": "id" (running number in
//    reading order), "chpver" ("3:16"), "content"; index "PrimaryKey" on chpver;
//  - per book "P_" + tablename: "chpver" ("003:001": chapter, paragraph),
//    "title" (heading lines joined by CR LF), "paragh" (verse items);
//    index "PrimaryKey" on chpver;
//  - "TagMark": "tagkey" ("43:3:16": book, chapter, verse label), "content";
//  - "Title_TagMark": "tagkey" ("43:003:001": book, paragraph key), "content";
//  - "Intro": "id" (two-digit book), "content", "tagmark";
//  - "comment": "id" ("43:003:016:01"), "chpver" ("3:16"), "content", "tagmark";
//  - "zTemp": empty, the fields of a "P_" table.
#include "platform/Dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <vector>

namespace databuilder {

// The book table of the main database: verse table names and chapter counts.
struct BookTable {
    std::array<QString, 67> tableName;  // 1..66
    std::array<int, 67> chapters{};     // 1..66
};

// Reads table "volume" of the main database in the order of its "Primarykey"
// index; throws when it does not hold 66 books.
BookTable ReadBookTable(dao::Database& mainDb);

struct VerseRow {
    int chapter = 0;
    QString label;    // verse number, or a range such as 16-17
    QString content;
    QString marks;    // TagMarkText, "" for none
};

struct ParagraphRow {
    int chapter = 0;
    int number = 0;       // 1.. within the chapter
    QString title;        // heading lines joined by CR LF
    QString paragh;       // items joined by ","
    QString titleMarks;   // TagMarkLines of the heading, "" for none
};

struct IntroRow {
    QString content;      // lines joined by CR LF
    QString tagmark;      // TagMarkLines
};

struct CommentRow {
    QString id;           // BB:CCC:VVV:NN
    QString chpver;       // C:V
    QString content;
    QString tagmark;
};

struct BookText {
    std::vector<VerseRow> verses;          // reading order
    std::vector<ParagraphRow> paragraphs;  // key order
};

struct VersionText {
    std::array<BookText, 67> books;        // 1..66
    std::map<int, IntroRow> intros;        // by book
    std::vector<CommentRow> comments;
};

// A verse as a source gives it, with the paragraph starts inside it.
struct SourceVerse {
    QString label;
    QString content;
    QString marks;
    // Paragraph starts at character offsets (0..length); the strings are the
    // heading lines standing before that paragraph (may be empty).
    std::vector<std::pair<int, QStringList>> breaks;
};

// The paragraph records of one chapter from its verses' paragraph starts. A
// start inside a verse splits it into parts ("5:0-20" and "5:20-0"); a start
// at a verse's end belongs to the next verse; headings after the last verse
// become a closing record with an empty verse list. The chapter always begins
// a paragraph.
std::vector<ParagraphRow> BuildParagraphs(int chapter, const std::vector<SourceVerse>& verses,
                                          const QStringList& trailingTitle = {});

// The number a text begins with ("16-17" gives 16, "3a" 3); 0 when none.
int LeadingNumber(const QString& text);

// "BB:CCC" + ":" key helpers shared by the tables.
QString TagMarkKey(int book, int chapter, const QString& label);      // 43:3:16
QString ParagraphKey(int chapter, int number);                        // 003:001
QString TitleTagMarkKey(int book, int chapter, int number);           // 43:003:001
QString VerseSumKey(int book, int chapter);                           // 43003

// Writes the version database at `path` (replacing an older file; version
// databases hold no user data) with the password of version databases.
void WriteVersionDatabase(const QString& path, const QString& password, const BookTable& books,
                          const VersionText& text);

// Verses per chapter: key VerseSumKey, value the chapter's last verse number
// (the row count when that is larger).
std::map<QString, int> CountVerses(const VersionText& text);

// Creates (or replaces) table `tableName` of the main database with the
// chapters' verse counts: field "versesum", key field "chpkey", index "primarykey".
void WriteVerseSumTable(dao::Database& mainDb, const QString& tableName,
                        const std::map<QString, int>& counts);

// Refuses (SourceError naming `file` and `line`) a TagMarkLines text whose
// lines name no line of `content` (lines joined by CR LF) or whose marks reach
// past their line.
void CheckMarkLines(const QString& file, int line, const QString& content, const QString& tagmark);

}  // namespace databuilder
