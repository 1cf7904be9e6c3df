#pragma once
// The result tree of the last search: a head with the total, the book groups,
// the books with hits and the verses with hits, built from the kept hits for
// the version, testament filter and count mode the results view shows.
//
// What callers may rely on:
//  - FindNodes and FindVerseEntries are 1-based; node 1 is the head once built;
//  - every build discards the previous tree: after it the head and the groups
//    are open, every book closed and no line laid out;
//  - indexes are 32-bit: a tree of any number of verse entries is sound.
#include "navigation/OutLineBas.h"

#include <QString>
#include <vector>

// One verse entry of the tree.
struct ResultVerse {
    QString Caption;       // short book name, chapter:verse, and "(count)" when counting occurrences
    QString Text;          // the verse text of the hit
    qint32 HitIndex = 0;   // into KeptFindHits
    int CaptionWidth = 0;  // measured by the layout; 0 after building
};

struct FindTreeState {
    std::vector<TreeNode> FindNodes{TreeNode()};          // 1..FindNodeCount
    qint32 FindNodeCount = 0;
    std::vector<ResultVerse> FindVerseEntries{ResultVerse()};  // 1..FindVerseCount
    qint32 FindVerseCount = 0;
};

FindTreeState& FindTree();
void ResetFindTreeForTests();

// Rebuilds the tree for the view's version, TestamentFilter and ResultMode.
// With no version shown the tree holds nothing (FindNodeCount 0).
void BuildResultTree();
// The builder proper over the shown version and its Bible-text target.
void BuildBibleResultTree();
// Frees the tree.
void ReleaseFindTree();
