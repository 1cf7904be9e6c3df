#pragma once
// A whole SWORD Bible module turned into a version's text: verse tables,
// paragraphs with their headings, and (optionally) footnotes as commentary.
#include "tools/databuilder/BibleTextsModel.h"
#include "tools/databuilder/SwordModule.h"

namespace databuilder::sword {

struct VersionOptions {
    bool translatorsWords = false;  // keep supplied words as italic marks ("INOTB")
    bool footnotes = false;         // notes become "comment" rows with "C" marks
};

// Builds the text from exported entries. Verses without text are left out
// (the chapter's verse count then counts only the verses present). Throws
// SwordError when a book's chapters differ from the book table.
VersionText BuildVersion(const std::vector<Entry>& entries, const BookTable& books,
                         const VersionOptions& options);

// The commentary label of the n-th footnote of a chapter (1 -> "a", 27 -> "aa").
QString FootnoteLabel(int n);

}  // namespace databuilder::sword
