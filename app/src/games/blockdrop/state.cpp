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

uint32_t new_run_seed(std::optional<int64_t> nanos_since_1970) {
    if (!nanos_since_1970 || *nanos_since_1970 < 0) return 1;
    const int64_t secs = *nanos_since_1970 / 1'000'000'000;
    const auto sub = static_cast<uint32_t>(*nanos_since_1970 % 1'000'000'000);
    return sub ^ std::rotl(static_cast<uint32_t>(secs), 13);
}

BlockdropGame blockdrop_new_run(std::optional<int64_t> nanos_since_1970) {
    return vg_core::blockdrop::new_blockdrop_game(new_run_seed(nanos_since_1970));
}

}  // namespace vorrel_games::games::blockdrop
