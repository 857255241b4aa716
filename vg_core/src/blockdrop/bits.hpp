// The board as 56 bits (bit row * 8 + column set for a filled cell): the planned deals
// and the fit searches only care about emptiness, and on bits a fit, a placement and
// a clear are a few word operations.
#pragma once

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
    // Bit r * 8 survives when all eight bits of row r are set.
    Bits rows = board & (board >> 1);
    rows &= rows >> 2;
    rows &= rows >> 4;
    rows &= COL_MASK;
    // Bit c survives when column c is set in all seven rows.
    Bits cols = board;
    for (uint32_t r = 1; r < ROWS; ++r) cols &= board >> (r * COLS);
    cols &= ROW_MASK;
    // Spreading a single bit per line over its line cannot carry into another line.
    return (rows * ROW_MASK) | (cols * COL_MASK);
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

// Filled cells of each row, one count per byte (byte r for row r). Plain word
// arithmetic: the portable build has no population-count instruction, and the library
// call for it dominated the planned-deal search.
[[nodiscard]] inline Bits row_counts(Bits board) {
    Bits x = board - ((board >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
}

[[nodiscard]] inline uint32_t byte_sum(Bits per_byte) {
    return static_cast<uint32_t>((per_byte * 0x0101010101010101ull) >> 56);
}

[[nodiscard]] inline uint32_t filled(Bits board) {
    return byte_sum(row_counts(board));
}

// Filled cells of column c.
[[nodiscard]] inline uint32_t col_count(Bits board, uint32_t c) {
    return byte_sum((board >> c) & COL_MASK);
}

}  // namespace vg_core::blockdrop::bits
