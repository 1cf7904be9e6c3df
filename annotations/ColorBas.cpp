#include "annotations/ColorBas.h"

#include "mainwindow/MainFrm.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"

#include <algorithm>
#include <cmath>

using platform::RGB;

ColorBasState& ColorBas() {
    static ColorBasState state;
    return state;
}

CurMarkState& CurMark() {
    static CurMarkState state;
    return state;
}

void ResetColorBasForTests() {
    ColorBas() = ColorBasState();
    CurMark() = CurMarkState();
}

void InitMarkColor() {
    ColorBasState& s = ColorBas();
    s.MarkColors = {0,
                    RGB(255, 255, 255), RGB(198, 240, 252), RGB(251, 215, 215), RGB(248, 251, 172),
                    RGB(203, 253, 228), RGB(252, 215, 241), RGB(251, 224, 199), RGB(228, 254, 198),
                    RGB(220, 219, 228), RGB(238, 237, 237), RGB(245, 221, 215), RGB(242, 231, 190),
                    RGB(239, 220, 253), RGB(220, 223, 252)};
    s.MarkColorCount = 14;
    const int stored = ReadIntSetting("CurMarkColor", 2);
    s.CurMarkColor = stored <= 1 || stored > s.MarkColorCount ? 2 : stored;
    for (int c = 1; c <= s.MarkColorCount; ++c) s.MarkNavPos[c] = 1;
}

// Stand-in: the colour-mark loader replaces it; until then a pane shows no marks.
void ReadWindowMarkColor(int position) { LogStep(QString("ReadWindowMarkColor %1").arg(position)); }

// Stand-in: the colour marks place their spans with RangeToSelection.
void LocateWindowMarkColor(int position) { LogStep(QString("LocateWindowMarkColor %1").arg(position)); }

// Stand-in: applying a mark colour comes with the colour marks.
void ApplyMarkColor() { LogStep("ApplyMarkColor"); }

namespace {

// One band from x1 to x2 on a display line; nothing when x2 <= x1.
void FillLineBand(const WindowRec& r, int xOrigin, int yOrigin, qint32 line, qint32 x1, qint32 x2,
                  platform::HBRUSH brush) {
    if (x2 <= x1 || line < r.FirstDrawnLine || line > r.LastDrawnLine) return;
    const double y = yOrigin + double(line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing);
    const int top = int(std::nearbyint(y - r.LineSpacing / 2.0));
    const int bottom = int(std::nearbyint(y + r.LineHeight + r.LineSpacing / 2.0));
    platform::FillRect(MemSurface().MemDC, platform::RECT{xOrigin + x1, top, xOrigin + x2, bottom}, brush);
}

// Right end of a line's last word; 0 for an empty line.
qint32 LineRightEnd(const WindowRec& r, qint32 line) {
    if (line < 1 || line > r.LineCount) return 0;
    const LineEntry& l = r.Lines[line];
    if (l.LastWord < l.FirstWord || l.LastWord < 1 || l.LastWord > r.WordCount) return 0;
    const WordEntry& w = r.Words[l.LastWord];
    return w.X + w.Width;
}

}  // namespace

void DrawMarkColorRect(int xOrigin, int yOrigin, int position, const TextSelection& span,
                       platform::COLORREF color) {
    const WindowRec& r = PaneAt(position);
    const qint32 upper = std::min(span.AnchorLine, span.CurLine);
    const qint32 lower = std::max(span.AnchorLine, span.CurLine);
    const platform::HBRUSH brush = platform::CreateSolidBrush(color);
    if (upper == lower) {
        FillLineBand(r, xOrigin, yOrigin, upper, span.FirstFromX, span.FirstToX, brush);
    } else {
        FillLineBand(r, xOrigin, yOrigin, upper, span.FirstFromX, span.FirstToX, brush);
        // Only the drawn lines between need a band; the rest are off the page.
        const qint32 from = std::max(upper + 1, r.FirstDrawnLine);
        const qint32 to = std::min(lower - 1, r.LastDrawnLine);
        for (qint32 line = from; line <= to; ++line) {
            FillLineBand(r, xOrigin, yOrigin, line, 0, LineRightEnd(r, line), brush);
        }
        FillLineBand(r, xOrigin, yOrigin, lower, span.LastFromX, span.LastToX, brush);
    }
    platform::DeleteObject(brush);
}

TextSelection MarkSpan(const MarkColorRec& mark) {
    TextSelection span;
    span.FirstFromX = mark.FirstFromX;
    span.FirstToX = mark.FirstToX;
    span.LastFromX = mark.LastFromX;
    span.LastToX = mark.LastToX;
    span.AnchorLine = mark.StartLine;
    span.CurLine = mark.EndLine;
    span.Color = mark.Color;
    return span;
}
