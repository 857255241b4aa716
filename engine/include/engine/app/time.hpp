// Frame time: a monotonic clock read once per frame, at frame start.
//
// Time's delta is the whole gap since the previous frame (the first frame's is 0);
// nothing pauses it. RealTime has the same interface and reads the same clock.
#pragma once

#include "vg_base/clock.hpp"

namespace engine {

class Time {
public:
    [[nodiscard]] float delta_secs() const { return static_cast<float>(delta_); }
    [[nodiscard]] double delta_secs_f64() const { return delta_; }
    [[nodiscard]] float elapsed_secs() const { return static_cast<float>(elapsed_); }
    [[nodiscard]] double elapsed_secs_f64() const { return elapsed_; }
    // Moves the clock to `now` (seconds on the monotonic clock).
    void advance_to(double now) {
        if (!started_) {
            started_ = true;
            start_ = now;
            last_ = now;
        }
        delta_ = now > last_ ? now - last_ : 0.0;
        last_ = now > last_ ? now : last_;
        elapsed_ = last_ - start_;
    }

private:
    bool started_ = false;
    double start_ = 0;
    double last_ = 0;
    double delta_ = 0;
    double elapsed_ = 0;
};

class RealTime : public Time {};

// The clock Time reads; tests replace it with a fake.
struct TimeSource {
    vg::MonotonicClock clock = vg::system_monotonic_clock();
};

class App;

// Inserts TimeSource (when absent), Time and RealTime, and updates them in First.
struct TimePlugin {
    void build(App& app);
};

}  // namespace engine
