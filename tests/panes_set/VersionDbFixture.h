#pragma once
// Small version databases for pane tests: book 1 ("book1" in the start-up
// fixture's book table) with a few chapters of verses, paragraphs and an
// introduction, written with the program's version-database password.
#include <QString>

namespace fixture {

struct VersionDbContent {
    int chapters = 3;         // chapters of book 1
    int versesPerChapter = 12;
    int wordsPerVerse = 14;   // long enough to wrap in a narrow pane
};

void WriteVersionDb(const QString& path, const VersionDbContent& content = {});

}  // namespace fixture
