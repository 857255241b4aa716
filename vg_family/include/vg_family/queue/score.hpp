// One pending score, and its form as an entry of the queue file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vg_core/json/value.hpp"

namespace vg_family::queue {

// Extra facts of a finished game, passed through to the server; kept ordered by key.
using Detail = vg_core::json::Object;

// A score the family server has not taken yet.
struct PendingScore {
    std::string id;         // unique in the queue; the server's clientId
    int64_t person_id = 0;  // 0: unclaimed, nobody was signed in
    std::string game;
    uint32_t score = 0;
    Detail detail;
    std::optional<int64_t> played_at;  // Unix ms; none when the time is not trusted
    uint32_t tries = 0;                // failed attempts to send
    int64_t last_try = 0;              // Unix ms of the last failed attempt; 0 = never
    std::vector<int64_t> not_mine;     // persons who said this unclaimed score is not theirs

    friend bool operator==(const PendingScore&, const PendingScore&) = default;
};

// Reads one entry; nullopt when a required key is missing or a value has the wrong
// type or range. Keys the record does not have are ignored.
[[nodiscard]] std::optional<PendingScore> pending_score_from_json(
    const vg_core::json::Value& value);
// Appends the entry in the file's key order; false when a text is not valid UTF-8.
[[nodiscard]] bool append_pending_score(std::string& out, const PendingScore& score);

}  // namespace vg_family::queue
