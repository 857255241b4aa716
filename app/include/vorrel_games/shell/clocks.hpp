// The clocks every screen reads its "now" and its seeds from, so tests and tools can
// pin time.
#pragma once

#include <cstdint>
#include <functional>

#include "vg_base/clock.hpp"

namespace vorrel_games {

struct Clocks {
    vg::WallClock wall_ms = vg::system_wall_clock();
    vg::PreciseWallClock wall_ticks = vg::system_precise_wall_clock();
    vg::MonotonicClock monotonic = vg::system_monotonic_clock();
};

// Pinned clocks for tests and tools: the wall clock reads `wall_ms_at_start` now and
// advances exactly as `now_secs` does from its present reading (a harness's fake time:
// `[&h] { return h.now(); }`); the monotonic clock is `now_secs` itself.
[[nodiscard]] Clocks clocks_following(std::function<double()> now_secs, int64_t wall_ms_at_start);

}  // namespace vorrel_games
