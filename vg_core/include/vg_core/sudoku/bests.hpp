// The best result of one Sudoku difficulty, as the progress store keeps it per player.
#pragma once

#include <cstdint>
#include <optional>

namespace vg_core::sudoku {

// Points and time are independent: they may come from different solves. Neither
// present means no solve of that difficulty was recorded.
struct LevelBest {
    std::optional<uint32_t> points;  // highest points of any recorded solve
    std::optional<uint64_t> secs;    // fewest seconds of any recorded solve

    bool operator==(const LevelBest&) const = default;
};

}  // namespace vg_core::sudoku
