// The panel of the current phase under the panel host: before a run (tips and
// upgrades), the style shop, the pause choices and the night-fell results.
#pragma once

#include "engine/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::marbleglide::panels {

// What one build reads besides the screen state.
struct PanelInputs {
    const Fonts& fonts;
    engine::Handle<engine::Font> icons;
    float width = 400.0f;  // the window's logical width
};

// The panel width without a window.
inline constexpr float NO_WINDOW_WIDTH = 400.0f;

// A style button's width: two fit on a line of the shop frame (its padding and
// borders, and the gap between them).
[[nodiscard]] float style_button_width(float window_width);

// Spawns the phase's panel as the host's children; nothing while rolling or after
// nightfall without a result.
void build_marble_panel(const Mg& mg, const PanelInputs& in, engine::ChildSpawner& host);

// Shared by the panel builders.
[[nodiscard]] engine::Node pass_row(float gap);
[[nodiscard]] engine::EntityCommands spawn_pass(engine::ChildSpawner& parent, engine::Node node);

void build_ready_panel(const Mg& mg, const PanelInputs& in, engine::ChildSpawner& frame);
void build_shop_panel(const Mg& mg, const PanelInputs& in, engine::ChildSpawner& frame);

}  // namespace vorrel_games::games::marbleglide::panels
