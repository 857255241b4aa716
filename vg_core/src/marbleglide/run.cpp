#include "vg_core/marbleglide/run.hpp"

#include <cmath>

namespace vg_core::marbleglide {

bool marble_run_eq(const Run& a, const Run& b) {
    return a.seed == b.seed && a.speed == b.speed && a.time == b.time && a.night_x == b.night_x &&
           a.score == b.score && a.mult == b.mult && a.best_mult == b.best_mult &&
           a.smooth == b.smooth && a.coins == b.coins && a.coin_value == b.coin_value &&
           a.air == b.air && a.sky_done == b.sky_done && a.spin == b.spin && a.over == b.over &&
           a.levels == b.levels && a.pos.x == b.pos.x && a.pos.y == b.pos.y && a.vel.x == b.vel.x &&
           a.vel.y == b.vel.y && a.ground.has_value() == b.ground.has_value() &&
           (!a.ground.has_value() || *a.ground == *b.ground) && a.collected == b.collected;
}

namespace {

constexpr double RESUME_LIMIT = 1e7;
// Runs reach about 6,000 units/s at most. A faster marble outruns night and grows the
// hills without end: at 1e300 one step asks for more points than memory holds.
constexpr double RESUME_SPEED_LIMIT = 1e5;
constexpr size_t RESUME_MAX_COLLECTED = 10000;

}  // namespace

bool run_can_resume(const Run& run) {
    if (run.over) {
        return false;
    }
    const double numbers[] = {run.pos.x, run.pos.y,   run.vel.x, run.vel.y, run.speed,
                              run.time,  run.night_x, run.score, run.air,   run.spin};
    for (const double n : numbers) {
        if (!std::isfinite(n)) {
            return false;
        }
    }
    if (run.ground.has_value() && !std::isfinite(*run.ground)) {
        return false;
    }
    if (std::fabs(run.speed) > RESUME_SPEED_LIMIT || std::fabs(run.vel.x) > RESUME_SPEED_LIMIT ||
        std::fabs(run.vel.y) > RESUME_SPEED_LIMIT) {
        return false;
    }
    // The contact x becomes the marble's x in the next step, and a marble far above the
    // hills flies on without landing.
    if (run.ground.has_value() && std::fabs(*run.ground) > RESUME_LIMIT) {
        return false;
    }
    return std::fabs(run.pos.x) <= RESUME_LIMIT && std::fabs(run.pos.y) <= RESUME_LIMIT &&
           std::fabs(run.night_x) <= RESUME_LIMIT && run.time <= RESUME_LIMIT &&
           run.collected.size() <= RESUME_MAX_COLLECTED;
}

}  // namespace vg_core::marbleglide
