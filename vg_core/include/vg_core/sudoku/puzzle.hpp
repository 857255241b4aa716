// A generated Sudoku puzzle: the clues, the one answer, and where it came from.
#pragma once

#include <cstdint>

#include "vg_core/sudoku/difficulty.hpp"
#include "vg_core/sudoku/tables.hpp"

namespace vg_core::sudoku {

struct SudokuPuzzle {
    uint64_t seed = 0;  // the seed the generator was called with
    Grid givens{};      // 0 for an empty cell
    Grid solution{};
    Difficulty level = Difficulty::Easy;

    bool operator==(const SudokuPuzzle&) const = default;
};

}  // namespace vg_core::sudoku
