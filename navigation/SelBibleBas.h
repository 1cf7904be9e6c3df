#pragma once
// The chooser's state kept between its openings (given at start by the settings).

#include <QtGlobal>

struct SelBibleBasState {
    qint32 SelBibleFrmLeft = -1000;  // twips; -1000: centre over the main window
    qint32 SelBibleFrmTop = 0;
    qint32 SelBibleFrmH = 230;       // pixels
    int SelBibleAbFlag = 0;
    int SelBibleJumpAtonce = -1;
    int SelBibleAreaId = 3;          // 1 Old Testament, 2 New, 3 both
};

SelBibleBasState& SelBibleBas();
void ResetSelBibleBasForTests();
