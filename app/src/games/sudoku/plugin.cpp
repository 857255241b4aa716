/*
 * Registers the sudoku resources and systems with the app. Resources are put in place first, then
 * systems are attached to entering the game screen, leaving it and the per-frame update. Each
 * group runs only while sudoku is the current game, so other games can share the same screen
 * state.
 */
#include "vorrel_games/games/sudoku/plugin.hpp"

#include "vorrel_games/games/sudoku/clock.hpp"
#include "vorrel_games/games/sudoku/draw_grid.hpp"
#include "vorrel_games/games/sudoku/draw_pad.hpp"
#include "vorrel_games/games/sudoku/keeping.hpp"
#include "vorrel_games/games/sudoku/keys.hpp"
#include "vorrel_games/games/sudoku/log.hpp"
#include "vorrel_games/games/sudoku/panel.hpp"
#include "vorrel_games/games/sudoku/play.hpp"
#include "vorrel_games/games/sudoku/screen.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/shell/games.hpp"

namespace vorrel_games::games::sudoku {

void SudokuPlugin::build(engine::App& app) {
    mark_playable(app, SUDOKU_GAME);
    BestsStore bests(keep::open_logged_progress_store<vg_core::SudokuBestsStore>(
        "sudoku.json", "sudoku", "bests", LOG_TARGET));
    app.init_resource<Play>();
    app.init_resource<Intents>();
    app.world().insert_resource(std::move(bests));
    app.world().insert_resource(keep::open_game_store<vg_core::SudokuForm>());

    using engine::system;
    // The chain keeps the listed order, so the screen is spawned only after the load and reset
    // steps have settled which game is shown.
    app.add_systems(engine::OnEnter(Screen::Game),
                    engine::chain(system("sudoku_load_person_game", sudoku_load_person_game),
                                  system("sudoku_reset_finished", sudoku_reset_finished),
                                  system("sudoku_spawn_screen", sudoku_spawn_screen))
                        .run_if(current_game_is(SUDOKU_GAME)));
    app.add_systems(
        engine::OnExit(Screen::Game),
        system("sudoku_keep_on_exit", sudoku_keep_on_exit).run_if(current_game_is(SUDOKU_GAME)));
    // Order matters here. The screen rebuild comes first, so a resize is dealt with before the
    // draw systems. Keyboard input precedes sudoku_apply_intents, which empties the intent queue,
    // and the saving, clock and drawing systems follow it, so they work from the Play as changed
    // in this frame.
    app.add_systems(engine::Update,
                    engine::chain(system("sudoku_rebuild_screen", sudoku_rebuild_screen),
                                  system("sudoku_track_pause_flags", sudoku_track_pause_flags),
                                  system("sudoku_keyboard_input", sudoku_keyboard_input),
                                  system("sudoku_apply_intents", sudoku_apply_intents),
                                  system("sudoku_save_bests", sudoku_save_bests),
                                  system("sudoku_clock", sudoku_clock),
                                  system("sudoku_draw_grid", sudoku_draw_grid),
                                  system("sudoku_draw_pad", sudoku_draw_pad),
                                  system("sudoku_draw_hud", sudoku_draw_hud),
                                  system("sudoku_rebuild_panel", sudoku_rebuild_panel),
                                  system("sudoku_pace_frames", sudoku_pace_frames),
                                  system("sudoku_autosave", sudoku_autosave))
                        .run_if(screen_is_game())
                        .run_if(current_game_is(SUDOKU_GAME)));
}

}  // namespace vorrel_games::games::sudoku
