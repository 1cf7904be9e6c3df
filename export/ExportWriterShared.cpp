// What the export writers share: the version database, the walk over the
// chapters of the range, book names.
#include "export/ExportBas.h"
#include "export/ExportWriters.h"

#include "annotations/NotePadBas.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>

namespace {

// Gives the writers their access to a version's database and the bounds of the range they walk.
// WriteBooksOfRange holds an ExportVersionDb for the whole walk and hands its database to the
// writer's step book by book; the step asks ExportChaptersOfBook for its chapters and the name
// functions for its headings. The range comes from the shared ExportVolume record, so it must be
// set before a walk starts. ExportVersionHasData answers beforehand whether a version has text of
// a given kind.
constexpr int kVersionUnopenedText = 231;

// VersionTable is used from index 1, so 0 is refused like any index past the count or the table's
// end; callers must expect nullptr.
const VersionRec* ExportVersionRecord(int version) {
    const VersionBasState& v = VersionBas();
    if (version < 1 || version > v.VersionCount || size_t(version) >= v.VersionTable.size()) return nullptr;
    return &v.VersionTable[size_t(version)];
}

bool IsBook(int book) { return book >= 1 && book <= 66; }

}  // namespace

ExportVersionDb::ExportVersionDb(int version) {
    // An unknown version leaves index_ at 0, so Db() gives nullptr and the destructor releases
    // nothing.
    if (!ExportVersionRecord(version)) return;
    path_ = BibleDatabasePath(version);
    index_ = OpenBibleDatabaseQuietly(path_);
}

ExportVersionDb::~ExportVersionDb() {
    if (index_ != 0) CloseUnusedBibleDatabase(index_);
}

dao::Database* ExportVersionDb::Db() const { return index_ == 0 ? nullptr : OpenDb(index_); }

QString ExportVersionDb::Failure() const { return Db() ? QString() : ExportVersionUnopened(path_); }

dao::Database* ExportVersionDb::DbOrFailure(WriterResult& result) const {
    dao::Database* db = Db();
    if (!db) result.failure = Failure();
    return db;
}

WriterResult WriteBooksOfRange(int version, const ExportBookStep& eachBook) {
    WriterResult result;
    ExportVersionDb versionDb(version);
    // Opened before the leading empty line is written, so a failed item adds nothing to the run's
    // text here.
    dao::Database* db = versionDb.DbOrFailure(result);
    if (!db) return result;
    WriteLeadingEmptyLine();
    const ExportVolumeRec& r = ExportBas().ExportVolume;
    for (int b = std::max(1, r.FromBook); b <= std::min(66, r.ToBook); ++b) eachBook(*db, b, result);
    return result;
}

ExportChapterSpan ExportChaptersOfBook(int book) { return ExportChaptersOfBook(book, ExportBas().ExportVolume); }

// For a range from book 1 chapter 3 to book 3 chapter 2, book 1 gives 3 to its last chapter, book
// 2 all its chapters, book 3 gives 1 to 2. A book number outside 1 to 66 keeps the default 0 to
// -1, which a first-to-last loop skips. Whether the book lies within the range is not tested.
ExportChapterSpan ExportChaptersOfBook(int book, const ExportVolumeRec& r) {
    ExportChapterSpan span;
    if (!IsBook(book)) return span;
    span.first = book == r.FromBook ? r.FromChapter : 1;
    span.last = book == r.ToBook ? r.ToChapter : BibleBas().VolChapterSum[size_t(book)];
    return span;
}

bool IsChineseExportVersion(int version) {
    const VersionRec* v = ExportVersionRecord(version);
    return v && v->Chinese == -1;
}

QString ExportVersionId(int version) {
    const VersionRec* v = ExportVersionRecord(version);
    return v ? v->Id : QString();
}

QString ExportBookFullName(int version, int book) {
    if (!IsBook(book)) return {};
    const BibleBasState& b = BibleBas();
    return IsChineseExportVersion(version) ? b.VolGbName[size_t(book)] : b.VolEName[size_t(book)];
}

QString ExportBookShortName(int version, int book) {
    if (!IsBook(book)) return {};
    const BibleBasState& b = BibleBas();
    return IsChineseExportVersion(version) ? b.VolGbSimName[size_t(book)] : b.VolESimName[size_t(book)];
}

QString ExportGodName(int version, const QString& text) {
    return UsesGodName(version) ? ReplaceGodName(text) : text;
}

// The path carried whole: in Palvo its characters are not GBK bytes.
QString ExportVersionUnopened(const QString& path) {
    return UiString(kVersionUnopenedText) + codepage::ToProgramTextWhole(path);
}

namespace {

// Whether the table exists and holds at least one row.
bool HasRows(dao::Database& db, const QString& table) {
    if (!db.HasTable(table)) return false;
    auto query = db.CreateQueryDef("", "select * from " + table);
    auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
    // Eof straight after opening means no row at all, so nothing needs counting.
    const bool any = !rs->Eof();
    rs->Close();
    return any;
}

}  // namespace

bool ExportVersionHasData(int version, int contentType) {
    if (contentType == ContentNotes) return VersionHasNotes(version);
    // The remaining kinds need only a known version; no database is opened for them.
    if (contentType != ContentByParagraph && contentType != ContentIntro && contentType != ContentFootnote)
        return ExportVersionRecord(version) != nullptr;
    try {
        ExportVersionDb versionDb(version);
        dao::Database* db = versionDb.Db();
        if (!db) return false;
        if (contentType == ContentIntro) return HasRows(*db, "Intro");
        if (contentType == ContentFootnote) return HasRows(*db, "comment");
        // One book with paragraph rows is enough, so the search stops at the first.
        for (int book = 1; book <= 66; ++book)
            if (HasRows(*db, "P_" + BibleBas().VolTableName[size_t(book)])) return true;
        return false;
    } catch (const std::exception&) {
        // A failed read counts as no data; versionDb has already been released by the unwinding.
        return false;
    }
}
