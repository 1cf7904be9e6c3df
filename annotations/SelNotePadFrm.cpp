#include "annotations/SelNotePadFrm.h"

#include "startup/PopUpStandIn.h"

namespace SelNotePadFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("SelNotePadFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace SelNotePadFrm
