#pragma once
// A window's timer control: Interval in milliseconds and Enabled, as the
// forms use them, firing onTick on the user-interface thread. An interval of
// 0 never fires. Setting the interval of a running timer starts its count
// again; switching on a timer that is already on changes nothing.
#include <QTimer>

#include <functional>

namespace platform {

class Timer {
public:
    Timer();

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Whether a tick is due to come: on, with an interval above 0.
    bool IsRunning() const { return enabled_ && interval_ > 0; }

    std::function<void()> onTick;

    // Runs one tick now, as the running timer would; false (and no tick)
    // when the timer is off or its interval is 0. Tests use it instead of waiting.
    bool FireForTests();

private:
    void Restart();
    void Tick();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
};

}  // namespace platform
