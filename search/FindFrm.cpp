#include "search/FindFrm.h"

#include "startup/PopUpStandIn.h"

namespace FindFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("FindFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace FindFrm
