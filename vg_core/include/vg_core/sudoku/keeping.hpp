// Turning a Sudoku game into its saved record and a checked record back into a game.
#pragma once

#include <optional>

#include "vg_core/sudoku/game.hpp"
#include "vg_core/sudoku/saved.hpp"

namespace vg_core::sudoku {

struct RestoredSudoku {
    SudokuGame game;
    double secs = 0.0;  // the puzzle clock as it was saved
};

// The record of `game` with the caller's clock; the game is not changed.
[[nodiscard]] Saved sudoku_saved_record(const SudokuGame& game, double secs);

// Checks every field the game relies on and rebuilds the game; none when any check
// fails (nothing of a half-read record is kept).
[[nodiscard]] std::optional<RestoredSudoku> restore_sudoku(const Saved& saved);

}  // namespace vg_core::sudoku
