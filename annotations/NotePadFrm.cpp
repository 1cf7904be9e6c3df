#include "annotations/NotePadFrm.h"

#include "startup/StepLog.h"

namespace NotePadFrm {
namespace {
struct NotePadFrmState {
    int NotePadFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
NotePadFrmState& State() {
    static NotePadFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().NotePadFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("NotePadFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("NotePadFrm.Unload");
    State().shown = false;
    State().NotePadFrmOpen = 0;
}

bool IsLoaded() { return State().NotePadFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace NotePadFrm
