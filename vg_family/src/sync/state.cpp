/*
 * Derives what the application sees from the shared state. build_status recounts the queue on each
 * call and copies the messages, and publish_status compares two such results to decide whether the
 * generation moves. The functions take no lock themselves, so the caller must hold the state lock.
 */
#include "vg_family/sync/state.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace vg_family::sync {

// The pointers lead into queue.scores and hold only until the queue changes. Scores this person
// has said aren't theirs are left out.
std::vector<const queue::PendingScore*> unclaimed_scores_sorted(const queue::ScoreQueue& queue,
                                                                int64_t person_id) {
    std::vector<const queue::PendingScore*> out;
    if (person_id == 0) return out;
    for (const queue::PendingScore& s : queue.scores) {
        if (s.person_id == 0 &&
            std::find(s.not_mine.begin(), s.not_mine.end(), person_id) == s.not_mine.end()) {
            out.push_back(&s);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const queue::PendingScore* a, const queue::PendingScore* b) {
                         // Scores without a time sort last, and equal ones keep their queue order.
                         constexpr int64_t LATEST = std::numeric_limits<int64_t>::max();
                         return a->played_at.value_or(LATEST) < b->played_at.value_or(LATEST);
                     });
    return out;
}

FamilyStatus build_status(const SyncShared& state) {
    FamilyStatus status;
    const int64_t me = state.account ? state.account->person_id : 0;
    uint64_t all = 0;
    for (const queue::PendingScore& s : state.queue.scores) {
        ++all;
        if (s.person_id == 0) ++status.unclaimed_waiting;
        // With nobody signed in, me is 0 as well; testing the account keeps unclaimed scores from
        // counting as mine.
        if (state.account && s.person_id == me) ++status.mine_waiting;
    }
    // A signed-in person 0 (an old account file) counts the same scores twice.
    const uint64_t counted = status.mine_waiting + status.unclaimed_waiting;
    // Of 5 scores, 2 mine and 1 unclaimed leave 2. For person 0 with 3 scores, counted is 6, and
    // the test gives 0 instead of wrapping around.
    status.others_waiting = all > counted ? all - counted : 0;
    if (state.account) {
        // Games in the order their earliest score comes; the index keeps a queue of
        // many games linear.
        std::unordered_map<std::string_view, std::size_t> slot_of_game;
        for (const queue::PendingScore* s : unclaimed_scores_sorted(state.queue, me)) {
            // A new game gets the index its entry is about to have; a known one finds its entry
            // there.
            const auto [it, fresh] =
                slot_of_game.try_emplace(s->game, status.unclaimed_by_game.size());
            if (fresh) {
                status.unclaimed_by_game.push_back({s->game, 1});
            } else {
                ++status.unclaimed_by_game[it->second].count;
            }
        }
        status.signed_in = SignedInPerson{me, state.account->name};
    }
    status.sign_in_message = state.sign_in_message;
    status.sign_out_message = state.sign_out_message;
    status.claim_message = state.claim_message;
    status.status_message = state.status_message;
    status.generation = state.generation;
    status.busy = state.busy;
    return status;
}

// before must come from the same hold of the lock, or changes made by others would be counted too.
void publish_status(SyncShared& state, const FamilyStatus& before) {
    if (build_status(state) != before) ++state.generation;
}

}  // namespace vg_family::sync
