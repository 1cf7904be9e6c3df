#include "annotations/NotePadFrm.h"

#include "startup/PopUpStandIn.h"

namespace NotePadFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("NotePadFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace NotePadFrm
