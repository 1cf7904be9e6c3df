#include "phonetics/RubyLines.h"

#include "panes/ParseBas.h"

#include <cmath>

namespace {

// Half the spare room of a cell, to whole pixels (halves to the even one).
int Centred(int width, int inner) { return int(std::nearbyint((width - inner) / 2.0)); }

WordEntry& AppendRubyWord(WindowRec& r, int x, const QString& text, const QString& tags, int width) {
    WordEntry word;
    word.X = x;
    word.Text = text;
    word.Tags = tags;
    word.Width = width;
    r.Words.push_back(std::move(word));
    ++r.WordCount;
    return r.Words.back();
}

void OpenRubyLine(WindowRec& r) {
    LineEntry line;
    line.FirstWord = r.WordCount + 1;
    line.LastWord = r.WordCount;
    r.Lines.push_back(line);
    ++r.LineCount;
}

// One pair of lines for the cells first..last, starting at x0; the open line
// becomes the phonetic line.
void LayPair(WindowRec& r, qint32 first, qint32 last, int x0, bool rowsLastPair) {
    int x = x0;
    for (qint32 k = first; k <= last; ++k) {
        PinyinCellRec& cell = r.Cells[k];
        const QString tags = !cell.CellTag.isEmpty() && !rowsLastPair ? cell.CellTag : r.Nature;
        AppendRubyWord(r, x + Centred(cell.Width, cell.PhoneticWidth), cell.PhoneticText, tags, cell.PhoneticWidth);
        cell.PhoneticWord = r.WordCount;
        cell.PhoneticLine = r.LineCount;
        cell.X = x;
        x += cell.Width;
    }
    r.Lines[r.LineCount].LastWord = r.WordCount;
    OpenRubyLine(r);
    x = x0;
    for (qint32 k = first; k <= last; ++k) {
        PinyinCellRec& cell = r.Cells[k];
        PlacePinyinSyllable(r, k, x);
        cell.CharLine = r.LineCount;
        x += cell.Width;
    }
    r.Lines[r.LineCount].LastWord = r.WordCount;
}

// A blank cell: the space between two zhuyin syllables of a word, or a blank
// sign; like a blank of the text panes it hangs at the end of a line.
bool IsBlankCell(const PinyinCellRec& cell) {
    const QString& shown = cell.Chars.isEmpty() ? cell.Syllables : cell.Chars;
    return !shown.isEmpty() && shown.trimmed().remove(QChar(0x3000)).isEmpty();
}

// The line-edge rules of the text panes, by the cell's characters (its
// phonetic text stands and breaks with them).
// A cell whose characters begin with a blank (the space written before the
// word for God, which stays with it) cannot begin a line either.
bool MayNotBeginLine(const PinyinCellRec& cell) {
    if (IsBlankCell(cell)) return true;
    const QString first = FirstChar(cell.Chars);
    return !first.isEmpty() && (IsLineCloser(first) || IsLineBlank(first));
}
bool MayNotEndLine(const PinyinCellRec& cell) {
    return cell.CellTag == "VERSE" || (!cell.Chars.isEmpty() && IsLineOpener(LastChar(cell.Chars)));
}

// The last cell of a line whose cells first..next-1 fit: a closing sign that
// would begin the next line takes the cell before it along, and an opening
// sign or a verse number goes down with what follows it. A line that would
// give up all its cells keeps them (a line of signs only cannot do better).
qint32 LastCellOfLine(const WindowRec& r, qint32 first, qint32 next) {
    const auto bad = [&r](qint32 last) { return MayNotBeginLine(r.Cells[last + 1]) || MayNotEndLine(r.Cells[last]); };
    qint32 last = next - 1;
    while (last > first && bad(last)) --last;
    return bad(last) ? next - 1 : last;
}

}  // namespace

void PlacePinyinSyllable(WindowRec& r, qint32 index, int x) {
    PinyinCellRec& cell = r.Cells[index];
    cell.CharWord = cell.LastCharWord = 0;
    if (cell.Chars.isEmpty()) return;
    qint32& curX = ParseBas().CurX;
    curX = x + Centred(cell.Width, cell.CharsWidth);
    cell.CharWord = r.WordCount + 1;
    for (int k = 1; k <= cell.CellRunCount; ++k) {
        const CellRun& run = cell.CellRuns[k];
        AppendRubyWord(r, curX, run.Text, run.Tags, run.Width).CellIndex = index;
        curX += run.Width;
    }
    cell.LastCharWord = r.WordCount;
}

void BreakPinyinLineOf(WindowRec& r, qint32 row, int textWidth) {
    const VerseEntry& v = r.Rows[row];
    int x0 = ParseBas().CurX;
    int x = x0;
    qint32 first = v.FirstCell;
    qint32 i = first;
    while (i <= v.LastCell) {
        if (x + r.Cells[i].Width <= textWidth || (i > first && IsBlankCell(r.Cells[i]))) {
            x += r.Cells[i].Width;
            ++i;
            continue;
        }
        // A cell wider than the line stands alone.
        const qint32 last = i == first ? first : LastCellOfLine(r, first, i);
        LayPair(r, first, last, x0, false);
        if (last < v.LastCell) {
            OpenRubyLine(r);
            x0 = r.Indent + r.CellWidth > textWidth ? 0 : r.Indent;
        }
        x = x0;
        first = i = last + 1;
    }
    if (first <= v.LastCell) LayPair(r, first, v.LastCell, x0, true);
}

void BreakPinyinLine(qint32 row) {
    WindowRec& r = PaneAt(WindowBas().CurDrawWin);
    BreakPinyinLineOf(r, row, r.TextRect.W);
}
