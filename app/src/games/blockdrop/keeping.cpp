// Keeping the game in progress per player: taken up on entering the screen, handed
// to the store every frame and on leaving, and dropped from the file once over.
#include <fmt/format.h>

#include "engine/app/log.hpp"
#include "systems.hpp"
#include "vg_core/blockdrop/record.hpp"
#include "vorrel_games/family/hand_over.hpp"

namespace vorrel_games::games::blockdrop {

// A stuck game still waiting on the no-room offer counts as present, because its score has not
// been recorded yet. A saved status or the game-over phase ends that.
bool kept_value_present(const Play& play) {
    return !play.saved_status && play.over != OVER_GAME_OVER;
}

// Both writers below hand an empty result to the store too, so a finished game replaces the record
// kept for that player instead of being skipped.
std::optional<vg_core::blockdrop::Saved> kept_value(const Play& play) {
    if (!kept_value_present(play)) return std::nullopt;
    return vg_core::blockdrop::blockdrop_saved_record(play.game);
}

void blockdrop_restore_game(engine::MaybeResMut<Store> store, engine::ResMut<Play> play_res,
                            engine::Res<engine::Time> time, Handle handle, ClocksRes clocks) {
    Play& play = *play_res;
    const vg_core::PlayerKey who = family::signed_in_person_id(handle);
    const uint64_t nanos = wall_nanos(clocks_of(clocks));
    if (play.player && *play.player == who) return;
    const float now = time->elapsed_secs();
    // Without a store there is nothing to load. A game begun before anyone was known is adopted as
    // it stands, and only a change of player starts a fresh one.
    if (!store) {
        if (play.player) new_game(play, now, nanos);
        play.player = who;
        return;
    }
    store->save_if_changed();
    std::optional<BlockdropGame> restored;
    if (const std::optional<vg_core::blockdrop::Saved> record = store->keep_get(who)) {
        restored = vg_core::blockdrop::check_restored_board(*record);
    }
    if (play.player || restored) {
        new_game(play, now, nanos);
        // new_game has to run first: it resets the animations and the over phase, then the
        // restored board replaces the fresh one.
        if (restored) {
            play.game = *restored;
            engine::log::info(
                LOG_TARGET, "blockdrop: carrying on {}'s game: score {}, {} placed, over {}",
                vg_core::player_key_debug(who), play.game.score, play.game.placed, play.game.stuck);
        }
    }
    play.player = who;
}

void blockdrop_enter(engine::ResMut<Play> play_res, engine::Res<engine::Time> time,
                     engine::ResMut<Intents> intents, ClocksRes clocks) {
    intents->queue.clear();
    Play& play = *play_res;
    const float now = time->elapsed_secs();
    if (play.over == OVER_GAME_OVER) new_game(play, now, wall_nanos(clocks_of(clocks)));
    play.held.reset();
    play.clearing.clear();
    play.landed.clear();
    play.words.clear();
    play.shake.reset();
    play.roll.reset();
    play.shown_score = static_cast<float>(play.game.score);
    play.dealt_at = {now, now, now};
    // Setting the wave five seconds back shows the board fully greyed at once, since the last cell
    // finishes 0.925 s after the start. The panel is due immediately.
    if (play.game.stuck) {
        play.wave_at = now - 5.0f;
        play.panel_at = now;
    }
}

void blockdrop_keep_game(engine::MaybeResMut<Store> store, engine::Res<Play> play,
                         engine::Local<std::optional<KeptSnapshot>> last) {
    if (!store || !play->player) return;
    // The record is built only when the game, its player or its end changed: the play
    // state counts as changed every frame, and an idle frame should cost nothing here.
    KeptSnapshot now{*play->player, play->game, !kept_value_present(*play)};
    if (*last && **last == now) return;
    store->keep_set(*play->player, kept_value(*play));
    store->save_if_changed();
    *last = std::move(now);
}

void blockdrop_leave(engine::MaybeResMut<Store> store, engine::ResMut<Play> play_res,
                     Handle handle) {
    Play& play = *play_res;
    // Leaving with the offer unanswered gives up the second chance. The score is recorded before
    // kept_value is asked below, so that call returns nothing and the ended game is not kept.
    if (play.game.stuck && play.over != OVER_GAME_OVER) {
        engine::log::info(LOG_TARGET, "blockdrop: left a finished game; ending it");
        blockdrop_record_game_over(play, handle_of(handle));
        play.over = OVER_GAME_OVER;
    }
    if (!store || !play.player) return;
    store->keep_set(*play.player, kept_value(play));
    store->save_if_changed();
}

}  // namespace vorrel_games::games::blockdrop
