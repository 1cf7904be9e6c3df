#include "navigation/SelBibleFrm.h"

#include "startup/PopUpStandIn.h"

namespace SelBibleFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("SelBibleFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace SelBibleFrm
