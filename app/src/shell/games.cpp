#include "vorrel_games/shell/games.hpp"

// The game plugins' headers, in the registry's order.
// Blockdrop:
#include "vorrel_games/games/blockdrop/plugin.hpp"
// Puzzle Stack:
#include "vorrel_games/games/puzzlestack/plugin.hpp"
// Wordwheel:
#include "vorrel_games/games/wordwheel/plugin.hpp"
// Sudoku:
#include "vorrel_games/games/sudoku/plugin.hpp"
// Marble Glide:
#include "vorrel_games/games/marbleglide/plugin.hpp"

namespace vorrel_games {

void GamesPlugin::build(engine::App& app) {
    // One line per game, under its name, in this order; each plugin marks its game
    // playable first.
    // Blockdrop:
    app.add_plugin(games::blockdrop::BlockdropPlugin{});
    // Puzzle Stack:
    app.add_plugin(games::puzzlestack::PuzzleStackPlugin{});
    // Wordwheel:
    app.add_plugin(games::wordwheel::WordwheelPlugin{});
    // Sudoku:
    app.add_plugin(games::sudoku::SudokuPlugin{});
    // Marble Glide:
    app.add_plugin(games::marbleglide::MarbleGlidePlugin{});
}

void mark_playable(engine::App& app, uint8_t game) {
    app.init_resource<Playable>();
    app.world().resource_mut<Playable>().games.insert(game);
}

void mark_steady_frames(engine::App& app, uint8_t game) {
    app.init_resource<SteadyFrames>();
    app.world().resource_mut<SteadyFrames>().games.insert(game);
}

engine::Condition current_game_is(uint8_t game) {
    return engine::condition("current_game_is", [game](engine::Res<CurrentGame> current) {
        return current->index == game;
    });
}

engine::Condition game_not_playable() {
    return engine::condition("game_not_playable",
                             [](engine::Res<CurrentGame> current, engine::Res<Playable> playable) {
                                 return !playable->contains(current->index);
                             });
}

engine::Condition screen_is_game() {
    return engine::in_state(Screen::Game);
}

}  // namespace vorrel_games
