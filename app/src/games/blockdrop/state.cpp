/*
 * Names the panel actions and starts runs whose seed comes from the wall clock, so the same
 * nanosecond count gives the same seed.
 */
#include "vorrel_games/games/blockdrop/state.hpp"

#include <bit>
#include <chrono>

#include "vg_core/blockdrop/rules.hpp"

namespace vorrel_games::games::blockdrop {

std::string_view action_name(BlockdropAction a) {
    switch (a) {
        case BlockdropAction::PlayAgain:
            return "PlayAgain";
        case BlockdropAction::SecondChance:
            return "SecondChance";
        case BlockdropAction::EndGame:
            return "EndGame";
        case BlockdropAction::Restart:
            return "Restart";
        case BlockdropAction::RestartYes:
            return "RestartYes";
        case BlockdropAction::RestartNo:
            return "RestartNo";
    }
    return "PlayAgain";
}

// Mixes the nanoseconds within the second with the low 32 bits of the seconds, rotated left by 13.
// For 1'000'000'005 ns, sub is 5 and secs is 1, giving 5 ^ 8192 = 8197.
uint32_t new_run_seed(uint64_t unix_nanos) {
    const uint64_t secs = unix_nanos / 1'000'000'000u;
    const auto sub = static_cast<uint32_t>(unix_nanos % 1'000'000'000u);
    return sub ^ std::rotl(static_cast<uint32_t>(secs), 13);
}

BlockdropGame blockdrop_new_run(uint64_t unix_nanos) {
    return vg_core::blockdrop::new_blockdrop_game(new_run_seed(unix_nanos));
}

}  // namespace vorrel_games::games::blockdrop
