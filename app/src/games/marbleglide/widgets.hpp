// Small pieces of the Marble Glide interface: grouped numbers, text and icon nodes,
// the panel button and the observers that turn clicks, key activations and presses
// into intents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::marbleglide {

// 1234567 → "1,234,567".
[[nodiscard]] std::string format_coins_grouped(uint64_t n);

// A text leaf that pointer events pass through, as the spawner's next child.
template <typename... Extra>
engine::EntityCommands spawn_label(engine::ChildSpawner& parent, std::string_view text,
                                   engine::Handle<engine::Font> font, float size,
                                   engine::Color colour, Extra&&... extra) {
    return parent.spawn(engine::Node{}, engine::Text{std::string(text)},
                        engine::TextFont{font, size}, engine::TextColor{colour},
                        engine::Pickable::IGNORE, std::forward<Extra>(extra)...);
}

// One icon glyph at 16 px.
void marble_text_node(engine::ChildSpawner& parent, engine::Handle<engine::Font> icon_font,
                      const char* glyph, engine::Color colour);

// The click and key-activation observers every Marble Glide button carries; both
// record how the button was worked and push its intent.
void attach_button_observers(engine::EntityCommands& button, MarbleIntent intent);

// The pause and results panels' buttons: green and filled, or quiet (outline only).
void marble_panel_button(engine::ChildSpawner& parent, const Fonts& fonts,
                         engine::Handle<engine::Font> icon_font, MarbleIntent intent,
                         const char* icon, std::string_view label, bool quiet, bool auto_focus);

// A press (any button or a touch) that reaches the screen's root pushes Press.
void attach_screen_press_observer(engine::EntityCommands& root);

}  // namespace vorrel_games::games::marbleglide
