/*
 * Turns places on the page into row-and-character positions and back, moves a pane's top line, and
 * carries that move to the linked panes. A drag enters at DragScrollValue, which stores the new
 * top line, refreshes the position text and calls SyncLinkedWindows; that calls the FollowLinked
 * function of each linked pane's kind. Rows, lines and words count from 1, so 0 means none was
 * found. Scroll.Value is the top line now wanted, while GetTopTextPos and FindLinkedComment work
 * from the drawn lines.
 */
#include "panes/WindowScroll.h"

#include "panes/WindowBas.h"
#include "panes/PaneKinds.h"
#include "panes/WindowDraw.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsVerseKind(const QString& nature) { return PaneKindOf(nature).VerseText; }

// The characters of the words from..to (inclusive) joined.
QString JoinWords(const WindowRec& r, qint32 from, qint32 to) {
    QString text;
    // Both ends are held within the pane's words, and an end before the start gives an empty text.
    // GetHotSpotPos passes word - 1 and so gets nothing for the first word.
    for (qint32 w = std::max<qint32>(1, from); w <= to && w <= r.WordCount; ++w) text += r.Words[w].Text;
    return text;
}

// The row whose lines hold the display line; 0 when none.
qint32 RowOfLine(const WindowRec& r, qint32 line) {
    for (qint32 row = 1; row <= r.RowCount; ++row) {
        if (r.Rows[row].FirstLine <= line && line <= r.Rows[row].LastLine) return row;
    }
    return 0;
}

// Characters of the row that come before display line `line` (the words of
// the row's earlier lines).
QString RowTextBeforeLine(const WindowRec& r, qint32 row, qint32 line) {
    if (row < 1 || line <= r.Rows[row].FirstLine) return {};
    const qint32 first = r.Lines[r.Rows[row].FirstLine].FirstWord;
    const qint32 last = r.Lines[line - 1].LastWord;
    return JoinWords(r, first, last);
}

// Reads "row:offset-length"; false when a separator is missing.
bool SplitTextPos(const QString& pos, qint32& row, qint32& offset, qint32& length) {
    const qsizetype colon = pos.indexOf(':');
    if (colon < 0) return false;
    const qsizetype dash = pos.indexOf('-', colon + 1);
    if (dash < 0) return false;
    row = LeadingNumber(pos.left(colon));
    offset = LeadingNumber(pos.mid(colon + 1, dash - colon - 1));
    length = LeadingNumber(pos.mid(dash + 1));
    return true;
}

// The top line that shows `line` at the top without running past the last line.
qint32 ClampedTopLine(const WindowRec& r, qint32 line) {
    qint32 top = line;
    if (top + r.LinesPerPage - 1 > r.LineCount) top = LastPageTopLine(r);
    return std::max<qint32>(1, top);
}

// After a drag the verse pointer stays on the page: on the first verse line of
// the page going down, on the last going up.
void KeepVersePointerOnPage(WindowRec& r, bool down) {
    const qint32 p1 = r.Scroll.Value;
    const qint32 p2 = std::min<qint32>(p1 + r.LinesPerPage - 1, r.LineCount);
    if (r.CurVerseLine >= p1 && r.CurVerseLine <= p2) return;
    // The page edge is the fallback for a page where no word carries a VERSE tag; the scan below
    // replaces it with the first hit in its direction.
    r.CurVerseLine = down ? p1 : p2;
    const qint32 step = down ? 1 : -1;
    for (qint32 line = down ? p1 : p2; down ? line <= p2 : line >= p1; line += step) {
        if (line < 1 || line > r.LineCount) continue;
        const LineEntry& l = r.Lines[line];
        for (qint32 w = l.FirstWord; w <= l.LastWord; ++w) {
            if (w >= 1 && w <= r.WordCount && r.Words[w].Tags.contains("VERSE")) {
                r.CurVerseLine = line;
                return;
            }
        }
    }
}

void FollowBiblePane(int k, WindowRec& target, const WindowRec& moved, bool redrawNow) {
    target.Code = moved.Code;
    if (!redrawNow) {
        target.NeedReload = -1;
        return;
    }
    // Only Code was replaced above, so Volume and Chapter still tell which chapter the target
    // holds. Within that chapter a scroll is enough and nothing is loaded.
    if (target.Volume == moved.Volume && target.Chapter == moved.Chapter) {
        if (target.HasScroll) {
            target.Verse = LeadingNumber(GetLastColonPart(target.Code));
            const qint32 line = GetLineOfVerse(k, target.Verse);
            target.Scroll.Value = std::min(ClampedTopLine(target, line), target.Scroll.Max);
        }
    } else {
        LoadWindowContent(k);
    }
    DrawWindowText(k, false);
}

void FollowCommentRow(int s, int k, WindowRec& target, const WindowRec& moved, bool redrawNow) {
    if (target.Version != moved.Version) return;
    int book = 0, chapter = 0, verse = 0;
    ReadPositionText(moved.Code, book, chapter, verse);
    if (!redrawNow) {
        target.Volume = book;
        target.Chapter = chapter;
        target.Code = moved.Code;
        target.NeedReload = -1;
        return;
    }
    // This comparison must come before the two assignments, or a change of chapter would go
    // unnoticed and the old entries would stay.
    const bool changed = target.Volume != moved.Volume || target.Chapter != moved.Chapter;
    target.Volume = moved.Volume;
    target.Chapter = moved.Chapter;
    if (changed) LoadWindowContent(k);
    // FindLinkedComment searches the rows just loaded and also scrolls the target to the entry, so
    // it belongs between loading and drawing. HotComment is set for this one drawing and cleared
    // after it.
    target.HotComment = FindLinkedComment(s, k);
    DrawWindowText(k, false);
    target.HotComment = 0;
}

}  // namespace

QString GetHotSpotPos(int position, qint32 line, qint32 word) {
    const WindowRec& r = PaneAt(position);
    if (r.RowCount == 0 || line < 1 || line > r.LineCount) return {};
    const qint32 row = RowOfLine(r, line);
    // The offset counts the row's earlier lines plus the words before this one on its own line. A
    // two-character word after 12 characters of row 3 gives "3:12-2".
    const QString before = RowTextBeforeLine(r, row, line) + JoinWords(r, r.Lines[line].FirstWord, word - 1);
    const QString text = word >= 1 && word <= r.WordCount ? r.Words[word].Text : QString();
    return QString("%1:%2-%3").arg(row).arg(CharCount(before)).arg(CharCount(text));
}

QString GetTopTextPos(int position) {
    const WindowRec& r = PaneAt(position);
    const qint32 line = r.FirstDrawnLine;
    if (r.RowCount == 0 || line < 1 || line > r.LineCount) return {};
    const qint32 row = RowOfLine(r, line);
    if (row == 0) return {};
    return QString("%1:%2-1").arg(row).arg(CharCount(RowTextBeforeLine(r, row, line)));
}

void GotoTextPos(int position, const QString& textPos) {
    WindowRec& r = PaneAt(position);
    if (!r.HasScroll) return;
    qint32 row = 0, offset = 0, length = 0;
    if (!SplitTextPos(textPos, row, offset, length) || row < 1 || row > r.RowCount) return;
    const VerseEntry& v = r.Rows[row];
    // Start: the line and word that hold the span's first character.
    qint32 startLine = 0, startWord = 0, rest = offset;
    for (qint32 line = v.FirstLine; line <= v.LastLine && !startLine; ++line) {
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
            const int chars = CharCount(r.Words[w].Text);
            // Offsets count from 0, hence the strict comparison. With words of 4, 3 and 5
            // characters, offset 5 and length 6, rest falls from 5 to 1 and stops in the second
            // word; adding the length makes it 7, now counted from that word's start.
            if (rest < chars) {
                startLine = line;
                startWord = w;
                rest += length;
                break;
            }
            rest -= chars;
        }
    }
    if (!startLine) return;  // the offset lies beyond the row: stay
    // End: the line where the span's last character lies (the row's last line
    // when the span runs past it).
    qint32 endLine = v.LastLine;
    bool found = false;
    for (qint32 line = startLine; line <= v.LastLine && !found; ++line) {
        const qint32 first = line == startLine ? startWord : r.Lines[line].FirstWord;
        for (qint32 w = first; w <= r.Lines[line].LastWord; ++w) {
            const int chars = CharCount(r.Words[w].Text);
            // Here rest is the number of characters still to cover, so a word that covers them
            // exactly ends the span. In the same example 7 exceeds 3 and drops to 4, which the
            // third word's 5 characters cover.
            if (chars >= rest) {
                endLine = line;
                found = true;
                break;
            }
            rest -= chars;
        }
    }
    const qint32 top = r.Scroll.Value;
    // The page is worked out again from the scroll value, which may have changed since the last
    // drawing. Nothing is redrawn here.
    r.FirstDrawnLine = top;
    r.LastDrawnLine = PageBottomLine(r, top);
    if (endLine > r.LastDrawnLine || startLine < top) r.Scroll.Value = std::min(startLine, r.Scroll.Max);
}

void DragScrollValue(int position, qint32 startTopLine, float mouseY, int startY) {
    WindowRec& r = PaneAt(position);
    const WindowBasState& set = WindowBas();
    if (r.LineHeight <= 0) return;
    qint32 top = qint32(std::nearbyint((double(mouseY) - startY) / r.LineHeight + startTopLine));
    top = std::min(std::max<qint32>(top, r.Scroll.Min), r.Scroll.Max);
    if (top == r.Scroll.Value) return;

    MainBas().BusyFlag = -1;
    const bool down = top > r.Scroll.Value;
    r.Scroll.Value = top;
    if (r.LockFlag && set.WinCount != set.FirstWin) {
        // The followers take their place from this pane's Code, so verse and position text must be
        // brought up to date before the sync.
        r.Verse = GetTopVerse(position);
        r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
        SyncLinkedWindows(position, true, -1);
    }
    const PaneSetHooks& hooks = PaneSetHooksOf();
    const bool reading = hooks.IsReading(position);
    if (IsVerseKind(r.Nature) && !reading) KeepVersePointerOnPage(r, down);
    DrawWindowText(position, true);
    hooks.ScrolledByDrag(position, reading);
    MainBas().BusyFlag = 0;
}

void FollowVersePane(int moved, int target, bool redrawNow) {
    FollowBiblePane(target, PaneAt(target), PaneAt(moved), redrawNow);
}

void FollowIntroPane(int moved, int target, bool redrawNow) {
    WindowRec& t = PaneAt(target);
    const WindowRec& m = PaneAt(moved);
    if (t.Volume == m.Volume) return;
    t.Volume = m.Volume;
    if (redrawNow) {
        LoadWindowContent(target);
        DrawWindowText(target, false);
    } else {
        t.NeedReload = -1;
    }
}

void FollowCommentPane(int moved, int target, bool redrawNow) {
    FollowCommentRow(moved, target, PaneAt(target), PaneAt(moved), redrawNow);
}

void SyncLinkedWindows(int moved, bool redrawNow, int skip) {
    WindowBasState& set = WindowBas();
    const WindowRec& m = PaneAt(moved);
    if (!PaneKindOf(m.Nature).LeadsLinkedPanes) return;
    const int last = set.WinCount;
    for (int k = set.FirstWin; k <= last; ++k) {
        if (k == moved || k == skip) continue;
        const WindowRec& t = PaneAt(k);
        // Only the followers' LockFlag is tested here; DragScrollValue tests that of the moved
        // pane before it calls. A kind without a FollowLinked function stays put.
        if (!t.LockFlag) continue;
        if (const auto& follow = PaneKindOf(t.Nature).FollowLinked) follow(moved, k, redrawNow);
    }
}

int FindLinkedComment(int moved, int target) {
    const WindowRec& m = PaneAt(moved);
    WindowRec& t = PaneAt(target);
    if (m.RowCount == 0 || t.RowCount == 0) return 0;
    for (qint32 line = std::max<qint32>(1, m.FirstDrawnLine); line <= m.LastDrawnLine && line <= m.LineCount; ++line) {
        for (qint32 w = m.Lines[line].FirstWord; w <= m.Lines[line].LastWord; ++w) {
            const QString& tags = m.Words[w].Tags;
            // The first word whose tags begin with C decides: its key is the text after the dash,
            // compared without regard to case. If no row has that key the result is 0, and later
            // tagged words are not tried.
            if (!tags.startsWith('C')) continue;
            const qsizetype dash = tags.indexOf('-');
            const QString key = (dash < 0 ? QString() : tags.mid(dash + 1)).toLower();
            for (qint32 row = 1; row <= t.RowCount; ++row) {
                if (t.Rows[row].RowId.toLower() != key) continue;
                if (t.HasScroll) t.Scroll.Value = std::min(ClampedTopLine(t, t.Rows[row].FirstLine), t.Scroll.Max);
                return row;
            }
            return 0;
        }
    }
    return 0;
}
