/*
 * Collects passages in a numbered pending list and turns the list into one text file.
 * InitExportVolume fills the defaults per version, and AddExportItem copies the current range and
 * chosen kind into ExportList. WriteExportFile then sets ExportVolume to one item after another
 * and calls that item's writer, which is passed a version and at most two flags, never the
 * passage. Written text gathers in RunText through WriteExportLine and reaches the disk only after
 * the last item. All steps share the one state behind ExportBas(), so the order of clearing,
 * saving and restoring its fields matters.
 */
#include "export/ExportBas.h"

#include "export/ExportWriters.h"
#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "platform/PrivateFolder.h"
#include "platform/System.h"
#include "platform/TextFile.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SystemReasons.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kExportCrLf = "\r\n";
// The numbers of the message texts of the run's report.
constexpr int kNotWrittenHeadText = 230;
constexpr int kDataUnreadableText = 232;
constexpr int kNothingToWriteText = 233;
constexpr int kFileNotMadeText = 234;
constexpr int kNoFileText = 235;
// The highest file number: the window keeps the count in a 16-bit number.
constexpr int kLastExportFileNo = 32767;

// VersionCount and the size of VersionTable are both checked, because the table is indexed with
// this number and entry 0 is no version. With a count of 3 and a table of 3 entries, version 3
// passes the first test but not the second: the last index is 2.
bool IsExportVersion(int version) {
    const VersionBasState& v = VersionBas();
    return version >= 1 && version <= v.VersionCount && size_t(version) < v.VersionTable.size();
}

// Kinds that each identifier offers, and the kind chosen at first.
struct KindDefaults {
    std::vector<int> offered;
    std::vector<int> notOffered;
    bool ticks = false;  // options 7 and 8 ticked
    int kind = ContentScripture;
};

// Ids are compared exactly, including case, and an id not named here gets the plain verse-by-verse
// kind only. Option 4 is in none of the lists, so InitExportVolume leaves it as a fresh row has
// it.
KindDefaults DefaultsOf(const QString& id) {
    if (id == "cunpshen" || id == "cunpgod" || id == "nrsv")
        return {{2, 3, 7, 8}, {1, 5, 6}, true, ContentByVerse};
    if (id == "tcv" || id == "gnt") return {{2, 3, 5, 6, 7, 8}, {1}, true, ContentByVerse};
    return {{1}, {2, 3, 5, 6, 7, 8}, false, ContentScripture};
}

// ---- Descriptions -------------------------------------------------------------------

QString DecimalText(int n) { return QString::number(n); }

// The short name before a chapter number: a Chinese name runs into the
// number, any other is followed by a blank.
QString BookBeforeChapter(int version, int book) {
    const QString name = ExportBookShortName(version, book);
    return IsChineseExportVersion(version) ? name : name + " ";
}

// Stands between the ends of a passage that crosses into another chapter or book; PlaceText joins
// verses of one chapter with "-" instead.
QString RangeSign() { return TextTables().HanziSigns.value(13); }

// The two flags change the text of the paragraph kind only, where they add a bracket naming one or
// both of them. Kind 0, for which nothing was chosen, gives an empty text.
QString KindText(int kind, bool titles, bool verseNumbers) {
    switch (kind) {
    case ContentScripture: return UiString(31);
    case ContentByVerse: return UiString(122);
    case ContentByParagraph: {
        QString text = UiString(123);
        if (titles && verseNumbers) text += "(" + UiString(124) + UiString(121) + UiString(125) + ")";
        else if (titles) text += "(" + UiString(124) + ")";
        else if (verseNumbers) text += "(" + UiString(125) + ")";
        return text;
    }
    case ContentNotes: return UiString(12);
    case ContentIntro: return UiString(17);
    case ContentFootnote: return UiString(18);
    default: return {};
    }
}

QString PlaceText(const ExportVolumeRec& r, int kind) {
    // Expects a range already in reading order. The book decides before the chapter, so book 1
    // chapter 50 to book 2 chapter 3 counts as later although 3 is less than 50.
    const bool laterBook = r.ToBook > r.FromBook;
    const bool laterChapter = laterBook || (r.ToBook == r.FromBook && r.ToChapter > r.FromChapter);
    switch (kind) {
    case ContentNotes: return {};
    case ContentIntro: {
        QString place = UiString(121) + ExportBookShortName(r.Version, r.FromBook);
        if (laterBook) place += RangeSign() + ExportBookShortName(r.Version, r.ToBook);
        return place;
    }
    case ContentFootnote: {
        QString place = UiString(121) + BookBeforeChapter(r.Version, r.FromBook) + DecimalText(r.FromChapter);
        if (laterChapter) place += RangeSign() + BookBeforeChapter(r.Version, r.ToBook) + DecimalText(r.ToChapter);
        return place;
    }
    // From 2:3 to 2:5 the place ends in "2:3-5"; from 2:3 to 4:1 it is "2:3", the range sign, the
    // last book's name again and "4:1". A single verse stops after "2:3".
    default: {
        QString place = UiString(121) + BookBeforeChapter(r.Version, r.FromBook) + DecimalText(r.FromChapter) + ":" +
                        DecimalText(r.FromVerse);
        if (laterChapter)
            place += RangeSign() + BookBeforeChapter(r.Version, r.ToBook) + DecimalText(r.ToChapter) + ":" +
                     DecimalText(r.ToVerse);
        else if (r.ToVerse > r.FromVerse)
            place += "-" + DecimalText(r.ToVerse);
        return place;
    }
    }
}

// ---- The run ----------------------------------------------------------------------

QString LogLineOf(int number, const QString& description) { return "(" + DecimalText(number) + ")" + description; }

// The separator goes between lines and not after the last, so an empty log means that no line has
// been added since it was cleared.
void AppendToLog(const QString& line) {
    QString& log = ExportBas().ExportLog;
    log = log.isEmpty() ? line : log + kExportCrLf + line;
}

// Writes one item into the run's text. A writer that fails, or writes
// nothing of its kind, leaves the text as it was before the item.
void WriteItem(const ExportItem& item) {
    ExportBasState& s = ExportBas();
    // Text length and first-item mark are saved together because a rollback needs both. With only
    // the text restored, a failed first item could leave the mark changed, and the next writer
    // would open the file with an empty line.
    const qsizetype textBefore = s.RunText.size();
    const int firstItemBefore = s.ExportFirstItem;
    WriterResult result;
    // The version is checked here for kinds 1 to 6 alone. Any other kind goes on to the default
    // case, which calls no writer.
    if (!IsExportVersion(item.Version) && item.ContentType >= ContentScripture && item.ContentType <= ContentFootnote) {
        result.failure = UiString(kDataUnreadableText);
    } else {
        try {
            switch (item.ContentType) {
            case ContentScripture:
            case ContentByVerse: result = WriteVerseText(item.Version); break;
            case ContentByParagraph:
                result = WriteParagraphText(item.Version, item.Titles != 0, item.VerseNumbers != 0);
                break;
            case ContentNotes: result = WriteNotePadText(item.Version); break;
            case ContentIntro: result = WriteIntroText(item.Version); break;
            case ContentFootnote: result = WriteFootnoteText(item.Version); break;
            default: break;
            }
        } catch (const std::exception&) {
            // dao::DaoError and anything else a database read throws.
            result = WriterResult{};
            result.failure = UiString(kDataUnreadableText);
        }
    }
    // An item counts as written only when there is no failure text and the writer reports text of
    // its kind; headings alone are rolled back like a failure.
    if (result.failure.isEmpty() && result.wroteText) return;
    s.RunText.truncate(textBefore);
    s.ExportFirstItem = firstItemBefore;
    const QString reason = result.failure.isEmpty() ? UiString(kNothingToWriteText) : result.failure;
    // LogLine already carries the new number given by WriteExportFile, so the message and the log
    // name the item alike.
    s.RunFailures << item.LogLine + kExportCrLf + "    " + reason;
}

// Creates the file of the run's text; its path, or "" with the failure noted.
QString MakeExportFile() {
    ExportBasState& s = ExportBas();
    platform::NumberedFileSeries series = ExportFileSeries();
    // The search starts after the last number used: with ExportFileNo at 4 it begins at 5. At
    // 32767 the first number exceeds the last and the range is empty.
    series.first = s.ExportFileNo + 1;
    series.last = kLastExportFileNo;
    // Every line of the run's text already ends in CR LF: the file gets no
    // other after the last.
    QByteArray bytes = platform::TextFileBytes(s.RunText);
    // Cuts exactly the final CR LF, one byte each in UTF-8. This relies on the caller's check that
    // RunText is not empty.
    bytes.chop(2);
    int number = 0;
    QString reason;
    // Replaces the folder named by ExportFileSeries with the one really made. An empty result
    // skips the write and leaves the cause in `reason`.
    series.folder = MakeOwnTempFolder(&reason);
    const QString path =
        series.folder.isEmpty() ? QString() : platform::WriteNewNumberedFile(series, bytes, &number, &reason);
    if (path.isEmpty()) {
        // With no temporary folder at all, the folders tried say it.
        const QString folder = GetOwnTempFolder();
        s.RunFileProblem = UiString(kFileNotMadeText) +
                           codepage::ToProgramTextWhole(folder.isEmpty() ? TempFolderTried() : folder) +
                           (folder.isEmpty() || reason.isEmpty() ? QString() : SaidReasonInBrackets(reason));
        return {};
    }
    // Only a file that was made moves the number on; after a failure the next run starts from the
    // same number.
    s.ExportFileNo = number;
    return path;
}

// One message for the whole run: the items not written, then what went
// wrong with the file.
void ReportFailures(bool fileMade) {
    const ExportBasState& s = ExportBas();
    QStringList lines;
    if (!s.RunFailures.isEmpty()) lines << UiString(kNotWrittenHeadText) << s.RunFailures;
    if (!s.RunFileProblem.isEmpty()) lines << s.RunFileProblem;
    // A run over an empty list has neither failures nor a file problem, so it ends without a
    // message although no file was made.
    if (lines.isEmpty()) return;
    if (!fileMade) lines << UiString(kNoFileText);
    platform::MsgBox(lines.join(kExportCrLf), MainBas().WindowTitle);
}

}  // namespace

ExportBasState& ExportBas() {
    static ExportBasState state;
    return state;
}

// Also clears ExportVolumeInited, so the next InitExportVolume fills the tables again.
void ResetExportBasForTests() { ExportBas() = ExportBasState(); }

// Leaves the number range at its defaults; MakeExportFile narrows it for writing, while the
// clean-up uses it as it is.
platform::NumberedFileSeries ExportFileSeries() {
    platform::NumberedFileSeries series;
    series.folder = GetOwnTempFolder();
    series.prefix = "Export";
    return series;
}

namespace {

// The export files in `folder`, then the folder when nothing else (a copy
// file) is left in it. A folder in its place that is not the user's own
// (planted, a link) is not where this program's files went: nothing there
// is touched.
void RemoveExportFilesIn(platform::NumberedFileSeries series, const QString& folder) {
    series.folder = folder;
    if (!platform::IsPrivateFolder(series.folder)) return;
    platform::RemoveNumberedFiles(series);
    // QDir::rmdir refuses a folder that still holds something, so no check for other files is
    // needed before it.
    QDir().rmdir(series.folder);
}

}  // namespace

void RemoveExportFiles() {
    const platform::NumberedFileSeries series = ExportFileSeries();
    RemoveExportFilesIn(series, series.folder);
    // Folders of the user's own that runs made where the usual name was
    // taken, this one's or those of runs that were killed.
    const QString name = OwnTempFolderName();
    // QFileInfo::fileName is empty for a path that ends in a slash, so a recorded folder matches
    // only without one; the slash is added after the test.
    for (const QString& folder : RecordedFallbackFolders())
        if (QFileInfo(folder).fileName().startsWith(name + '-')) RemoveExportFilesIn(series, folder + '/');
    // Comes after the loop so that folders removed there are already gone when the record is
    // brought up to date.
    ForgetFallbackFoldersGone();
}

void InitExportVolume() {
    ExportBasState& s = ExportBas();
    // Later calls return here and so keep the range and the kinds chosen since the first one.
    if (s.ExportVolumeInited == -1) return;
    s.ExportVolumeInited = -1;
    // In field order: version 1, from book 1 chapter 1 verse 1 to book 66 chapter 22 verse 21.
    s.ExportVolume = ExportVolumeRec{1, 1, 1, 1, 66, 22, 21};
    const VersionBasState& v = VersionBas();
    // A negative count would turn into a huge size_t, hence the floor of 0. The extra entry is the
    // unused index 0: 3 versions give 4 entries.
    const size_t count = size_t(std::max(0, v.VersionCount)) + 1;
    s.ExportTypes.assign(count, 0);
    s.ExportOptions.assign(count, ExportOptionRow{});
    // A version counted but absent from VersionTable keeps kind 0 and an untouched option row.
    for (int i = 1; i <= v.VersionCount && size_t(i) < v.VersionTable.size(); ++i) {
        const KindDefaults d = DefaultsOf(v.VersionTable[size_t(i)].Id);
        ExportOptionRow& options = s.ExportOptions[size_t(i)];
        for (int option : d.offered) options[size_t(option)].Offered = -1;
        for (int option : d.notOffered) options[size_t(option)].Offered = 0;
        if (d.ticks) options[OptionTitles].Ticked = options[OptionVerseNumbers].Ticked = -1;
        s.ExportTypes[size_t(i)] = d.kind;
    }
}

ExportVolumeRec OrderedRange(const ExportVolumeRec& range) {
    ExportVolumeRec r = range;
    if (r.ToBook == r.FromBook) {
        if (r.ToChapter < r.FromChapter) {
            // Chapter and verse move as a pair, since a verse means nothing without its chapter:
            // 5:2 to 3:9 becomes 3:9 to 5:2.
            std::swap(r.FromChapter, r.ToChapter);
            std::swap(r.FromVerse, r.ToVerse);
        } else if (r.ToChapter == r.FromChapter && r.ToVerse < r.FromVerse) {
            std::swap(r.FromVerse, r.ToVerse);
        }
    } else if (r.ToBook < r.FromBook) {
        std::swap(r.FromBook, r.ToBook);
        std::swap(r.FromChapter, r.ToChapter);
        std::swap(r.FromVerse, r.ToVerse);
    }
    return r;
}

QString ExportDescription(const ExportVolumeRec& range, int contentType, bool titles, bool verseNumbers) {
    const QString name = IsExportVersion(range.Version) ? VersionBas().VersionTable[size_t(range.Version)].ShortName
                                                        : QString();
    return name + UiString(121) + KindText(contentType, titles, verseNumbers) + PlaceText(range, contentType);
}

QString AddExportItem(bool titles, bool verseNumbers) {
    ExportBasState& s = ExportBas();
    const ExportVolumeRec range = OrderedRange(s.ExportVolume);
    // A negative version is taken as index 0, and one beyond the table gives kind 0, so the item
    // is still listed but its run will write nothing.
    const size_t version = size_t(std::max(0, range.Version));
    const int kind = version < s.ExportTypes.size() ? s.ExportTypes[version] : 0;
    ExportItem item;
    item.Version = range.Version;
    item.FromBook = range.FromBook;
    item.FromChapter = range.FromChapter;
    item.FromVerse = range.FromVerse;
    item.ToBook = range.ToBook;
    item.ToChapter = range.ToChapter;
    item.ToVerse = range.ToVerse;
    item.ContentType = kind;
    if (kind == ContentByParagraph) {
        item.Titles = titles ? -1 : 0;
        item.VerseNumbers = verseNumbers ? -1 : 0;
    }
    item.Description = ExportDescription(range, kind, titles, verseNumbers);
    s.ExportCount += 1;
    item.LogLine = LogLineOf(s.ExportCount, item.Description);
    // Makes the new item's index equal its number. When the count goes from 2 to 3, the list is
    // brought to 3 entries, 0 to 2, and the item lands at index 3.
    s.ExportList.resize(size_t(s.ExportCount));
    s.ExportList.push_back(item);
    AppendToLog(item.LogLine);
    return s.ExportLog;
}

QString WriteExportFile(bool openViewer) {
    ExportBasState& s = ExportBas();
    platform::SetHourglass(true);
    // The loop overwrites ExportVolume for each item, so the window's own range is kept here and
    // put back afterwards.
    const ExportVolumeRec kept = s.ExportVolume;
    s.ExportLog.clear();
    s.RunText.clear();
    s.RunFailures.clear();
    s.RunFileProblem.clear();
    s.ExportFirstItem = -1;
    // The empty first entry fills index 0, which also makes the list's size the next item's
    // number. If item 2 of three was removed, old item 3 meets a size of 2 and becomes "(2)".
    std::vector<ExportItem> renumbered{ExportItem()};
    const int count = std::min(s.ExportCount, int(s.ExportList.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        ExportItem item = s.ExportList[size_t(i)];
        if (item.Removed != 0) continue;
        s.ExportVolume = ExportVolumeRec{item.Version, item.FromBook, item.FromChapter, item.FromVerse,
                                         item.ToBook, item.ToChapter, item.ToVerse};
        item.LogLine = LogLineOf(int(renumbered.size()), item.Description);
        // Added before it is written, so an item that fails stays in the list and can be tried
        // again in a later run.
        renumbered.push_back(item);
        AppendToLog(item.LogLine);
        WriteItem(item);
    }
    s.ExportVolume = kept;
    s.ExportCount = int(renumbered.size()) - 1;
    s.ExportList = std::move(renumbered);

    // When no item left any text, no file is attempted and no number is used up.
    const QString path = s.RunText.isEmpty() ? QString() : MakeExportFile();
    s.ExportFileName = path;
    platform::SetHourglass(false);
    if (!path.isEmpty() && openViewer) platform::OpenInTextViewer(path, TellWhenNotOpened(kExportNotOpenedText, path));
    ReportFailures(!path.isEmpty());
    // Frees the text once it is on disk; RunFailures and RunFileProblem are left for callers to
    // read.
    s.RunText.clear();
    return path;
}

// Does not touch ExportFirstItem, so a line written here does not by itself mark the file as
// begun.
void WriteExportLine(const QString& programText) {
    QString& text = ExportBas().RunText;
    text += programText;
    text += kExportCrLf;
}

void WriteLeadingEmptyLine() {
    if (ExportBas().ExportFirstItem == 0) WriteExportLine(QString());
}
