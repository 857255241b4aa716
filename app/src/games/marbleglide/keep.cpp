/*
 * Carries the unfinished run between the screen and the per-player store. Entering leaves the same
 * owner's run in place, brings back a stored one, or prepares a new one; autosaving and leaving
 * then hand the current run to the store under mg.run_owner, and nothing is kept while that is
 * empty.
 */
#include "games/marbleglide/keep.hpp"

#include <cmath>

#include "engine/app/log.hpp"
#include "games/marbleglide/lifecycle.hpp"
#include "vg_core/marbleglide/run.hpp"
#include "vg_core/marbleglide/terrain.hpp"

namespace vorrel_games::games::marbleglide {

namespace mgr = vg_core::marbleglide;

namespace {

bool restore(Mg& mg, KeptRuns& kept, const vg_core::PlayerKey& player) {
    kept.save_if_changed();  // the previous player's run reaches the file first
    std::optional<mgr::Run> run = kept.keep_get(player);
    if (!run || run->over) return false;
    // Checked before the terrain is rebuilt, because the run's x decides how far the ground is
    // extended.
    if (!mgr::run_can_resume(*run)) {
        engine::log::info(LOG_TARGET, "marbleglide: {}'s kept run is out of range; a new run instead",
                          player);
        return false;
    }
    engine::log::info(LOG_TARGET, "marbleglide: carrying on {}'s run at {:.1f} s, {} points", player,
                      run->time, points_from_score(run->score));
    // The store holds the run without its terrain, so the ground is grown again from the seed up
    // to the marble.
    mgr::Terrain terrain = mgr::new_terrain(run->seed);
    mgr::extend_terrain(terrain, run->pos.x);
    mg.shown_points = run->score;
    mg.run = mgr::RunState{std::move(*run), std::move(terrain)};
    mg.trail.clear();
    mg.camera_placed = false;
    mg.phase = MarblePhase::Paused;
    return true;
}

}  // namespace

void enter_screen(Mg& mg, Intents& intents, vg_core::MarbleStore& progress, KeptRuns* kept,
                  const vg_core::PlayerKey& player, uint64_t wall_ticks) {
    intents.list.clear();
    vg_core::store_reload(progress);
    mg.progress = vg_core::marble_record_or_default(progress, player);
    mg.player = player;
    mg.pointer_down = false;
    mg.key_down = false;
    mg.panel_key.reset();
    mg.shop_note.reset();
    mg.bought = NO_UPGRADE;
    mg.bought_at = 0.0f;
    // A paused or prepared run stays as it was; the shop and the results give way to a fresh one.
    if (mg.run_owner == player) {
        if (mg.phase == MarblePhase::Shop || mg.phase == MarblePhase::NightFell) {
            mg.phase = MarblePhase::Ready;
            mg.result.reset();
            new_marble_run(mg, wall_ticks);
        }
        mg.camera_placed = false;
        return;
    }
    // The null check comes first, so without a store the screen falls back to a new run.
    if (!kept || !restore(mg, *kept, player)) {
        mg.phase = MarblePhase::Ready;
        new_marble_run(mg, wall_ticks);
    }
    mg.result.reset();
    mg.run_owner = player;
}

std::optional<mgr::Run> run_to_keep(const Mg& mg) {
    if (mg.phase == MarblePhase::Rolling || mg.phase == MarblePhase::Paused) return mg.run.run;
    return std::nullopt;
}

bool may_wait(const std::optional<mgr::Run>& written, const std::optional<mgr::Run>& pending) {
    // A run written at 12.0 s waits at 13.9 s and is due at 14.0 s. The absolute difference also
    // makes a new run near 0 s due at once after an old one at 40 s.
    return written && pending && std::abs(written->time - pending->time) < AUTOSAVE_PLAY_SECS;
}

void autosave(const Mg& mg, KeptRuns& kept, bool background) {
    if (!mg.run_owner) return;
    kept.keep_set(*mg.run_owner, run_to_keep(mg));
    if (background || mg.phase != MarblePhase::Rolling) {
        kept.save_if_changed();
    } else {
        kept.save_if_changed_loosely(may_wait);
    }
}

void keep_on_exit(Mg& mg, KeptRuns* kept) {
    // Done even without a store, so the same player coming back finds the run paused.
    if (mg.phase == MarblePhase::Rolling) mg.phase = MarblePhase::Paused;
    mg.pointer_down = false;
    if (kept && mg.run_owner) {
        kept->keep_set(*mg.run_owner, run_to_keep(mg));
        kept->save_if_changed();
    }
}

}  // namespace vorrel_games::games::marbleglide
