/*
 * Passes each step's text to one process-wide sink, and drops it while no sink is set.
 */
#include "startup/StepLog.h"

namespace {
struct StepLogState {
    StepSink sink;
};
StepLogState& StepLogModule() {
    static StepLogState state;
    return state;
}
}  // namespace

void LogStep(const QString& step) {
    if (StepLogModule().sink) StepLogModule().sink(step);
}

void SetStepSink(StepSink sink) { StepLogModule().sink = std::move(sink); }
