#pragma once
// Export: the pending items (version, passage, content kind), the per-version
// content defaults the export window offers, and the export run that writes
// every pending item, in list order, into one new numbered text file.
//
// What callers may rely on:
//  - an export file is "Export" + number (at least three digits) + ".txt" in
//    the folder of the copy files (ExportFileSeries), created exclusively
//    under the lowest free number from ExportFileNo + 1 on: an existing file
//    is never written through; the bytes are those of every text file handed
//    to the user (platform/TextFile.h: UTF-8 without byte-order mark, CR LF);
//  - the file is made only once every item has been written in memory, so it
//    never holds a half-written item: an item whose writer fails adds nothing,
//    and the run goes on with the next item;
//  - every failure (a version database that cannot be opened, a table that
//    cannot be read, an item that writes nothing, a file that cannot be made)
//    is named in one message after the run (RunFailures and RunFileProblem
//    hold them until the next run); the file opens in the text viewer only
//    when it was made;
//  - the per-version tables ExportTypes and ExportOptions hold one entry per
//    installed version (index 0 unused), however many there are.
#include "search/FindBas.h"  // TickItem, shared with the search window's options

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace platform { struct NumberedFileSeries; }

// Content kinds; the number is also the export window's option that chooses
// it. Options 7 and 8 belong to kind 3.
constexpr int ContentScripture = 1;    // verse by verse (versions without paragraph data)
constexpr int ContentByVerse = 2;      // verse by verse
constexpr int ContentByParagraph = 3;  // by paragraph
constexpr int ContentNotes = 4;        // the user's notes of the version
constexpr int ContentIntro = 5;        // book introductions
constexpr int ContentFootnote = 6;     // footnotes
constexpr int OptionTitles = 7;        // kind 3: section titles
constexpr int OptionVerseNumbers = 8;  // kind 3: verse numbers
constexpr int kExportOptionCount = 8;

// The export range: a version (1-based index into VersionTable) and the first
// and last verse of the passage.
struct ExportVolumeRec {
    int Version = 0;
    int FromBook = 0, FromChapter = 0, FromVerse = 0;
    int ToBook = 0, ToChapter = 0, ToVerse = 0;
};

// One pending export item.
struct ExportItem {
    int Version = 0;
    int FromBook = 0, FromChapter = 0, FromVerse = 0;
    int ToBook = 0, ToChapter = 0, ToVerse = 0;
    int ContentType = 0;   // 1..6; 0 when no kind was set
    int Titles = 0;        // -1: kind 3 writes section titles
    int VerseNumbers = 0;  // -1: kind 3 writes verse numbers
    QString LogLine;       // "(" + number + ")" + Description
    QString Description;   // version, kind and passage as text
    int Removed = 0;       // -1 when its log line was deleted
};

// The options 0..8 of one version (0 unused).
using ExportOptionRow = std::array<TickItem, kExportOptionCount + 1>;

struct ExportBasState {
    ExportVolumeRec ExportVolume;
    std::vector<ExportItem> ExportList{ExportItem()};  // 1..ExportCount
    int ExportCount = 0;
    QString ExportLog;       // the LogLines of the items not removed, CR LF between
    QString ExportFileName;  // the last run's file; "" before a run
    int ExportFileNo = 0;    // the last number tried since the window was loaded
    int ExportFirstItem = 0; // -1 at the start of a run until a writer writes
    std::vector<int> ExportTypes;               // per version 0..VersionCount
    std::vector<ExportOptionRow> ExportOptions; // per version 0..VersionCount
    int ExportVolumeInited = 0;

    // The run under way: the file's text so far (program text, lines ended by
    // CR LF); the items not written, each its log line, CR LF, four blanks
    // and the reason; what went wrong with the file or the viewer. The last
    // two stay until the next run.
    QString RunText;
    QStringList RunFailures;
    QString RunFileProblem;
};

ExportBasState& ExportBas();
void ResetExportBasForTests();

// Where export files go and how they are named: the copy files' folder
// (GetOwnTempFolder, made private to the user before the first file),
// "Export" + at least three digits + ".txt". With no temporary folder that
// serves, the folder is "": no file is made and the clean-up looks nowhere.
platform::NumberedFileSeries ExportFileSeries();
// Removes the export files of that folder, only when it is the user's own
// (platform::IsPrivateFolder): only names "Export" + digits + ".txt" (a
// user's "Export notes.txt" stays), never a file outside it; the folder goes
// too when nothing else is left in it. Run at the main window's first
// activation and at exit.
void RemoveExportFiles();

// The default range and the per-version content defaults, once per program
// run (ExportVolumeInited); the tables are sized to VersionCount.
void InitExportVolume();
// Puts a range in reading order: the from-verse not after the to-verse.
ExportVolumeRec OrderedRange(const ExportVolumeRec& range);
// The item's description: short name, kind text and place. `titles` and
// `verseNumbers` are the window's options 7 and 8 (kind 3 only).
QString ExportDescription(const ExportVolumeRec& range, int contentType, bool titles, bool verseNumbers);
// Appends an item for ExportVolume (put in order; ExportVolume itself keeps
// the window's order) with the version's chosen kind (ExportTypes) and, for
// kind 3, the two ticks; appends its line to ExportLog. Returns the new log.
QString AddExportItem(bool titles, bool verseNumbers);

// Whether the version has data of a content kind: paragraph rows (kind 3),
// notes in table "NotePad" (kind 4), introductions (table "Intro", kind 5),
// footnotes (table "comment", kind 6); kinds 1 and 2 need only the verses.
// False when the version's database cannot be opened or read.
bool ExportVersionHasData(int version, int contentType);

// A part of a range that introductions (a book; chapter 0) or footnotes (a
// chapter) are written by, and whether the version holds text of that kind
// for it: a part without any is written as its heading alone.
struct ExportPart {
    int book = 0;
    int chapter = 0;
    bool hasText = false;
};
// The parts of `range` (in reading order), as the run writes kind 5 or 6;
// nothing for another kind or a version database that cannot be opened.
// A database read that fails throws (dao::DaoError).
std::vector<ExportPart> ExportPartsOfRange(int version, const ExportVolumeRec& range, int contentType);

// The export run: writes every item not removed, in list order, renumbers
// the list (removed items gone) and rebuilds ExportLog, makes the file, opens
// it in the text viewer (when `openViewer`) and reports every failure in one
// message. Returns the file's path, "" when no file was made.
QString WriteExportFile(bool openViewer = true);

// ---- For the writers (export/ExportWriters.h) ------------------------------------
// One line of the export file: the text and CR LF.
void WriteExportLine(const QString& programText);
// The empty line a writer begins with when something was written before it.
void WriteLeadingEmptyLine();
