// The candidate view of a grid, shared by the hint of a game and the logic grader.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "vg_core/sudoku/tables.hpp"

namespace vg_core::sudoku {

struct SudokuCandidates {
    // For each empty cell the digits (bits 1..9) in none of its row, column and box;
    // 0 for a filled cell.
    std::array<uint16_t, CELL_COUNT> cands{};
    Grid grid{};
};

struct CellDigit {
    Cell cell = 0;
    uint8_t digit = 0;

    bool operator==(const CellDigit&) const = default;
};

// None when a byte is above 9 or a digit repeats in a row, column or box.
[[nodiscard]] std::optional<SudokuCandidates> build_candidates(const Grid& grid);

// The first unit (rows, columns, boxes) and digit (increasing) with exactly one cell
// holding the digit as a candidate.
[[nodiscard]] std::optional<CellDigit> find_hidden_single(const SudokuCandidates& view);

// One character per cell: '0' plus the byte's value.
[[nodiscard]] std::string grid_digit_string(const Grid& grid);

}  // namespace vg_core::sudoku
