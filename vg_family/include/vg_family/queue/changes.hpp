// Changes to the pending-score queue. Each runs one locked cycle: lock, read the file
// again, merge what only memory holds, change, write, unlock. What the file holds wins
// over memory; what cannot be written stays in memory while the program runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vg_base/result.hpp"
#include "vg_family/queue/file.hpp"

namespace vg_family::queue {

inline constexpr std::size_t MAX_SCORES_PER_PERSON = 300;
inline constexpr std::size_t MAX_SCORES = 1000;
// A send that failed this many times waits behind every other score of its person.
inline constexpr uint32_t TRIES_BEFORE_BACKING_OFF = 5;

// The error of a change that must not or cannot reach the file.
inline constexpr std::string_view KEPT_IN_MEMORY =
    "the score file can't be written; kept while the app is open";

struct AddOutcome {
    std::vector<PendingScore> dropped;  // in the order they were removed
    vg::Status written;
};
struct ClaimOutcome {
    std::vector<std::string> ids;  // the claimed scores, in queue order
    vg::Status written;
};
struct NotMineOutcome {
    uint64_t count = 0;  // scores that gained the person
    vg::Status written;
};

// All of these run with the sync state's lock held.
[[nodiscard]] AddOutcome queue_add_locked(ScoreQueue& queue, PendingScore score);
[[nodiscard]] ClaimOutcome queue_claim_locked(ScoreQueue& queue, int64_t person_id);
[[nodiscard]] NotMineOutcome queue_not_mine_locked(ScoreQueue& queue, int64_t person_id);
[[nodiscard]] vg::Status queue_record_try_locked(ScoreQueue& queue, std::string_view id,
                                                 int64_t now_ms);
[[nodiscard]] vg::Status queue_remove_locked(ScoreQueue& queue, std::string_view id);
[[nodiscard]] vg::Status queue_drop_played_at(ScoreQueue& queue, std::string_view id);
// Removes a score the server has taken or refused for good, marking it settled (see
// ScoreQueue::settled). Logs its own write failure and gives it back, so the sender
// can stop instead of sending again what the file still holds.
[[nodiscard]] vg::Status remove_sent_score(ScoreQueue& queue, std::string_view id);
// The same for several settled scores in one cycle: one file write for all of them,
// and on failure one log line for each.
[[nodiscard]] vg::Status remove_sent_scores(ScoreQueue& queue, const std::vector<std::string>& ids);

// The person's next score to send, read from `scores` alone; none for person 0.
// Settled scores are passed over.
[[nodiscard]] const PendingScore* first_score_of_person(const ScoreQueue& queue, int64_t person_id);
// Up to `count` of the person's scores in the order first_score_of_person would give
// them if each were removed in turn.
[[nodiscard]] std::vector<const PendingScore*> next_scores_of_person(const ScoreQueue& queue,
                                                                     int64_t person_id,
                                                                     std::size_t count);

// The list operations under the changes.
[[nodiscard]] std::vector<PendingScore> add_with_caps(std::vector<PendingScore>& scores,
                                                      PendingScore score);
[[nodiscard]] std::vector<std::string> assign_unclaimed(std::vector<PendingScore>& scores,
                                                        int64_t person_id);

}  // namespace vg_family::queue
