#include "search/FindHits.h"

QString KeptHitMarks(int /*version*/, int /*book*/, const QString& /*chpver*/, bool* found) {
    // Stand-in: the search engine replaces this with a lookup in its kept hits.
    if (found) *found = false;
    return QString();
}
