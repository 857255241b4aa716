// Frame pacing: when the loop runs the next frame.
//
// Continuous runs frame after frame (at most at the display rate, 60 Hz without
// vsync). Reactive waits up to `wait` after a frame ends, waking at once for the kinds
// of event it reacts to: window events (window, keyboard, text, mouse incl. motion,
// wheel, touch), user events (EventLoopWaker::wake) and device events (controllers,
// sensors, hot-plug). A RequestRedraw message makes the next frame come at once (at
// most at the display rate).
#pragma once

#include <cstdint>

namespace engine {

class World;

struct UpdateMode {
    enum class Kind : uint8_t { Continuous, Reactive };
    Kind kind = Kind::Continuous;
    double wait_secs = 0.0;
    bool react_to_device_events = true;
    bool react_to_user_events = true;
    bool react_to_window_events = true;

    [[nodiscard]] static UpdateMode continuous() { return {}; }
    [[nodiscard]] static UpdateMode reactive(double wait_secs) {
        return UpdateMode{Kind::Reactive, wait_secs, true, true, true};
    }
    // Ignores device events.
    [[nodiscard]] static UpdateMode reactive_low_power(double wait_secs) {
        return UpdateMode{Kind::Reactive, wait_secs, false, true, true};
    }
    friend bool operator==(const UpdateMode&, const UpdateMode&) = default;
};

struct UpdateSettings {
    UpdateMode focused_mode = UpdateMode::continuous();
    UpdateMode unfocused_mode = UpdateMode::reactive_low_power(1.0 / 60.0);
    friend bool operator==(const UpdateSettings&, const UpdateSettings&) = default;
};

// Asks for the next frame at once.
struct RequestRedraw {};

// The display rate the loop never exceeds without vsync.
inline constexpr double MIN_FRAME_SECS = 1.0 / 60.0;

enum class EventClass : uint8_t { Window, User, Device, Other };

// Whether an event of this class ends a reactive wait in this mode.
[[nodiscard]] bool wakes_on(const UpdateMode& mode, EventClass cls);

// What the loop does after a frame: the mode for the primary window's focus, and
// whether a RequestRedraw was written during the frame.
struct PacingDecision {
    UpdateMode mode;
    bool redraw_requested = false;
};
[[nodiscard]] PacingDecision pacing_decision(const World& world);

// Why the loop's wait ended.
enum class WakeReason : uint8_t { Continuous, Redraw, Event, Timeout, Exit };

}  // namespace engine
