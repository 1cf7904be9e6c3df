#pragma once
// Small routines used everywhere: counting characters in program text that
// may hold Chinese characters as byte pairs, scanning texts with marks in
// angle brackets, and thin wrappers over platform services (folders, the help
// viewer, the desktop opener, moving a borderless window).
#include "platform/System.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The module's state; ResetPublicState() gives the start values (tests).
struct PublicState {
    // 1-based character position shared by NextTagName and NextTextPiece; a
    // caller sets it to 1 before scanning a text (StripTags does so itself).
    int TagScanPos = 1;
    // The result of the last platform call made through these wrappers.
    long ApiResult = 0;
    // GetOwnTempFolder's decision and what it was decided for (the user's and
    // the system's temporary folders, the user's data folder).
    QString OwnTempFolder;
    QStringList OwnTempFolderFor;
};
PublicState& Public();
void ResetPublicState();

// Characters in the text. With CharsPerHanzi 2 a lead byte (IsLeadChar) forms
// one unit with the character after it (a last one counts alone). Every offset
// and length of a position text counts this way.
int CharCount(const QString& text);
// String positions taken by the first `chars` characters of the text, counted
// as CharCount counts them (a byte pair never split); the whole length when
// the text has fewer characters. 0 for chars <= 0.
int CharsToPositions(const QString& text, int chars);
// The characters `start` (0-based, in characters) to start + count - 1 of the
// text; count < 0 means to the end. Never splits a byte pair.
QString CharMid(const QString& text, int start, int count = -1);
inline QString CharLeft(const QString& text, int count) { return CharMid(text, 0, count); }
// With CharsPerHanzi 2: whether `c` is the first byte of a double-byte
// character (every GBK lead byte, 0x81 and up). Every routine that walks program
// text character by character uses this one test.
bool IsLeadChar(QChar c);
// -1 when the text holds a double-byte character (CharsPerHanzi 2), or a
// character above 160 (CharsPerHanzi 1); else 0.
int HasDoubleByteChar(const QString& text);
// Whether a character belongs to the Chinese script or its marks: the CJK
// ideographs (the supplementary planes included), radicals and strokes, CJK
// symbols and punctuation, bopomofo, enclosed and compatibility forms, and the
// full-width forms. Latin letters with diacritics (æ, é) are not.
bool IsHanziChar(char32_t c);
// -1 when the program text holds such a character (Palvo's byte pairs are
// decoded first, so both editions agree), else 0.
int HasHanziChar(const QString& text);

// The text with every mark in angle brackets removed; an unclosed "<" drops
// the rest of the text.
QString StripTags(const QString& text);
// The next mark's name from TagScanPos, trimmed of spaces and upper-cased;
// "" when no mark follows (TagScanPos then stays).
QString NextTagName(const QString& text);
// The text from TagScanPos up to the next mark (or the end).
QString NextTextPiece(const QString& text);

// The temporary folder, ending in "/": $TMPDIR when it names a folder by its
// full path where a file can be made now, else /tmp when one can be made
// there; "" when neither serves. Never the filesystem's root.
QString GetTempFolder();
// For messages: GetTempFolder(), or, when it is "", the folders it tried.
QString TempFolderTried();
// Where the copy and export files go, ending in "/": a folder of their own in
// GetTempFolder(), named for the user and the user's data folder (the one the
// single-instance lock guards), so that copies running on other data folders
// and other users keep to theirs and the clean-up finds only what a run on
// this data folder made. Decided at the first call that finds a temporary
// folder and kept for the run: the clean-up at exit looks where the files
// went, without probing again (a new decision only when the folders that
// decide it are set anew, as tests do). "" while no temporary folder serves.
// Where that name is taken from the user (another user's folder, a link; the
// name can be foreseen), a folder of the user's own for the run instead:
// the same name in $XDG_RUNTIME_DIR when the session gives that as the
// user's private folder, else a private folder under a name no one can
// foresee, recorded in the data folder (RecordedFallbackFolders) and used
// again by later runs while it stays the user's.
// Not made here: MakeOwnTempFolder before the first file.
QString GetOwnTempFolder();
// GetOwnTempFolder(), made private to the user (platform::MakePrivateFolder)
// for a file to go into; when the name was taken since it was decided, the
// run's own folder instead, kept for the rest of the run. "" when none can
// be made, `reason` (when given) then saying why.
QString MakeOwnTempFolder(QString* reason = nullptr);
// That folder's name alone (without a final "/"), whichever temporary folder
// holds it.
QString OwnTempFolderName();
// The file in the user's data folder that records the folders of the
// user's own made where that name was taken, one path a line.
inline constexpr const char* kFallbackRecordName = "Lumora.tmp";
// The folders it records (whatever stands there now; a caller checks that
// one is still private to the user before it touches it).
QStringList RecordedFallbackFolders();
// Takes the folders that are gone out of the record (removes it when none
// is left).
void ForgetFallbackFoldersGone();
// The program's per-user configuration folder, ending in "/" (it stands in
// for the Windows folder); "" when there is none (settings::ConfigFolder).
QString GetWindowsFolder();
// The text before its first zero character.
QString CutAtNull(const QString& text);
// A number written with at least two digits ("07"), as keys name books.
QString TwoDigits(int n);

// Shows the help file with the desktop's viewer when it exists; nothing
// otherwise. False only when the viewer could not be started; `onFailure`
// hears of that and of a viewer that ends in failure later
// (platform::OpenUrlOrFile).
bool ShowHelp(QWidget* window, const QString& helpFile, platform::OpenFailed onFailure = {});
// Opens a file or web address with the desktop, then lets pending events
// through 100 times. ApiResult: 1 started, 0 not; `onFailure` as above.
void OpenDocument(const QString& pathOrAddress, platform::OpenFailed onFailure = {});
// Lets the user move a borderless window with the mouse from a press in it.
// `onEnd` runs once when the move has ended: the window's left and top are
// its new place then. (Its move event fires for every move, a maximise
// included, so only `onEnd` tells that a drag placed it.)
void DragForm(QWidget* window, std::function<void()> onEnd = {});
