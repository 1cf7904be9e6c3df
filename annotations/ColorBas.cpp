#include "annotations/ColorBas.h"

#include "startup/SettingsBas.h"
#include "startup/StepLog.h"

using platform::RGB;

ColorBasState& ColorBas() {
    static ColorBasState state;
    return state;
}

void ResetColorBasForTests() { ColorBas() = ColorBasState(); }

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
