/*
 * Holds the state of the results view and resolves what it shows. SetUpFindView fills the state
 * from the kept results and the search conditions; the lookups then go from CurVersion through
 * HitVersions to a kept version, and from there through HitTargets to a target. An index out of
 * range along the way gives nullptr, except CurTarget, which is clamped. The pointers returned
 * lead into FindBas's own lists, so they hold only until those lists change.
 */
#include "search/FindView.h"

#include <algorithm>

FindViewState& FindView() {
    static FindViewState state;
    return state;
}

void ResetFindViewForTests() { FindView() = FindViewState(); }

namespace {

int TestamentOfBook(int book) { return book <= 39 ? 2 : 3; }

bool Ticked(const FindBasState& s, int item) { return s.SelFind[size_t(item)].Ticked == -1; }

bool AnyTicked(const FindBasState& s, int first, int last) {
    for (int item = first; item <= last; ++item) {
        if (Ticked(s, item)) return true;
    }
    return false;
}

}  // namespace

// A range with at least one end set takes precedence over the ticked scope items.
int SearchTestamentsOfConditions() {
    const FindBasState& s = FindBas();
    const bool from = s.FromBook >= 1;
    const bool to = s.ToBook >= 1;
    if (from && !to) return TestamentOfBook(s.FromBook);
    if (to && !from) return TestamentOfBook(s.ToBook);
    // The ends may come in either order: from book 45 to book 3 gives a = 3 and b = 45, which
    // spans both testaments and returns 1.
    if (from && to) {
        const int a = std::min(s.FromBook, s.ToBook);
        const int b = std::max(s.FromBook, s.ToBook);
        if (a > 39) return 3;
        return b <= 39 ? 2 : 1;
    }
    if (Ticked(s, 1)) return 1;
    if (Ticked(s, 2)) return 2;
    if (Ticked(s, 3)) return 3;
    // Items 4 to 8 count as Old Testament and 9 to 13 as New; a tick in both halves means both
    // testaments.
    const bool old = AnyTicked(s, 4, 8);
    const bool fresh = AnyTicked(s, 9, 13);
    if (old && fresh) return 1;
    return old ? 2 : 3;
}

void SetUpFindView() {
    const FindBasState& s = FindBas();
    FindViewState& v = FindView();
    v.SingleTerm = s.FindSingleTerm;
    v.HitVersions.assign(1, 0);
    v.HitVersionCount = 0;
    v.SearchRange = FindViewState::Range{s.FromBook, s.FromChapter, s.FromVerse, s.ToBook,
                                         s.ToChapter, s.ToVerse, s.PickerMode};
    for (int item = 1; item <= kSelFindCount; ++item) v.SearchScope[size_t(item)] = s.SelFind[size_t(item)];
    // Bounded by the list's size as well as the count; the size less one is the last valid index,
    // as entry 0 is not used.
    const int versions = std::min<int>(s.KeptFindVersionCount, int(s.KeptFindVersions.size()) - 1);
    for (int k = 1; k <= versions; ++k) {
        if (s.KeptFindVersions[size_t(k)].HitTargetCount <= 0) continue;
        v.HitVersions.push_back(k);
        ++v.HitVersionCount;
    }
    // An entry of HitVersions, not a kept version's index: if only kept versions 2 and 4 have
    // hits, HitVersions holds 0, 2, 4 and entry 1 shows version 2.
    v.CurVersion = 1;
    v.ResultMode = v.SingleTerm == -1 ? 1 : 2;
    v.RefColumnWidth = 0;
    // Reads the live conditions in FindBas, not the copies made above, so both must still belong
    // to the same search.
    v.SearchTestaments = SearchTestamentsOfConditions();
    v.TestamentFilter = v.SearchTestaments;
}

// With the count back at 0, ShownFindVersion falls back to the first kept version with hits.
void ReleaseFindView() {
    FindViewState& v = FindView();
    v.HitVersions.assign(1, 0);
    v.HitVersionCount = 0;
    v.LineMap.assign(1, LineEntry());
    v.LineMapCount = 0;
}

const FindVersion* ShownFindVersion() {
    const FindViewState& v = FindView();
    const FindBasState& s = FindBas();
    if (v.HitVersionCount == 0) {
        // Kept results not described yet: the version a set-up view shows first.
        for (int k = 1; k <= s.KeptFindVersionCount && k < int(s.KeptFindVersions.size()); ++k) {
            if (s.KeptFindVersions[size_t(k)].HitTargetCount > 0) return &s.KeptFindVersions[size_t(k)];
        }
        return nullptr;
    }
    if (v.CurVersion < 1 || v.CurVersion > v.HitVersionCount || v.CurVersion >= int(v.HitVersions.size()))
        return nullptr;
    const int kept = v.HitVersions[size_t(v.CurVersion)];
    if (kept < 1 || kept > s.KeptFindVersionCount || kept >= int(s.KeptFindVersions.size())) return nullptr;
    return &s.KeptFindVersions[size_t(kept)];
}

const FindTarget* ShownFindTarget() {
    const FindVersion* version = ShownFindVersion();
    if (!version || version->HitTargetCount < 1) return nullptr;
    // The check above guarantees at least one hit target, which clamp needs for valid bounds; a
    // CurTarget of 0 becomes 1.
    const int entry = std::clamp(version->CurTarget, 1, version->HitTargetCount);
    if (entry >= int(version->HitTargets.size())) return nullptr;
    const int target = version->HitTargets[size_t(entry)];
    if (target < 1 || target >= int(version->Targets.size())) return nullptr;
    return &version->Targets[size_t(target)];
}
