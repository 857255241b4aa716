// Handing a finished game's score to the family queue, and what a game screen shows
// about it. Every operation works without a family handle (a test or tool app): then
// nobody is signed in and a score is not saved.
//
//   auto status = family::record_finished_score(handle, "blockdrop", score,
//       family::score_detail_map({{"lines", lines}, {"from", "app"}}));
//   spawn the sentence family::score_notice_text(status) under the finished game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "vg_core/json/value.hpp"
#include "vg_core/store/player_key.hpp"
#include "vg_family/queue/score.hpp"
#include "vg_family/sync/handle.hpp"
#include "vorrel_games/family/family_handle.hpp"

namespace vorrel_games::family {

using vg_family::queue::Detail;
using vg_family::sync::KeptOnDevice;
using vg_family::sync::NotSaved;
using vg_family::sync::Queued;
using vg_family::sync::ScoreSaveStatus;

// The earliest finish time stored with a score (2024-01-01 00:00:00 UTC); a clock
// reading before it is not trusted, and the score goes without a time.
inline constexpr int64_t EARLIEST_PLAYED_AT_MS = 1'704'067'200'000;
// Why a score is not saved when the app has no family handle.
inline constexpr std::string_view NO_FAMILY_CONNECTION = "no family connection";

// The details that travel with a score, ordered by key; of repeated keys the last wins.
[[nodiscard]] Detail score_detail_map(std::vector<vg_core::json::Member> pairs);

// Stamps the finish time, queues the score for whoever is signed in (or for nobody),
// asks the sync thread to send at once and logs where the score went.
ScoreSaveStatus record_finished_score(const FamilyHandle* handle, const std::string& game,
                                      uint32_t score, Detail detail);
ScoreSaveStatus record_finished_score(const engine::MaybeRes<FamilyHandle>& handle,
                                      const std::string& game, uint32_t score, Detail detail);

// The sentence for the player under the finished game.
[[nodiscard]] std::string score_notice_text(const ScoreSaveStatus& status);

// Whose progress the game screens use: the signed-in person, else the guest.
[[nodiscard]] vg_core::PlayerKey signed_in_person_id(const FamilyHandle* handle);
[[nodiscard]] vg_core::PlayerKey signed_in_person_id(const engine::MaybeRes<FamilyHandle>& handle);

// The log form: Queued { id: "…", name: "…" }, KeptOnDevice { id: "…" },
// NotSaved { id: "…", name: Some("…") or None, why: "…" }.
[[nodiscard]] std::string score_save_status_debug(const ScoreSaveStatus& status);

}  // namespace vorrel_games::family
