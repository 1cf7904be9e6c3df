// Laying a colour over the selection: every mark the selection touches is
// merged (same colour), cut back to its parts outside the selection (another
// colour) or dropped (wholly inside); white adds no mark and so erases.
#include "annotations/ColorBas.h"

#include "annotations/ColorBasParts.h"
#include "panes/TextSelection.h"
#include "panes/WindowDraw.h"
#include "startup/StepLog.h"
#include "startup/StoreFailure.h"

#include <algorithm>

namespace {

// A span over display lines: first line with its extents, last line with its
// extents (the last ones unused when both lines are equal).
struct LineSpan {
    qint32 FirstLine = 0, LastLine = 0;
    qint32 FirstFromX = 0, FirstToX = 0;
    qint32 LastFromX = 0, LastToX = 0;
};

LineSpan SpanOfSelection(const TextSelection& s) {
    return {s.AnchorLine, s.CurLine, s.FirstFromX, s.FirstToX, s.LastFromX, s.LastToX};
}

LineSpan SpanOfMark(const MarkColorRec& m) {
    return {m.StartLine, m.EndLine, m.FirstFromX, m.FirstToX, m.LastFromX, m.LastToX};
}

void PutSpan(TextSelection& s, const LineSpan& span) {
    s.AnchorLine = span.FirstLine;
    s.CurLine = span.LastLine;
    s.FirstFromX = span.FirstFromX;
    s.FirstToX = span.FirstToX;
    s.LastFromX = span.LastFromX;
    s.LastToX = span.LastToX;
}

bool SameSpan(const LineSpan& a, const LineSpan& b) {
    return a.FirstLine == b.FirstLine && a.LastLine == b.LastLine && a.FirstFromX == b.FirstFromX &&
           a.FirstToX == b.FirstToX && a.LastFromX == b.LastFromX && a.LastToX == b.LastToX;
}

bool OneLine(const LineSpan& s) { return s.FirstLine == s.LastLine; }

enum Overlap { kDisjoint = 0, kOverlapping = 1, kInside = 2 };

// Equal x values touch, and touching counts as overlap.
int GetMarkOverlap(const LineSpan& s, const LineSpan& m) {
    if (m.LastLine < s.FirstLine || m.FirstLine > s.LastLine) return kDisjoint;
    if (OneLine(m)) {
        const qint32 line = m.FirstLine;
        qint32 p = 0, q = 0;
        if (line == s.FirstLine) p = s.FirstFromX, q = s.FirstToX;
        else if (line == s.LastLine) p = s.LastFromX, q = s.LastToX;
        else return kInside;
        if (m.FirstToX < p || m.FirstFromX > q) return kDisjoint;
        if (m.FirstFromX < p || m.FirstToX > q) return kOverlapping;
        return kInside;
    }
    if (OneLine(s)) {
        const qint32 line = s.FirstLine;
        if (line == m.FirstLine && s.FirstToX < m.FirstFromX) return kDisjoint;
        if (line == m.LastLine && m.LastToX < s.FirstFromX) return kDisjoint;
        return kOverlapping;
    }
    const bool startsInside = m.FirstLine > s.FirstLine || (m.FirstLine == s.FirstLine && m.FirstFromX >= s.FirstFromX);
    const bool endsInside = m.LastLine < s.LastLine || (m.LastLine == s.LastLine && m.LastToX <= s.LastToX);
    if (startsInside && endsInside) return kInside;
    if (m.LastLine == s.FirstLine && m.LastToX < s.FirstFromX) return kDisjoint;
    if (m.FirstLine == s.LastLine && m.FirstFromX > s.LastToX) return kDisjoint;
    return kOverlapping;
}

// Widens span [from, to] on one line by a one-line mark [a, b] that overlaps it.
void WidenOnLine(qint32& from, qint32& to, qint32 a, qint32 b) {
    if (from <= a && a <= to) to = b;
    else if (from <= b && b <= to) from = a;
    else from = a, to = b;
}

// The selection becomes the union of itself and an overlapping mark.
void MergeMarkColor(LineSpan& s, const LineSpan& m) {
    if (OneLine(m)) {
        if (m.FirstLine == s.FirstLine) WidenOnLine(s.FirstFromX, s.FirstToX, m.FirstFromX, m.FirstToX);
        else if (!OneLine(s) && m.FirstLine == s.LastLine) WidenOnLine(s.LastFromX, s.LastToX, m.FirstFromX, m.FirstToX);
        return;
    }
    if (OneLine(s)) {
        const qint32 line = s.FirstLine;
        if (line == m.FirstLine) {
            s.FirstFromX = std::min(s.FirstFromX, m.FirstFromX);
            s.FirstToX = m.FirstToX;
            s.LastLine = m.LastLine;
            s.LastFromX = m.LastFromX;
            s.LastToX = m.LastToX;
        } else if (line == m.LastLine) {
            const qint32 end = std::max(s.FirstToX, m.LastToX);
            s.FirstLine = m.FirstLine;
            s.FirstFromX = m.FirstFromX;
            s.FirstToX = m.FirstToX;
            s.LastFromX = m.LastFromX;
            s.LastToX = end;
        } else {
            s = m;
        }
        return;
    }
    if (m.FirstLine < s.FirstLine) {
        s.FirstLine = m.FirstLine;
        s.FirstFromX = m.FirstFromX;
        s.FirstToX = m.FirstToX;
    } else if (m.FirstLine == s.FirstLine) {
        s.FirstFromX = std::min(s.FirstFromX, m.FirstFromX);
    }
    if (m.LastLine > s.LastLine) {
        s.LastLine = m.LastLine;
        s.LastFromX = m.LastFromX;
        s.LastToX = m.LastToX;
    } else if (m.LastLine == s.LastLine) {
        s.LastToX = std::max(s.LastToX, m.LastToX);
    }
}

LineSpan OneLinePart(qint32 line, qint32 from, qint32 to) { return {line, line, from, to, 0, 0}; }

LineSpan LinesPart(qint32 first, qint32 firstFrom, qint32 firstTo, qint32 last, qint32 lastFrom, qint32 lastTo) {
    return {first, last, firstFrom, firstTo, lastFrom, lastTo};
}

// The parts of an overlapping mark that lie outside the selection, in order.
std::vector<LineSpan> SplitMarkColor(const WindowRec& r, const LineSpan& s, const LineSpan& m) {
    std::vector<LineSpan> parts;
    if (OneLine(m)) {
        const qint32 line = m.FirstLine;
        const bool first = line == s.FirstLine;
        const qint32 p = first ? s.FirstFromX : s.LastFromX;
        const qint32 q = first ? s.FirstToX : s.LastToX;
        if (p <= m.FirstFromX && m.FirstFromX <= q) {
            parts.push_back(OneLinePart(line, q, m.FirstToX));
        } else if (p <= m.FirstToX && m.FirstToX <= q) {
            parts.push_back(OneLinePart(line, m.FirstFromX, p));
        } else {
            parts.push_back(OneLinePart(line, m.FirstFromX, p));
            parts.push_back(OneLinePart(line, q, m.FirstToX));
        }
        return parts;
    }
    if (OneLine(s)) {
        const qint32 line = s.FirstLine;
        if (line == m.FirstLine) {
            if (m.FirstFromX < s.FirstFromX) parts.push_back(OneLinePart(line, m.FirstFromX, s.FirstFromX));
            parts.push_back(LinesPart(line, s.FirstToX, m.FirstToX, m.LastLine, m.LastFromX, m.LastToX));
        } else if (line == m.LastLine) {
            if (m.LastToX > s.FirstToX) parts.push_back(OneLinePart(line, s.FirstToX, m.LastToX));
            parts.push_back(LinesPart(m.FirstLine, m.FirstFromX, m.FirstToX, line, m.LastFromX, s.FirstFromX));
        } else {
            parts.push_back(LinesPart(m.FirstLine, m.FirstFromX, m.FirstToX, line, 0, s.FirstFromX));
            parts.push_back(
                LinesPart(line, s.FirstToX, colorbas::LineRightEnd(r, line), m.LastLine, m.LastFromX, m.LastToX));
        }
        return parts;
    }
    auto before = [&] {
        if (m.FirstLine == s.FirstLine) return OneLinePart(s.FirstLine, m.FirstFromX, s.FirstFromX);
        return LinesPart(m.FirstLine, m.FirstFromX, m.FirstToX, s.FirstLine, 0, s.FirstFromX);
    };
    auto after = [&] {
        if (m.LastLine == s.LastLine) return OneLinePart(s.LastLine, s.LastToX, m.LastToX);
        return LinesPart(s.LastLine, s.LastToX, colorbas::LineRightEnd(r, s.LastLine), m.LastLine, m.LastFromX,
                         m.LastToX);
    };
    const bool selectionFirst = s.FirstLine < m.FirstLine || (s.FirstLine == m.FirstLine && s.FirstFromX <= m.FirstFromX);
    const bool markEndsInside = m.LastLine < s.LastLine || (m.LastLine == s.LastLine && m.LastToX <= s.LastToX);
    if (selectionFirst) {
        parts.push_back(after());
    } else if (markEndsInside) {
        parts.push_back(before());
    } else {
        parts.push_back(before());
        parts.push_back(after());
    }
    return parts;
}

void AppendNewMark(const LineSpan& span, const QString& range, platform::COLORREF color) {
    ColorBasState& c = ColorBas();
    MarkColorRec mark;
    mark.StartLine = span.FirstLine;
    mark.EndLine = span.LastLine;
    mark.FirstFromX = span.FirstFromX;
    mark.FirstToX = span.FirstToX;
    mark.LastFromX = span.LastFromX;
    mark.LastToX = span.LastToX;
    mark.MarkArea = range;
    mark.Color = color;
    c.NewMarks.push_back(mark);
    ++c.NewMarkCount;
}

// Appends each part of a cut mark that still holds characters (a part may
// be a pixel wide and hold none: a selection over exactly a mark's
// characters can stop a pixel short of the mark's own extents).
void KeepParts(int position, const std::vector<LineSpan>& parts, platform::COLORREF color) {
    for (const LineSpan& part : parts) {
        TextSelection piece;
        piece.Win = position;
        PutSpan(piece, part);
        const QString range = SelectionToRange(piece);
        if (colorbas::CoversCharacters(range)) AppendNewMark(part, range, color);
    }
}

bool HasSelection(const WindowBasState& set) {
    return set.CurSelection.Win >= set.FirstWin && set.CurSelection.Win <= set.WinCount;
}

// Whether two panes hold the marks of one chapter of one version and kind:
// the rows one store replaces, whatever layout each pane shows.
bool SameMarkedChapter(const WindowRec& a, const WindowRec& b) {
    return a.Nature == b.Nature && a.Volume == b.Volume && MarkChapterKey(a) == MarkChapterKey(b) &&
           colorbas::PaneVersionId(a) == colorbas::PaneVersionId(b);
}

// The store rewrote every row of the chapter; every other shown pane on it
// holds the rows from before. Each reads them again in its own layout, so
// that its next store keeps this pane's marks, and shows them at once.
void RereadMarksOfOtherPanes(int position) {
    const WindowBasState& set = WindowBas();
    const WindowRec& marked = PaneAt(position);
    for (int k = set.FirstWin; k <= set.WinCount; ++k) {
        if (k == position) continue;
        const WindowRec& other = PaneAt(k);
        if (other.Nature == "SEARCH" || other.Nature == "OUTLINE" || !SameMarkedChapter(marked, other)) continue;
        ReadWindowMarkColor(k);
        DrawWindowText(k, true);
    }
}

}  // namespace

void ApplyMarkColor() {
    LogStep("ApplyMarkColor");
    WindowBasState& set = WindowBas();
    if (!HasSelection(set)) return;
    TextSelection& sel = set.CurSelection;
    const int position = sel.Win;
    sel.RangeText = SelectionToRange(sel);
    if (sel.RangeText.isEmpty()) return;
    if (sel.AnchorLine > sel.CurLine) std::swap(sel.AnchorLine, sel.CurLine);

    const LineSpan before = SpanOfSelection(sel);
    LineSpan s = before;
    ColorBasState& c = ColorBas();
    c.NewMarks.assign(1, MarkColorRec());
    c.NewMarkCount = 0;
    WindowRec& r = PaneAt(position);
    // Put back when the store fails: the pane shows only what is stored.
    std::vector<MarkColorRec> storedMarks = r.ColorMarks;
    const int storedCount = r.ColorMarkCount;
    const int count = std::min<int>(r.ColorMarkCount, int(r.ColorMarks.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const MarkColorRec mark = r.ColorMarks[i];
        const LineSpan m = SpanOfMark(mark);
        // A mark that could not be placed (line 0) is never touched: it keeps its range.
        const int overlap = m.FirstLine < 1 ? kDisjoint : GetMarkOverlap(s, m);
        if (overlap == kDisjoint) {
            c.NewMarks.push_back(mark);
            ++c.NewMarkCount;
        } else if (overlap == kOverlapping) {
            if (mark.Color == sel.Color) MergeMarkColor(s, m);
            else KeepParts(position, SplitMarkColor(r, s, m), mark.Color);
        }
    }
    PutSpan(sel, s);
    if (sel.Color != c.MarkColors[1]) {
        if (!SameSpan(s, before)) sel.RangeText = SelectionToRange(sel);
        if (!sel.RangeText.isEmpty()) AppendNewMark(s, sel.RangeText, sel.Color);
    }
    r.ColorMarks = std::move(c.NewMarks);
    r.ColorMarkCount = c.NewMarkCount;
    c.NewMarks.assign(1, MarkColorRec());
    c.NewMarkCount = 0;

    if (!SaveWindowMarkColor(position)) {
        r.ColorMarks = std::move(storedMarks);
        r.ColorMarkCount = storedCount;
        ReportStoreFailure(StoreFault::MarkColor);
        return;
    }
    RereadMarksOfOtherPanes(position);
    if (r.ColorMarkCount > 0) {
        LocateWindowMarkColor(position);
        DrawWindowText(position, true);
    }
}
