#pragma once
// The marks of the kept search hits, read by the chapter loaders while search
// results are shown.
#include <QString>

// The Tags of the first kept hit of `version` in `book` whose ChpVer is
// `chpver`, when the results view shows that version. Kept hits are verses:
// an empty chpver (an introduction) matches none. *found tells whether a hit
// matched; the result is "" when none did. The hits of a target are in book
// order (as the search keeps them), which the lookup relies on.
QString KeptHitMarks(int version, int book, const QString& chpver, bool* found);
