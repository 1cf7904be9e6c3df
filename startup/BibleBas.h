#pragma once
// The book table (66 books: verse-table name, chapter count, four names) from
// table "volume" of the main database, and the verse counts per chapter.
#include <QString>
#include <array>
#include <optional>
#include <vector>

struct VerseEntry;
struct WindowRec;
struct WordEntry;
namespace dao { class Database; }

struct BibleBasState {
    // Indexed by book number 1..66; element 0 stays empty.
    std::array<QString, 67> VolTableName;
    std::array<qint16, 67> VolChapterSum{};
    std::array<QString, 67> VolGbName;
    std::array<QString, 67> VolGbSimName;
    std::array<QString, 67> VolEName;
    std::array<QString, 67> VolESimName;
};

BibleBasState& BibleBas();
void ResetBibleBasForTests();

// Fills the book arrays in the order of index "Primarykey". A missing table or
// field, or a 67th row, throws to InitData's error path.
void LoadVolumeTable();
// Verses of a chapter in the version's "VerseSum_" table; 1 when the table has
// no row for the chapter. A missing table throws to the caller.
int GetVerseSum(int version, int book, int chapter);
// The same count, or nothing when the main database is not open or its
// table has no row for the chapter (or no table for the version).
std::optional<int> FindVerseSum(int version, int book, int chapter);
// The verse-count table of a version identifier: "VerseSum_cunp" for every
// identifier beginning with "cunp", else "VerseSum_" + identifier.
QString VerseSumTable(const QString& versionId);

// A place written in numbers on a command line, BOOK:CHAPTER:VERSE (or
// BOOK:CHAPTER where `verse` is null), read as the command-line tools read
// it: "" when it is one, its numbers set; else what is wrong with it, said
// of `named` (as `the verse "99:1:1"`): it is not so written, it names a
// book outside 1 to 66 (no Bible holds another), or a chapter or verse
// below 1. Whether the book holds the chapter is not asked.
QString ReadPlaceInNumbers(const QString& text, const QString& named, int& book, int& chapter, int* verse = nullptr);

// ---- Tag marks ---------------------------------------------------------------
// TagMarkText: items "start,length,code" joined by "|"; starts and lengths in
// characters as CharCount counts them. TagMarkLines: CR LF lines "n)" + items.

// Appends the marks of `text` to row `row` of the pane at CurDrawWin and sorts
// the row's marks by Start. In a Bible pane of a version with commentary shown,
// commentary labels are inserted into the row's text in parentheses, later
// marks shifted, and the referenced entries copied into the pane's
// CommentRefs. `text` is consumed. Malformed items never throw and never lose
// the row's text; every mark of the row ends up inside the text (a start before
// it moves to 0, a span past its end is cut there).
void ParseTagMark(qint32 row, QString& text);
// Appends `row` to the pane at CurDrawWin's content `r` as row RowCount + 1
// (rows past RowCount dropped first), without marks, then styles it by
// `marks` through ParseTagMark when there are any.
void AppendRow(WindowRec& r, VerseEntry row, QString marks = {});

// The "cunpgod" text: UI text 162 replaced by UI text 163 in one left-to-right
// pass. `marks` (a TagMarkText of `text`, may be empty) is rewritten so that
// every mark still covers its own characters.
QString ReplaceGodName(const QString& text, QString* marks = nullptr);
// Whether a version shows the "cunpgod" replacement.
bool UsesGodName(int version);
// Where the character at `offset` (in characters) of `original` lies in
// ReplaceGodName(original); an offset inside a replaced word stays inside its
// replacement.
int MapGodNameOffset(const QString& original, int offset);

// One item of a TagMarkText as ParseTagMark reads it: an item short of its
// two commas keeps the previous item's numbers; numbers are read from the
// front of their field (0 when none) and clamped far below the int range;
// the code is upper-cased (ASCII letters only, so byte-pair text is safe).
// Items with an empty code are left out.
struct TagMarkItem {
    qint64 Start = 0;
    qint64 Length = 0;
    QString Code;
};
std::vector<TagMarkItem> ReadTagMarkItems(const QString& text);
// The items written back as a TagMarkText.
QString JoinTagMarkItems(const std::vector<TagMarkItem>& items);

// ---- Verse-by-verse chapter loader ---------------------------------------------

// Whether a laid-out word is a verse number label (tag "VERSE").
bool IsVerseLabelWord(const WordEntry& w);

// Loads the chapter of the pane at CurDrawWin, one row per verse, and lays it
// out. The caller opened the database, TagRs and (with commentary) CommentRs.
void LoadChapterVerses();
int GetTopVerseOfVerses(int position);
int GetVerseRowFirstLine(int position, int verse);
// Whether word `word` belongs to the verse that the pane's MarkedPos names.
bool IsMarkedVerseWord(int position, qint32 word);
bool IsMarkedVerseWordInRows(int position, qint32 word);
bool IsMarkedVerseWordInParagh(int position, qint32 word);
// Width of the verse-number column of the pane at CurDrawWin (widest label + 10).
int GetVerseLabelWidth();
// The part of the text after its last ":"; the whole text without one.
QString GetLastColonPart(const QString& text);
// The decimal number a text begins with (leading blanks skipped); 0 when none.
// Never overflows: values beyond the int range are clamped.
int LeadingNumber(const QString& text);

// ---- Shared by the chapter loaders ---------------------------------------------

// The open version database of the pane; throws dao::DaoError when the
// registry holds none for its DbIndex.
dao::Database& PaneDatabase(const WindowRec& r);
// Field "content" of the row of the pane's TagRs whose key is `key`; "" when
// TagRs is not open or holds no such row.
QString StoredTagMark(WindowRec& r, const QString& key);
