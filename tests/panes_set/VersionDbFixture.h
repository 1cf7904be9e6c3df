#pragma once
// Small version databases for pane tests: book 1 ("book1" in the start-up
// fixture's book table) with a few chapters of verses, paragraphs and an
// introduction, written with the program's version-database password.
#include "tools/databuilder/BibleTextsModel.h"

#include <QString>

namespace fixture {

struct VersionDbContent {
    int chapters = 3;         // chapters of book 1
    int versesPerChapter = 12;
    int wordsPerVerse = 14;   // long enough to wrap in a narrow pane
};

void WriteVersionDb(const QString& path, const VersionDbContent& content = {});
// A Chinese text of book 1, chapter 1: twelve verses of thirty characters
// and their verse number, headings before verses 1 and 7 in the paragraphs.
void WriteChineseVersionDb(const QString& path);

// The book table of these databases: "book1".."book66", book 1 with
// `chaptersOfBook1` chapters, every other book one.
databuilder::BookTable FixtureBookTable(int chaptersOfBook1);
// Writes `text` over `books` to `path`, making its folder, with the program's
// version-database password.
void WriteFixtureVersionDb(const QString& path, const databuilder::BookTable& books,
                           const databuilder::VersionText& text);

}  // namespace fixture
