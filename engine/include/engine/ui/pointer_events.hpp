// Pointer events on UI nodes, for the mouse and each touch. They target the node under
// the pointer (drags: the node that was pressed) and bubble to its ancestors.
#pragma once

#include "engine/math.hpp"
#include "engine/platform/mouse.hpp"

namespace engine {

struct Over {};
struct Out {};
struct Press {};
struct Release {};
struct Click {};
struct DragStart {};
// Movement since the previous Drag (the first: since the press).
struct Drag {
    Vec2 delta;
    Vec2 distance;  // since the press
};
struct DragEnd {};
struct Cancel {};

template <typename E>
struct Pointer {
    static constexpr bool PROPAGATE = true;
    PointerId pointer;
    MouseButton button = MouseButton::Left;
    Vec2 position;  // logical px
    E event;
};

}  // namespace engine
