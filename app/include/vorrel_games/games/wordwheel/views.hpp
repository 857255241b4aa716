// The builders of the Wordwheel screen: the level view (header, crossword, word pill,
// wheel, key help, level-done panel, Levels button) and the level map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/kinds.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/games/wordwheel/state.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games::games::wordwheel {

inline constexpr const char* ICON_FONT = "blockdrop/Phosphor-Bold.ttf";
// Below this window width the Levels button shows its icon alone (the full button
// would cover the title).
inline constexpr float NARROW_WIDTH = 400.0f;

// One code point as UTF-8.
[[nodiscard]] std::string utf8(char32_t code_point);

// Spawns the level view under the game frame's root, after its title row.
void build_wordwheel_level_view(engine::ChildSpawner& frame, const Fonts& fonts,
                                engine::Handle<engine::Font> icon, const Play& state, float cell,
                                float wheel, float window_width);

// One of the two round-cornered buttons beside the wheel.
void spawn_wordwheel_button(engine::ChildSpawner& row, const Fonts& fonts,
                            engine::Handle<engine::Font> icon, WordwheelIntent intent,
                            std::string_view icon_text, std::string_view label, bool left);

// Spawns the level map under a new root; gives the current level's tile the focus
// (outline hidden) and asks for the scroll to it. Takes the number of levels so tests
// can build shorter maps.
void build_wordwheel_level_map(engine::Commands& commands, const Fonts& fonts,
                               engine::Handle<engine::Font> icon, Play& state, KeyFocus* focus,
                               float window_width, uint64_t levels);

// Builds the level view or the map, as `state.on_map` says.
void spawn_wordwheel_screen(engine::Commands& commands, const Fonts& fonts,
                            const engine::AssetServer& assets, Play& state, KeyFocus* focus,
                            float width, float height);

}  // namespace vorrel_games::games::wordwheel
