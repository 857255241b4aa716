// The fixed Sudoku tables: units, peers, subset masks and unit intersections.
//
// Each table is computed from the board's rules on first use (thread-safe) and is
// read-only afterwards; the accessors hand out references to the one copy.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vg_core::sudoku {

using Cell = size_t;                   // 0..80, row * 9 + column
using Grid = std::array<uint8_t, 81>;  // digits 1..9, 0 for an empty cell

inline constexpr size_t CELL_COUNT = 81;
inline constexpr size_t UNIT_COUNT = 27;
inline constexpr size_t PEER_COUNT = 20;
// Bits 1..9 of a candidate or note set.
inline constexpr uint16_t DIGIT_BITS = 0x03FE;

using UnitTable = std::array<std::array<Cell, 9>, UNIT_COUNT>;
using PeerTable = std::array<std::array<Cell, PEER_COUNT>, CELL_COUNT>;

// A unit sharing exactly three cells with another, and where they sit in the first.
struct UnitIntersection {
    size_t other = 0;          // the other unit
    uint16_t shared_mask = 0;  // bit k: the k-th cell of the first unit is shared
};

// Units 0..8 are the rows, 9..17 the columns, 18..26 the boxes; each lists its cells in
// increasing order.
[[nodiscard]] const UnitTable& units();
// For each cell, the 20 other cells sharing its row, column or box, increasing.
[[nodiscard]] const PeerTable& peers();
// The 120 nine-bit masks with two or three bits set, increasing.
[[nodiscard]] const std::array<uint16_t, 120>& subset_masks();
// For each unit, the units sharing three cells with it, in increasing unit order.
[[nodiscard]] const std::array<std::vector<UnitIntersection>, UNIT_COUNT>& unit_intersections();

[[nodiscard]] constexpr size_t row_of(Cell c) {
    return c / 9;
}
[[nodiscard]] constexpr size_t column_of(Cell c) {
    return c % 9;
}
[[nodiscard]] constexpr size_t box_of(Cell c) {
    return (c / 9 / 3) * 3 + (c % 9) / 3;
}

[[nodiscard]] constexpr uint16_t digit_bit(unsigned digit) {
    return static_cast<uint16_t>(1u << digit);
}

namespace detail {
inline constexpr std::array<uint8_t, 1024> BIT_COUNTS = [] {
    std::array<uint8_t, 1024> out{};
    for (size_t m = 1; m < out.size(); ++m) out[m] = static_cast<uint8_t>(out[m >> 1] + (m & 1));
    return out;
}();
}  // namespace detail

// How many bits of a 10-bit set (a mask of positions or of digits 1..9) are set. A table,
// because without a popcount instruction in the baseline target std::popcount is a
// library call, and the searches count bits in their innermost loops.
[[nodiscard]] constexpr int bit_count(uint16_t set) {
    return detail::BIT_COUNTS[set & 0x3FF];
}

}  // namespace vg_core::sudoku
