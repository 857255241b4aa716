/*
 * Works out which digits each empty cell can still take and finds a digit that has just one place
 * left in a unit. Digit sets are bit masks in which digit d is bit d.
 */
#include "vg_core/sudoku/candidates.hpp"

namespace vg_core::sudoku {

std::optional<SudokuCandidates> build_candidates(const Grid& grid) {
    std::array<uint16_t, 9> rows{}, columns{}, boxes{};
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        const uint8_t d = grid[c];
        if (d == 0) continue;
        if (d > 9) return std::nullopt;
        const uint16_t bit = digit_bit(d);
        uint16_t& row = rows[row_of(c)];
        uint16_t& column = columns[column_of(c)];
        uint16_t& box = boxes[box_of(c)];
        // Tested before the bit is set, so a digit repeated in a row, column or box makes the grid
        // invalid.
        if (((row | column | box) & bit) != 0) return std::nullopt;
        row |= bit;
        column |= bit;
        box |= bit;
    }
    SudokuCandidates out;
    out.grid = grid;
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        if (grid[c] != 0) continue;
        const uint16_t used = rows[row_of(c)] | columns[column_of(c)] | boxes[box_of(c)];
        // With 1, 2 and 3 in the row, 4 and 5 in the column and 6 in the box, the cell keeps 7, 8
        // and 9.
        out.cands[c] = static_cast<uint16_t>(~used & DIGIT_BITS);
    }
    return out;
}

std::optional<CellDigit> find_hidden_single(const SudokuCandidates& view) {
    for (const auto& unit : units()) {
        for (uint8_t d = 1; d <= 9; ++d) {
            const uint16_t bit = digit_bit(d);
            size_t count = 0;
            Cell where = 0;
            for (const Cell c : unit) {
                if ((view.cands[c] & bit) != 0) {
                    ++count;
                    where = c;
                }
            }
            // A count of 0 is passed over: the digit is already placed in the unit or has no room
            // there.
            if (count == 1) return CellDigit{where, d};
        }
    }
    return std::nullopt;
}

std::string grid_digit_string(const Grid& grid) {
    std::string out(CELL_COUNT, '0');
    for (Cell c = 0; c < CELL_COUNT; ++c) out[c] = static_cast<char>('0' + grid[c]);
    return out;
}

}  // namespace vg_core::sudoku
