#include "export/ExportFrm.h"

#include "startup/PopUpStandIn.h"

namespace ExportFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("ExportFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace ExportFrm
