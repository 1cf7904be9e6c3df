#include "search/FindFrm.h"

#include "startup/StepLog.h"

namespace FindFrm {
namespace {
struct FindFrmState {
    int FindFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
FindFrmState& State() {
    static FindFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().FindFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("FindFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("FindFrm.Unload");
    State().shown = false;
    State().FindFrmOpen = 0;
}

bool IsLoaded() { return State().FindFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace FindFrm
