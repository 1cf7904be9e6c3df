#include "mainwindow/DIYFrm.h"

#include "startup/PopUpStandIn.h"

namespace DIYFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("DIYFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace DIYFrm
