#include "annotations/MarkColorFrm.h"

#include "startup/StepLog.h"

namespace MarkColorFrm {
namespace {
struct MarkColorFrmState {
    int MarkColorFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
MarkColorFrmState& State() {
    static MarkColorFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().MarkColorFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("MarkColorFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("MarkColorFrm.Unload");
    State().shown = false;
    State().MarkColorFrmOpen = 0;
}

bool IsLoaded() { return State().MarkColorFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace MarkColorFrm
