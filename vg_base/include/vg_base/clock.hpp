// Clocks that code takes as parameters, so tests can pin time.
#pragma once

#include <cstdint>
#include <functional>

namespace vg {

// Milliseconds since the Unix epoch.
using WallClock = std::function<int64_t()>;
// Seconds on a monotonic clock with an arbitrary origin.
using MonotonicClock = std::function<double()>;
// The precise wall clock: 100 ns ticks since 1601-01-01 00:00 UTC (the Windows file
// time), so its readings keep the same form on every platform.
using PreciseWallClock = std::function<uint64_t()>;

// The Unix epoch, 1970-01-01 00:00 UTC, in precise-clock ticks.
inline constexpr uint64_t UNIX_EPOCH_TICKS = 116444736000000000ull;

[[nodiscard]] int64_t system_wall_ms();
[[nodiscard]] double system_monotonic_secs();
// 0 for a system clock set before 1601.
[[nodiscard]] uint64_t system_precise_wall_ticks();

[[nodiscard]] inline WallClock system_wall_clock() {
    return &system_wall_ms;
}
[[nodiscard]] inline MonotonicClock system_monotonic_clock() {
    return &system_monotonic_secs;
}
[[nodiscard]] inline PreciseWallClock system_precise_wall_clock() {
    return &system_precise_wall_ticks;
}

// Nanoseconds since the Unix epoch for a precise-clock reading, wrapping at 2^64;
// 1 for a reading before 1970 (the seeds drawn from it are never 0).
[[nodiscard]] constexpr uint64_t unix_nanos_from_ticks(uint64_t ticks) {
    if (ticks < UNIX_EPOCH_TICKS) return 1;
    return (ticks - UNIX_EPOCH_TICKS) * 100u;
}

}  // namespace vg
