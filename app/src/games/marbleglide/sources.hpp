// What the screen asks of the rest of the program: who plays, and the precise wall
// clock a new run's seed comes from.
#pragma once

#include <cstdint>

#include "engine/ecs/world.hpp"
#include "vg_core/store/player_key.hpp"

namespace vorrel_games::games::marbleglide {

// The signed-in person, else the guest.
[[nodiscard]] vg_core::PlayerKey signed_in_player(const engine::World& world);

// 100 ns ticks since 1601-01-01 UTC.
[[nodiscard]] uint64_t wall_ticks_now(const engine::World& world);

}  // namespace vorrel_games::games::marbleglide
