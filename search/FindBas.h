#pragma once
// The search's state that other subsystems read, its start values and its
// release at exit.
#include <QString>
#include <QStringList>

struct FindBasState {
    int FindResultShown = 0;   // -1 while results occupy the pane at position 3
    QString FindSavedKind;     // that pane's kind before the results
    int FindCondInited = 0;
    int FindHistoryLoaded = 0;
    QStringList FindHistory;
    QList<int> FindHistoryOrder;
    int FromBook = 0, FromChapter = 0, ToBook = 0, ToChapter = 0;  // search range
    int KeptFindHitCount = 0;
    qint32 FindOpenNode = 0;   // last node of the result tree put on a line
};

FindBasState& FindBas();
void ResetFindBasForTests();

void ClearFindRange();
// Frees the kept search results.
void ReleaseFindResult();
// Restores the view saved before the search (from CurSnapshot).
void RestoreWindowsAfterFind();

// Lays out the head of the search-result pane at a display position.
void LayoutResultWindowHead(int position);
// Lays out the result tree in the pane, `node` opened, from top line `top`.
void LayoutResultTree(int position, int top, int node);
// The result node that holds the pane's top line; 1 when none does.
int ResultNodeAtTopLine(int position);
