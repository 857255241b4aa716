// The wheel's input as pure steps over one frame's gathered input: pointer events
// collected from the mouse and touches and applied to the drag, and the keys.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math.hpp"
#include "vorrel_games/games/wordwheel/state.hpp"

namespace vorrel_games::games::wordwheel {

struct WheelPointerEvent {
    enum class Kind : uint8_t { Press, Move, Release, Cancel };
    Kind kind = Kind::Press;
    DragPointer pointer;
    engine::Vec2 position;  // window logical px; unused by Cancel
    friend bool operator==(const WheelPointerEvent&, const WheelPointerEvent&) = default;
};

struct TouchPoint {
    uint64_t id = 0;
    engine::Vec2 position;
};

// One frame of pointer input, positions in window logical px.
struct PointerFrame {
    std::vector<TouchPoint> began;
    std::vector<TouchPoint> held;
    std::vector<TouchPoint> ended;
    std::vector<uint64_t> cancelled;
    bool mouse_pressed = false;  // the left button went down this frame
    bool mouse_held = false;
    std::optional<engine::Vec2> cursor;  // none outside the window
};

// The frame's events in handling order. A touch that begins and ends (or is cancelled)
// in this frame gets its end right after its press; a dragging touch that is gone
// ends as a cancel. `corner` is the wheel node's outer top-left corner.
[[nodiscard]] std::vector<WheelPointerEvent> collect_wheel_events(const PointerFrame& frame,
                                                                  const std::optional<Drag>& drag,
                                                                  engine::Vec2 corner);

// Applies the events to the drag and the path; a release tries the word. Moves,
// releases and cancels reach only the drag of their own pointer.
void apply_wheel_events(Play& state, const std::vector<WheelPointerEvent>& events,
                        engine::Vec2 corner, float wheel, float now);

// A key press as typed: a letter folded to lower case, or a request for a hint.
struct TypedKey {
    char letter = 0;
    bool asks_hint = false;
};

struct KeyFrame {
    bool super_held = false;
    bool focus_shown = false;
    bool escape = false;
    bool enter = false;
    bool erase = false;  // Backspace or Delete
    bool space = false;
    std::vector<TypedKey> typed;  // in arrival order
};

// Applies the keys; true when the game is to be left for the picker.
[[nodiscard]] bool apply_wordwheel_keys(Play& state, Intents& intents, const KeyFrame& keys,
                                        float now);

}  // namespace vorrel_games::games::wordwheel
