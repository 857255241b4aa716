// Mouse buttons, the wheel, and the ordered pointer stream (mouse and touches) that
// picking reads in arrival order.
#pragma once

#include <cstdint>

#include "engine/ecs/entity.hpp"
#include "engine/math.hpp"

namespace engine {

enum class MouseButton : uint8_t { Left, Right, Middle, Back, Forward, Other };

enum class MouseScrollUnit { Line, Pixel };

struct MouseWheel {
    MouseScrollUnit unit = MouseScrollUnit::Line;
    float x = 0.0f;
    float y = 0.0f;  // positive: away from the user
    Entity window;
};

// Which pointer an event belongs to.
struct PointerId {
    enum class Kind : uint8_t { Mouse, Touch };
    Kind kind = Kind::Mouse;
    uint64_t touch_id = 0;  // for touches
    friend bool operator==(const PointerId&, const PointerId&) = default;
};

// Every mouse and touch event of the frame, in the order it arrived. Positions are in
// logical pixels.
struct PointerInput {
    enum class Action : uint8_t { Moved, Left, Pressed, Released, Cancelled };
    PointerId pointer;
    Action action = Action::Moved;
    MouseButton button = MouseButton::Left;  // for mouse Pressed / Released
    Vec2 position;
    Entity window;
};

}  // namespace engine
