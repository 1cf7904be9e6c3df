#include "search/FindReport.h"

// Stand-in: the search results replace it; until then no results are kept.
FindReport KeptFindReport() { return {}; }
