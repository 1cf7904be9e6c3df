#include "navigation/OutlineCopy.h"

#include "navigation/OutLineBas.h"

std::vector<OutlineCopyItem> OutlineItemsForCopy() {
    const OutLineState& o = OutLineBas().OutLine;
    std::vector<OutlineCopyItem> items;
    for (int a = 1; a <= o.OutLineItemCount; ++a)
        items.push_back({o.OutLineItems[a].Caption, o.OutLineItems[a].Fixed == -1});
    return items;
}
