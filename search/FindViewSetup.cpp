/*
 * Gathers the kept results and the present search conditions into one setup value, and keeps a
 * copy of the last one installed. The copy is shared and handed out by reference, so a later
 * install changes what earlier callers see through it.
 */
#include "search/FindViewSetup.h"

#include "search/FindBas.h"
#include "search/FindFrm.h"

FindViewSetup MakeFindViewSetup() {
    const FindBasState& f = FindBas();
    FindViewSetup view;
    view.SingleTerm = f.FindSingleTerm;
    for (int v = 1; v <= f.KeptFindVersionCount && v < int(f.KeptFindVersions.size()); ++v) {
        // No filler entry here: kept versions 2 and 4 give a list of 2, 4 starting at index 0.
        if (f.KeptFindVersions[v].HitTargetCount > 0) view.HitVersions.push_back(v);
    }
    view.FromBook = f.FromBook;
    view.FromChapter = f.FromChapter;
    view.FromVerse = f.FromVerse;
    view.ToBook = f.ToBook;
    view.ToChapter = f.ToChapter;
    view.ToVerse = f.ToVerse;
    for (int k = 1; k <= kSelFindCount; ++k) view.SearchScope[k] = f.SelFind[k].Ticked;
    view.CurVersion = 1;
    view.ResultMode = f.FindSingleTerm == -1 ? 1 : 2;
    view.RefColumnWidth = 0;
    view.SearchTestaments = FindFrm::SearchTestaments();
    view.TestamentFilter = view.SearchTestaments;
    return view;
}

namespace {
FindViewSetup& LastSetup() {
    static FindViewSetup setup;
    return setup;
}
}  // namespace

// The results view takes the setup over when it is built.
void InstallFindView(const FindViewSetup& setup) { LastSetup() = setup; }

const FindViewSetup& InstalledFindView() { return LastSetup(); }
