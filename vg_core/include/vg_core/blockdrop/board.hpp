// Operations on a Blockdrop board: fitting a shape, the lines it would complete,
// placing and clearing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "vg_core/blockdrop/shapes.hpp"

namespace vg_core::blockdrop {

// Row and column indexes, each list ascending.
struct ClearedLines {
    std::vector<uint32_t> rows;
    std::vector<uint32_t> cols;

    friend bool operator==(const ClearedLines&, const ClearedLines&) = default;
};

// True when every cell lies on the board on an empty cell. The anchor is added in
// unsigned 32-bit arithmetic, so a negative anchor never fits.
[[nodiscard]] bool fits_at(const Board& board, std::span<const Cell> cells, int32_t row,
                           int32_t col);
// Some anchor, tried row by row, fits; a shape with no cells fits.
[[nodiscard]] bool fits_anywhere(const Board& board, std::span<const Cell> cells);
// Every row, then every column, that is full once the cells are filled. The cells must
// lie on the board.
[[nodiscard]] ClearedLines lines_completed_by(const Board& board, std::span<const Cell> cells,
                                              uint32_t row, uint32_t col);
// The board with the cells filled with 1 and every full row and column emptied.
[[nodiscard]] Board place_and_clear(const Board& board, std::span<const Cell> cells, uint32_t row,
                                    uint32_t col);
// With the cells filled, the row or the column of at least one of them is full.
[[nodiscard]] bool completes_line(const Board& board, std::span<const Cell> cells, uint32_t row,
                                  uint32_t col);
[[nodiscard]] uint32_t filled_cell_count(const Board& board);
[[nodiscard]] bool board_is_empty(const Board& board);

}  // namespace vg_core::blockdrop
