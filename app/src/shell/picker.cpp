/*
 * Builds the picker screen and keeps its grid in step with the window. build_picker spawns a
 * scrolling column with a title, an empty panel, a hint and one tile for each entry in GAMES.
 * Activating a tile runs choose_game, which records the game and asks for the game screen. While
 * the picker is open, layout_picker_grid compares the column count stored in PickerGrid with the
 * one the window width calls for.
 */
#include "vorrel_games/shell/picker.hpp"

#include <string>

#include "vg_core/games.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/desktop/picker_rules.hpp"
#include "vorrel_games/family/who_row.hpp"
#include "vorrel_games/shell/builders.hpp"
#include "vorrel_games/shell/scroll.hpp"

namespace vorrel_games {
namespace {

// Width over height, so a poster 182 wide is 102 high.
constexpr float POSTER_ASPECT = 91.0f / 51.0f;

engine::Node column(float gap) {
    engine::Node n;
    n.flex_direction = engine::FlexDirection::Column;
    n.row_gap = engine::Val::px(gap);
    return n;
}

// The tile itself is the button, with poster, name and tagline as its children, so the whole area
// acts as one target.
void spawn_tile(engine::ChildSpawner& grid, const vg_core::GameInfo& row, const Fonts& fonts,
                const engine::AssetServer& assets) {
    // Copied out so that the handler below holds a plain number and no reference to row.
    const uint8_t game = row.id;
    engine::EntityCommands tile =
        grid.spawn(column(6), engine::BorderRadius::all(engine::Val::px(12)), engine::Button{},
                   Focusable{}, PickerTile{game});
    observe_activation(tile, "picker_tile",
                       [game](engine::ResMut<CurrentGame> current,
                              engine::ResMut<engine::NextState<Screen>> next) {
                           choose_game(game, current, next);
                       });

    engine::ChildSpawner in_tile(grid.commands(), tile.id());
    engine::Node poster;
    poster.width = engine::Val::percent(100);
    poster.aspect_ratio = POSTER_ASPECT;
    poster.border = engine::UiRect::all(engine::Val::px(1));
    poster.align_items = engine::AlignItems::Center;
    poster.justify_content = engine::JustifyContent::Center;
    in_tile.spawn(
        poster, engine::BorderRadius::all(engine::Val::px(12)),
        engine::ImageNode{assets.load<engine::Image>(std::string(row.poster)), engine::WHITE},
        engine::BorderColor::all(BUTTON_EDGE));
    spawn_text(in_tile, text_node(row.name, fonts.bold, 18.0f, LIGHT_TEXT));
    spawn_text(in_tile, text_node(row.tagline, fonts.regular, 13.0f, MUTED_TEXT));
}

}  // namespace

// A minimum of 0 lets the columns share the width equally; without it a long tagline could widen
// its own column and squeeze the others.
std::vector<engine::GridTrack> picker_column_template(uint16_t columns) {
    const auto track = engine::GridTrack::minmax({engine::ui::TrackKind::Px, 0.0f},
                                                 {engine::ui::TrackKind::Fr, 1.0f});
    return engine::ui::repeat(columns, {track});
}

void build_picker(engine::Commands commands, engine::Res<Fonts> fonts,
                  engine::Res<engine::AssetServer> assets) {
    engine::Node root = column(16);
    root.width = engine::Val::percent(100);
    root.height = engine::Val::percent(100);
    root.padding = engine::UiRect::all(engine::Val::px(16));
    // Despawned on leaving the picker, so each return builds a fresh one and the tiles need no
    // reset.
    engine::EntityCommands picker =
        commands.spawn(root, engine::DespawnOnExit<Screen>{Screen::Picker});
    // At 360 × 640 the last row of tiles is below the window's edge.
    scroll_vertically(picker);
    engine::ChildSpawner in_root(commands, picker.id());

    spawn_text(in_root, text_node(PICKER_TITLE, fonts->bold, 34.0f, LIGHT_TEXT));

    // The family screens fill this panel; the picker leaves it empty.
    engine::Node who = column(8);
    who.padding = engine::UiRect::axes(engine::Val::px(14), engine::Val::px(12));
    who.border = engine::UiRect::all(engine::Val::px(1));
    in_root.spawn(who, engine::BorderRadius::all(engine::Val::px(12)), WhoRow{},
                  engine::BackgroundColor{BUTTON_FILL}, engine::BorderColor::all(BUTTON_EDGE));

    spawn_text(in_root, text_node(PICKER_HINT, fonts->regular, 18.0f, MUTED_TEXT));

    engine::Node grid;
    grid.display = engine::Display::Grid;
    grid.grid_template_columns = picker_column_template(2);
    grid.row_gap = engine::Val::px(16);
    grid.column_gap = engine::Val::px(12);
    // The number here must match the template set above: layout_picker_grid skips a grid whose
    // stored count is already right, so a mismatch would leave the wrong columns in place. Two is
    // just the start, and the layout system corrects it for the actual window.
    engine::EntityCommands grid_node = in_root.spawn(grid, PickerGrid{2});
    engine::ChildSpawner in_grid(commands, grid_node.id());
    for (const auto& row : vg_core::GAMES) spawn_tile(in_grid, row, *fonts, *assets);
}

// The index is written before the screen is requested, because systems run on entering the game
// screen read CurrentGame to choose what to build and how to pace it.
void choose_game(uint8_t game, engine::ResMut<CurrentGame> current,
                 engine::ResMut<engine::NextState<Screen>> next) {
    current->index = game;
    next->set(Screen::Game);
}

// Runs on each update while the picker is open, but changes a grid only when the column count
// differs, so resizing within one count costs nothing.
void layout_picker_grid(
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows,
    engine::Query<PickerGrid, engine::Node> grids,
    engine::MessageWriter<engine::RequestRedraw> redraw) {
    // Without exactly one primary window there is no clear width to follow, so the grid keeps its
    // columns.
    if (windows.count() != 1) return;
    uint16_t columns = 2;
    for (auto window : windows) columns = desktop::picker_columns(window->width());
    for (auto [grid, node] : grids) {
        // Read without marking, so an unchanged window causes no relayout.
        if (grid.get().columns == columns) continue;
        // Stored together with the new template, so the next run finds them equal and stops here.
        grid->columns = columns;
        node->grid_template_columns = picker_column_template(columns);
        // The picker may wait seconds between updates, so the new layout asks for a frame of its
        // own.
        redraw.write(engine::RequestRedraw{});
    }
}

}  // namespace vorrel_games
