#include "annotations/SelNotePadFrm.h"

#include "startup/StepLog.h"

namespace SelNotePadFrm {
namespace {
struct SelNotePadFrmState {
    int SelNotePadFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
SelNotePadFrmState& State() {
    static SelNotePadFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().SelNotePadFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("SelNotePadFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("SelNotePadFrm.Unload");
    State().shown = false;
    State().SelNotePadFrmOpen = 0;
}

bool IsLoaded() { return State().SelNotePadFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace SelNotePadFrm
