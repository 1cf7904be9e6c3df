/*
 * Counts highlighted pixels by reading the form's drawn surface over the rectangle where a sound
 * unit's text lies.
 */
#include "tests/readings/ReadingWindow.h"

#include "panes/WindowDraw.h"
#include "phonetics/SoundFind.h"
#include "platform/Gdi.h"

namespace readings {

int ReadingWindow::LitPixels(int unit) {
    const WindowRec& r = PaneAt(SoundBas().SoundPane);
    // Units count from 1, so the 0 that Voiced returns for no such unit ends here.
    if (unit < 1 || unit > r.SoundUnitCount) return 0;
    const SoundUnit& u = r.SoundUnits[size_t(unit)];
    const QImage* form = platform::DcSurface(MainFrm::FormDc());
    const qint32 line = GetSoundUnitLine(SoundBas().SoundPane, unit);
    // A unit scrolled out of view also gives 0, the same as an unlit one.
    if (!form || line < r.FirstDrawnLine || line > r.LastDrawnLine) return 0;
    const int x0 = r.TextRect.X + (u.Upper.isEmpty() ? u.HanziX : u.UpperX);
    const int width = u.Upper.isEmpty() ? u.HanziWidth : u.UpperWidth;
    const int y0 = r.TextRect.Y + (line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing);
    int lit = 0;
    for (int y = y0; y < y0 + r.LineHeight; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            const QRgb p = form->pixel(x, y);
            // An orange such as 255,150,50 counts; white fails on green and black on red.
            lit += qRed(p) > 220 && qGreen(p) > 100 && qGreen(p) < 190 && qBlue(p) < 140;
        }
    return lit;
}

}  // namespace readings
