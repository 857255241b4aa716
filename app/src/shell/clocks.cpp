/*
 * Derives wall time in milliseconds, wall time in 100 ns ticks and a monotonic time from one
 * function that returns seconds.
 */
#include "vorrel_games/shell/clocks.hpp"

#include <cmath>
#include <memory>

namespace vorrel_games {

Clocks clocks_following(std::function<double()> now_secs, int64_t wall_ms_at_start) {
    // Shared, so copies of the clocks still call one function object. After 1.5 s, elapsed_ticks
    // gives 15,000,000 and wall_ms has risen by 1,500.
    auto now = std::make_shared<std::function<double()>>(std::move(now_secs));
    const double start = (*now)();
    // Whole 100 ns ticks since the start, so the three clocks never disagree.
    auto elapsed_ticks = [now, start] {
        return static_cast<int64_t>(std::llround(((*now)() - start) * 1e7));
    };
    Clocks clocks;
    clocks.wall_ms = [elapsed_ticks, wall_ms_at_start] {
        return wall_ms_at_start + elapsed_ticks() / 10'000;
    };
    clocks.wall_ticks = [elapsed_ticks, wall_ms_at_start] {
        return static_cast<uint64_t>(static_cast<int64_t>(vg::UNIX_EPOCH_TICKS) +
                                     wall_ms_at_start * 10'000 + elapsed_ticks());
    };
    clocks.monotonic = [now] { return (*now)(); };
    return clocks;
}

}  // namespace vorrel_games
