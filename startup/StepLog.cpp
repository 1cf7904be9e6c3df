#include "startup/StepLog.h"

namespace {
struct StepLogState {
    StepSink sink;
};
StepLogState& State() {
    static StepLogState state;
    return state;
}
}  // namespace

void LogStep(const QString& step) {
    if (State().sink) State().sink(step);
}

void SetStepSink(StepSink sink) { State().sink = std::move(sink); }
