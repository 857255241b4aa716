// A Marble Glide run in play: its record with its terrain, the fixed 1/120 s physics
// step and the events a step reports.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "vg_core/marbleglide/run.hpp"
#include "vg_core/marbleglide/terrain.hpp"

namespace vg_core::marbleglide {

struct RunState {
    Run run;
    Terrain terrain;
};

enum class LandingKind : uint8_t { Smooth = 1, Plain = 2, Rough = 3 };

// A landing after a flight of at least 0.3 s, with the multiplier after it.
struct Landed {
    LandingKind kind = LandingKind::Plain;
    uint32_t mult = 1;
};

struct CoinTaken {
    uint64_t id = 0;
    double x = 0.0;
    double y = 0.0;
};

struct SkyHigh {
    uint64_t bonus = 0;
};

// Night reached the marble; the run is over.
struct NightFell {};

using RunEvent = std::variant<Landed, CoinTaken, SkyHigh, NightFell>;

inline constexpr double MARBLE_RADIUS = 18.0;
inline constexpr double RUN_STEP_SECONDS = 1.0 / 120.0;

// levels packs push in bits 0-7, coinValue in 8-15 and topSpeed in 16-23.
[[nodiscard]] RunState new_run_state(uint64_t seed, uint32_t levels);

// Advances the run by exactly 1/120 s with the press held or not; returns the events
// in the order they happened. A finished run is left unchanged and reports nothing.
[[nodiscard]] std::vector<RunEvent> step_run(RunState& state, bool pressed);

}  // namespace vg_core::marbleglide
