// Keyboard focus as the screens see it: the markers they put on their nodes, the
// focused node, and the activation event the focused button receives.
#pragma once

#include <limits>
#include <optional>

#include "engine/ecs/entity.hpp"

namespace vorrel_games {

// A node the keyboard focus may reach.
struct Focusable {};
// A node that takes the focus as soon as it becomes visible (a panel's main button).
struct AutoFocus {};

// The focused node and whether its outline is shown. Hiding the outline keeps the node.
struct KeyFocus {
    std::optional<engine::Entity> entity;
    bool shown = false;
};

// Sent to the focused node on Enter, NumpadEnter or Space; reaches that node only.
struct KeyActivate {};

// True once an AutoFocus node took the focus; only Tab sets it back.
struct FromPanel {
    bool value = false;
};

// When an AutoFocus node last took the focus (real seconds), and whether the keyboard
// has moved the focus since.
struct PanelFocus {
    float taken_at = -std::numeric_limits<float>::infinity();
    bool untouched = false;
};

// While present, the arrow keys move the focus on every screen.
struct ArrowsMoveFocus {};

}  // namespace vorrel_games
