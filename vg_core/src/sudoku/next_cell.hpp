// The cell the backtracking searches try next: the fewest free digits, lowest index first.
#pragma once

#include <bit>
#include <optional>

#include "vg_core/sudoku/generator.hpp"

namespace vg_core::sudoku::detail {

// Rows take indexes 0 to 8, columns 9 to 17 and boxes 18 to 26, the same order in which make_units
// fills its table.
struct CellUnits {
    uint8_t row, column, box;  // indexes into UnitSets
};

// Built at compile time. Cell 40, in the middle of the grid, gets row 4, column 9 + 4 = 13 and box
// 18 + 4 = 22.
inline constexpr std::array<CellUnits, CELL_COUNT> CELL_UNITS = [] {
    std::array<CellUnits, CELL_COUNT> out{};
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        out[c] = {static_cast<uint8_t>(row_of(c)), static_cast<uint8_t>(9 + column_of(c)),
                  static_cast<uint8_t>(18 + box_of(c))};
    }
    return out;
}();

// Bit d is set when digit d is in none of the three units. Zero means a dead end for an empty
// cell.
[[nodiscard]] inline uint16_t free_digits(const UnitSets& sets, Cell c) {
    const CellUnits& u = CELL_UNITS[c];
    return static_cast<uint16_t>(~(sets[u.row] | sets[u.column] | sets[u.box]) & DIGIT_BITS);
}

// Does not test the digit: the caller must pass one that free_digits offers, or unplace will later
// clear a bit another cell still needs.
inline void place(Grid& grid, UnitSets& sets, Cell c, uint8_t digit) {
    const CellUnits& u = CELL_UNITS[c];
    const uint16_t bit = digit_bit(digit);
    grid[c] = digit;
    sets[u.row] |= bit;
    sets[u.column] |= bit;
    sets[u.box] |= bit;
}

// Takes the same digit that place was given, since the bits are cleared by digit and not read from
// the grid.
inline void unplace(Grid& grid, UnitSets& sets, Cell c, uint8_t digit) {
    const CellUnits& u = CELL_UNITS[c];
    const uint16_t keep = static_cast<uint16_t>(~digit_bit(digit));
    grid[c] = 0;
    sets[u.row] &= keep;
    sets[u.column] &= keep;
    sets[u.box] &= keep;
}

struct NextCell {
    Cell cell = 0;
    uint16_t free = 0;
};

// None when the grid is full. A count of 0 or 1 ends the scan at once.
[[nodiscard]] inline std::optional<NextCell> choose_next_cell(const Grid& grid,
                                                              const UnitSets& sets) {
    std::optional<NextCell> best;
    // One more than the nine digits possible, so the first empty cell is taken even when all nine
    // are free.
    int best_count = 10;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        if (grid[c] != 0) continue;
        const uint16_t free = free_digits(sets, c);
        const int count = bit_count(free);
        if (count < best_count) {
            best_count = count;
            best = NextCell{c, free};
            if (count <= 1) break;
        }
    }
    return best;
}

}  // namespace vg_core::sudoku::detail
