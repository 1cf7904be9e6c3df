/*
 * Holds the commentary pop-up's shared state and makes and frees its drawing resources.
 * InitCommentRes does its work once, guarded by CommentResMade, and fills the layout record with
 * the colours, brush, fonts and character cell that layout and drawing use. ReleaseCommentRes
 * deletes the brush and the fonts through DeleteResources.
 */
#include "navigation/CommentBas.h"

#include "navigation/CommentPopUp.h"

#include "mainwindow/MainFrm.h"
#include "startup/Edition.h"
#include "startup/StepLog.h"

CommentBasState& CommentBas() {
    static CommentBasState state;
    return state;
}

namespace {

// Works on the addresses of the handles, so each is set to 0 once deleted. Handles that are 0 are
// skipped, so a second call deletes nothing.
void DeleteResources(CommentLayoutRec& c) {
    for (platform::HGDIOBJ* handle : {&c.BkgBrush, &c.BoldItalicFont, &c.BoldFont, &c.ItalicFont, &c.PlainFont,
                                      &c.SerifFont}) {
        if (*handle != 0) platform::DeleteObject(*handle);
        *handle = 0;
    }
}

platform::HFONT MakeFont(const QString& face, int weight, bool italic) {
    platform::LOGFONT lf;
    lf.lfHeight = 18;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = 1;
    lf.lfFaceName = face;
    return platform::CreateFontIndirectA(lf);
}

}  // namespace

void ResetCommentBasForTests() {
    // Must come first: the assignment below overwrites the handles, after which the objects could
    // no longer be deleted.
    DeleteResources(CommentBas().CommentLayout);
    CommentBas() = CommentBasState();
}

void InitCommentRes() {
    CommentBasState& s = CommentBas();
    CommentLayoutRec& c = s.CommentLayout;
    if (c.CommentResMade == -1) return;
    CommentPopUp().NotepadSent = 0;
    CommentPopUp().CommentDragging = 0;
    c.CommentResMade = -1;
    c.CommentBkgColor = platform::RGB(255, 255, 223);
    c.CommentTextColor = platform::RGB(0, 127, 127);
    c.LinkColor = platform::RGB(139, 99, 16);
    c.L1Color = platform::RGB(0, 40, 70);
    c.EdgeAllowance = 10;
    c.ParaCount = c.PieceCount = c.TextLineCount = 0;
    c.BkgBrush = platform::CreateSolidBrush(c.CommentBkgColor);
    c.PlainFont = MakeFont("Verdana", 400, false);
    c.ItalicFont = MakeFont("Verdana", 400, true);
    c.BoldItalicFont = MakeFont("Verdana", 700, true);
    c.BoldFont = MakeFont("Verdana", 700, false);
    c.SerifFont = MakeFont("Times New Roman", 600, false);
    // Selected directly: MemDCFont keeps naming what the measuring cache chose.
    const platform::HDC dc = MemSurface().MemDC;
    platform::SelectObject(dc, c.PlainFont);
    // The cell is that of the plain font, which therefore has to be selected first; it gives the
    // line height and the indent step.
    const platform::SIZE cell = platform::GetTextExtentPoint32A(dc, CurrentEdition().meChar);
    c.CharCellWidth = cell.cx;
    c.CharCellHeight = cell.cy;
}

void ReleaseCommentRes() {
    LogStep("ReleaseCommentRes");
    CommentLayoutRec& c = CommentBas().CommentLayout;
    if (c.CommentResMade != -1) return;
    // Brush first, then bold italic, bold, italic, plain, serif.
    DeleteResources(c);
}

