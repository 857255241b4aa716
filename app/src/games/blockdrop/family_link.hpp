// Who plays Blockdrop now and where a finished score goes: the screen's one door to
// the family hand-over.
#pragma once

#include <cstdint>
#include <string>

#include "vg_core/json/value.hpp"
#include "vg_core/store/player_key.hpp"
#include "vorrel_games/games/blockdrop/state.hpp"

namespace vorrel_games::games::blockdrop {

[[nodiscard]] vg_core::PlayerKey who_plays();
[[nodiscard]] ScoreSaveStatus hand_over_score(uint32_t score, vg_core::json::Object detail);
[[nodiscard]] std::string notice_text(const ScoreSaveStatus& status);

}  // namespace vorrel_games::games::blockdrop
