/*
 * Keeps the interface fonts' handles in one shared state, which CreateTextFonts fills and
 * DeleteFonts empties.
 */
#include "startup/ProgramFonts.h"

namespace {

platform::HFONT MakeFont(const QString& face, int height, int weight) {
    platform::LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = 1;
    lf.lfFaceName = face;
    return platform::CreateFontIndirectA(lf);
}

void DeleteFont(platform::HFONT& font) {
    if (font != 0) platform::DeleteObject(font);
    // Cleared through the reference, so a repeated DeleteFonts finds 0 and deletes nothing twice.
    font = 0;
}

}  // namespace

ProgramFontsState& ProgramFonts() {
    static ProgramFontsState state;
    return state;
}

// Overwrites the handles without deleting what they held, so DeleteFonts must come before another
// call.
void CreateTextFonts() {
    ProgramFontsState& s = ProgramFonts();
    s.FontText = MakeFont("Verdana", 16, 400);
    s.FontMenu = MakeFont("Verdana", 18, 400);
    s.FontPaneId = MakeFont("Times New Roman", 14, 600);
}

void DeleteFonts() {
    ProgramFontsState& s = ProgramFonts();
    DeleteFont(s.FontText);
    DeleteFont(s.FontMenu);
    DeleteFont(s.FontPaneId);
}
