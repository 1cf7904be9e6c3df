// Kinds 4 to 6: the user's notes of a version, book introductions and
// footnotes chapter by chapter, and which books and chapters of a range hold
// introductions and footnotes.
#include "export/ExportBas.h"
#include "export/ExportWriters.h"

#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kChapterWordText = 88;       // before a Chinese chapter number
constexpr int kChapterUnitText = 34;       // after it
constexpr int kPsalmChapterUnitText = 35;  // after it in Psalms
constexpr int kPsalmsBookNumber = 19;

struct NoteRow {
    QString date;
    QString content;
    // The date's day, month, year, hour and minute as one sortable key;
    // nothing when the text does not hold them.
    std::optional<std::array<int, 5>> when;
};

// A note's date is written "dd/mm/yyyy hh:mm" with the system's separators:
// its five numbers in that order, whatever stands between them.
std::optional<std::array<int, 5>> NoteDateKey(const QString& date) {
    static const QRegularExpression number("[0-9]+");
    std::array<int, 5> parts{};
    int found = 0;
    for (auto it = number.globalMatch(date); it.hasNext() && found < 5;) parts[size_t(found++)] = it.next().captured().toInt();
    if (found < 5) return std::nullopt;
    const auto& [day, month, year, hour, minute] = parts;
    return std::array<int, 5>{year, month, day, hour, minute};
}

// Notes in the order of their date and time (the day written first would
// otherwise put the 1st of February before the 2nd of January); notes of
// the same minute keep their stored order, and dates that cannot be read
// follow the others in text order.
void SortByDate(std::vector<NoteRow>& notes) {
    std::stable_sort(notes.begin(), notes.end(), [](const NoteRow& a, const NoteRow& b) {
        if (a.when && b.when) return *a.when < *b.when;
        if (a.when || b.when) return bool(a.when);
        return a.date < b.date;
    });
}

QString ChapterHeading(int version, int book, int chapter) {
    const QString number = QString::number(chapter);
    if (!IsChineseExportVersion(version)) return "Chapter " + number;
    const int unit = book == kPsalmsBookNumber ? kPsalmChapterUnitText : kChapterUnitText;
    return UiString(kChapterWordText) + " " + number + " " + UiString(unit);
}

// The footnotes of chapter c of book b, in the version's order.
std::unique_ptr<dao::Recordset> OpenChapterFootnotes(dao::Database& db, int version, int b, int c) {
    const QString order = ExportVersionId(version) == "tcv" ? "chpver" : "id";
    const QString pattern = TwoDigits(b) + ":" + QString("%1").arg(c, 3, 10, QChar('0')) + ":*";
    return db.CreateQueryDef("", "select * from comment where id like '" + pattern + "' order by " + order)
        ->OpenRecordset(dao::dbOpenForwardOnly);
}

// The introductions, ready for a seek by book.
std::unique_ptr<dao::Recordset> OpenIntroductions(dao::Database& db) {
    auto intro = db.OpenRecordset("Intro", dao::dbOpenTable);
    intro->SetIndex("PrimaryKey");
    return intro;
}

// Whether the introduction of book b was found (and is the current row).
bool SeekIntroduction(dao::Recordset& intro, int b) {
    intro.Seek("=", TwoDigits(b));
    return !intro.NoMatch();
}

}  // namespace

WriterResult WriteNotePadText(int version) {
    WriterResult result;
    dao::Database* mainDb = MainBas().MainDb.get();
    if (!mainDb) throw dao::DaoError("", "the main database is not open");
    std::vector<NoteRow> notes;
    {
        auto query = mainDb->CreateQueryDef(
            "", "select * from NotePad where version=\"" + ExportVersionId(version) + "\" order by date");
        auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
        while (!rs->Eof()) {
            NoteRow note;
            note.date = rs->Fields("date").Text();
            note.content = rs->Fields("content").Text();
            note.when = NoteDateKey(note.date);
            notes.push_back(std::move(note));
            rs->MoveNext();
        }
        rs->Close();
    }
    SortByDate(notes);
    WriteLeadingEmptyLine();
    for (const NoteRow& note : notes) {
        const QString text = TrimSpaces(note.content);
        if (!text.isEmpty()) {
            WriteExportLine(note.date);
            WriteExportLine(QString());
            WriteExportLine(text);
            result.wroteText = true;
        }
        ExportBas().ExportFirstItem = 0;
    }
    return result;
}

WriterResult WriteIntroText(int version) {
    std::unique_ptr<dao::Recordset> intro;  // opened at the first book, with the database
    const WriterResult written = WriteBooksOfRange(version, [&](dao::Database& db, int b, WriterResult& result) {
        if (!intro) intro = OpenIntroductions(db);
        WriteExportLine(ExportBookFullName(version, b));
        WriteExportLine(QString());
        if (SeekIntroduction(*intro, b)) {
            WriteExportLine(intro->Fields("content").Text());
            WriteExportLine(QString());
            result.wroteText = true;
        }
        ExportBas().ExportFirstItem = 0;
    });
    if (intro) intro->Close();
    return written;
}

WriterResult WriteFootnoteText(int version) {
    return WriteBooksOfRange(version, [&](dao::Database& db, int b, WriterResult& result) {
        WriteExportLine(ExportBookFullName(version, b));
        WriteExportLine(QString());
        const ExportChapterSpan span = ExportChaptersOfBook(b);
        for (int c = span.first; c <= span.last; ++c) {
            WriteExportLine(ChapterHeading(version, b, c));
            WriteExportLine(QString());
            ExportBas().ExportFirstItem = 0;
            auto rs = OpenChapterFootnotes(db, version, b, c);
            while (!rs->Eof()) {
                WriteExportLine(rs->Fields("content").Text());
                result.wroteText = true;
                rs->MoveNext();
            }
            rs->Close();
            WriteExportLine(QString());
        }
    });
}

std::vector<ExportPart> ExportPartsOfRange(int version, const ExportVolumeRec& range, int contentType) {
    std::vector<ExportPart> parts;
    if (contentType != ContentIntro && contentType != ContentFootnote) return parts;
    ExportVersionDb versionDb(version);
    dao::Database* db = versionDb.Db();
    if (!db) return parts;
    std::unique_ptr<dao::Recordset> intro;
    for (int b = std::max(1, range.FromBook); b <= std::min(66, range.ToBook); ++b) {
        if (contentType == ContentIntro) {
            if (!intro) intro = OpenIntroductions(*db);
            parts.push_back({b, 0, SeekIntroduction(*intro, b)});
            continue;
        }
        const ExportChapterSpan span = ExportChaptersOfBook(b, range);
        for (int c = span.first; c <= span.last; ++c) {
            auto rs = OpenChapterFootnotes(*db, version, b, c);
            parts.push_back({b, c, !rs->Eof()});
            rs->Close();
        }
    }
    if (intro) intro->Close();
    return parts;
}
