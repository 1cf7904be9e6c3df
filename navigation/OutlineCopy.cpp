#include "navigation/OutlineCopy.h"

#include "navigation/OutLineBas.h"

// Stand-in: the outline loader replaces it with its items and their chapter flags.
std::vector<OutlineCopyItem> OutlineItemsForCopy() {
    std::vector<OutlineCopyItem> items;
    for (const QString& caption : OutLineBas().OutLineItems) items.push_back({caption, false});
    return items;
}
