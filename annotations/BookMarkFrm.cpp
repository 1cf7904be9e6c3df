#include "annotations/BookMarkFrm.h"

#include "startup/StepLog.h"

namespace BookMarkFrm {
namespace {
struct BookMarkFrmState {
    int BookMarkFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
BookMarkFrmState& State() {
    static BookMarkFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().BookMarkFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("BookMarkFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("BookMarkFrm.Unload");
    State().shown = false;
    State().BookMarkFrmOpen = 0;
}

bool IsLoaded() { return State().BookMarkFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace BookMarkFrm
