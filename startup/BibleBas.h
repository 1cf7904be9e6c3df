#pragma once
// The book table (66 books: verse-table name, chapter count, four names) from
// table "volume" of the main database, and the verse counts per chapter.
#include <QString>
#include <array>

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
