#pragma once
// The colour-mark palette: fourteen colours and the current one.
#include "panes/WindowBas.h"
#include "platform/Gdi.h"

#include <array>

struct ColorBasState {
    std::array<platform::COLORREF, 21> MarkColors{};  // 1..14 used; 1 white erases
    int MarkColorCount = 0;
    int CurMarkColor = 2;
    std::array<int, 21> MarkNavPos{};
};

// The colour mark visited from the mark palette: drawing shows the arrow at its
// line once and says so.
struct CurMarkState {
    qint32 PointerLine = 0;  // display line of the arrow; 0 once drawn
    int PointerWin = 0;      // display position of the pane that shows it
    int PointerShown = 0;    // -1 from the drawing that showed the arrow
};

ColorBasState& ColorBas();
CurMarkState& CurMark();
void ResetColorBasForTests();

// Fills the palette and reads "CurMarkColor" (default 2; 1 or less, above 14,
// or not a number gives 2).
void InitMarkColor();

// Reads the colour marks of the chapter shown in the pane (table "MarkColor")
// into its ColorMarks and places them on the lines.
void ReadWindowMarkColor(int position);
// Places every colour mark of the pane on its lines again after a re-wrap.
void LocateWindowMarkColor(int position);
// Lays CurSelection's Color over its selection (same colour merges, other
// colours are cut back, white erases) and stores the pane's marks. The caller
// clears the selection and redraws the pane afterwards.
void ApplyMarkColor();

// Fills the background of one marked span of the pane on MemDC with `color`.
// Only the span's four extents and two lines are read (the lines may come in
// either order); only lines from FirstDrawnLine to LastDrawnLine are painted,
// each band reaching half the line spacing above and below its line.
void DrawMarkColorRect(int xOrigin, int yOrigin, int position, const TextSelection& span,
                       platform::COLORREF color);
// The span of a stored colour mark, in the form DrawMarkColorRect reads.
TextSelection MarkSpan(const MarkColorRec& mark);
