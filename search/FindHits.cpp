#include "search/FindHits.h"

#include "search/FindBas.h"

#include <algorithm>

namespace {

// Stand-in until the results view exists: the kept version that view shows
// after a search (its current version, 1, among the versions with hits); the
// results view's own choice replaces it.
const FindVersion* ShownKeptVersion() {
    const FindBasState& s = FindBas();
    for (int v = 1; v <= s.KeptFindVersionCount; ++v) {
        if (s.KeptFindVersions[v].HitTargetCount > 0) return &s.KeptFindVersions[v];
    }
    return nullptr;
}

}  // namespace

QString KeptHitMarks(int version, int book, const QString& chpver, bool* found) {
    if (found) *found = false;
    const FindVersion* shown = ShownKeptVersion();
    if (!shown || shown->VersionIndex != version || chpver.isEmpty()) return QString();
    const int entry = std::clamp(shown->CurTarget, 1, shown->HitTargetCount);
    const FindTarget& target = shown->Targets[shown->HitTargets[entry]];
    const FindBasState& s = FindBas();
    const qint32 last = std::min(target.LastHit, s.KeptFindHitCount);
    for (qint32 i = std::max(target.FirstHit, 1); i <= last; ++i) {
        const FindHit& hit = s.KeptFindHits[i];
        if (hit.Volume != book || hit.ChpVer != chpver) continue;
        if (found) *found = true;
        return hit.Tags;
    }
    return QString();
}
