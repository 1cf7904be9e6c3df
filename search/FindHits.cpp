#include "search/FindHits.h"

#include "search/FindBas.h"
#include "search/FindView.h"

#include <algorithm>

QString KeptHitMarks(int version, int book, const QString& chpver, bool* found) {
    if (found) *found = false;
    const FindVersion* shown = ShownFindVersion();
    const FindTarget* target = ShownFindTarget();
    if (!shown || !target || shown->VersionIndex != version || chpver.isEmpty()) return QString();
    const FindBasState& s = FindBas();
    const qint32 last = std::min(target->LastHit, s.KeptFindHitCount);
    for (qint32 i = std::max(target->FirstHit, 1); i <= last; ++i) {
        const FindHit& hit = s.KeptFindHits[size_t(i)];
        if (hit.Volume != book || hit.ChpVer != chpver) continue;
        if (found) *found = true;
        return hit.Tags;
    }
    return QString();
}
