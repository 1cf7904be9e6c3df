#pragma once
// Export items written as text, for lumora-export, the program's test
// actions and the tests: read from text and put on the pending list as the
// export window puts them.
//
// An item is "ID,KIND,FROM[,TO]": the version identifier (as in
// "version.txt"), the content kind, and the first and last verse as
// BOOK:CHAPTER:VERSE (TO defaults to FROM, and may lie in a later chapter or
// book; notes take no range, and are refused with one). KIND is
// scripture, verse, paragraph (optionally followed by +titles and/or
// +numbers), notes, intro or footnotes.
#include <QString>
#include <QStringList>

struct ExportItemText {
    QString version;
    int kind = 0;
    bool titles = false;
    bool verseNumbers = false;
    int fromBook = 1, fromChapter = 1, fromVerse = 1;
    int toBook = 1, toChapter = 1, toVerse = 1;
};

// False with `error` set for a malformed item.
bool ParseExportItemText(const QString& text, ExportItemText& item, QString& error);

// Puts the item on the pending list with its kind and range as given (the
// window's first-use defaults prepared first); the range may run across
// chapters and books. False with `error` set for a version that is not
// installed.
bool AddExportItemText(const ExportItemText& item, QString& error);

// The notes of the next two calls are in the interface's script
// (traditional where its texts are, else simplified), as the export run's
// messages are.

// Takes a verse of the item past the end of its book or chapter (by the
// version's verse counts, once the program's data is open) back to the
// book's or the chapter's last verse, as the export window's lists take a
// number typed past their end. A line for each verse so taken, naming it and
// what it became; nothing for notes or a version that is not installed.
QStringList KeepExportItemInsideItsBooks(ExportItemText& item);

// What the item writes other than as it reads, a line each: a range given
// from its end back to its start (written from the start, as the window
// orders it), and verses that footnotes (written by whole chapters) and
// introductions (by whole books) do not keep. Nothing for notes or a version
// that is not installed. Call after KeepExportItemInsideItsBooks. Of
// footnotes and introductions it names the chapters or books that hold none,
// written as their headings alone.
QStringList SayHowExportItemIsWritten(const ExportItemText& item);

// A note of the two calls above, with the item it was said of (as given).
QString SayInTheItem(const QString& note, const QString& itemText);
