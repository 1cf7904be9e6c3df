#include "navigation/SelBibleFrm.h"

#include "startup/StepLog.h"

namespace SelBibleFrm {
namespace {
struct SelBibleFrmState {
    int SelBibleFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
SelBibleFrmState& State() {
    static SelBibleFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().SelBibleFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("SelBibleFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("SelBibleFrm.Unload");
    State().shown = false;
    State().SelBibleFrmOpen = 0;
}

bool IsLoaded() { return State().SelBibleFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace SelBibleFrm
