#pragma once
// Line layout of a pane: rows cut into styled runs by their marks, placed piece
// by piece into lines at the pane's text width; Chinese text breaks between
// characters (closing signs never begin a line), other text between words.
//
// Where a row breaks into lines, the layout keeps what a reader expects of the
// line edges, in both editions, wherever the text allows it (a line of one
// word or of signs only cannot give anything up):
//  - a continuation line never begins with a blank (" " or the ideographic
//    space): blanks at a break hang at the end of the line before (in Chinese
//    text, as closing signs do: within the margin, else the character before
//    them comes down with them);
//  - nor with closing punctuation (: ; , . ! ? ) ] } ” ’, the "rhzsign" list
//    and the full-width closers): it hangs, or the word (Chinese: the
//    character) before it comes down with it;
//  - a line never ends with an opening bracket or quote (( [ { “ ‘ 「 『 （ 《 and
//    the other full-width openers), nor with a verse number whose text goes on
//    the next line: they go down with what follows them;
//  - English text keeps a typographic quote with its word as it keeps the
//    ASCII one, and does not break inside "LORD’s" or "13:1".
//
// What callers may rely on:
//  - layout always ends: a piece that fits nowhere (a character or a verse
//    number wider than the text area) is placed on a line of its own;
//  - the work tables grow with the row: no number of marks or runs is refused;
//  - a face is selected into MemDC only when it differs from MemDCFont, which
//    LayoutWindowText clears first; widths are those GetTextExtentPoint32
//    gives on MemDC (summed per character, see FaceCharWidths);
//  - one layout at a time (the work tables are shared with the search-result
//    and commentary layouts); nothing lets window messages through.
#include "panes/WindowBas.h"

#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

struct TextRun {
    QString Text;
    QString Tags;  // codes of the marks covering the run, joined by ","
};

// Widths of single characters in one face, each measured once on MemDC with
// GetTextExtentPoint32. The drawing layer measures a text as the sum of its
// characters, so a text's width is the sum of these: the layout keeps its
// measure-then-halve search without a font-engine call per measurement.
struct FaceCharWidths {
    std::vector<std::vector<qint32>> Pages;  // by key / 256; -1 = not measured yet
};

// The characters the line-edge rules name, by character key (a code unit, or
// 0x10000 + a GBK byte pair in Palvo), for the edition (CharsPerHanzi) and
// the closing-sign list they were made for.
struct LineEdgeSigns {
    int Edition = 0;
    QStringList ClosingSigns;  // the "rhzsign" list folded in (made again when it changes)
    std::vector<std::pair<quint32, quint8>> Classes;  // sorted by key; class bits
    QStringList DoubleQuotes;  // “ ”: broken as the ASCII double quote
    QStringList SingleQuotes;  // ‘ ’: broken as the ASCII single quote
    QString Apostrophe;        // ’, inside a word an apostrophe
};

struct ParseBasState {
    std::vector<TextRun> RunTable{TextRun()};       // 1..RunCount
    int RunCount = 0;
    std::vector<MarkEntry> TagMarkTable{MarkEntry()};  // 1..TagMarkCount
    int TagMarkCount = 0;
    qint32 CurX = 0;  // where the next piece begins (pixels from the text area's left)
    // By face handle (handles are never reused, so an entry never goes stale).
    std::map<platform::HFONT, FaceCharWidths> CharWidths;
    int CharWidthsEdition = 0;  // CharsPerHanzi the widths were keyed for
    LineEdgeSigns EdgeSigns;   // made again when the edition changes
};

ParseBasState& ParseBas();
void ResetParseBasForTests();

// Lays out the whole pane at CurDrawWin: words, lines, each row's first and
// last line, the scroll state, the top line and the verse-pointer line.
void LayoutWindowText();
// The same pane after a change of its size: a new layout only when the text
// width changed (the verse at the top stays at the top), else only the scroll
// state is renewed.
void RelayoutWindowText();
// The face that a style-code list gives in the pane of a position ("INOTB",
// drawn in the italic face, gives FontItalic).
platform::HFONT GetWordFont(int position, const QString& tags);

// Width of a text in the face selected in MemDC (MemDCFont), measured as the
// layout measures; and the selection of a face unless it is MemDCFont already.
int MeasureLayoutText(const QString& text);
void SelectLayoutFont(platform::HFONT face);
// The start of `text` up to the first character that takes its
// MeasureLayoutText width past `room` (in code units, never splitting a GBK
// pair), its width put in `width`; all of `text` when it fits.
qsizetype FittingLayoutPrefix(const QString& text, int room, int& width);

// Cuts the row's text into runs (RunTable) by its marks, taken in Start order;
// the part of a mark before the text and a mark of negative length are
// ignored, so damaged marks never stop the cutting.
void CutRowIntoRuns(const VerseEntry& row);
// Lay out one row of the pane at CurDrawWin from CurX on the open line.
void LayoutChineseParagraph(qint32 row);
void LayoutEnglishParagraph(qint32 row);
// Takes the trailing word off the current line; "" when the line is one word.
// `following`, when given, is the character after the line (the one that did
// not fit): an apostrophe between letters and a colon between digits then
// belong to the word ("LORD’s", "13:1").
QString TakeTrailingWord(const QString& following = QString());
// The same over any laid-out pieces (pane, outline, commentary): the run of
// word characters at the end of pieces[count], continued back through earlier
// pieces of the same tags down to firstOfLine, is cut off and returned; the
// emptied pieces are dropped and count lowered. When no other character comes
// before it on the line the pieces are left as they were and "" is returned.
QString TakeTrailingWordOf(std::vector<WordEntry>& pieces, qint32 firstOfLine, qint32& count,
                           const QString& following = QString());

// Pieces and lines of any laid-out text (pane, outline, commentary) are
// 1-based lists whose count names the last entry. A new piece starts at x with
// its tags; a new line starts at firstWord and is empty (LastWord one before).
WordEntry& AppendLayoutPiece(std::vector<WordEntry>& pieces, qint32& count, int x, const QString& tags);
void OpenLayoutLine(std::vector<LineEntry>& lines, qint32& count, qint32 firstWord);
// Whether a piece from firstWord (at least 1) to count holds text.
bool LayoutPiecesHoldText(const std::vector<WordEntry>& pieces, qint32 firstWord, qint32 count);
// Adds text of the measured width to the piece and moves CurX past it.
void PlaceOnPiece(WordEntry& piece, const QString& text, int width);

// Characters as the layout counts them (a GBK byte pair is one character when
// CharsPerHanzi is 2): the first, where the last begins (found walking forward,
// so a pair is never split), the last, and whether one is a word character of
// the English breaking (one code unit A-Z, a-z or 0-9).
// What the English breaking does with one character ch that does not fit:
// it hangs into the margin, the line breaks before it, or the word it ends
// (last is the line's last character so far, "" when the piece is empty) is
// taken to the next line with it (TakeTrailingWordOf, then a break). rest is
// the text still to come after ch.
enum class EnglishOutcome { Hang, Break, TakeWord };
EnglishOutcome EnglishCharOutcome(const QString& last, const QString& ch, int w, const QString& rest);

QString FirstChar(const QString& text);
qsizetype LastCharPos(const QString& text);
QString LastChar(const QString& text);
bool IsWordChar(const QString& ch);
// The line-edge classes of one character (program text of the edition).
bool IsLineBlank(const QString& ch);
bool IsLineCloser(const QString& ch);  // the closers above or an entry of "rhzsign"
bool IsLineOpener(const QString& ch);
// An apostrophe between word characters, or a colon between digits.
bool IsWordJoiner(const QString& before, const QString& ch, const QString& after);

// Exact membership in the sign lists ("hzsign", "rhzsign", "pysign.txt").
int IsHzSign(const QString& text);
int IsRhzSign(const QString& text);
int IsPySign(const QString& text);
