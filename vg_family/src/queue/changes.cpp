/*
 * Changes a list of pending scores kept in a file, and picks which ones to send next. Each queue
 * change hands a small edit to run_cycle, which locks and reloads the file, merges in scores that
 * never reached it, applies the edit, writes the list back and makes it the queue's copy in
 * memory. Ids of sent scores go into queue.settled, which keeps them from returning through a
 * reload. The two selection functions read only the copy in memory, and skip settled ids.
 */
#include "vg_family/queue/changes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "vg_family/log.hpp"

namespace vg_family::queue {

namespace {

// A score without a time counts as later than every time.
int64_t time_key(const PendingScore& s) {
    return s.played_at.value_or(std::numeric_limits<int64_t>::max());
}

// Index of the oldest score of a key, the first in the list among equal times.
std::size_t oldest_of(const std::vector<PendingScore>& scores, int64_t person_id) {
    // The list size stands for "none found yet", and is also the result when the person has no
    // scores.
    std::size_t best = scores.size();
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (scores[i].person_id != person_id) continue;
        if (best == scores.size() || time_key(scores[i]) < time_key(scores[best])) best = i;
    }
    return best;
}

// Removes scores until MAX_SCORES remain: each time the oldest score (first in the
// list among equal times) of the key holding the most scores (the smaller id among
// equal counts). Each key's scores are sorted once and a set ordered by count picks
// the key, so a file far over the cap costs n log n, not a recount per removal.
void trim_to_total_cap(std::vector<PendingScore>& scores, std::vector<PendingScore>& dropped) {
    struct Key {
        std::vector<std::size_t> oldest_first;  // indices into scores
        std::size_t next = 0;
    };
    std::map<int64_t, Key> keys;
    for (std::size_t i = 0; i < scores.size(); ++i)
        keys[scores[i].person_id].oldest_first.push_back(i);
    // (count, id): the most scores first, then the smaller id.
    auto before = [](const std::pair<std::size_t, int64_t>& a,
                     const std::pair<std::size_t, int64_t>& b) {
        // Example: with counts of 5 for id 3 and 5 for id 7, id 3 loses a score first. It then
        // stands at 4, so id 7 is next.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    };
    std::set<std::pair<std::size_t, int64_t>, decltype(before)> by_count(before);
    for (auto& [pid, k] : keys) {
        // The indices start in list order, and a stable sort keeps that order among equal times.
        std::stable_sort(k.oldest_first.begin(), k.oldest_first.end(),
                         [&scores](std::size_t a, std::size_t b) {
                             return time_key(scores[a]) < time_key(scores[b]);
                         });
        by_count.emplace(k.oldest_first.size(), pid);
    }
    std::vector<bool> removed(scores.size(), false);
    // The scores stay in their slots during this loop, because the sorted indices point at them;
    // the gaps are closed afterwards in one pass.
    for (std::size_t left = scores.size(); left > MAX_SCORES; --left) {
        const auto top = by_count.begin();
        const auto [count, pid] = *top;
        // Elements of a set cannot be changed in place, so the key is taken out and put back with
        // its count lowered by one. A key that reaches zero stays out.
        by_count.erase(top);
        Key& k = keys.at(pid);
        const std::size_t oldest = k.oldest_first[k.next++];
        removed[oldest] = true;
        dropped.push_back(std::move(scores[oldest]));
        if (count > 1) by_count.emplace(count - 1, pid);
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        if (removed[i]) continue;
        // Skips moving an element onto itself, which happens until the first gap.
        if (out != i) scores[out] = std::move(scores[i]);
        ++out;
    }
    scores.resize(out);
}

std::vector<PendingScore>::iterator find_id(std::vector<PendingScore>& scores,
                                            std::string_view id) {
    return std::find_if(scores.begin(), scores.end(),
                        [id](const PendingScore& s) { return s.id == id; });
}

// The locked read-modify-write cycle; `apply` changes the list it is given.
template <typename Apply>
auto run_cycle(ScoreQueue& queue, Apply&& apply) {
    using R = decltype(apply(queue.scores));
    // Declared before the lock, so it is destroyed after it: the reported time includes waiting
    // for the lock and letting it go, on every return path.
    struct Timer {
        const ScoreQueue& queue;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        ~Timer() {
            if (queue.on_cycle_time) queue.on_cycle_time(std::chrono::steady_clock::now() - start);
        }
    } timer{queue};
    // Held until the function returns, so that no other holder of this lock can write between the
    // reload and the write below.
    const auto lock = lock_queue_file(queue);
    auto loaded = reload_queue_file(queue);
    bool refused = false;
    if (!loaded) {
        push_sync_log(fmt::format("{} unreadable: {}", queue.path.string(), loaded.error()));
        refused = true;
    } else if (loaded->report.newer) {
        push_sync_log(vg_core::newer_version_message(queue.path, *loaded->report.newer));
        refused = true;
    }
    if (refused) {
        // A file that cannot be read, or that a newer version wrote, is not overwritten. The edit
        // applies to the copy in memory, and that whole list becomes unsaved so a later cycle can
        // merge it into the file.
        R result = apply(queue.scores);
        queue.unsaved = queue.scores;
        return std::pair<R, vg::Status>{std::move(result), vg::error(std::string(KEPT_IN_MEMORY))};
    }

    std::vector<PendingScore> merged = std::move(loaded->scores);
    // Kept apart from merged_ids because a failed write needs to know which scores the file itself
    // already held.
    std::unordered_set<std::string> file_ids;
    for (const PendingScore& s : merged) file_ids.insert(s.id);
    std::unordered_set<std::string> merged_ids = file_ids;
    std::vector<PendingScore> carried = std::move(queue.unsaved);
    queue.unsaved.clear();
    for (PendingScore& s : carried) {
        // When an id is both in the file and carried, the file's copy wins.
        if (merged_ids.insert(s.id).second) merged.push_back(std::move(s));
    }
    if (!queue.settled.empty()) {
        // The file may still list a sent score if the write that should have removed it failed.
        // Filtering before the edit also keeps such scores from counting towards the caps.
        std::erase_if(merged,
                      [&queue](const PendingScore& s) { return queue.settled.count(s.id) > 0; });
    }

    R result = apply(merged);
    vg::Status written = write_queue_file_remembered(queue, merged);
    if (!written) {
        for (const PendingScore& s : merged) {
            // Scores already in the file come back with the next reload, so only those it lacks
            // are carried. This has to run before merged is moved away.
            if (!file_ids.count(s.id)) queue.unsaved.push_back(s);
        }
    }
    queue.scores = std::move(merged);
    return std::pair<R, vg::Status>{std::move(result), std::move(written)};
}

struct Nothing {};

}  // namespace

// Adds one score and returns those pushed out by the caps. An id already in the list changes
// nothing. The cap per person is applied first and skips unclaimed scores (person 0), which only
// the total cap limits. The new score can itself be dropped if it has the earliest time.
std::vector<PendingScore> add_with_caps(std::vector<PendingScore>& scores, PendingScore score) {
    std::vector<PendingScore> dropped;
    if (find_id(scores, score.id) != scores.end()) return dropped;
    const int64_t person = score.person_id;
    scores.push_back(std::move(score));
    if (person != 0) {
        const auto count =
            std::count_if(scores.begin(), scores.end(),
                          [person](const PendingScore& s) { return s.person_id == person; });
        if (static_cast<std::size_t>(count) > MAX_SCORES_PER_PERSON) {
            const std::size_t oldest = oldest_of(scores, person);
            dropped.push_back(std::move(scores[oldest]));
            scores.erase(scores.begin() + static_cast<std::ptrdiff_t>(oldest));
        }
    }
    if (scores.size() > MAX_SCORES) trim_to_total_cap(scores, dropped);
    return dropped;
}

// Gives person_id every score that has no owner, except those this person has already disowned,
// and returns the ids it changed.
std::vector<std::string> assign_unclaimed(std::vector<PendingScore>& scores, int64_t person_id) {
    std::vector<std::string> ids;
    for (PendingScore& s : scores) {
        if (s.person_id != 0 ||
            std::find(s.not_mine.begin(), s.not_mine.end(), person_id) != s.not_mine.end()) {
            continue;
        }
        s.person_id = person_id;
        // The list of people who disowned the score matters only while it has no owner.
        s.not_mine.clear();
        ids.push_back(s.id);
    }
    return ids;
}

AddOutcome queue_add_locked(ScoreQueue& queue, PendingScore score) {
    auto [dropped, written] = run_cycle(queue, [&score](std::vector<PendingScore>& list) {
        // Moving the score out is fine because run_cycle calls the edit exactly once, whichever
        // path it takes.
        return add_with_caps(list, std::move(score));
    });
    return {std::move(dropped), std::move(written)};
}

ClaimOutcome queue_claim_locked(ScoreQueue& queue, int64_t person_id) {
    // Zero marks a score without an owner, so it cannot claim anything; this returns before the
    // file is touched.
    if (person_id == 0) return {};
    auto [ids, written] = run_cycle(queue, [person_id](std::vector<PendingScore>& list) {
        return assign_unclaimed(list, person_id);
    });
    return {std::move(ids), std::move(written)};
}

NotMineOutcome queue_not_mine_locked(ScoreQueue& queue, int64_t person_id) {
    if (person_id == 0) return {};
    auto [count, written] = run_cycle(queue, [person_id](std::vector<PendingScore>& list) {
        uint64_t n = 0;
        for (PendingScore& s : list) {
            // Skipping people already listed keeps each id in not_mine once, and the returned
            // count covers only new entries.
            if (s.person_id != 0 ||
                std::find(s.not_mine.begin(), s.not_mine.end(), person_id) != s.not_mine.end()) {
                continue;
            }
            s.not_mine.push_back(person_id);
            ++n;
        }
        return n;
    });
    return {count, std::move(written)};
}

vg::Status queue_record_try_locked(ScoreQueue& queue, std::string_view id, int64_t now_ms) {
    return run_cycle(queue,
                     [id, now_ms](std::vector<PendingScore>& list) {
                         if (auto it = find_id(list, id); it != list.end()) {
                             // Stops at the maximum: wrapping round to 0 would move a long-failing
                             // score back among the fresh ones in send_order.
                             if (it->tries < std::numeric_limits<uint32_t>::max()) ++it->tries;
                             it->last_try = now_ms;
                         }
                         return Nothing{};
                     })
        .second;
}

vg::Status queue_remove_locked(ScoreQueue& queue, std::string_view id) {
    return run_cycle(queue,
                     [id](std::vector<PendingScore>& list) {
                         std::erase_if(list, [id](const PendingScore& s) { return s.id == id; });
                         return Nothing{};
                     })
        .second;
}

vg::Status queue_drop_played_at(ScoreQueue& queue, std::string_view id) {
    return run_cycle(queue,
                     [id](std::vector<PendingScore>& list) {
                         // Without a time, the score sorts after the dated ones in the same group
                         // of send_order.
                         if (auto it = find_id(list, id); it != list.end()) it->played_at.reset();
                         return Nothing{};
                     })
        .second;
}

vg::Status remove_sent_score(ScoreQueue& queue, std::string_view id) {
    return remove_sent_scores(queue, {std::string(id)});
}

vg::Status remove_sent_scores(ScoreQueue& queue, const std::vector<std::string>& ids) {
    // Recorded before the cycle and kept even if the write fails, so the scores are not picked for
    // sending again.
    for (const std::string& id : ids) queue.settled.insert(id);
    const std::unordered_set<std::string_view> gone(ids.begin(), ids.end());
    vg::Status written =
        run_cycle(queue, [&gone](std::vector<PendingScore>& list) {
            // Still needed beside the settled filter in run_cycle, which is not reached when the
            // file is refused and the edit works on the list in memory.
            std::erase_if(list, [&gone](const PendingScore& s) { return gone.count(s.id) > 0; });
            return Nothing{};
        }).second;
    if (!written) {
        for (const std::string& id : ids)
            push_sync_log(fmt::format("queue write after sending {}: {}", id, written.error()));
    }
    return written;
}

namespace {

// The next-to-send order: scores tried often enough to back off last, then by time.
auto send_order(const PendingScore& s) {
    const bool backed_off = s.tries >= TRIES_BEFORE_BACKING_OFF;
    // Tuples compare from left to right: every score below the limit precedes every backed-off
    // one. Backed-off scores go by last_try, the longest untried first, so one failing score
    // cannot hold up the others; the fixed 0 leaves fresh scores ordered by time alone.
    return std::tuple(backed_off, backed_off ? s.last_try : 0, time_key(s));
}

}  // namespace

// Returns null for person 0 or when nothing is left to send. The pointer leads into queue.scores,
// so it must not be used after a cycle replaces that list.
const PendingScore* first_score_of_person(const ScoreQueue& queue, int64_t person_id) {
    if (person_id == 0) return nullptr;
    const PendingScore* best = nullptr;
    for (const PendingScore& s : queue.scores) {
        if (s.person_id != person_id || queue.settled.count(s.id)) continue;
        // The strict comparison keeps the earlier score in the list when two keys are equal.
        if (!best || send_order(s) < send_order(*best)) best = &s;
    }
    return best;
}

std::vector<const PendingScore*> next_scores_of_person(const ScoreQueue& queue, int64_t person_id,
                                                       std::size_t count) {
    std::vector<const PendingScore*> out;
    if (person_id == 0 || count == 0) return out;
    for (const PendingScore& s : queue.scores) {
        if (s.person_id == person_id && !queue.settled.count(s.id)) out.push_back(&s);
    }
    // Stable, so equal keys keep list order, as the first-wins walk does.
    const auto middle = out.begin() + static_cast<std::ptrdiff_t>(std::min(count, out.size()));
    std::stable_sort(out.begin(), out.end(), [](const PendingScore* a, const PendingScore* b) {
        return send_order(*a) < send_order(*b);
    });
    // Sorting does not reallocate, so middle is still valid: with 5 matches and a count of 3, the
    // last 2 are cut. As above, the pointers last only until queue.scores changes.
    out.erase(middle, out.end());
    return out;
}

}  // namespace vg_family::queue
