#include "mainwindow/TipsFrm.h"

#include "startup/PopUpStandIn.h"

namespace TipsFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("TipsFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace TipsFrm
