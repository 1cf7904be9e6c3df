#pragma once
// Turning the OSIS markup of one SWORD verse entry into plain verse text with
// the things the version databases keep beside it: style spans, paragraph
// starts, headings and footnotes, all placed by character offset in the text.
#include <QString>
#include <QStringList>
#include <vector>

namespace databuilder::sword {

struct Span {
    int start = 0;
    int length = 0;
    QString code;  // tag code of the version's marks
};

// A paragraph start at `offset`; with `titleLines` it is also a section
// heading (one entry per heading line) that stands before that paragraph.
struct Break {
    int offset = 0;
    QStringList titleLines;
};

struct Footnote {
    int offset = 0;            // the note stands after this many characters
    QString reference;         // its own reference text ("1:1"), may be empty
    QString text;              // plain note text without the reference
    bool crossReference = false;
};

struct OsisVerse {
    QString text;              // plain text, blanks collapsed, no markup
    std::vector<Span> spans;   // words supplied by the translators ("INOTB")
    std::vector<Break> breaks; // ascending offsets, at most one per offset
    std::vector<Footnote> notes;
};

// Converts one verse's markup. Words (<w>), red letters, divine names and the
// like keep only their text; Strong's numbers and morphology (attributes) go;
// notes leave the text and become footnotes; titles leave the text and become
// headings; <div type="x-p">, <lg> and <lb type="x-p"/> starts become breaks.
OsisVerse ConvertVerse(const QString& osis);

// The headings of a chapter's heading matter (a "C:0" entry), one line each;
// they stand before the chapter's first verse.
QStringList ChapterTitles(const QString& osis);

// The book title of a book's front matter (a "0:0" entry): the "main" titles
// after the last book division, in their order (one line each).
QStringList BookTitleLines(const QString& osis);

// Plain text of some markup: tags removed, entities decoded, blanks collapsed.
QString PlainText(const QString& markup);

}  // namespace databuilder::sword
