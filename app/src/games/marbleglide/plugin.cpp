/*
 * Hooks the game into the app: it marks the game playable, inserts the stores and the resources
 * its systems work on, and schedules those systems. Entering the game screen runs a setup chain,
 * each update runs the frame chain, and leaving the screen runs one keeping step. All three are
 * limited to the time when this game is the current one, so other games sharing the same screen
 * state do not trigger them.
 */
#include "vorrel_games/games/marbleglide/plugin.hpp"

#include "engine/assets/asset_server.hpp"
#include "engine/assets/assets.hpp"
#include "games/marbleglide/hud.hpp"
#include "games/marbleglide/palette.hpp"
#include "games/marbleglide/screen.hpp"
#include "games/marbleglide/systems.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/shell/games.hpp"
#include "vorrel_games/shell/names.hpp"

namespace vorrel_games::games::marbleglide {

void MarbleGlidePlugin::build(engine::App& app) {
    mark_playable(app, GAME_INDEX);
    // The opened store is moved into its wrapper, whose destructor makes the last attempt to write
    // pending changes. The app owns the wrapper from here on.
    app.insert_resource(ProgressStore(keep::open_logged_progress_store<vg_core::MarbleStore>(
        "marbleglide.json", "marbleglide", "progress")));
    app.insert_resource(keep::open_game_store<vg_core::RunForm>());
    app.init_resource<Mg>();
    app.init_resource<Intents>();
    app.init_resource<draw::Drawn>();
    app.init_resource<draw::SceneAssets>();
    // One handle for the whole run: a missing font is reported once and leaves icons blank.
    IconFont icons;
    // An app without an asset server is allowed: the handle then keeps its default value, and the
    // resource is inserted all the same, so systems can rely on its being there.
    if (const auto* server = app.world().get_resource<engine::AssetServer>()) {
        icons.handle = server->load<engine::Font>(ICON_FONT_PATH);
    }
    app.insert_resource(icons);

    using engine::system;
    app.add_systems(engine::OnEnter(Screen::Game),
                    engine::chain(system("marbleglide_enter", marbleglide_enter),
                                  system("marbleglide_spawn_scene", marbleglide_spawn_scene),
                                  system("marbleglide_spawn_screen", marbleglide_spawn_screen))
                        .run_if(current_game_is(GAME_INDEX)));
    app.add_systems(engine::OnExit(Screen::Game),
                    system("marbleglide_keep_on_exit", marbleglide_keep_on_exit)
                        .run_if(current_game_is(GAME_INDEX)));
    // The chain runs the systems in the order written. Input comes before the intents are applied,
    // the run is stepped after that, and the camera follows before the scene is drawn, so a frame
    // is drawn from the state that same frame produced. Both conditions must hold for the chain to
    // run.
    app.add_systems(
        engine::Update,
        engine::chain(
            system("marbleglide_auto_pause", marbleglide_auto_pause),
            system("marbleglide_end_pointer_press", marbleglide_end_pointer_press),
            system("marbleglide_keyboard_input", marbleglide_keyboard_input),
            system("marbleglide_apply_intents", marbleglide_apply_intents),
            system("marbleglide_step_run", marbleglide_step_run),
            system("marbleglide_follow_camera", marbleglide_follow_camera),
            system("marbleglide_draw_scene", marbleglide_draw_scene),
            system("marbleglide_rebuild_panels", marbleglide_rebuild_panels),
            system("marbleglide_update_hud", marbleglide_update_hud),
            system("marbleglide_pace_frames", marbleglide_pace_frames),
            system("marbleglide_autosave", marbleglide_autosave))
            .run_if(screen_is_game())
            .run_if(current_game_is(GAME_INDEX)));
}

}  // namespace vorrel_games::games::marbleglide
