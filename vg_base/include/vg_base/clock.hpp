// Clocks that code takes as parameters, so tests can pin time.
#pragma once

#include <cstdint>
#include <functional>

namespace vg {

// Milliseconds since the Unix epoch.
using WallClock = std::function<int64_t()>;
// Seconds on a monotonic clock with an arbitrary origin.
using MonotonicClock = std::function<double()>;

[[nodiscard]] int64_t system_wall_ms();
[[nodiscard]] double system_monotonic_secs();

[[nodiscard]] inline WallClock system_wall_clock() { return &system_wall_ms; }
[[nodiscard]] inline MonotonicClock system_monotonic_clock() { return &system_monotonic_secs; }

}  // namespace vg
