// The board as 56 bits (bit row * 8 + column set for a filled cell): the planned deals
// and the fit searches only care about emptiness, and on bits a fit, a placement and
// a clear are a few word operations.
#pragma once

#include <bit>
#include <cstdint>

#include "vg_core/blockdrop/shapes.hpp"

namespace vg_core::blockdrop::bits {

using Bits = uint64_t;

inline constexpr Bits ROW_MASK = 0xFFull;
inline constexpr Bits COL_MASK = 0x0001010101010101ull;  // column 0 of rows 0 to 6
inline constexpr Bits ALL = (Bits{1} << CELLS) - 1;

[[nodiscard]] inline Bits from_board(const Board& board) {
    Bits b = 0;
    for (uint32_t i = 0; i < CELLS; ++i)
        if (board[i] != 0) b |= Bits{1} << i;
    return b;
}

// Anchor in range: row 0..6, column 0..7.
[[nodiscard]] inline bool fits(Bits board, const Shape& shape, uint32_t row, uint32_t col) {
    if (row + shape.height > ROWS || col + shape.width > COLS) return false;
    return (board & (shape.mask << (row * COLS + col))) == 0;
}

[[nodiscard]] inline bool fits_anywhere(Bits board, const Shape& shape) {
    if (shape.cell_count == 0) return true;
    for (uint32_t r = 0; r + shape.height <= ROWS; ++r)
        for (uint32_t c = 0; c + shape.width <= COLS; ++c)
            if ((board & (shape.mask << (r * COLS + c))) == 0) return true;
    return false;
}

// The cells of every full row and column.
[[nodiscard]] inline Bits full_lines(Bits board) {
    Bits lines = 0;
    for (uint32_t r = 0; r < ROWS; ++r) {
        const Bits row = ROW_MASK << (r * COLS);
        if ((board & row) == row) lines |= row;
    }
    for (uint32_t c = 0; c < COLS; ++c) {
        const Bits col = COL_MASK << c;
        if ((board & col) == col) lines |= col;
    }
    return lines;
}

// The anchor must fit.
[[nodiscard]] inline Bits place_and_clear(Bits board, const Shape& shape, uint32_t row,
                                          uint32_t col) {
    const Bits filled = board | (shape.mask << (row * COLS + col));
    return filled & ~full_lines(filled);
}

[[nodiscard]] inline bool completes_line(Bits board, const Shape& shape, uint32_t row,
                                         uint32_t col) {
    const Bits piece = shape.mask << (row * COLS + col);
    return (full_lines(board | piece) & piece) != 0;
}

[[nodiscard]] inline uint32_t filled(Bits board) {
    return static_cast<uint32_t>(std::popcount(board));
}

}  // namespace vg_core::blockdrop::bits
