#include "platform/Timer.h"

namespace platform {

Timer::Timer() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

void Timer::SetInterval(int milliseconds) {
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    Restart();
}

void Timer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void Timer::Restart() {
    if (IsRunning())
        timer_.start(interval_);
    else
        timer_.stop();
}

void Timer::Tick() {
    // The handler may switch the timer off or change it; that is its right.
    if (IsRunning() && onTick) onTick();
}

bool Timer::FireForTests() {
    if (!IsRunning()) return false;
    Tick();
    return true;
}

}  // namespace platform
