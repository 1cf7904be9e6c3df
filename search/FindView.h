#pragma once
// The state of the search-results view: which kept versions have hits and
// which is shown, the testament the tree shows, how hits are counted, the
// search's range and scope as they stood when it started, and the cache of
// laid-out result lines.
//
// What callers may rely on:
//  - arrays described as 1-based hold their entries from index 1;
//  - SetUpFindView() describes the kept results of the last search with hits;
//    ShowFindResultWindow() calls it itself when the kept results are new, so a
//    caller that only keeps the results and shows them gets a set-up view;
//  - a search without hits changes nothing here.
#include "panes/WindowBas.h"
#include "search/FindBas.h"

#include <array>
#include <vector>

struct FindViewState {
    // The range as it stood when the search started.
    struct Range {
        int FromBook = 0, FromChapter = 0, FromVerse = 0;
        int ToBook = 0, ToChapter = 0, ToVerse = 0;
        int PickerMode = 0;
    };
    std::vector<int> HitVersions{0};   // 1..HitVersionCount: KeptFindVersions indexes with hits
    int HitVersionCount = 0;
    int CurVersion = 0;                // the entry of HitVersions shown; 1 after a search
    int TestamentFilter = 1;           // 1 both testaments, 2 Old (books 1..39), 3 New (40..66)
    int SearchTestaments = 1;          // what the search's scope covered, same values
    int ResultMode = 1;                // 1 count occurrences, 2 count verses
    int RefColumnWidth = 0;            // widest verse reference + 5; 0 = not measured
    std::vector<LineEntry> LineMap{LineEntry()};  // 1..LineMapCount, every line laid out
    qint32 LineMapCount = 0;
    int SingleTerm = 0;                // -1: the query was one group of one term
    Range SearchRange;
    std::array<TickItem, kSelFindCount + 1> SearchScope{};  // scope items 1..13
};

FindViewState& FindView();
void ResetFindViewForTests();

// Describes the kept results (KeptFindVersions) as a new search with hits
// does: the versions with hits, the first shown, the count mode by the query's
// shape, the range and scope copied, the testaments from them.
void SetUpFindView();
// The testaments a search covers (1 both, 2 Old, 3 New), from the range when
// one end is set, else from the scope items.
int SearchTestamentsOfConditions();
// Empties HitVersions and the line map (the rest stays until the next search).
void ReleaseFindView();

// The kept version shown (KeptFindVersions(HitVersions(CurVersion))); before
// the view is set up for the kept results, the one it will show first (the
// first kept version with hits); nullptr when there is none.
const FindVersion* ShownFindVersion();
// Its Bible-text target (the one a search has); nullptr when none.
const FindTarget* ShownFindTarget();

