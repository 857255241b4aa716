// The game picker: the first screen, one tile per game-table row, and the rule that
// sets the grid's columns from the window's width.
#pragma once

#include <cstdint>

#include "engine/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/window.hpp"
#include "engine/ui/node.hpp"
#include "vorrel_games/shell/app_state.hpp"

namespace vorrel_games {

// The tile grid, with the number of columns it is laid out with.
struct PickerGrid {
    uint16_t columns = 2;
};

// A tile, with its game-table row's id.
struct PickerTile {
    uint8_t game = 0;
};

inline constexpr std::string_view PICKER_TITLE = "Vorrel Games";
inline constexpr std::string_view PICKER_HINT = "Click a game, or use the arrows and Enter";

// `columns` equal tracks, each minmax(0, 1fr).
[[nodiscard]] std::vector<engine::GridTrack> picker_column_template(uint16_t columns);

// On entering Picker: builds the whole screen; the posters show as they load.
void build_picker(engine::Commands commands, engine::Res<Fonts> fonts,
                  engine::Res<engine::AssetServer> assets);

// A tile's activation, by pointer or key: remembers the game and asks for Game.
void choose_game(uint8_t game, engine::ResMut<CurrentGame> current,
                 engine::ResMut<engine::NextState<Screen>> next);

// Every frame on the picker: keeps the grid's columns in step with the window's width.
void layout_picker_grid(
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::Query<PickerGrid, engine::Node> grids,
    engine::MessageWriter<engine::RequestRedraw> redraw);

}  // namespace vorrel_games
