#include "navigation/CommentFrm.h"

#include "startup/StepLog.h"

namespace CommentFrm {
namespace {
struct CommentFrmState {
    int CommentFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
CommentFrmState& State() {
    static CommentFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().CommentFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("CommentFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("CommentFrm.Unload");
    State().shown = false;
    State().CommentFrmOpen = 0;
}

bool IsLoaded() { return State().CommentFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace CommentFrm
