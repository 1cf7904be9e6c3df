#pragma once
// A trace of the shutdown's steps and the pop-up windows' hide/unload calls.
// It records nothing unless a sink is set (tests read the order of the steps).
#include <QString>
#include <functional>

using StepSink = std::function<void(const QString& step)>;

void LogStep(const QString& step);
// Pass nullptr to stop recording.
void SetStepSink(StepSink sink);
