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
    const qint32 first = std::max(target->FirstHit, 1);
    const qint32 last = std::min(target->LastHit, s.KeptFindHitCount);
    if (first > last) return QString();
    // A target's hits come in book order: only the book's own hits are looked at,
    // so a chapter of a large result loads without a walk over every hit.
    const auto begin = s.KeptFindHits.begin() + first;
    const auto end = s.KeptFindHits.begin() + last + 1;
    auto hit = std::lower_bound(begin, end, book, [](const FindHit& h, int b) { return h.Volume < b; });
    for (; hit != end && hit->Volume == book; ++hit) {
        if (hit->ChpVer != chpver) continue;
        if (found) *found = true;
        return hit->Tags;
    }
    return QString();
}
