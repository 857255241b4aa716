/*
 * Wires the Blockdrop screen into the app: resources first, then one chain of systems each for
 * entering, leaving and every frame. The chains test the current game against GAME, so they stay
 * idle while another game uses Screen::Game. State flows through Play: the enter chain prepares
 * it, the update chain changes it and then draws it, and the leave chain gets it as the screen
 * exits.
 */
#include "vorrel_games/games/blockdrop/plugin.hpp"

#include "engine/assets/asset_server.hpp"
#include "systems.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/shell/games.hpp"

namespace vorrel_games::games::blockdrop {

namespace {

constexpr uint8_t GAME = 0;

}  // namespace

void BlockdropPlugin::build(engine::App& app) {
    mark_playable(app, GAME);
    app.insert_resource(keep::open_game_store<vg_core::BlockdropForm>());
    // Icons and Play that are already in the world when the plugin is built are kept, so a run
    // inserted beforehand is not replaced by a fresh one.
    if (!app.world().get_resource<Icons>()) {
        const auto& server = app.world().resource<engine::AssetServer>();
        app.insert_resource(Icons{server.load<engine::Font>(ICON_FONT_PATH)});
    }
    if (!app.world().get_resource<Play>()) {
        Play play;
        // Clocks is looked up at build time, so it can shape the first run's seed only if it was
        // inserted before this plugin.
        play.game = blockdrop_new_run(wall_nanos(app.world().get_resource<Clocks>()));
        app.insert_resource(std::move(play));
    }
    app.init_resource<Intents>();
    app.init_resource<Metrics>();

    using engine::system;
    app.add_systems(engine::OnEnter(Screen::Game),
                    engine::chain(system("blockdrop_restore_game", blockdrop_restore_game),
                                  system("blockdrop_enter", blockdrop_enter),
                                  system("blockdrop_spawn_screen", blockdrop_spawn_screen))
                        .run_if(current_game_is(GAME)));
    app.add_systems(
        engine::OnExit(Screen::Game),
        engine::chain(system("blockdrop_leave", blockdrop_leave)).run_if(current_game_is(GAME)));
    // Changes come first, drawing next and keeping last, so the nodes and the kept game reflect
    // this frame's moves. Drawing ahead of blockdrop_animate_board would show the board one frame
    // late.
    app.add_systems(
        engine::Update,
        engine::chain(system("blockdrop_fit_layout", blockdrop_fit_layout),
                      system("blockdrop_apply_sizes", blockdrop_apply_sizes),
                      system("blockdrop_apply_intents", blockdrop_apply_intents),
                      system("blockdrop_read_input", blockdrop_read_input),
                      system("blockdrop_track_tray", blockdrop_track_tray),
                      system("blockdrop_move_ghost", blockdrop_move_ghost),
                      system("blockdrop_animate_board", blockdrop_animate_board),
                      system("blockdrop_draw_board", blockdrop_draw_board),
                      system("blockdrop_draw_tray", blockdrop_draw_tray),
                      system("blockdrop_update_hud", blockdrop_update_hud),
                      system("blockdrop_show_over_panel", blockdrop_show_over_panel),
                      system("blockdrop_update_restart_area", blockdrop_update_restart_area),
                      system("blockdrop_animate_popups", blockdrop_animate_popups),
                      system("blockdrop_keep_awake", blockdrop_keep_awake),
                      system("blockdrop_keep_game", blockdrop_keep_game))
            .run_if(screen_is_game())
            .run_if(current_game_is(GAME)));
}

}  // namespace vorrel_games::games::blockdrop
