/*
 * Gives a player key two text forms: person 42 becomes "42" or "Person(42)", and no person becomes
 * a guest word.
 */
#include "vg_core/store/player_key.hpp"

namespace vg_core {

std::string player_key_string(const PlayerKey& player) {
    return player.person ? std::to_string(*player.person) : std::string("guest");
}

std::string player_key_debug(const PlayerKey& player) {
    return player.person ? fmt::format("Person({})", *player.person) : std::string("Guest");
}

}  // namespace vg_core
