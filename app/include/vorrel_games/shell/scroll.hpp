// Columns that scroll vertically when their content is taller than they are: the mouse
// wheel scrolls the column under the cursor; a drag of SCROLL_DRAG_PX or more by mouse or
// touch scrolls it with the pointer and cancels that press's click; a node that takes
// the keyboard focus (with its outline shown) is scrolled into view.
#pragma once

#include <vector>

#include "engine/app.hpp"
#include "engine/platform/mouse.hpp"
#include "engine/ui/node.hpp"

namespace vorrel_games {

inline constexpr float SCROLL_DRAG_PX = 10.0f;

// Marks a column made scrollable by scroll_vertically.
struct ScrollColumn {};

// The presses of this frame that moved a column: their clicks do nothing.
struct ScrollGestures {
    struct Gesture {
        engine::PointerId pointer;
        engine::Entity column;
        float start_offset = 0;  // the column's offset when the drag began
        bool scrolling = false;  // moved SCROLL_DRAG_PX or more
        bool ended = false;
    };
    std::vector<Gesture> active;
    // Whether a click by this pointer ends a press that scrolled (and so must do nothing).
    [[nodiscard]] bool cancels_click(engine::PointerId pointer) const;
};

// Makes `column` scroll vertically: its overflow y becomes Scroll (give it a bounded
// height: a percentage, or flex_grow with min_height 0), with a ScrollPosition, the
// ScrollColumn marker and the drag observers.
void scroll_vertically(engine::EntityCommands& column);

// The pure rule of a drag: the column's offset for a pointer `distance_y` px from where
// it was pressed (down is positive), or none while the drag is still under
// SCROLL_DRAG_PX in length (then it stays a click).
[[nodiscard]] std::optional<float> drag_scroll_offset(float start_offset, engine::Vec2 distance,
                                                      bool already_scrolling);

// Adds ScrollGestures, the end-of-gesture cleanup and the focus-into-view system
// (add_shell calls it).
void add_scrolling(engine::App& app);

}  // namespace vorrel_games
