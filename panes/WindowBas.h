#pragma once
// The pane set: five pane records (0 the outline pane, 1 to 4 the text panes),
// the two order maps, the colour tables, the content signs read at start, and
// the registry of open version databases.
//
// What callers may rely on:
//  - a pane is named by its display position k (FirstWin..WinCount); its
//    record is PaneAt(k) = WinRec[WinRecIdx[WinSlot[k]]];
//  - content arrays (Rows, Words, Lines, HotSpots, ColorMarks, Notes ...) hold
//    their entries in 1..count; entry 0 stays empty; they grow without limit;
//  - every offset and length inside a row counts characters as CharCount
//    does (a GBK byte pair once in Palvo), held in 32-bit ints, so long
//    paragraphs and introductions never wrap around;
//  - a version database opens once per file and closes when no open pane
//    uses it; an index into OpenDbList stays valid for the whole run.
#include "platform/Dao.h"
#include "platform/Gdi.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

// ---- Sub-records -------------------------------------------------------------

// One style mark of a row's text.
struct MarkEntry {
    int Start = 0;   // characters of the row text before the span
    int Length = 0;  // characters marked
    QString Code;    // tag code, upper case
};

// One commentary entry referenced from the Bible text of a pane.
struct CommentRef {
    QString Key;      // key in table "comment", as written in the mark
    QString Content;  // the entry's text, lines joined by CR LF
    QString TagMark;  // its TagMarkLines
};

// One row of a pane: a verse, a paragraph, a heading line, an introduction line.
struct VerseEntry {
    QString RowId;     // "3:16"; "P003:001" / "T003:001:1" in paragraph layout
    QString Label;     // verse label: "16", "16-17"
    QString Text;
    QString Phonetic;  // release "2.0"
    qint32 FirstLine = 0;
    qint32 LastLine = 0;
    std::vector<MarkEntry> Marks{MarkEntry()};  // 1..MarkCount
    int MarkCount = 0;
    qint32 FirstCell = 0;
    qint32 LastCell = 0;
};

// One laid-out piece of text.
struct WordEntry {
    int X = 0;         // pixels from the text area's left
    QString Text;
    QString Tags;      // style codes joined by ","
    int Width = 0;
    int FirstSoundUnit = 0;
    qint32 ItemNo = 0; // tree node or outline item
    qint32 CellIndex = 0;  // ruby layout: the cell whose characters the word draws
};

// One display line.
struct LineEntry {
    qint32 FirstWord = 0;
    qint32 LastWord = 0;  // FirstWord - 1 for an empty line
    int Node = 0;         // result-tree node ("SEARCH" panes)
};

// A clickable area of a drawn pane (window pixels).
struct HotSpot {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    QString Tag;
    QString Pos;  // TextPos of the word (cross references)
};

struct TitleItem {
    qint32 X = 0, Y = 0;  // where its text is drawn (window pixels)
    qint32 Width = 0;     // text width
    qint32 Height = 0;    // row height
    QString Text;
    std::array<int, 4> HitRect{};  // left, top, right, bottom of the drawn text
    int Clickable = 0;
};

// Title arrows and the drop-down glyph: x, y, width, height. TextRect uses
// the same four as left, top, width, height.
struct ShortRect {
    int X = 0, Y = 0, W = 0, H = 0;
};

struct ScrollRange {
    qint32 Max = 0;
    int Min = 0;
    int Page = 0;
    int Step = 0;
    qint32 Value = 0;  // the pane's top line
};

// One colour mark of a pane (owned by the colour marks; the pane only holds
// and frees them, and drawing paints their bands). The extents are relative to
// the text origin, as those of a selection.
struct MarkColorRec {
    qint32 FirstFromX = 0, FirstToX = 0;  // on the first line
    qint32 LastFromX = 0, LastToX = 0;    // on the last line
    qint32 StartLine = 0;
    qint32 EndLine = 0;
    QString MarkArea;                     // RangeText
    platform::COLORREF Color = 0;
};

// One note pinned in the shown chapter (owned by the notes; one row of table
// "NotePad").
struct NoteRec {
    QString VersionId;     // version identifier, such as "kjv"
    QString Nature;        // kind of the pane it was placed in: "BIBLE", "INTRO" ...
    int VersionIndex = 0;  // VersionId's place in the version table; 0 not installed
    int Volume = 0;
    int Chapter = 0;
    int X = 0, Y = 0;      // icon's top-left from the anchor character's left and its line's top
    qint32 ParaghId = 0;   // anchor row of the layout it was placed in
    qint32 WordId = 0;     // anchor character: 1-based over the row's laid-out text
    int Status = 0;        // 1 verse layout, 2 paragraph layout or another kind
    QString Date;          // "dd/mm/yyyy hh:mm"
    QString Content;
    QString Id;            // six digits, "000001" upward
};

// Release "2.0": a spoken unit of a recorded reading and a phonetic cell.
struct SoundUnit {
    QString Hanzi;        // the character(s); empty in English panes
    QString Word;         // the spoken text: English word or sign, pinyin syllable
    QString Upper;        // text of the phonetic row (English: the same as Word)
    int Punct = 0;        // -1 for a sign: no timing, never a starting unit
    qint32 HanziX = 0;    // pixels from the text area's left
    qint32 UpperX = 0;
    qint32 StartPos = 0;  // 1/300 s; 0 = not voiced
    qint32 EndPos = 0;
    qint32 UpperWidth = 0;
    qint32 HanziWidth = 0;
    int Source = 0;       // the word (verse panes) or cell (phonetic panes) it came from
};
// One run of a ruby cell's characters: characters of one style list.
struct CellRun {
    QString Text;
    QString Tags;   // mark codes joined by ","
    int Width = 0;
};
// One cell of the ruby layout of a "PINYIN" or "ZHUYIN" pane: a pinyin word
// (a zhuyin syllable), a sign, a blank or a verse number, with the characters
// it takes. Runs are numbered from 1 (element 0 stays empty); a cell holds as
// many as its characters need.
struct PinyinCellRec {
    QString CellTag;     // "VERSE" for a verse-number cell
    QString CellKind;    // "Title" for the cells of a heading row
    int CellRunCount = 0;
    std::vector<CellRun> CellRuns{CellRun()};
    QString Syllables;   // phonetic source: word, syllable, sign, " " or verse label
    QString Chars;       // the runs joined
    QString PhoneticText;
    qint32 SyllableCount = 0;
    qint32 Width = 0, PhoneticWidth = 0, CharsWidth = 0, X = 0;
    int IsSign = 0;      // -1 for a sign or blank
    qint32 PhoneticWord = 0, CharWord = 0, LastCharWord = 0;
    qint32 FirstSoundUnit = 0;
    qint32 PhoneticLine = 0, CharLine = 0;
};

// ---- The pane record ---------------------------------------------------------

struct WindowRec {
    qint32 CurVerseLine = 0;  // where the verse pointer is drawn
    int LockShown = 0;
    int LeftMargin = 0;       // 20, 10, 5 or 3 by pane width
    int LayoutWidth = 0;      // text width of the last layout
    int Inited = 0;
    QString TitleText;        // extra title text of a "SEARCH" pane
    qint32 TitleTextX = 0, TitleTextY = 0;
    std::vector<NoteRec> Notes{NoteRec()};
    int NoteCount = 0;
    int CurNote = 0;
    std::vector<platform::RECT> NoteRects{platform::RECT()};
    int ParaghLineCount = 0;
    std::vector<int> ParaghLineLen{0};
    qint32 FirstRowId = 0;
    int WinClosed = 0;
    int WinId = 0;
    platform::RECT IdRect;
    int Chinese = 0;
    int SoundMode = 2;
    int TitleRowHeight = 0;
    std::array<platform::RECT, 6> TitleCells{};   // 1..5, pane coordinates
    std::array<TitleItem, 6> TitleItems{};        // 1..5
    std::array<ShortRect, 11> TitleArrows{};      // 1..10
    int TitleItemCount = 0;
    int DropDownState = 0;
    int DropDownFlag = -1;
    ShortRect DropDownRect;
    int HoverDropDown = 0;
    int TitleHeight = 0;
    QString Code = "1:1:1";   // PositionText
    QString Nature;
    int Version = 1;
    int Volume = 1;
    int Chapter = 1;
    int Verse = 0;
    int HoverTitleItem = 0;
    int HoverTitleArrow = 0;
    ShortRect TextRect;       // left, top, width, height
    platform::RECT LockRect;
    int LockFlag = -1;
    int HoverLock = 0;
    qint32 Left = 0, Top = 0, Width = 0, Height = 0;
    platform::RECT TrackRect;
    platform::RECT ThumbRect;
    std::array<platform::RECT, 3> ArrowRects{};   // 1 up, 2 down
    int ThumbShown = 0;
    int HasScroll = 0;
    ScrollRange Scroll;
    int ThumbSize = 0;
    int BkgColorId = 1;
    int FontColorId = 1;
    platform::HBRUSH Brush = 0;
    qint32 BkgColor = -1;
    qint32 TextColor = -1;
    platform::COLORREF HotTextColor = 0;
    platform::COLORREF HoverColor = 0;
    platform::COLORREF L1Color = 0;
    platform::COLORREF VerseNumColor = 0;
    platform::COLORREF CommentTagColor = 0;
    platform::COLORREF PhoneticColor = 0;
    int DbIndex = 0;
    std::unique_ptr<dao::Recordset> TagRs;   // "TagMark" (or "Intro"), kept between loads
    QString TagRsState;                      // "OPEN" while TagRs is open
    QString DbPath;
    std::unique_ptr<dao::Recordset> CommentRs;  // "comment", open only during a load
    int CommentRefCount = 0;
    std::vector<CommentRef> CommentRefs{CommentRef()};
    qint32 LineSpacing = 8;
    qint32 LinesPerPage = 0;
    qint32 LabelWidth = 0;
    qint32 Indent = 0;
    std::vector<VerseEntry> Rows{VerseEntry()};
    std::vector<WordEntry> Words{WordEntry()};
    std::vector<LineEntry> Lines{LineEntry()};
    std::vector<PinyinCellRec> Cells{PinyinCellRec()};
    std::vector<SoundUnit> SoundUnits{SoundUnit()};
    qint32 RowCount = 0, WordCount = 0, LineCount = 0, CellCount = 0;
    int SoundUnitCount = 0;
    QString FontName = "verdana";
    qint32 FontSize = 22;
    platform::HFONT FontItalic = 0, FontBold = 0, FontTitle = 0, FontBoldItalic = 0, FontNormal = 0,
                    FontSmall = 0, FontPinyin = 0, FontZhuyin = 0, FontArial = 0;
    int CellWidth = 0;
    int LineHeight = 0;
    QString HotTag;
    std::vector<HotSpot> HotSpots{HotSpot()};
    qint32 HotSpotCount = 0;
    qint32 HotSpotIndex = 0;
    int ParaghFlag = 0;
    int HasParagh = 0;
    int HasComment = 0;
    int HasIntro = 0;
    int CommentFlag = 0;
    int NeedReload = 0;
    int HotComment = 0;
    QString HotCommentId;
    QString MarkedPos;
    qint32 FirstDrawnLine = 0, LastDrawnLine = 0;
    int CurSaveLine = 0;
    QString TopPosition;      // RowPosition to restore after undo or a bookmark
    std::vector<MarkColorRec> ColorMarks{MarkColorRec()};
    int ColorMarkCount = 0;
};

// The one text selection of the main window. It holds a selection only while
// FirstWin <= Win <= WinCount; clearing it sets Win to FirstWin - 1. Pixels are
// relative to the pane's text area; lines index the pane's Lines.
struct TextSelection {
    int Win = -1;
    qint32 FirstFromX = 0, FirstToX = 0;  // selected part of the upper line
    qint32 LastFromX = 0, LastToX = 0;    // selected part of the lower line
    qint32 AnchorX = 0, AnchorY = 0;      // where the drag began
    qint32 CurX = 0, CurY = 0;            // where the drag has reached
    qint32 AnchorLine = 0;
    qint32 CurLine = 0;
    QString RangeText;                    // held while the pane is laid out anew
    platform::COLORREF Color = 0;         // what the colour-mark commands apply
};

// One version database of the registry.
struct OpenDbEntry {
    QString Path;
    std::unique_ptr<dao::Database> Db;
    QString State;  // "OPEN" or "CLOSE"
};

struct WindowBasState {
    std::array<WindowRec, 5> WinRec;
    std::array<int, 5> WinSlot{0, 1, 2, 3, 4};     // display position -> window number
    std::array<int, 5> WinRecIdx{0, 1, 2, 3, 4};   // window number -> record index
    int WinCount = 1;
    int FirstWin = 1;
    int ActiveWin = 1;
    int CurDrawWin = 0;
    int SwapWin = 0;
    std::array<platform::COLORREF, 5> BackColors{};
    std::array<platform::COLORREF, 5> TextColors{};
    std::array<QString, 11> ContentSign;
    TextSelection CurSelection;
    platform::COLORREF SelectionColor = 0;
    int KeepSelection = 0;
    int PlainCopyFlag = 0;
    std::vector<OpenDbEntry> OpenDbList{1};  // 1..OpenDbCount
    int OpenDbCount = 0;
    // Version files already reported as unreadable in this run.
    QStringList UnreadableReported;
    int FirstLoad = 0;
};

WindowBasState& WindowBas();
// Closes every open version database and gives every field its start value.
void ResetWindowBasForTests();

// The pane record shown at a display position (0..4).
WindowRec& PaneAt(int position);
// The record index (0..4) of a display position.
int RecordIndexAt(int position);
// Whether a display position shows a text pane now (FirstWin..WinCount).
bool IsShownPosition(int position);

// ---- Pane record and pane set ------------------------------------------------

// Reads table "contentsign" of the main database (column by CharsetKind).
// A code outside 0..10 or a database error throws to InitData's error path.
void LoadContentSigns();
// Fills BackColors and TextColors 1..4 (entry 0 stays black).
void InitWindowColors();
// First preparation of the pane record of a position (fonts, brush, colours,
// title arrays); nothing when already prepared.
void InitWindow(int position);
// Rebuilds WinSlot from the open panes; falls back to one pane when the stored
// arrangement does not hold WinCount open panes.
void CompactWindowOrder();
// Closes the pane at a display position (content, database, selection); keeps
// its place in Code so that reopening shows the same place.
void CloseWindow(int position);
// Frees the loaded content of the pane (rows, words, lines and the rest).
void FreeWindowContent(int position);
// Steps the background / text colour number 1..4 and redraws.
void NextBackColor(int position);
void NextTextColor(int position);
// Frees every prepared record's fonts and brush and every open version database.
void ReleaseAllWindows();
// Deletes the record's nine fonts (those not 0) and sets their handles to 0.
void DeleteWindowFonts(WindowRec& r);

// ---- Version database registry -----------------------------------------------

// The file of a version's database: DataPath, the Chinese subfolder for a
// Chinese version, DbName + ".idx".
QString BibleDatabasePath(int version);
// The index of the path's entry in OpenDbList, the database open on return.
// A database that cannot be opened is reported (ReportUnreadableVersion) and
// gives 0: the pane stays empty and the program goes on.
int OpenBibleDatabase(const QString& path);
// The same without any message: 0 when the file cannot be opened, for callers
// that report the failure their own way (the export lists it after its run).
int OpenBibleDatabaseQuietly(const QString& path);
// Shows "Open <path> error!", once per file in a run: a file reported before
// is not reported again until it has been opened successfully since.
void ReportUnreadableVersion(const QString& path);
// The pane of the position gives up its database: closed unless another open
// pane uses the same file.
void CloseBibleDatabase(int position);
// Closes entry `index` unless an open pane at positions 1..4 shows the same file.
void CloseUnusedBibleDatabase(int index);
// The open database of entry `index`; nullptr when it is not open.
dao::Database* OpenDb(int index);
// Closes every entry still open (at exit); the list keeps its entries.
void CloseAllBibleDatabases();

// ---- Fonts, frame, loading ---------------------------------------------------

// (Re)creates the pane's nine fonts and measures its Chinese character cell
// (the phonetic faces by the pane-set hooks, panes/PaneKinds.h).
void CreateWindowFonts(int position);
// A font from `lf` with the face, height, weight and slant given, left in `lf`:
// each font of a pane starts from the description the previous one left.
platform::HFONT MakePaneFont(platform::LOGFONT& lf, const QString& face, int height, int weight, bool italic);
// The small height of verse numbers: 2/3 of the size below 26, else 3/4.
int SmallFontHeight(int fontSize);
// Title strip, lock, text area, scroll-bar geometry and lines per page from the
// pane rectangle; then the main window draws the frame.
void LayoutWindowFrame(int position);
// Below the title strip (TitleHeight) of any kind of pane: the text area, the
// scroll bar's arrows and track at the right edge (the down arrow kept under
// the up arrow in a very short pane) and the whole lines that fit.
void LayOutTextArea(WindowRec& r);
// Loads the pane of the position by its kind.
void LoadWindowContent(int position);
// Reloads the active pane after a font change, keeping its reading place.
void ReloadActiveWindow();
// Loads the pane's content again (marks that changed meanwhile, such as the
// hits of a new search), keeping its reading place and its selection.
void ReloadWindowContent(int position);
// Fits a pane to a changed size (re-wrap when its text width changed).
void RelayoutWindow(int position);

// ---- Positions ---------------------------------------------------------------

// The verse shown at the pane's top (1 for kinds other than the Bible's); a
// Bible pane without rows (its chapter or database missing) keeps its Verse.
int GetTopVerse(int position);
// The display line of a verse (1 for other kinds and for verse 1); in a kind
// whose lines go in groups, the first line of the group it begins in.
int GetLineOfVerse(int position, int verse);
// The first row whose lines hold the display line; 0 when none.
int GetVerseEntryOfLine(int position, int line);
// The last line a page from `top` shows: a page ends on a whole group of the
// kind's lines (a phonetic pair), leaving a group it would cut to the next page.
qint32 PageBottomLine(const WindowRec& r, qint32 top);
// The top line of the last page (for a pane with more lines than a page): the
// page from it ends on the last line and does not begin inside a group.
qint32 LastPageTopLine(const WindowRec& r);
// Verse = top verse, Code = book:chapter:verse (Bible panes that are open).
void UpdatePositionText(int position);
// Reads a PositionText into book, chapter and verse; book 1:1:1 when the book
// is out of range or the text cannot be read.
void ReadPositionText(const QString& code, int& volume, int& chapter, int& verse);
// Brings a Bible pane's chapter within its book (1 to the book's chapter
// count) and its verse within the chapter (1 to the chapter's verse count
// when the version's verse counts know the chapter), and writes the position
// text again when either moved. A stored position names no chapter or verse
// the text lacks.
void BringPositionIntoRange(WindowRec& r);
