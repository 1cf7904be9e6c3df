// Kinds 1 and 2: every verse row of the range on a line of its own, each
// chapter followed by one empty line.
#include "export/ExportBas.h"
#include "export/ExportWriters.h"

#include "platform/Dao.h"
#include "startup/BibleBas.h"

#include <QHash>
#include <vector>

namespace {

struct VerseLine {
    QString chpVer;
    QString content;
};

// The rows of a book's verse table in "id" order, by the chapter text before
// their first ":" (the rows the chapter query "chpver like 'c:*'" finds).
// One pass over the table for the whole book: a query per chapter would read
// the book table once per chapter.
QHash<QString, std::vector<VerseLine>> ReadBookVerses(dao::Database& db, const QString& table,
                                                      const ExportChapterSpan& span) {
    QHash<QString, std::vector<VerseLine>> chapters;
    auto query = db.CreateQueryDef("", "select * from " + table + " order by id");
    auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
    while (!rs->Eof()) {
        QString chpVer = rs->Fields("chpver").Text();
        const qsizetype colon = chpVer.indexOf(':');
        if (colon > 0) {
            const QString chapter = chpVer.left(colon);
            const int number = LeadingNumber(chapter);
            if (number >= span.first && number <= span.last)
                chapters[chapter].push_back({std::move(chpVer), rs->Fields("content").Text()});
        }
        rs->MoveNext();
    }
    rs->Close();
    return chapters;
}

// First and last verse of a row key's verse part ("16" or "16-17").
struct VerseSpan {
    int first = 0;
    int last = 0;
};

VerseSpan VersesOfKey(const QString& chpVer) {
    const QString part = chpVer.mid(chpVer.indexOf(':') + 1);
    const qsizetype dash = part.indexOf('-');
    if (dash < 0) return {LeadingNumber(part), LeadingNumber(part)};
    return {LeadingNumber(part.left(dash)), LeadingNumber(part.mid(dash + 1))};
}

bool RowInRange(int book, int chapter, const VerseSpan& verses) {
    const ExportVolumeRec& r = ExportBas().ExportVolume;
    if (book == r.FromBook && chapter == r.FromChapter && verses.last < r.FromVerse) return false;
    if (book == r.ToBook && chapter == r.ToChapter && verses.first > r.ToVerse) return false;
    return true;
}

}  // namespace

WriterResult WriteVerseText(int version) {
    const bool chinese = IsChineseExportVersion(version);
    return WriteBooksOfRange(version, [&](dao::Database& db, int b, WriterResult& result) {
        const ExportChapterSpan span = ExportChaptersOfBook(b);
        if (span.first > span.last) return;
        const QString name = chinese ? ExportBookShortName(version, b) : ExportBookFullName(version, b) + " ";
        const auto chapters = ReadBookVerses(db, BibleBas().VolTableName[size_t(b)], span);
        for (int c = span.first; c <= span.last; ++c) {
            const auto rows = chapters.constFind(QString::number(c));
            if (rows != chapters.cend()) {
                for (const VerseLine& row : *rows) {
                    if (!RowInRange(b, c, VersesOfKey(row.chpVer))) continue;
                    WriteExportLine(name + row.chpVer + "  " + ExportGodName(version, row.content));
                    result.wroteText = true;
                }
            }
            WriteExportLine(QString());
            ExportBas().ExportFirstItem = 0;
        }
    });
}
