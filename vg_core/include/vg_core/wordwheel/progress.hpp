// A player's way through the level list: finishing a level, merging two records of
// the same player, and counting finished levels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vg_core/wordwheel/saved.hpp"

namespace vg_core::wordwheel {

// Records level `finished_index` as finished and, when it was the current level,
// moves on to the next unfinished level in a circle of `level_count` levels.
void next_level_index(WordwheelProgress& progress, uint64_t finished_index, uint64_t level_count);
// Unites the finished levels and keeps the current level that is still to play.
void merge_progress(WordwheelProgress& progress, const WordwheelProgress& other);

// Finished levels below `bound`.
[[nodiscard]] size_t finished_count(const WordwheelProgress& progress, size_t bound);
// Finished levels from `first` to `end` - 1.
[[nodiscard]] size_t finished_in_range(const WordwheelProgress& progress, size_t first, size_t end);

}  // namespace vg_core::wordwheel
