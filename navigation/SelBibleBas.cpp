/*
 * Builds the four lists of the passage chooser as positioned words grouped into items, wraps
 * version names to the list width, and works out scroll ranges and scroll bar rectangles.
 * Everything reads and writes one shared state that SelBibleBas() hands out by reference. A
 * builder empties its list, refills it, and can then set the scroll range from the item count,
 * page size and selected item, so the last two must be current beforehand. The chapter and verse
 * lists turn a book row into a book number through SelFirstBook, which has to match the book list
 * on display.
 */
#include "navigation/SelBibleBas.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/ChooserServices.h"
#include "mainwindow/SkinBas.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>

using namespace platform;

SelBibleBasState& SelBibleBas() {
    static SelBibleBasState state;
    return state;
}

void ResetSelBibleBasForTests() { SelBibleBas() = SelBibleBasState(); }

// An index outside 0..4 is clamped to the nearest element, so a wrong k reaches another list
// instead of running past the array.
ListArea& SelList(int k) { return SelBibleBas().SelLists[std::clamp(k, 0, 4)]; }

// What the main window's commands and the wheel hook read of the chooser.
int SelFirstBook() { return SelBibleBas().SelFirstBook; }
int SelTargetWin() { return SelBibleBas().SelTargetWin; }
QRect SelListFrame(int k) {
    const ListArea& list = SelList(k);
    return QRect(list.Left, list.Top, list.Width, list.Height);
}
// Returned by reference, so a caller can move the focus by assigning to it.
int& SelFocusList() { return SelBibleBas().SelFocusList; }

namespace {

HDC SelectFontText() {
    const HDC dc = MemSurface().MemDC;
    SelectObject(dc, ProgramFonts().FontText);
    return dc;
}

// Measures in whatever font MemDC holds at the moment, so SelectFontText() has to run before any
// width is taken.
int TextWidthOf(const QString& text) { return GetTextExtentPoint32(MemSurface().MemDC, text).cx; }

bool IsLetterOrDigit(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// The next character of program text at `pos`: a byte pair counts as one.
QString NextChar(const QString& text, int pos) {
    // The length check lets a lead character at the very end of the text count as a single one.
    const int take = (codepage::CharsPerHanzi() != 1 && IsLeadChar(text.at(pos)) && pos + 1 < text.size()) ? 2 : 1;
    return text.mid(pos, take);
}

QStringList WrapByCharacter(const QString& name, int width, const std::function<int(const QString&)>& measure) {
    QStringList rows{QString()};
    int x = 0;
    for (int pos = 0; pos < name.size();) {
        const QString c = NextChar(name, pos);
        const int w = measure(c);
        // A character wider than the list goes on a row of its own.
        if (x + w > width && x > 0) {
            rows.append(QString());
            x = 0;
            // The position has not advanced, so the same character is tried again on the new row,
            // where x is 0 and it is always placed.
            continue;
        }
        rows.last() += c;
        x += w;
        pos += c.size();
    }
    return rows;
}

// Fills a row character by character and, on overflow, takes the unfinished word back to start the
// next row. With 10 pixels per character and width 60, "The Bible" first gives "The Bi"; the next
// "b" does not fit, so "Bi" returns to the rest and the rows become "The " and "Bible".
QStringList WrapByWord(const QString& name, int width, const std::function<int(const QString&)>& measure) {
    QStringList rows{QString()};
    QString rest = name;
    int x = 0;
    QChar previous;
    while (!rest.isEmpty()) {
        const QChar c = rest.at(0);
        const int w = measure(QString(c));
        // A character wider than the list on an empty row is placed anyway.
        if (x + w <= width || x == 0) {
            rows.last() += c;
            x += w;
            previous = c;
            rest.remove(0, 1);
            continue;
        }
        // Spaces at the break are dropped so that no row starts with them; if nothing else is
        // left, no empty row is added.
        if (c == ' ') {
            int spaces = 0;
            while (spaces < rest.size() && rest.at(spaces) == ' ') ++spaces;
            rest.remove(0, spaces);
        } else if (IsLetterOrDigit(previous)) {
            QString& row = rows.last();
            int start = row.size();
            while (start > 0 && IsLetterOrDigit(row.at(start - 1))) --start;
            // A run that fills the whole row stays there, cut: moving it on
            // would give the same overflow on every new row.
            if (start > 0) {
                rest.prepend(row.mid(start));
                row.truncate(start);
            }
        }
        if (!rest.isEmpty()) {
            rows.append(QString());
            x = 0;
        }
    }
    return rows;
}

// The rows of version i's name as the list draws them.
QStringList VersionRows(int i, bool shortName) {
    const VersionRec& v = VersionBas().VersionTable[i];
    const QString name = TrimSpaces(shortName ? v.ShortName : v.LongName);
    return WrapVersionName(name, v.Chinese == -1, SelList(1).TextWidth, TextWidthOf);
}

void AppendWord(ListArea& list, int x, const QString& text) {
    WordEntry word;
    word.X = x;
    word.Text = text;
    list.Words.push_back(word);
    ++list.WordCount;
}

// Entry 0 is a filler that keeps words and items counted from 1, so a word's index equals
// WordCount right after it is appended.
void ClearWordsAndItems(ListArea& list, int items) {
    list.Words.assign(1, WordEntry());
    list.WordCount = 0;
    list.Items.assign(1, LineEntry());
    list.Items.resize(std::max(items, 0) + 1);
    list.ItemCount = std::max(items, 0);
}

// Items 1..n, each the one word of its number at x 4.
void FillNumbers(ListArea& list, int n) {
    ClearWordsAndItems(list, n);
    for (int i = 1; i <= list.ItemCount; ++i) {
        AppendWord(list, 4, QString::number(i));
        list.Items[i].FirstWord = list.Items[i].LastWord = i;
    }
}

// Places the right-hand parts from the right edge inwards, so the words are not stored in
// left-to-right order. With TextWidth 200, unit 12, total 12 and "150" 24 pixels wide, the unit
// starts at 192 and the total at 156.
void AppendAbbreviatedRow(ListArea& list, int row, int book, int widthOf150) {
    const BibleBasState& b = BibleBas();
    list.Items[row].FirstWord = list.WordCount + 1;
    AppendWord(list, 4, b.VolGbSimName[book]);
    const QString unit = UiString(book == 19 ? 35 : 34);
    const int unitX = list.TextWidth - TextWidthOf(unit) + 4;
    AppendWord(list, unitX, unit);
    const QString total = UiString(33);
    const int totalX = unitX - widthOf150 - TextWidthOf(total);
    AppendWord(list, totalX, total);
    const QString leader = UiString(32);
    AppendWord(list, totalX - TextWidthOf(leader), leader);
    const QString count = QString::number(b.VolChapterSum[book]);
    // Centres the count in the slot as wide as "150" before the unit: with unitX 192, a slot of 24
    // and a count 8 wide, it starts at 176, leaving 8 pixels on both sides.
    AppendWord(list, unitX - skin::RoundHalfEven((widthOf150 + TextWidthOf(count)) / 2.0), count);
    list.Items[row].LastWord = list.WordCount;
}

}  // namespace

QStringList WrapVersionName(const QString& name, bool chinese, int width,
                            const std::function<int(const QString&)>& measure) {
    return chinese ? WrapByCharacter(name, width, measure) : WrapByWord(name, width, measure);
}

// Must run after SelBibleAreaId changes: BuildBookList reads the area itself, but the chapter and
// verse lists count from SelFirstBook, and rows would otherwise name different books.
void SetTestamentRange() {
    SelBibleBasState& s = SelBibleBas();
    switch (s.SelBibleAreaId) {
        case 1: s.SelFirstBook = 1; s.SelLastBook = 39; break;
        case 2: s.SelFirstBook = 40; s.SelLastBook = 66; break;
        case 3: s.SelFirstBook = 1; s.SelLastBook = 66; break;
        default: break;
    }
}

void BuildVersionList(bool recompute) {
    SelectFontText();
    ListArea& list = SelList(1);
    const VersionBasState& v = VersionBas();
    ClearWordsAndItems(list, v.VersionCount);
    for (int i = 1; i <= v.VersionCount; ++i) {
        list.Items[i].FirstWord = list.WordCount + 1;
        // Each wrapped row is one word of the item; even an empty name yields one row, so LastWord
        // is never below FirstWord.
        for (const QString& row : VersionRows(i, list.ShortNames == -1)) AppendWord(list, 12, row);
        list.Items[i].LastWord = list.WordCount;
    }
    if (recompute) SetListScrollRange(1);
}

int GetVersionListHeight() {
    SelectFontText();
    const ListArea& list = SelList(1);
    int height = 5;
    for (int i = 1; i <= VersionBas().VersionCount; ++i) {
        const int rows = int(VersionRows(i, false).size());
        // Rows after the first are 2 pixels tighter. With LineHeight 20 and ItemSpacing 5, a
        // two-row name adds 18 + 20 + 5 = 43.
        height += (rows - 1) * (list.LineHeight - 2) + list.LineHeight + list.ItemSpacing;
    }
    return qint16(height);
}

void BuildBookList(bool recompute) {
    SelectFontText();
    SelBibleBasState& s = SelBibleBas();
    ListArea& list = SelList(2);
    const int items = s.SelBibleAreaId == 1 ? 39 : s.SelBibleAreaId == 2 ? 27 : 66;
    // In area 2 row 1 is book 40, hence the offset of 39.
    const int offset = s.SelBibleAreaId == 2 ? 39 : 0;
    ClearWordsAndItems(list, items);
    if (list.ShortNames == -1) {
        const int widthOf150 = TextWidthOf("150");
        for (int r = 1; r <= items; ++r) AppendAbbreviatedRow(list, r, offset + r, widthOf150);
    } else {
        for (int r = 1; r <= items; ++r) {
            AppendWord(list, 4, BibleBas().VolGbName[offset + r]);
            list.Items[r].FirstWord = list.Items[r].LastWord = r;
        }
    }
    if (recompute) SetListScrollRange(2);
}

void BuildChapterList(int bookRow) {
    const int book = SelBibleBas().SelFirstBook + bookRow - 1;
    // A row outside the 66 books gives an empty chapter list instead of indexing past the table.
    FillNumbers(SelList(3), (book >= 1 && book <= 66) ? BibleBas().VolChapterSum[book] : 0);
    SetListScrollRange(3);
}

int ChooserVerseCount(int version, int book, int chapter) {
    const VersionBasState& v = VersionBas();
    const dao::Database* db = MainBas().MainDb.get();
    // The version is checked before it indexes VersionTable below.
    if (!db || version < 1 || version > v.VersionCount) return 1;
    if (!db->HasTable(VerseSumTable(v.VersionTable[version].Id))) return 1;
    try {
        return std::clamp(GetVerseSum(version, book, chapter), 1, 32767);
    } catch (const dao::DaoError&) {
        return 1;  // an unreadable count: one verse, as for a chapter without a row
    }
}

void BuildVerseList(int version, int bookRow, int chapter) {
    const int book = SelBibleBas().SelFirstBook + bookRow - 1;
    FillNumbers(SelList(4), ChooserVerseCount(version, book, chapter));
    SetListScrollRange(4);
}

// With 66 items and 10 per page, Max is 57; a selected item 60 would leave the page short, so
// Value is pulled back to 57 and the last page stays full.
void SetListScrollRange(int k) {
    ListArea& list = SelList(k);
    if (list.ItemCount <= list.ItemsPerPage) {
        list.Scroll.Value = 1;
        list.HasScroll = 0;
        return;
    }
    list.Scroll.Value = list.SelItem;
    if (list.SelItem + list.ItemsPerPage - 1 > list.ItemCount) list.Scroll.Value = list.ItemCount - list.ItemsPerPage + 1;
    // A selection of 0 (a pane at verse 0) must not scroll above item 1.
    if (list.Scroll.Value < 1) list.Scroll.Value = 1;
    list.HasScroll = -1;
    list.Scroll.Min = 1;
    list.Scroll.Step = 1;
    list.Scroll.Page = list.ItemsPerPage;
    list.Scroll.Max = list.ItemCount - list.ItemsPerPage + 1;
}

// The track fills exactly the space between the two arrows. For Top 10 and Height 200 the arrows
// span 12..18 and 202..208, and the track 18..202. Call it again whenever the list's position or
// size changes.
void SetListScrollRect(int k) {
    ListArea& list = SelList(k);
    const int x = list.Left + list.Width - 9;
    list.ArrowRects[1] = RECT{x, list.Top + 2, x + 6, list.Top + 8};
    list.ArrowRects[2] = RECT{x, list.Top + list.Height - 8, x + 6, list.Top + list.Height - 2};
    list.TrackRect = RECT{x - 1, list.Top + 8, x + 8, list.Top + list.Height - 8};
    list.ThumbSize = 15;
}
