// The clocks every screen reads its "now" and its seeds from, so tests and tools can
// pin time.
#pragma once

#include "vg_base/clock.hpp"

namespace vorrel_games {

struct Clocks {
    vg::WallClock wall_ms = vg::system_wall_clock();
    vg::PreciseWallClock wall_ticks = vg::system_precise_wall_clock();
    vg::MonotonicClock monotonic = vg::system_monotonic_clock();
};

}  // namespace vorrel_games
