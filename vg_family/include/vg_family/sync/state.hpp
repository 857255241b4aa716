// The state the sync thread and the application share under one lock, and the
// snapshot of it that the application reads.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vg_family/account.hpp"
#include "vg_family/queue/file.hpp"
#include "vg_family/sync/turn_lock.hpp"

namespace vg_family::sync {

struct SyncShared {
    queue::ScoreQueue queue;
    std::optional<Account> account;
    std::optional<std::string> sign_in_message;
    std::optional<std::string> sign_out_message;
    std::optional<std::string> status_message;
    std::optional<std::string> claim_message;
    int64_t next_try_ms = 0;  // Unix ms of the next send attempt; 0 = at once
    uint64_t generation = 1;  // counts the snapshot's changes
    uint32_t failures = 0;    // send failures in a row
    bool busy = false;        // a sign-in is under way
};

// The shared state behind its lock (the state lock), taken in turn.
struct SharedState {
    TurnLock lock;
    SyncShared data;
};

struct GameCount {
    std::string game;
    uint64_t count = 0;
    friend bool operator==(const GameCount&, const GameCount&) = default;
};

struct SignedInPerson {
    int64_t person_id = 0;
    std::string name;
    friend bool operator==(const SignedInPerson&, const SignedInPerson&) = default;
};

struct FamilyStatus {
    std::vector<GameCount> unclaimed_by_game;  // only while someone is signed in
    std::optional<std::string> sign_in_message;
    std::optional<std::string> sign_out_message;
    std::optional<std::string> claim_message;
    std::optional<std::string> status_message;
    std::optional<SignedInPerson> signed_in;
    uint64_t mine_waiting = 0;
    uint64_t others_waiting = 0;
    uint64_t unclaimed_waiting = 0;
    uint64_t generation = 0;
    bool busy = false;
    friend bool operator==(const FamilyStatus&, const FamilyStatus&) = default;
};

// The unclaimed scores this person may still claim, earliest played first (no time
// counts as latest), equal times in queue order. Empty for person 0.
[[nodiscard]] std::vector<const queue::PendingScore*> unclaimed_scores_sorted(
    const queue::ScoreQueue& queue, int64_t person_id);
// Both with the state lock held.
[[nodiscard]] FamilyStatus build_status(const SyncShared& state);
// Raises the generation when the snapshot now differs from `before`.
void publish_status(SyncShared& state, const FamilyStatus& before);

}  // namespace vg_family::sync
