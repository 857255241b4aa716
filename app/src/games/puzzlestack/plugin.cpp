#include "vorrel_games/games/puzzlestack/plugin.hpp"

#include <chrono>

#include "engine/app/time.hpp"
#include "vorrel_games/games/puzzlestack/controls.hpp"
#include "vorrel_games/games/puzzlestack/draw.hpp"
#include "vorrel_games/games/puzzlestack/keeping.hpp"
#include "vorrel_games/games/puzzlestack/screen.hpp"
#include "vorrel_games/keep/backgrounded.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/shell/games.hpp"

namespace vorrel_games::games::puzzlestack {

namespace {

uint32_t clock_part_now() {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return clock_seed(ns.count());
}

void puzzlestack_tick(engine::Res<engine::Time> time, engine::ResMut<Play> play,
                      engine::ResMut<Controls> controls, engine::ResMut<Best> best) {
    tick(*play, *controls, *best, time->delta_secs(), clock_part_now(), HandOver{});
}

void puzzlestack_restore_game(engine::MaybeResMut<KeptPuzzleStack> store,
                              engine::ResMut<Whose> whose, engine::ResMut<Play> play,
                              engine::ResMut<Controls> controls) {
    restore_game(*play, *controls, *whose, store ? &*store : nullptr, vg_core::PlayerKey::guest(),
                 clock_part_now());
}

void puzzlestack_keep_game(engine::Res<Whose> whose, engine::Res<Play> play,
                           engine::MessageReader<engine::AppLifecycle> lifecycle,
                           engine::MessageReader<engine::WindowFocused> focus,
                           engine::MaybeResMut<KeptPuzzleStack> store) {
    const bool backgrounded = keep::app_backgrounded(lifecycle, focus);
    keep_game(*whose, *play, store ? &store.bypass_change_detection() : nullptr, backgrounded);
}

void puzzlestack_keep_on_exit(engine::Res<Whose> whose, engine::Res<Play> play,
                              engine::MaybeResMut<KeptPuzzleStack> store) {
    keep_on_exit(*whose, *play, store ? &store.bypass_change_detection() : nullptr);
}

}  // namespace

void PuzzleStackPlugin::build(engine::App& app) {
    using engine::system;
    mark_playable(app, GAME_INDEX);
    mark_steady_frames(app, GAME_INDEX);
    app.insert_resource(keep::open_game_store<vg_core::PuzzlestackForm>());
    app.init_resource<Whose>();
    app.init_resource<Best>();
    if (!app.world().get_resource<Play>()) app.insert_resource(new_play(0));
    app.init_resource<Controls>();

    app.add_systems(engine::OnEnter(Screen::Game),
                    engine::chain(system("puzzlestack_restore_game", puzzlestack_restore_game),
                                  system("puzzlestack_spawn_screen", puzzlestack_spawn_screen))
                        .run_if(current_game_is(GAME_INDEX)));
    app.add_systems(engine::OnExit(Screen::Game),
                    system("puzzlestack_keep_on_exit", puzzlestack_keep_on_exit)
                        .run_if(current_game_is(GAME_INDEX)));
    app.add_systems(engine::Update,
                    engine::chain(system("puzzlestack_rebuild_screen", puzzlestack_rebuild_screen),
                                  system("puzzlestack_auto_pause", puzzlestack_auto_pause),
                                  system("puzzlestack_read_keys", puzzlestack_read_keys),
                                  system("puzzlestack_tick", puzzlestack_tick),
                                  system("puzzlestack_draw_board", puzzlestack_draw_board),
                                  system("puzzlestack_draw_previews", puzzlestack_draw_previews),
                                  system("puzzlestack_update_hud", puzzlestack_update_hud),
                                  system("puzzlestack_update_buttons", puzzlestack_update_buttons),
                                  system("puzzlestack_keep_game", puzzlestack_keep_game))
                        .run_if(screen_is_game())
                        .run_if(current_game_is(GAME_INDEX)));
}

}  // namespace vorrel_games::games::puzzlestack
