// Keyboard focus for every screen: the outline, Tab and arrow navigation in reading
// order, auto-focus of a panel's main button, and Enter/Space activation.
#pragma once

#include "engine/app.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/keyboard.hpp"
#include "engine/render/color.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/desktop/focus_rules.hpp"

namespace vorrel_games {

inline constexpr engine::Color FOCUS_OUTLINE_COLOUR = engine::Color::srgb_u8(245, 197, 66);
inline constexpr float FOCUS_OUTLINE_WIDTH = 3.0f;
inline constexpr float FOCUS_OUTLINE_OFFSET = 3.0f;

// Adds the not-yet screen's Escape handler, the focus resources, the five focus
// systems before the frame's update and the end-of-frame redraw for new panels.
struct DesktopPlugin {
    void build(engine::App& app);
};

// The focus keys of this frame, from the keyboard.
[[nodiscard]] desktop::FocusKeys focus_keys(const engine::ButtonInput<engine::KeyCode>& keys);

}  // namespace vorrel_games
