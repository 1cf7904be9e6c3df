// The nine fonts of a pane and the size of one Chinese character in it.
#include "panes/WindowBas.h"

#include "mainwindow/MainFrm.h"
#include "panes/PaneKinds.h"
#include "startup/Edition.h"

#include <cmath>

namespace {

// Sets the pane's CellWidth and LineHeight from the extent of the edition's meChar in FontNormal,
// so that font must exist first. LinesThatFit later divides by a sum built on LineHeight, so a
// frame laid out before a font change has a stale line count.
void MeasureCharacterCell(WindowRec& r) {
    const platform::HDC dc = MemSurface().MemDC;
    // Selected directly: MemDCFont keeps naming the font the measuring cache chose.
    platform::SelectObject(dc, r.FontNormal);
    const platform::SIZE cell = platform::GetTextExtentPoint32A(dc, CurrentEdition().meChar);
    r.CellWidth = cell.cx;
    r.LineHeight = cell.cy;
}

}  // namespace

// Overwrites four fields of lf and leaves the rest, so the lfCharSet set once by CreateWindowFonts
// carries through its whole run of calls.
platform::HFONT MakePaneFont(platform::LOGFONT& lf, const QString& face, int height, int weight, bool italic) {
    lf.lfFaceName = face;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    return platform::CreateFontIndirectA(lf);
}

// 18 gives 12 and 22 gives 14.67, so 15; from 26 up the larger share applies, and 30 gives 22.5,
// which rounds to 22.
int SmallFontHeight(int fontSize) {
    const double small = fontSize < 26 ? fontSize * 2.0 / 3.0 : fontSize * 3.0 / 4.0;
    return int(std::nearbyint(small));  // halves to even
}

void CreateWindowFonts(int position) {
    WindowRec& r = PaneAt(position);
    DeleteWindowFonts(r);
    const int small = SmallFontHeight(r.FontSize);
    platform::LOGFONT lf;
    lf.lfCharSet = 1;
    // Arial has a floor of 14: a FontSize of 18 makes small 12, yet this font is still made at 14.
    r.FontArial = MakePaneFont(lf, "Arial", std::max(small, 14), 400, false);
    r.FontNormal = MakePaneFont(lf, r.FontName, r.FontSize, 400, false);
    r.FontItalic = MakePaneFont(lf, r.FontName, r.FontSize, 400, true);
    r.FontBoldItalic = MakePaneFont(lf, r.FontName, r.FontSize, 700, true);
    r.FontBold = MakePaneFont(lf, r.FontName, r.FontSize, 700, false);
    r.FontTitle = MakePaneFont(lf, r.FontName, 16, 400, false);
    r.FontSmall = MakePaneFont(lf, r.FontName, small, 400, false);
    MeasureCharacterCell(r);
    PaneSetHooksOf().CreateMoreFonts(r, lf);
}
