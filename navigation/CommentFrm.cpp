#include "navigation/CommentFrm.h"

#include "startup/PopUpStandIn.h"

namespace CommentFrm {
namespace {
PopUpStandIn& Window() {
    static PopUpStandIn window("CommentFrm");
    return window;
}
}  // namespace

void Show() { Window().Show(); }
void Hide() { Window().Hide(); }
void Refresh() {}
void Unload() { Window().Unload(); }
bool IsLoaded() { return Window().IsLoaded(); }
bool IsShown() { return Window().IsShown(); }

}  // namespace CommentFrm
