#pragma once
// The outline pane of the current book: its start values and its release at exit.
#include <QStringList>

struct OutLineBasState {
    double OutLineRate = 0.25;  // share of the usable width
    int OutLineShown = 0;       // the user's switch
    int OutLineVisible = 0;     // set by the pane arrangement
    QStringList OutLineItems;   // the loaded outline (filled by the outline loader)
};

OutLineBasState& OutLineBas();
void ResetOutLineBasForTests();

void InitOutLineVar();
// Empties the outline's items and lines.
void EraseOutLine();

// Lays out the outline pane's frame at a display position and draws it.
void InitOutLineWindow(int position);
// Loads the outline of the pane's book into the outline pane.
void LoadOutLine(int position);
