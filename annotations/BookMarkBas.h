#pragma once
// Bookmarks of the whole view: the state other subsystems touch.
#include <QStringList>

struct BookMarkBasState {
    int BkMkLoaded = 0;       // -1 once the bookmarks were read in this run
    QStringList BookMarkNames;
};

BookMarkBasState& BookMarkBas();
void ResetBookMarkBasForTests();

// Empties the bookmark lists.
void FreeBookMark();
