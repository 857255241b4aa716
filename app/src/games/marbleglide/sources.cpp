/*
 * Reads the player and the clock from the world's resources without changing the world.
 */
#include "games/marbleglide/sources.hpp"

#include "vg_base/clock.hpp"
#include "vorrel_games/family/hand_over.hpp"
#include "vorrel_games/shell/clocks.hpp"

namespace vorrel_games::games::marbleglide {

vg_core::PlayerKey signed_in_player(const engine::World& world) {
    return family::signed_in_person_id(world.get_resource<family::FamilyHandle>());
}

// When no Clocks resource is present, the system's precise clock supplies the ticks.
uint64_t wall_ticks_now(const engine::World& world) {
    const Clocks* clocks = world.get_resource<Clocks>();
    return clocks ? clocks->wall_ticks() : vg::system_precise_wall_ticks();
}

}  // namespace vorrel_games::games::marbleglide
