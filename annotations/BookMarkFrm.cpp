#include "annotations/BookMarkFrm.h"

#include "startup/PopUpStandIn.h"

namespace BookMarkFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("BookMarkFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace BookMarkFrm
