#include "phonetics/SoundFind.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "phonetics/SoundBas.h"
#include "platform/Gdi.h"

#include <QImage>

namespace {

using namespace platform;

// The pixels a highlighted unit covered, so that drawing it normal again puts
// back exactly what was there (marks and selection included): antialiased
// text drawn over itself in another colour would leave a coloured fringe.
struct KeptPixels {
    int unit = 0;
    int pane = 0;
    qint32 top = -1;
    QRect box;
    QImage pixels;
};

KeptPixels& Kept() {
    static KeptPixels kept;
    return kept;
}

bool InPane(int position) { return position >= 1 && position <= WindowBas().WinCount; }

bool Voiced(const WindowRec& r, int unit) {
    return unit >= 1 && unit <= r.SoundUnitCount && r.SoundUnits[size_t(unit)].StartPos > 0;
}

// The first voiced unit from `from` on; 0 when none.
int FirstVoicedFrom(const WindowRec& r, int from) {
    for (int k = std::max(from, 1); k <= r.SoundUnitCount; ++k)
        if (Voiced(r, k)) return k;
    return 0;
}

// The first word from line `line` on whose FirstSoundUnit is above 0.
int FirstUnitFromLine(const WindowRec& r, qint32 line) {
    for (qint32 l = std::max<qint32>(line, 1); l <= r.LineCount && l < qint32(r.Lines.size()); ++l) {
        const LineEntry& e = r.Lines[size_t(l)];
        for (qint32 w = e.FirstWord; w <= e.LastWord && w < qint32(r.Words.size()); ++w)
            if (w >= 1 && r.Words[size_t(w)].FirstSoundUnit > 0) return r.Words[size_t(w)].FirstSoundUnit;
    }
    return 0;
}

// From cell `cell` on, the first cell that made a unit (as far as CellCount).
qint32 AdvanceCell(const WindowRec& r, qint32 cell) {
    while (cell >= 1 && cell < r.CellCount && r.Cells[size_t(cell)].FirstSoundUnit == 0) ++cell;
    return cell;
}

int VoicedFromCell(const WindowRec& r, qint32 cell) {
    if (cell < 1 || cell > r.CellCount || cell >= qint32(r.Cells.size())) return 0;
    return FirstVoicedFrom(r, r.Cells[size_t(cell)].FirstSoundUnit);
}

bool OnLine(const PinyinCellRec& c, qint32 line) { return c.CharLine == line || c.PhoneticLine == line; }

qint32 UnitLine(const WindowRec& r, int unit) {
    if (unit < 1 || unit > r.SoundUnitCount) return 0;
    const int s = r.SoundUnits[size_t(unit)].Source;
    if (r.Nature == "BIBLE") {
        for (qint32 l = 1; l <= r.LineCount && l < qint32(r.Lines.size()); ++l)
            if (r.Lines[size_t(l)].FirstWord <= s && s <= r.Lines[size_t(l)].LastWord) return l;
        return 0;
    }
    if (r.Nature == "PINYIN" || r.Nature == "ZHUYIN")
        return (s >= 1 && s < qint32(r.Cells.size())) ? r.Cells[size_t(s)].PhoneticLine : 0;
    return 0;
}

void PutKeptPixelsBack(HDC form) {
    KeptPixels& k = Kept();
    HDC from = DcFromImage(&k.pixels);
    BitBlt(form, k.box.x(), k.box.y(), k.box.width(), k.box.height(), from, 0, 0, SRCCOPY);
    DeleteDC(from);
    k = KeptPixels();
}

// Brings the unit's line (and the row below for two rows) into view; true
// when the pane was drawn anew.
void ScrollToUnit(int pane, WindowRec& r, qint32 line, int rows) {
    const bool visible = r.FirstDrawnLine <= line && line <= r.LastDrawnLine &&
                         (rows < 2 || line + 1 <= r.LastDrawnLine);
    if (r.HasScroll == -1 && !visible) {
        const qint32 oldTop = r.Scroll.Value;
        qint32 top = line;
        if (line + r.LinesPerPage - 1 > r.LineCount) top = LastPageTopLine(r);
        r.Scroll.Value = std::max<qint32>(top, 1);
        r.CurVerseLine = line;
        DrawWindowText(pane, false);
        if (r.Scroll.Value != oldTop && r.LockFlag == -1 && WindowBas().WinCount > 1) {
            r.Verse = GetTopVerse(pane);
            r.Code = QString("%1:%2:%3").arg(r.Volume).arg(r.Chapter).arg(r.Verse);
            SyncLinkedWindows(pane, true, -1);
        }
        return;
    }
    if (r.CurVerseLine != line) {
        r.CurVerseLine = line;
        DrawWindowText(pane, false);
    }
}

}  // namespace

int FindVoicedUnitBible(qint32 line, qint32 word) {
    const int pane = SoundBas().SoundPane;
    if (!InPane(pane)) return 0;
    const WindowRec& r = PaneAt(pane);
    if (word != 0 && r.ParaghFlag != 0) {
        int u = (word >= 1 && word < qint32(r.Words.size())) ? r.Words[size_t(word)].FirstSoundUnit : 0;
        while (u == 0 && word < r.WordCount && word + 1 < qint32(r.Words.size()))
            u = r.Words[size_t(++word)].FirstSoundUnit;
        return FirstVoicedFrom(r, u);
    }
    int u = FirstUnitFromLine(r, line);
    if (u == 0) {
        if (line == 1) return 0;
        u = FirstUnitFromLine(r, 1);
        if (u == 0) return 0;
    }
    if (const int found = FirstVoicedFrom(r, u)) return found;
    return u <= 1 ? 0 : FirstVoicedFrom(r, 1);
}

int FindVoicedUnitPinyin(qint32 line, qint32 word) {
    const int pane = SoundBas().SoundPane;
    if (!InPane(pane)) return 0;
    const WindowRec& r = PaneAt(pane);
    const qint32 cells = std::min<qint32>(r.CellCount, qint32(r.Cells.size()) - 1);
    if (r.ParaghFlag == 0) {
        qint32 cell = 0;
        for (qint32 row = 1; row <= r.RowCount && row < qint32(r.Rows.size()) && cell == 0; ++row) {
            const VerseEntry& v = r.Rows[size_t(row)];
            if (v.FirstLine > line || line > v.LastLine) continue;
            for (qint32 c = v.FirstCell; c <= v.LastCell && c <= cells; ++c)
                if (c >= 1 && OnLine(r.Cells[size_t(c)], line)) { cell = c; break; }
            if (cell == 0) return 0;
        }
        if (cell == 0) return 0;
        cell = AdvanceCell(r, cell);
        if (const int found = VoicedFromCell(r, cell)) return found;
        return cell > 1 ? VoicedFromCell(r, AdvanceCell(r, 1)) : 0;
    }
    qint32 cell = 0;
    if (word != 0) {
        cell = (word >= 1 && word < qint32(r.Words.size())) ? r.Words[size_t(word)].CellIndex : 0;
    } else {
        for (qint32 c = 1; c <= cells && cell == 0; ++c)
            if (OnLine(r.Cells[size_t(c)], line)) cell = c;
    }
    return VoicedFromCell(r, AdvanceCell(r, cell));
}

int FindVoicedUnit(qint32 line, qint32 word) {
    const WindowRec& r = PaneAt(SoundBas().SoundPane);
    if (r.Nature == "BIBLE") return FindVoicedUnitBible(line, word);
    if (r.Nature == "PINYIN" || r.Nature == "ZHUYIN") return FindVoicedUnitPinyin(line, word);
    return -1;
}

qint32 GetSoundUnitLine(int position, int unit) {
    if (!InPane(position)) return 0;
    return UnitLine(PaneAt(position), unit);
}

namespace {

// Paints the unit of the pane in the highlight colour straight onto the
// window, over the pane's image, keeping the pixels it covers first; false
// when no row of it lies inside the text area.
bool PaintLitUnit(int pane, const WindowRec& r, int unit, HDC form) {
    const SoundUnit& u = r.SoundUnits[size_t(unit)];
    const qint32 line = UnitLine(r, unit);
    const ShortRect& t = r.TextRect;
    // Where DrawWindowText put the line.
    const int y = (line - r.FirstDrawnLine) * (r.LineSpacing + r.LineHeight) + t.Y;
    struct Row { QString text; qint32 x, width; int y; HFONT font; };
    std::vector<Row> drawn;
    if (!u.Upper.isEmpty())
        // An English pane's words are its normal text, drawn in its normal face.
        drawn.push_back({u.Upper, t.X + u.UpperX, u.UpperWidth, y,
                         r.Nature == "PINYIN" ? r.FontPinyin : r.Nature == "ZHUYIN" ? r.FontZhuyin : r.FontNormal});
    if (!u.Hanzi.isEmpty())
        drawn.push_back({u.Hanzi, t.X + u.HanziX, u.HanziWidth,
                         u.Upper.isEmpty() ? y : y + r.LineSpacing + r.LineHeight, r.FontNormal});
    QRect box;
    for (const Row& row : drawn) {
        if (row.x + row.width > t.X + t.W + r.LeftMargin || row.y + r.LineHeight > t.Y + t.H) continue;
        box |= QRect(row.x, row.y, std::max(row.width, 1), r.LineHeight + r.LineSpacing);
    }
    if (box.isEmpty()) return false;
    if (const QImage* surface = DcSurface(form)) {
        Kept() = {unit, pane, r.FirstDrawnLine, box, surface->copy(box)};
    }
    SetBkMode(form, TRANSPARENT);
    SetTextColor(form, RGB(255, 142, 80));  // the highlight colour
    for (const Row& row : drawn) {
        if (row.x + row.width > t.X + t.W + r.LeftMargin || row.y + r.LineHeight > t.Y + t.H) continue;
        const HGDIOBJ before = SelectObject(form, row.font);
        TextOutA(form, row.x, row.y, row.text);
        SelectObject(form, before);
    }
    return true;
}

// The unit's rows among the pane's drawn lines.
bool UnitDrawn(const WindowRec& r, int unit) {
    const SoundUnit& u = r.SoundUnits[size_t(unit)];
    const qint32 line = UnitLine(r, unit);
    const qint32 last = line + int(!u.Upper.isEmpty() && !u.Hanzi.isEmpty());
    return line >= 1 && r.FirstDrawnLine <= line && last <= r.LastDrawnLine;
}

}  // namespace

void HighlightSoundUnit(int unit, bool on) {
    const int pane = SoundBas().SoundPane;
    if (!InPane(pane)) return;
    WindowRec& r = PaneAt(pane);
    if (r.SoundUnitCount == 0 || unit < 0 || unit > r.SoundUnitCount) return;
    const SoundUnit u = r.SoundUnits[size_t(unit)];
    const int rows = int(!u.Upper.isEmpty()) + int(!u.Hanzi.isEmpty());
    if (rows == 0) return;
    KeptPixels& kept = Kept();
    // A unit lit anew takes the place of any kept before: the pane's drawing
    // below (a scroll to the unit) has nothing to light again.
    if (on) kept = KeptPixels();
    ScrollToUnit(pane, r, UnitLine(r, unit), rows);

    const HDC form = MainFrm::FormDc();
    if (!form) return;
    if (!on) {
        // The pane drawn anew since the unit was lit shows it normal already.
        if (kept.unit == unit && kept.pane == pane && kept.top == r.FirstDrawnLine) PutKeptPixelsBack(form);
        else kept = KeptPixels();
        MainFrm::RefreshForm();
        return;
    }
    if (PaintLitUnit(pane, r, unit, form)) MainFrm::RefreshForm();
}

void LightAgainAfterPaneDrawn(int position) {
    KeptPixels& kept = Kept();
    if (kept.unit == 0 || kept.pane != position) return;
    const SoundBasState& s = SoundBas();
    const WindowRec& r = PaneAt(position);
    const HDC form = MainFrm::FormDc();
    // The pane's new image shows the unit normal: its pixels are kept afresh
    // and it is lit over them, while it is the reading's lit unit and drawn.
    if (!form || s.SoundPane != position || s.CurSoundUnit != kept.unit || kept.unit > r.SoundUnitCount ||
        !UnitDrawn(r, kept.unit) || !PaintLitUnit(position, r, kept.unit, form))
        kept = KeptPixels();
}

void ForgetLitUnitOf(int position) {
    if (Kept().pane == position) Kept() = KeptPixels();
}

void ResetSoundFindForTests() { Kept() = KeptPixels(); }
