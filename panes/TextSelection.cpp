/*
 * Turns a mouse drag into a text selection, reads the selected text out, and converts a selection
 * to and from a range string of row, character offset and length. A drag update finds the line
 * under the pointer, sets pixel extents for the first and last selected lines in the shared
 * CurSelection, and redraws the pane; lines between those two count as selected whole. Pixel
 * extents hold only for the current layout, while the range string counts characters within a row,
 * so it can be placed again on new lines. The anchor must be set before a drag update, and the
 * measuring functions select faces into the shared MemDC.
 */
#include "panes/TextSelection.h"

#include "mainwindow/MainFrm.h"
#include "panes/PaneKinds.h"
#include "panes/ParseBas.h"
#include "panes/WindowDraw.h"
#include "platform/CodePage.h"
#include "platform/Gdi.h"
#include "startup/Public.h"

#include <QStringList>
#include <algorithm>

using namespace platform;

// One point shared by the whole program, created on first use; HitTestTextLine reads it instead of
// taking coordinates, so it must be filled in first.
MousePoint& MousePos() {
    static MousePoint point;
    return point;
}

namespace {

// The end of a line: right edge of its last word (0 for an empty line).
qint32 LineEnd(const WindowRec& r, qint32 line) {
    if (line < 1 || line > r.LineCount) return 0;
    const LineEntry& l = r.Lines[line];
    // An empty line has LastWord one before FirstWord, so this test also keeps the word index
    // inside the 1-based list.
    if (l.LastWord < l.FirstWord || l.LastWord < 1 || l.LastWord > r.WordCount) return 0;
    return r.Words[l.LastWord].X + r.Words[l.LastWord].Width;
}

// Unlike LineEnd this does not check the line number, so the caller must pass a line that exists.
qint32 LineStart(const WindowRec& r, qint32 line) {
    const LineEntry& l = r.Lines[line];
    if (l.FirstWord < 1 || l.FirstWord > r.WordCount || l.LastWord < l.FirstWord) return 0;
    return r.Words[l.FirstWord].X;
}

// Lines is 1-based and LineCount names its last entry, so the list must be longer than the count.
bool HasLines(const WindowRec& r) { return r.LineCount > 0 && r.LineCount < qint32(r.Lines.size()); }

// Positions taken by the character at `at` (a GBK pair as one in Palvo).
int CharLength(const QString& text, int at) {
    return CharsToPositions(text.mid(at), 1);
}

// The characters of the words on one display line, joined.
QString LineText(const WindowRec& r, qint32 line) {
    QString text;
    const LineEntry& l = r.Lines[line];
    for (qint32 w = std::max<qint32>(1, l.FirstWord); w <= l.LastWord && w <= r.WordCount; ++w) text += r.Words[w].Text;
    return text;
}

// Characters of the row on its lines before `line`.
int RowCharsBefore(const WindowRec& r, int row, qint32 line) {
    if (row < 1 || row > r.RowCount) return 0;
    int count = 0;
    // Counting begins at the row's own first line, which makes offsets relative to the row and
    // independent of where its lines break.
    for (qint32 k = r.Rows[row].FirstLine; k < line && k <= r.LineCount; ++k) {
        if (k >= 1) count += CharCount(LineText(r, k));
    }
    return count;
}

bool ValidLine(const WindowRec& r, qint32 line) { return line >= 1 && line <= r.LineCount; }

// One TextPos read as row, offset and length; false when it is not three numbers.
bool ReadTextPos(const QString& text, int& row, int& offset, int& length) {
    // "14:5-20" reads as row 14, offset 5, length 20. A number too large for int fails in toInt
    // and refuses the whole text.
    const qsizetype colon = text.indexOf(':');
    const qsizetype dash = text.indexOf('-', colon + 1);
    if (colon < 0 || dash < 0) return false;
    bool a = false, b = false, c = false;
    row = text.left(colon).toInt(&a);
    offset = text.mid(colon + 1, dash - colon - 1).toInt(&b);
    length = text.mid(dash + 1).toInt(&c);
    return a && b && c && row >= 1 && offset >= 0 && length >= 0;
}

// One line of a drag: the extents of the single selected line.
void UpdateOneLine(TextSelection& s, const WindowRec& r, qint32 F, qint32 L) {
    const qint32 line = s.CurLine;
    if (line < F || line > L) return;
    const qint32 h = r.LineHeight;
    // Top of the line measured from the first drawn line, the same origin as the y values: with
    // height 20 and spacing 4, the third drawn line starts at 48.
    const qint32 T = (line - F) * (h + r.LineSpacing);
    const qint32 E = LineEnd(r, line);
    const qint32 ax = s.AnchorX, ay = s.AnchorY, cx = s.CurX, cy = s.CurY;
    auto between = [&] {
        s.FirstFromX = std::max<qint32>(0, std::min(ax, cx));
        s.FirstToX = std::min(std::max(ax, cx), E);
    };
    // Both ends lie on the same side of the text, so no character is between them and the extents
    // collapse to an empty span.
    if ((ax <= 0 && cx <= 0) || (ax >= E && cx >= E)) {
        s.FirstFromX = s.FirstToX = 0;
    } else if (ay < cy) {
        // Dragging down: an anchor above the line selects from the line's start to the pointer,
        // and a pointer below the line selects from the anchor to the line's end. With both
        // inside, the span runs between the two x values, clamped to the text: 40 and 120 on a
        // line ending at 100 give 40 to 100.
        if (T <= cy && cy <= T + h && ay < T) {
            s.FirstFromX = 0;
            s.FirstToX = cx;
        } else if (cy > T + h) {
            s.FirstFromX = ax;
            s.FirstToX = E;
        } else {
            between();
        }
    } else {
        // Dragging up or level: if even the anchor is above the line nothing is selected; if only
        // the pointer is above it, the span runs from the line's start to the anchor.
        if (ay < T) {
            s.FirstFromX = s.FirstToX = 0;
        } else if (cy < T) {
            s.FirstFromX = 0;
            s.FirstToX = ax;
        } else {
            between();
        }
    }
}

// Orders anchor and pointer by line, so the First extents describe the upper line and the Last
// extents the lower one whichever way the drag went. An end scrolled outside F..L is not visited,
// and its extents keep their earlier values.
void UpdateSeveralLines(TextSelection& s, const WindowRec& r, qint32 F, qint32 L, qint32 n) {
    const bool anchorAbove = s.AnchorLine < s.CurLine;
    const qint32 upperLine = anchorAbove ? s.AnchorLine : s.CurLine;
    const qint32 lowerLine = anchorAbove ? s.CurLine : s.AnchorLine;
    const qint32 upperX = anchorAbove ? s.AnchorX : s.CurX;
    const qint32 upperY = anchorAbove ? s.AnchorY : s.CurY;
    const qint32 lowerX = anchorAbove ? s.CurX : s.AnchorX;
    const qint32 lowerY = anchorAbove ? s.CurY : s.AnchorY;
    const qint32 bottom = (n - 1) * r.LineSpacing + n * r.LineHeight;
    for (qint32 line = F; line <= L; ++line) {
        if (line == upperLine) {
            const qint32 E = LineEnd(r, line);
            s.FirstToX = E;
            // A point above the drawn text takes the upper line from its start, whatever its x.
            s.FirstFromX = upperY < 0 ? 0 : std::max<qint32>(0, upperX);
            if (s.FirstFromX > E) s.FirstFromX = E;
        }
        if (line == lowerLine) {
            const qint32 E = LineEnd(r, line);
            s.LastFromX = 0;
            // A point below the last drawn line takes the lower line to its end, mirroring the
            // rule for the upper line.
            s.LastToX = lowerY > bottom ? E : lowerX;
            if (s.LastToX > E) s.LastToX = E;
            break;
        }
    }
}

// The words of a row walked with their running character count: the word in
// which the count first passes `target` (strictly when `after`, else at or
// beyond), from word `from` on. 0 when the row ends first.
struct WordHit {
    qint32 word = 0;
    qint32 line = 0;
    int before = 0;  // characters of the row before the word
};

// The two modes settle which word owns a boundary. With words of 4 and 3 characters and target 4,
// `after` gives the second word (before = 4), right for a selection's start; otherwise the first
// word (before = 0) is found, right for its end, which then stays on the line it closed.
WordHit FindWordOfChar(const WindowRec& r, int row, qint64 target, bool after, qint32 fromWord) {
    int count = 0;
    const VerseEntry& v = r.Rows[row];
    for (qint32 line = std::max<qint32>(1, v.FirstLine); line <= v.LastLine && line <= r.LineCount; ++line) {
        const LineEntry& l = r.Lines[line];
        for (qint32 w = std::max<qint32>(1, l.FirstWord); w <= l.LastWord && w <= r.WordCount; ++w) {
            const int chars = CharCount(r.Words[w].Text);
            const bool reached = after ? count + chars > target : count + chars >= target;
            // Words without characters are passed over, so target 0 without `after` finds the
            // row's first word that holds text.
            if (w >= fromWord && chars > 0 && reached) return {w, line, count};
            count += chars;
        }
    }
    return {};
}

// Guards the row index and its line span before the row is walked; a row with no lines fails too.
bool RowFits(const WindowRec& r, int row) {
    if (row < 1 || row > r.RowCount || row >= int(r.Rows.size())) return false;
    const VerseEntry& v = r.Rows[row];
    return v.FirstLine >= 1 && v.LastLine <= r.LineCount && v.FirstLine <= v.LastLine;
}

}  // namespace

int HitTestTextLine(int position) {
    const WindowRec& r = PaneAt(position);
    if (!HasLines(r)) return -1;
    const qint32 x = MousePos().X, y = MousePos().Y;
    const qint32 h = r.LineHeight, s = r.LineSpacing;
    const qint32 top = std::max<qint32>(1, r.Scroll.Value);
    if (top > r.LineCount) return -1;
    const qint32 last = PageBottomLine(r, top);
    // Height of the visible lines without the spacing after the last one.
    const qint32 bottom = (last - top + 1) * (h + s) - s;
    qint32 line = -1;
    // A pointer slightly outside the text still hits: up to 14 pixels above counts as the top
    // line, up to 9 below as the last.
    if (-15 < y && y < 0) {
        line = top;
    } else if (bottom < y && y < bottom + 10) {
        line = last;
    } else {
        qint32 b = 0;
        for (qint32 k = top; k <= last; ++k, b += h + s) {
            // The gap above a line belongs to that line: with height 20 and spacing 4, the second
            // line takes y from 21 to 44.
            if (b - s < y && y <= b + h) {
                line = k;
                break;
            }
        }
    }
    if (line < 1) return -1;
    // Beside the text there are only 5 pixels of tolerance, so the blank area after a short line
    // gives -1.
    if (LineStart(r, line) - 5 <= x && x <= LineEnd(r, line) + 5) return line;
    return -1;
}

// Only y chooses the line; the extents come from the CurX and CurY stored in the selection, which
// must be up to date before the call.
void UpdateDragSelection(float, float y) {
    WindowBasState& set = WindowBas();
    TextSelection& s = set.CurSelection;
    if (s.Win < set.FirstWin || s.Win > set.WinCount) return;
    const WindowRec& r = PaneAt(s.Win);
    if (!HasLines(r)) return;
    const qint32 F = r.FirstDrawnLine, L = std::min(r.LastDrawnLine, r.LineCount);
    if (F < 1 || L < F) return;
    const qint32 n = L - F + 1, h = r.LineHeight, sp = r.LineSpacing;
    s.CurLine = 0;
    if (y < 0) {
        s.CurLine = F;
    } else if (y > (n - 1) * sp + n * h) {
        s.CurLine = L;
    } else {
        qint32 b = 0;
        for (qint32 k = F; k <= L; ++k, b += h + sp) {
            if (b <= y && y <= b + h) {
                s.CurLine = k;
                break;
            }
            if (b + h < y && y < b + h + sp) {
                // In the gap between two lines the selection stays on the side it came from: the
                // line above when dragging down, otherwise the line below. The next line joins
                // only once the pointer reaches it.
                s.CurLine = s.CurY > s.AnchorY ? k : std::min(k + 1, L);
                break;
            }
        }
    }
    if (s.CurLine == 0) return;
    if (s.AnchorLine == s.CurLine) UpdateOneLine(s, r, F, L);
    else UpdateSeveralLines(s, r, F, L, n);
    DrawWindowText(s.Win, true);
}

int GetWordCharPosX(int position, int word, int count) {
    const WindowRec& r = PaneAt(position);
    if (word < 1 || word > r.WordCount) return 0;
    const WordEntry& w = r.Words[word];
    if (count <= 0) return w.X;
    const HDC dc = MemSurface().MemDC;
    // Measuring needs the word's own face, which stays selected in MemDC afterwards.
    SelectObject(dc, GetWordFont(position, w.Tags));
    return w.X + GetTextExtentPoint32(dc, CharLeft(w.Text, count)).cx;
}

namespace {

// The selected text or span of one display line of the pane at `position`.
QString LineSelectTextIn(int position, int line, qint32 fromX, qint32 toX, int mode) {
    const WindowBasState& set = WindowBas();
    if (position < 0 || position > 4) return {};
    const WindowRec& r = PaneAt(position);
    if (!ValidLine(r, line)) return {};
    const HDC dc = MemSurface().MemDC;
    QString result, prefix;
    HFONT selected = 0;
    const LineEntry& l = r.Lines[line];
    for (qint32 wi = std::max<qint32>(1, l.FirstWord); wi <= l.LastWord && wi <= r.WordCount; ++wi) {
        const WordEntry& w = r.Words[wi];
        if (w.X >= toX) break;
        // Words left of the span are kept in the prefix, because their characters count towards
        // the offset in span mode.
        if (w.X + w.Width <= fromX) {
            prefix += w.Text;
            continue;
        }
        const HFONT face = GetWordFont(position, w.Tags);
        if (face != selected) {
            SelectObject(dc, face);
            selected = face;
        }
        QString part;
        double p = w.X;
        for (int at = 0; at < w.Text.size();) {
            const int len = CharLength(w.Text, at);
            const QString ch = w.Text.mid(at, len);
            at += len;
            const double cw = GetTextExtentPoint32(dc, ch).cx;
            const double middle = p + cw / 2;
            // A character belongs to the span that holds its middle. One reaching from 10 to 20 is
            // taken when toX is 15 but not when fromX is 15, so two spans meeting at one x never
            // share it.
            const bool chosen = (p >= fromX && p + cw <= toX) || (middle > fromX && middle <= toX);
            p += cw;
            if (chosen) {
                part += ch;
            } else if (result.isEmpty() && part.isEmpty()) {
                prefix += ch;
            } else {
                break;
            }
        }
        if (part.isEmpty()) continue;
        // Verse numbers are altered only in text mode; span mode counts them as ordinary
        // characters, as RowCharsBefore does, so offsets do not depend on the copy settings.
        if (mode == kSelectTextMode && w.Tags == "VERSE") {
            if (set.PlainCopyFlag == -1) continue;
            // Only a number selected whole gets its chapter: 16 in chapter 3 becomes "3:16 ",
            // while a partly selected number is copied as it stands.
            if (part == w.Text && r.ParaghFlag != -1) part = QString::number(r.Chapter) + ":" + part + " ";
        }
        result += part;
    }
    if (mode == kSelectTextMode) return result;
    const int row = GetVerseEntryOfLine(position, line);
    // With 30 characters of the row on earlier lines, 5 before the span on this line and 12
    // selected, the answer is "35-12".
    const int offset = CharCount(prefix) + RowCharsBefore(r, row, line);
    return QString::number(offset) + "-" + QString::number(CharCount(result));
}

}  // namespace

QString GetLineSelectText(int line, qint32 fromX, qint32 toX, int mode) {
    return LineSelectTextIn(WindowBas().CurSelection.Win, line, fromX, toX, mode);
}

bool IsSameVerseEntry(int position, int line1, int line2) {
    const WindowRec& r = PaneAt(position);
    // Result-tree panes compare the nodes of the two lines; other panes look for the row whose
    // line span holds line1 and test line2 against it.
    if (PaneKindOf(r.Nature).ResultTree) {
        if (!ValidLine(r, line1) || !ValidLine(r, line2)) return false;
        return r.Lines[line1].Node == r.Lines[line2].Node;
    }
    for (qint32 row = 1; row <= r.RowCount && row < qint32(r.Rows.size()); ++row) {
        const VerseEntry& v = r.Rows[row];
        if (v.FirstLine <= line1 && line1 <= v.LastLine) return v.FirstLine <= line2 && line2 <= v.LastLine;
    }
    return false;
}

// Builds one item for each stretch of lines in the same row, but returns only the first and last,
// as in "12:5-20,14:0-8"; rows between them are implied. The anchor may be above or below the
// current line.
QString SelectionToRange(const TextSelection& sel) {
    const int position = sel.Win;
    if (position < 0 || position > 4) return {};
    const WindowRec& r = PaneAt(position);
    const qint32 upper = std::min(sel.AnchorLine, sel.CurLine);
    const qint32 lower = std::max(sel.AnchorLine, sel.CurLine);
    if (!ValidLine(r, upper) || !ValidLine(r, lower)) return {};
    auto rowOf = [&](qint32 line) { return QString::number(GetVerseEntryOfLine(position, line)); };
    if (upper == lower) {
        if (sel.FirstToX - sel.FirstFromX <= 0) return {};
        return rowOf(upper) + ":" + LineSelectTextIn(position, upper, sel.FirstFromX, sel.FirstToX, kSelectSpanMode);
    }
    QStringList items;
    QString pending;
    int pendingOffset = 0, pendingLength = 0;
    auto setPending = [&](qint32 line, const QString& span) {
        pending = rowOf(line);
        const qsizetype dash = span.indexOf('-');
        pendingOffset = span.left(dash).toInt();
        pendingLength = span.mid(dash + 1).toInt();
    };
    auto finished = [&] { return pending + ":" + QString::number(pendingOffset) + "-" + QString::number(pendingLength); };
    // When nothing is selected on the upper line, the range starts with the line after it.
    if (sel.FirstToX - sel.FirstFromX > 0) {
        setPending(upper, LineSelectTextIn(position, upper, sel.FirstFromX, sel.FirstToX, kSelectSpanMode));
    }
    for (qint32 k = upper + 1; k <= lower; ++k) {
        QString span;
        if (k == lower) {
            span = LineSelectTextIn(position, k, sel.LastFromX, sel.LastToX, kSelectSpanMode);
        } else {
            const int row = GetVerseEntryOfLine(position, k);
            span = QString::number(RowCharsBefore(r, row, k)) + "-" + QString::number(CharCount(LineText(r, k)));
        }
        if (pending.isEmpty()) {
            setPending(k, span);
        } else if (IsSameVerseEntry(position, k, k - 1)) {
            // Lines of one row follow each other directly, so only the length grows: 10-15
            // followed by a line of 30 characters becomes 10-45.
            pendingLength += span.mid(span.indexOf('-') + 1).toInt();
        } else {
            items << finished();
            setPending(k, span);
        }
    }
    if (!pending.isEmpty()) items << finished();
    if (items.isEmpty()) return {};
    if (items.size() == 1) return items.first();
    return items.first() + "," + items.last();
}

// Sums every word on the row's lines, verse numbers included, the same count that range offsets
// use; a row that does not fit the layout gives 0.
qint64 RowCharCount(const WindowRec& r, int row) {
    if (!RowFits(r, row)) return 0;
    qint64 count = 0;
    const VerseEntry& v = r.Rows[row];
    for (qint32 line = v.FirstLine; line <= v.LastLine; ++line) {
        const LineEntry& l = r.Lines[line];
        for (qint32 w = std::max<qint32>(1, l.FirstWord); w <= l.LastWord && w <= r.WordCount; ++w)
            count += CharCount(r.Words[w].Text);
    }
    return count;
}

// Inverse of SelectionToRange for the present layout. The result does not carry the pane or the
// range text: Win is 0 and RangeText empty, so the caller keeps its own.
TextSelection RangeToSelection(int position, const QString& range) {
    TextSelection out;
    out.Win = 0;
    out.RangeText.clear();
    if (range.isEmpty() || position < 0 || position > 4) return out;
    const WindowRec& r = PaneAt(position);
    const qsizetype comma = range.indexOf(',');
    const bool single = comma < 0;
    int startRow, startOffset, firstLength, endRow, endOffset, lastLength;
    if (!ReadTextPos(single ? range : range.left(comma), startRow, startOffset, firstLength)) return out;
    if (single) {
        endRow = startRow, endOffset = startOffset, lastLength = firstLength;
    } else if (!ReadTextPos(range.mid(comma + 1), endRow, endOffset, lastLength)) {
        return out;
    }
    // A range made for other text is refused whole rather than half placed.
    if (!RowFits(r, startRow) || !RowFits(r, endRow) || endRow < startRow) return out;
    // A last item may hold no character ("14:0-0": a drag that ended left of
    // a row's first character); it still names where the selection ends.
    // Stored numbers may be anything up to 2^31 - 1: summed in 64 bits.
    const qint64 lastEnd = qint64(endOffset) + lastLength;
    const WordHit end = FindWordOfChar(r, endRow, lastEnd, false, 0);
    if (end.word == 0) return out;
    // `after` puts a start that falls on a word boundary at the beginning of the following word,
    // not at the end of the previous one.
    const WordHit start = FindWordOfChar(r, startRow, startOffset, true, 0);
    if (start.word != 0) {
        out.AnchorLine = start.line;
        out.FirstFromX = GetWordCharPosX(position, start.word, startOffset - start.before);
        const qint64 firstEnd = qint64(startOffset) + firstLength;
        // Searching from the start word keeps an empty first item in place. With words of 4 and 3
        // characters, "12:4-0" would otherwise end in the first word, before its own start.
        const WordHit firstTo = FindWordOfChar(r, startRow, firstEnd, false, start.word);
        if (firstTo.word != 0 && firstTo.line == start.line) {
            out.FirstToX = GetWordCharPosX(position, firstTo.word, int(firstEnd - firstTo.before));
            // A single item that ends on its starting line needs no Last extents; one that runs on
            // to further lines continues below.
            if (single) {
                out.CurLine = out.AnchorLine;
                return out;
            }
        } else {
            // The first item goes on past this line, so the line is selected to its end.
            out.FirstToX = LineEnd(r, start.line);
        }
    }
    out.CurLine = end.line;
    out.LastFromX = 0;
    // The difference never exceeds the length of the word found, so narrowing it to int loses
    // nothing.
    out.LastToX = GetWordCharPosX(position, end.word, int(lastEnd - end.before));
    if (out.AnchorLine == 0) out.AnchorLine = out.CurLine;  // start past its row: the end line alone
    return out;
}

// Call after a new layout, with Win and RangeText already set. Only lines and extents are
// replaced; the range text stays, so it can be placed again after the next layout, even when it
// did not fit this one.
void UpdateSelectionFromRange() {
    TextSelection& s = WindowBas().CurSelection;
    const TextSelection placed = RangeToSelection(s.Win, s.RangeText);
    s.AnchorLine = placed.AnchorLine;
    s.CurLine = placed.CurLine;
    s.FirstFromX = placed.FirstFromX;
    s.FirstToX = placed.FirstToX;
    s.LastFromX = placed.LastFromX;
    s.LastToX = placed.LastToX;
}
