// Puzzle Stack speed and points: frames per row by level, and what a clear scores.
#pragma once

#include <cstdint>

namespace vg_core::puzzlestack {

inline constexpr double FRAMES_PER_SECOND = 60.0988;
inline constexpr double SOFT_DROP_ROW_MS = 33.0;
inline constexpr double LOCK_DELAY_MS = 500.0;

[[nodiscard]] uint32_t frames_per_row(uint32_t level);
// frames * 1000 / 60.0988; with the soft-drop flag at most 33.
[[nodiscard]] double row_time_ms(uint32_t level, bool soft);
// lines / 10 + 1.
[[nodiscard]] uint32_t level_for_lines(uint32_t lines);

struct ClearPoints {
    uint32_t points = 0;
    bool b2b = false;  // the flag after this clear
};

// Points of a clear of `rows` (1 to 4; more only from a restored well) at `level`, with `combo` already counted for this
// clear; saturates at the largest 32-bit value.
[[nodiscard]] ClearPoints clear_points(uint32_t rows, uint32_t level, bool b2b_before,
                                       int32_t combo, bool empty_well);

}  // namespace vg_core::puzzlestack
