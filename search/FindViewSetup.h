#pragma once
// What the search window hands the results view after a search with hits:
// the view's starting state, made from the kept results and the conditions
// the search ran with.
#include <array>
#include <vector>

struct FindViewSetup {
    int SingleTerm = 0;              // -1: the query was one term
    std::vector<int> HitVersions;    // positions in KeptFindVersions with hits, in order
    int FromBook = 0, FromChapter = 0, FromVerse = 0;  // the range searched
    int ToBook = 0, ToChapter = 0, ToVerse = 0;
    std::array<int, 14> SearchScope{};  // ticked flags of scope items 1..13
    int CurVersion = 1;
    int ResultMode = 2;              // 1 for a single term, else 2
    int RefColumnWidth = 0;
    int SearchTestaments = 1;        // 1 both, 2 Old only, 3 New only
    int TestamentFilter = 1;         // starts as SearchTestaments
};

// The setup for the results kept now (KeepFindResult has run) and the
// present conditions.
FindViewSetup MakeFindViewSetup();

// Gives the results view its starting state. The results view (FindView)
// replaces this stand-in, which only keeps the last setup.
void InstallFindView(const FindViewSetup& setup);
const FindViewSetup& InstalledFindView();
