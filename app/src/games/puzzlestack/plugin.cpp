/*
 * Connects the puzzle game to the engine: build inserts the resources and schedules the systems,
 * and the small systems here unpack engine resources into plain references and pointers for the
 * game functions. Entering the game screen restores or deals a game and then builds the UI, each
 * update runs input, tick, drawing and keeping in a fixed chain, and leaving keeps the game once
 * more. The scheduled systems are limited to the time when GAME_INDEX is the current game.
 */
#include "vorrel_games/games/puzzlestack/plugin.hpp"

#include "engine/app/time.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/games/puzzlestack/controls.hpp"
#include "vorrel_games/games/puzzlestack/draw.hpp"
#include "vorrel_games/games/puzzlestack/keeping.hpp"
#include "vorrel_games/games/puzzlestack/screen.hpp"
#include "vorrel_games/keep/backgrounded.hpp"
#include "vorrel_games/keep/keep.hpp"
#include "vorrel_games/shell/clocks.hpp"
#include "vorrel_games/shell/games.hpp"

namespace vorrel_games::games::puzzlestack {

namespace {

uint32_t clock_part_now(const Clocks& clocks) {
    return clock_seed(clocks.wall_ticks());
}

// A finished score goes to the family queue; without a family handle it is not saved.
std::string hand_over_score(const family::FamilyHandle* handle, const FinishedScore& finished) {
    // handle may be null and is passed on as it is. The status that comes back becomes the text
    // that record_game_over stores as play.notice.
    const family::ScoreSaveStatus status =
        family::record_finished_score(handle, "puzzlestack", finished.score,
                                      family::score_detail_map({{"mode", "solo"},
                                                                {"lines", finished.lines},
                                                                {"level", finished.level},
                                                                {"from", "app"}}));
    return family::score_notice_text(status);
}

void puzzlestack_tick(engine::Res<engine::Time> time, engine::Res<Clocks> clocks,
                      engine::MaybeRes<family::FamilyHandle> handle, engine::ResMut<Play> play,
                      engine::ResMut<Controls> controls, engine::ResMut<Best> best) {
    // The lambda below holds this bare pointer into the resource. That is enough, because tick
    // calls it during this frame and does not store it.
    const family::FamilyHandle* family = handle ? &*handle : nullptr;
    tick(*play, *controls, *best, time->delta_secs(), clock_part_now(*clocks),
         [family](const FinishedScore& finished) { return hand_over_score(family, finished); });
}

void puzzlestack_restore_game(engine::MaybeRes<family::FamilyHandle> handle,
                              engine::Res<Clocks> clocks,
                              engine::MaybeResMut<KeptPuzzleStack> store,
                              engine::ResMut<Whose> whose, engine::ResMut<Play> play,
                              engine::ResMut<Controls> controls) {
    // Play and Whose are set whatever the store holds; a missing store becomes a null pointer and
    // leads to a new game.
    restore_game(*play, *controls, *whose, store ? &store.bypass_change_detection() : nullptr,
                 family::signed_in_person_id(handle), clock_part_now(*clocks));
}

void puzzlestack_keep_game(engine::Res<Whose> whose, engine::Res<Play> play,
                           engine::MessageReader<engine::AppLifecycle> lifecycle,
                           engine::MessageReader<engine::WindowFocused> focus,
                           engine::MaybeResMut<KeptPuzzleStack> store) {
    // Decides how strict the save is: when true, keep_game uses the plain save_if_changed even in
    // the middle of play, not the looser one.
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
    // The systems below require a Play resource, so one is put in place here. Seed 0 is a filler
    // that restore_game replaces on entry, and a Play inserted earlier is left alone.
    if (!app.world().get_resource<Play>()) app.insert_resource(new_play(0));
    app.init_resource<Controls>();

    // Chained so that the game is settled before its screen is spawned.
    app.add_systems(engine::OnEnter(Screen::Game),
                    engine::chain(system("puzzlestack_restore_game", puzzlestack_restore_game),
                                  system("puzzlestack_spawn_screen", puzzlestack_spawn_screen))
                        .run_if(current_game_is(GAME_INDEX)));
    app.add_systems(engine::OnExit(Screen::Game),
                    system("puzzlestack_keep_on_exit", puzzlestack_keep_on_exit)
                        .run_if(current_game_is(GAME_INDEX)));
    // The chain fixes the order within a frame. Rebuilding clears the held controls before keys
    // are read, tick follows the keys so that it sees this frame's input, drawing shows the state
    // tick has just left, and keeping comes last so that it takes that same state.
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
