/*
 * Registers the word game with the app: it sets up the resources that the game's systems share,
 * then ties those systems to the life of the game screen. Entering loads progress and then spawns
 * the screen, leaving flushes progress, and in between one chained list runs per update, from
 * screen rebuild through input, saving and map scrolling to drawing. Play is the state that nearly
 * all of them work on, so their order decides which changes a frame shows.
 */
#include "vorrel_games/games/wordwheel/plugin.hpp"

#include "systems.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/shell/games.hpp"

namespace vorrel_games::games::wordwheel {

void WordwheelPlugin::build(engine::App& app) {
    using engine::system;
    mark_playable(app, GAME_INDEX);
    ProgressKeeper keeper(keep::open_logged_progress_store<vg_core::WordwheelProgressStore>(
        "wordwheel.json", "wordwheel", "progress"));
    engine::World& world = app.world();
    // A Play that is already in the world is kept; only without one does the game start at level
    // index 0.
    if (!world.get_resource<Play>()) {
        app.insert_resource(wordwheel_level_at(0));
    }
    app.init_resource<Intents>();
    app.init_resource<map::MapTouch>();
    app.insert_resource(std::move(keeper));
    app.insert_resource(keep::open_game_store<vg_core::WordwheelForm>());
    app.insert_resource(Metrics{56.0f, 280.0f});

    // Progress comes first because the screen is built from the same Play that loading is given to
    // change.
    app.add_systems(
        engine::OnEnter(Screen::Game),
        engine::chain(system("wordwheel_load_person_progress", wordwheel_load_person_progress),
                      system("wordwheel_spawn_screen", wordwheel_spawn_screen))
            .run_if(current_game_is(GAME_INDEX)));
    // Has no game condition, so it runs on leaving the screen of any game.
    app.add_systems(engine::OnExit(Screen::Game),
                    system("wordwheel_set_arrow_focus", wordwheel_set_arrow_focus));
    // A failed progress write is tried once more whenever the screen is left.
    app.add_systems(engine::OnExit(Screen::Game),
                    system("wordwheel_flush_progress", wordwheel_flush_progress)
                        .run_if(current_game_is(GAME_INDEX)));
    // Expiry stands before the three draw systems, so a finished pop or message is already gone
    // from the frame that ends it.
    app.add_systems(
        engine::Update,
        engine::chain(system("wordwheel_rebuild_screen", wordwheel_rebuild_screen),
                      system("wordwheel_drag_input", wordwheel_drag_input),
                      system("wordwheel_keyboard_input", wordwheel_keyboard_input),
                      system("wordwheel_level_map_actions", wordwheel_level_map_actions),
                      system("wordwheel_save_progress_system", wordwheel_save_progress_system),
                      system("wordwheel_autosave_level", wordwheel_autosave_level),
                      system("wordwheel_map_scroll", wordwheel_map_scroll),
                      system("wordwheel_map_follow_focus", wordwheel_map_follow_focus),
                      system("wordwheel_expire_cell_pops", wordwheel_expire_cell_pops),
                      system("wordwheel_draw_grid", wordwheel_draw_grid),
                      system("wordwheel_draw_wheel", wordwheel_draw_wheel),
                      system("wordwheel_draw_hud", wordwheel_draw_hud),
                      system("wordwheel_keep_awake", wordwheel_keep_awake))
            .run_if(screen_is_game())
            .run_if(current_game_is(GAME_INDEX)));
}

}  // namespace vorrel_games::games::wordwheel
