// The shared screen builders: text, the muted help line, the game screen's frame and
// the back button to the picker, so every screen shares one look.
#pragma once

#include <string_view>
#include <utility>

#include "engine/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "engine/render/color.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games {

// The shared palette (sRGB).
inline constexpr engine::Color LIGHT_TEXT = engine::Color::srgb_u8(243, 241, 234);
inline constexpr engine::Color MUTED_TEXT = engine::Color::srgb_u8(165, 171, 201);
inline constexpr engine::Color BUTTON_FILL = engine::Color::srgb_u8(34, 40, 70);
inline constexpr engine::Color BUTTON_EDGE = engine::Color::srgb_u8(51, 59, 99);

// "‹  All games": U+2039, two spaces, "All games".
inline constexpr std::string_view BACK_LABEL = "\xE2\x80\xB9  All games";

// The parts of a text node: a default node style (a text leaf), the string, its font
// at a size, its colour, and no part in pointer picking (a click on a button's label
// reaches the button).
struct TextNode {
    engine::Node node;
    engine::Text text;
    engine::TextFont font;
    engine::TextColor colour;
    engine::Pickable pickable;
};

[[nodiscard]] TextNode text_node(std::string_view text, engine::Handle<engine::Font> font,
                                 float size, engine::Color colour);

// Spawns a text node as the spawner's next child, with any further components.
template <typename... Extra>
engine::EntityCommands spawn_text(engine::ChildSpawner& parent, TextNode t, Extra&&... extra) {
    return parent.spawn(std::move(t.node), std::move(t.text), std::move(t.font),
                        std::move(t.colour), std::move(t.pickable), std::forward<Extra>(extra)...);
}
// Puts a text node's parts on an entity.
inline engine::EntityCommands& insert_text(engine::EntityCommands& entity, TextNode t) {
    return entity.insert(std::move(t.node), std::move(t.text), std::move(t.font),
                         std::move(t.colour), std::move(t.pickable));
}

// The 12 px muted help line, centred and wrapping at word boundaries.
void spawn_muted_text(engine::ChildSpawner& parent, engine::Handle<engine::Font> font,
                      std::string_view text);
void spawn_muted_text(engine::EntityCommands& parent, engine::Handle<engine::Font> font,
                      std::string_view text);

// The game screen's root (removed when Game is left) with its header: the back button
// and the title. The caller spawns its content as further children of the root.
engine::EntityCommands spawn_game_frame(engine::Commands& commands, const Fonts& fonts,
                                        std::string_view title);

// The button that returns to the picker, by pointer click or by KeyActivate.
void spawn_back_button(engine::ChildSpawner& parent, const Fonts& fonts);
void spawn_back_button(engine::EntityCommands& parent, const Fonts& fonts);

// Both back-button observers request the picker and touch nothing else.
void request_picker(engine::ResMut<engine::NextState<Screen>> next);

}  // namespace vorrel_games
