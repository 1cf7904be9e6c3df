#pragma once
// The content writers of the export run, one per content kind, and what
// they share. Each writes the item whose range stands in ExportVolume into
// the run's text (WriteExportLine), beginning with one empty line when
// something was written before it in the run, and sets ExportFirstItem to 0
// as it goes. Only the export run (ExportBas.cpp) calls them.
//
// What the run may rely on:
//  - a writer returns a failure text when a step failed (its version
//    database could not be opened); a database read that fails throws
//    (dao::DaoError), and the run takes either as the item's failure;
//  - `wroteText` tells whether the item wrote any text of its kind (a verse,
//    a paragraph or title, a note, an introduction, a footnote); headings
//    and empty lines alone do not count;
//  - the version database a writer opened is released (CloseUnusedBibleDatabase)
//    however the writer ends.
#include <QString>

#include <functional>

namespace dao { class Database; }
struct ExportVolumeRec;

struct WriterResult {
    QString failure;         // "" when every step succeeded
    bool wroteText = false;  // any text of the item's kind was written
};

// Kinds 1 and 2: verse by verse.
WriterResult WriteVerseText(int version);
// Kind 3: by paragraph, with section titles and verse numbers as asked; the
// pieces of an English paragraph line stand one blank apart, a Chinese one's
// run on.
WriterResult WriteParagraphText(int version, bool titles, bool verseNumbers);
// Kind 4: every note of the version, in the order of their date and time.
WriterResult WriteNotePadText(int version);
// Kind 5: the introductions of the books of the range.
WriterResult WriteIntroText(int version);
// Kind 6: the footnotes of the chapters of the range.
WriterResult WriteFootnoteText(int version);

// ---- Shared by the writers --------------------------------------------------------

// The version's own database, open while the object lives: opened by its
// path (BibleDatabasePath) through the registry of open databases, released
// with CloseUnusedBibleDatabase at the end.
class ExportVersionDb {
public:
    explicit ExportVersionDb(int version);
    ~ExportVersionDb();
    ExportVersionDb(const ExportVersionDb&) = delete;
    ExportVersionDb& operator=(const ExportVersionDb&) = delete;
    // nullptr when it could not be opened; then Failure() says so.
    dao::Database* Db() const;
    QString Failure() const;
    // Db(), or nullptr with Failure() written into the writer's result.
    dao::Database* DbOrFailure(WriterResult& result) const;

private:
    QString path_;
    int index_ = 0;
};

// The walk of the writers that read a version's database: the database
// opened (when it cannot be, its failure is the item's result), the leading
// empty line written, then `eachBook` called for every book of the range
// (FromBook to ToBook, kept within 1 to 66) in order.
using ExportBookStep = std::function<void(dao::Database& db, int book, WriterResult& result)>;
WriterResult WriteBooksOfRange(int version, const ExportBookStep& eachBook);

// The chapters of the range in book b: from FromChapter (in the first book,
// else 1) to ToChapter (in the last book, else the book's chapter count).
struct ExportChapterSpan {
    int first = 0;
    int last = -1;
};
ExportChapterSpan ExportChaptersOfBook(int book);
// The same for another range than ExportVolume.
ExportChapterSpan ExportChaptersOfBook(int book, const ExportVolumeRec& range);

// Whether the version's Chinese flag is set (-1).
bool IsChineseExportVersion(int version);
// The version's identifier ("" for an index outside VersionTable).
QString ExportVersionId(int version);
// The book's full name: VolGbName for a Chinese version, else VolEName.
QString ExportBookFullName(int version, int book);
// The book's short name: VolGbSimName for a Chinese version, else VolESimName.
QString ExportBookShortName(int version, int book);
// The "cunpgod" text of a stored text (UI text 162 replaced by 163 in one
// pass) for that version; any other version's text as it stands.
QString ExportGodName(int version, const QString& text);
// The failure text of a version database that could not be opened.
QString ExportVersionUnopened(const QString& path);
