// A pane's place in its text: the position text, the verse at the top, the
// line of a verse and the row of a line.
#include "panes/WindowBas.h"

#include "panes/PaneKinds.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"

namespace {

bool ShowsBibleText(const WindowRec& r) { return PaneKindOf(r.Nature).VerseText; }

int ClampToInteger(int value) { return std::clamp(value, -32768, 32767); }

}  // namespace

void ReadPositionText(const QString& code, int& volume, int& chapter, int& verse) {
    const QString text = code.section(',', 0, 0);
    const int colon = text.indexOf(':');
    if (colon < 0) {
        // No book before a ":": the nearest reading is the first verse of the Bible.
        volume = chapter = verse = 1;
        return;
    }
    volume = ClampToInteger(LeadingNumber(text.left(colon)));
    const QString rest = text.mid(colon + 1);
    const int second = rest.indexOf(':');
    if (second >= 0) {
        chapter = ClampToInteger(LeadingNumber(rest.left(second)));
        verse = ClampToInteger(LeadingNumber(rest.mid(second + 1).section('-', 0, 0)));
    } else {
        chapter = ClampToInteger(LeadingNumber(rest));
        verse = 1;
    }
    if (volume < 1 || volume > 66) volume = chapter = verse = 1;
}

void BringPositionIntoRange(WindowRec& r) {
    if (r.Volume < 1 || r.Volume > 66) return;
    const int chapters = BibleBas().VolChapterSum[size_t(r.Volume)];
    int chapter = std::max(r.Chapter, 1);
    if (chapters > 0) chapter = std::min(chapter, chapters);
    int verse = std::max(r.Verse, 1);
    if (const std::optional<int> verses = FindVerseSum(r.Version, r.Volume, chapter); verses && *verses > 0)
        verse = std::min(verse, *verses);
    if (chapter == r.Chapter && verse == r.Verse) return;
    r.Chapter = chapter;
    r.Verse = verse;
    r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
}

int GetTopVerse(int position) {
    const WindowRec& r = PaneAt(position);
    if (!ShowsBibleText(r)) return 1;
    // A pane that shows no rows (its chapter or its database is missing) stays
    // at the verse it was asked for, so its position text is not lost.
    if (r.RowCount == 0) return r.Verse > 0 ? r.Verse : 1;
    return r.ParaghFlag ? GetTopVerseParagh(position) : GetTopVerseOfVerses(position);
}

int GetLineOfVerse(int position, int verse) {
    const WindowRec& r = PaneAt(position);
    if (!ShowsBibleText(r) || verse == 1) return 1;
    const qint32 line = r.ParaghFlag ? GetLineOfVerseParagh(position, verse) : GetVerseRowFirstLine(position, verse);
    const PaneKind& kind = PaneKindOf(r.Nature);
    return kind.PageTopLine && line >= 1 ? kind.PageTopLine(r, line) : line;
}

int GetVerseEntryOfLine(int position, int line) {
    const WindowRec& r = PaneAt(position);
    for (qint32 row = 1; row <= r.RowCount && row < qint32(r.Rows.size()); ++row) {
        if (r.Rows[row].FirstLine <= line && line <= r.Rows[row].LastLine) return row;
    }
    return 0;
}

qint32 PageBottomLine(const WindowRec& r, qint32 top) {
    const qint32 bottom = std::min<qint32>(top + r.LinesPerPage - 1, r.LineCount);
    const PaneKind& kind = PaneKindOf(r.Nature);
    // The line below the page belongs to a group that begins on the page's last line.
    if (kind.PageTopLine && bottom > top && bottom < r.LineCount && kind.PageTopLine(r, bottom + 1) == bottom)
        return bottom - 1;
    return bottom;
}

qint32 LastPageTopLine(const WindowRec& r) {
    qint32 top = std::max<qint32>(1, r.LineCount - r.LinesPerPage + 1);
    const PaneKind& kind = PaneKindOf(r.Nature);
    // Inside a group: the page begins after it, one line short of a full page.
    if (kind.PageTopLine && top > 1 && top < r.LineCount && kind.PageTopLine(r, top) != top) ++top;
    return top;
}

void UpdatePositionText(int position) {
    WindowRec& r = PaneAt(position);
    if (!r.Inited || r.WinClosed || !ShowsBibleText(r)) return;
    r.Verse = GetTopVerse(position);
    r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
}
