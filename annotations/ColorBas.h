#pragma once
// The colour-mark palette: fourteen colours and the current one.
#include "platform/Gdi.h"

#include <array>

struct ColorBasState {
    std::array<platform::COLORREF, 21> MarkColors{};  // 1..14 used; 1 white erases
    int MarkColorCount = 0;
    int CurMarkColor = 2;
    std::array<int, 21> MarkNavPos{};
};

ColorBasState& ColorBas();
void ResetColorBasForTests();

// Fills the palette and reads "CurMarkColor" (default 2; 1 or less, above 14,
// or not a number gives 2).
void InitMarkColor();

// Reads the colour marks of the chapter shown in the pane (table "MarkColor")
// into its ColorMarks and places them on the lines.
void ReadWindowMarkColor(int position);
// Places every colour mark of the pane on its lines again after a re-wrap.
void LocateWindowMarkColor(int position);
