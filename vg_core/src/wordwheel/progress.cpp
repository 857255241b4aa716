/*
 * Keeps track of which levels are finished and which one is current. Finishing a level moves
 * current on to an unfinished one, merging joins two records, and the counts rely on the finished
 * set being ordered.
 */
#include "vg_core/wordwheel/progress.hpp"

#include <algorithm>
#include <iterator>

namespace vg_core::wordwheel {

void next_level_index(WordwheelProgress& progress, uint64_t finished_index, uint64_t level_count) {
    // Pulls a current level past the end back to the last one; with 5 levels, 9 becomes 4. The
    // first test keeps 0 - 1 from wrapping.
    if (level_count >= 1 && progress.current > level_count - 1) {
        progress.current = level_count - 1;
    }
    progress.finished.insert(finished_index);
    // A replayed level leaves the player where they were.
    if (level_count == 0 || finished_index != progress.current) return;
    // Searches forward and wraps round. With 5 levels, finishing 3 when 4 is done tries 4, then 0.
    for (uint64_t step = 1; step < level_count; ++step) {
        const uint64_t candidate = (finished_index + step) % level_count;
        if (!progress.finished.contains(candidate)) {
            progress.current = candidate;
            return;
        }
    }
    // All levels are finished, so play simply goes round in order.
    progress.current = (finished_index + 1) % level_count;
}

// The sets are joined first, so a level finished in either record counts as done for both. An
// unfinished current level beats a finished one; otherwise the higher index wins.
void merge_progress(WordwheelProgress& progress, const WordwheelProgress& other) {
    progress.finished.insert(other.finished.begin(), other.finished.end());
    const bool mine_done = progress.finished.contains(progress.current);
    const bool theirs_done = progress.finished.contains(other.current);
    if (mine_done != theirs_done) {
        if (mine_done) progress.current = other.current;
    } else {
        progress.current = std::max(progress.current, other.current);
    }
}

size_t finished_count(const WordwheelProgress& progress, size_t bound) {
    const auto& done = progress.finished;
    return static_cast<size_t>(std::distance(done.begin(), done.lower_bound(bound)));
}

size_t finished_in_range(const WordwheelProgress& progress, size_t first, size_t end) {
    // std::distance needs its first iterator not to come after its second, which a reversed range
    // would break.
    if (first >= end) return 0;
    const auto& done = progress.finished;
    return static_cast<size_t>(std::distance(done.lower_bound(first), done.lower_bound(end)));
}

}  // namespace vg_core::wordwheel
