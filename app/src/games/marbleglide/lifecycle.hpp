// Preparing, starting and finishing a run inside the screen state; the callers check
// the phase.
#pragma once

#include <cstdint>

#include "vg_core/store/marble_store.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide {

// Nanoseconds since 1970 from 100 ns ticks since 1601 (wrapping); 1 before 1970.
[[nodiscard]] uint64_t seed_from_ticks(uint64_t ticks);

// A run's score as whole points: NaN and negatives give 0, 2^64 and more the largest
// value (a plain cast would be undefined there).
[[nodiscard]] uint64_t points_from_score(double score);

// The three levels of a packed upgrade_levels value, push first.
[[nodiscard]] std::array<uint8_t, 3> unpack_levels(uint32_t packed);

// A fresh run for the record's levels, seeded from the clock's ticks.
void new_marble_run(Mg& mg, uint64_t wall_ticks);

// Rolls the prepared run, rebuilt from its seed when it moved or its levels changed.
void start_marble_run(Mg& mg);

// Ends the run: points and coins go into the player's record, the results are filled.
void finish_marble_run(Mg& mg, vg_core::MarbleStore& store);

}  // namespace vorrel_games::games::marbleglide
