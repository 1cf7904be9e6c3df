#pragma once
// Copying what the panes show as plain text: the selection, the selection
// without verse numbers (for the search window), a whole pane, and the report
// of the search results; delivered to the clipboard or into a new numbered
// copy file opened in the desktop's text viewer.
//
// What callers may rely on:
//  - lines end in CR LF; the clipboard gets the text as it is, a copy file
//    the text and one CR LF (see platform/TextFile.h for the bytes);
//  - copy files are "txt" + number (at least three digits, 1..5000) + ".txt"
//    in GetOwnTempFolder() (a folder private to the user, made when missing;
//    one that is not the user's own is not used), created exclusively under
//    the lowest free number:
//    an existing file is never overwritten; the program never deletes them;
//  - a copy file that cannot be made (no temporary folder serves, the folder
//    is full, all numbers are taken) is told in a message naming the folder
//    and nothing is opened; other failing steps end the copy there unsaid.
#include <QString>
#include <array>
#include <vector>

constexpr int CopyToClipboard = 10;
constexpr int CopyToNotepad = 20;

// The selected text of CurSelection. queryOnly: -1 when that text is not
// empty, else 0, nothing delivered. Otherwise delivers it by mode; 0.
int CopySelectedText(int mode, bool queryOnly);
// The selected text without verse numbers, lines joined with nothing between.
QString GetSelectedPlainText();
// The text of the whole pane at a display position, delivered by mode (a
// kind with a copy of its own, such as the results' report, delivers that).
void CopyWindowText(int position, int mode);

// Delivers a text: mode 10 the clipboard (cleared, then set); mode 20 a new
// copy file opened in the text viewer; any other mode nothing. The copy file's
// path for mode 20 ("" when none was written), else "".
QString DeliverCopyText(const QString& text, int mode);
// Full path of copy file `number` in the present temporary folder.
QString CopyFileName(int number);

// ---- What the search report reads of the kept search -------------------------
// Filled by the search (search/FindReport.h) from its kept results.
struct FindReportNode {
    QString Caption;
    int Expanded = 0;  // -1 open
    int Level = 0;
    int FirstChild = 0;
    int LastChild = 0;
    int Fixed = 0;
};
struct FindReportVerse {
    QString Caption;  // reference
    QString Text;
};
struct FindReport {
    int VersionIndex = 0;  // in VersionTable; 0: no results kept
    QString TargetKind;    // "BIBLE", "INTRO" or "COMMENT"
    QString Condition;     // KeptFindCondition
    int FromBook = 0, FromChapter = 0, ToBook = 0, ToChapter = 0;
    std::array<bool, 14> Ticked{};        // scope items 1..13
    std::vector<FindReportNode> Nodes{FindReportNode()};    // 1..count
    std::vector<FindReportVerse> Verses{FindReportVerse()}; // 1..count
};
// The report text of a result set ("" when it names no version).
QString BuildSearchReport(const FindReport& report);

// ---- What the outline copy reads of the outline ------------------------------
struct OutlineCopyItem {
    QString Caption;
    bool ChapterItem = false;  // Fixed -1
};
