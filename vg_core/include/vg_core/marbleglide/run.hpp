// The record of one Marble Glide run: everything a saved run keeps (the hills are
// rebuilt from its seed), with the equality that decides whether a run changed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>

namespace vg_core::marbleglide {

// A point or velocity in scene units, x to the right and y upwards.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// Fields stand in the order the saved form lists them.
struct Run {
    uint64_t seed = 0;
    // Upgrade levels the run started with: push, coinValue, topSpeed. Kept as given;
    // the run step limits each to 5 where it uses it.
    std::array<uint8_t, 3> levels{};
    Vec2 pos;
    Vec2 vel;
    // Contact x while rolling; absent while flying.
    std::optional<double> ground;
    double speed = 0.0;
    double time = 0.0;
    double night_x = 0.0;
    double score = 0.0;
    uint32_t mult = 1;
    uint32_t best_mult = 1;
    uint32_t smooth = 0;
    uint32_t coins = 0;
    uint32_t coin_value = 1;
    // Ids of coins already taken; ids far behind the marble are forgotten.
    std::set<uint64_t> collected;
    double air = 0.0;
    bool sky_done = false;
    double spin = 0.0;
    bool over = false;
};

// Every field equal; floating-point fields compare by value, so a NaN equals nothing.
// The cheap fields are compared before the set of collected coins.
[[nodiscard]] bool marble_run_eq(const Run& a, const Run& b);

// Whether a restored run may be resumed: not over, every number finite, |pos.x|,
// |pos.y|, |ground|, |night_x| and time at most 1e7, |speed|, |vel.x| and |vel.y| at
// most 1e5, and at most 10,000 collected coins, so a damaged file cannot hang the run
// step or exhaust memory.
[[nodiscard]] bool run_can_resume(const Run& run);

}  // namespace vg_core::marbleglide
