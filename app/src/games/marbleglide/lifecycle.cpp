/*
 * Takes a run from prepared through rolling to finished inside the screen state. Preparing seeds
 * it from the clock and the record's levels, starting rolls it or first rebuilds it from the same
 * seed, and finishing books it in the store and fills the result from the store's outcome.
 */
#include "games/marbleglide/lifecycle.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "engine/app/log.hpp"
#include "vg_base/clock.hpp"
#include "games/marbleglide/progress_store.hpp"

namespace vorrel_games::games::marbleglide {

namespace mgr = vg_core::marbleglide;

uint64_t seed_from_ticks(uint64_t ticks) {
    return vg::unix_nanos_from_ticks(ticks);
}

uint64_t points_from_score(double score) {
    if (!(score > 0.0)) {
        return 0;  // negative, zero or NaN
    }
    // 2^64 is exact as a double; everything below it fits.
    if (score >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    // The cast drops the fraction, so 12.9 gives 12.
    return static_cast<uint64_t>(score);
}

std::array<uint8_t, 3> unpack_levels(uint32_t packed) {
    // One byte per level, lowest first: 0x030201 gives {1, 2, 3}.
    return {static_cast<uint8_t>(packed & 0xFFu), static_cast<uint8_t>((packed >> 8) & 0xFFu),
            static_cast<uint8_t>((packed >> 16) & 0xFFu)};
}

void new_marble_run(Mg& mg, uint64_t wall_ticks) {
    mg.run = mgr::new_run_state(seed_from_ticks(wall_ticks), mgr::upgrade_levels(mg.progress));
    mg.trail.clear();
    mg.camera_placed = false;
    mg.shown_points = 0.0;
    mg.card.reset();
    mg.step_acc = 0.0;
}

void start_marble_run(Mg& mg) {
    const uint32_t packed = mgr::upgrade_levels(mg.progress);
    const std::array<uint8_t, 3> levels = unpack_levels(packed);
    // A time above zero means the run has already moved. Rebuilding from its own seed keeps the
    // seed the player was shown and applies the record's levels.
    if (mg.run.run.levels != levels || mg.run.run.time > 0.0) {
        mg.run = mgr::new_run_state(mg.run.run.seed, packed);
    }
    engine::log::info(LOG_TARGET, "marbleglide: run started, seed {}, upgrades [{}, {}, {}]",
                      mg.run.run.seed, levels[0], levels[1], levels[2]);
    mg.phase = MarblePhase::Rolling;
    mg.step_acc = 0.0;
    mg.trail.clear();
    mg.shown_points = 0.0;
}

void finish_marble_run(Mg& mg, vg_core::MarbleStore& store) {
    const mgr::Run& run = mg.run.run;
    const uint64_t points = points_from_score(run.score);
    // Widened before multiplying, so a large product does not wrap at 32 bits; 300 coins at value
    // 4 give 1200.
    const uint64_t coins = static_cast<uint64_t>(run.coins) * run.coin_value;
    const uint32_t best_mult = run.best_mult;
    auto put = vg_core::store_put(store, mg.player, mgr::RunFinished{coins, points});
    if (put.error) {
        report_progress_failure("run not saved", *put.error);
    }
    // Read back even when the write failed, so the results are shown against the record the store
    // holds in memory.
    mg.progress = vg_core::marble_record_or_default(store, mg.player);
    engine::log::info(LOG_TARGET, "marbleglide: night fell: {} points, {} coins, best x{}", points,
                      coins, best_mult);
    RunResult result;
    result.points = points;
    result.coins = coins;
    result.best_mult = best_mult;
    // With another outcome the previous best and the new-best flag keep their defaults.
    if (const auto* recorded = std::get_if<mgr::RunRecorded>(&put.outcome)) {
        result.prev_best = recorded->previous_best;
        result.new_best = recorded->is_new_best;
    }
    result.saved = !put.error;
    mg.result = result;
    mg.shown_points = static_cast<double>(points);
    mg.phase = MarblePhase::NightFell;
    mg.pointer_down = false;
    mg.key_down = false;
}

}  // namespace vorrel_games::games::marbleglide
