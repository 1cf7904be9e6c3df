#include "annotations/MarkColorFrm.h"

#include "startup/PopUpStandIn.h"

namespace MarkColorFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("MarkColorFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace MarkColorFrm
