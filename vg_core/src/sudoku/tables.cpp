/*
 * Builds the fixed lookup tables of the 9 x 9 grid: the cells of each unit, the peers of each
 * cell, the masks of two or three positions, and the units that overlap in three cells. Cells are
 * numbered row by row, and units run rows, columns, boxes. Each table is made on its first request
 * and shared by reference after that; the overlap table is derived from units().
 */
#include "vg_core/sudoku/tables.hpp"

#include <algorithm>
#include <bit>

namespace vg_core::sudoku {

namespace {

UnitTable make_units() {
    UnitTable out{};
    for (size_t r = 0; r < 9; ++r) {
        for (size_t k = 0; k < 9; ++k) out[r][k] = 9 * r + k;
    }
    for (size_t c = 0; c < 9; ++c) {
        for (size_t k = 0; k < 9; ++k) out[9 + c][k] = c + 9 * k;
    }
    for (size_t b = 0; b < 9; ++b) {
        // Box 5 starts at 27 * 1 + 3 * 2 = 33, and its position k = 4 is cell 33 + 9 + 1 = 43.
        const size_t top_left = 27 * (b / 3) + 3 * (b % 3);
        for (size_t k = 0; k < 9; ++k) out[18 + b][k] = top_left + 9 * (k / 3) + k % 3;
    }
    return out;
}

// Each cell has 20 peers: 8 in its row, 8 in its column and the 4 of its box not yet counted.
// Testing each candidate once keeps duplicates out, and the list is ascending.
PeerTable make_peers() {
    PeerTable out{};
    for (Cell c = 0; c < CELL_COUNT; ++c) {
        size_t n = 0;
        for (Cell o = 0; o < CELL_COUNT; ++o) {
            if (o == c) continue;
            if (row_of(o) == row_of(c) || column_of(o) == column_of(c) || box_of(o) == box_of(c)) {
                out[c][n++] = o;
            }
        }
    }
    return out;
}

// Nine positions give 36 pairs and 84 triples, which fill the 120 slots exactly.
std::array<uint16_t, 120> make_subset_masks() {
    std::array<uint16_t, 120> out{};
    size_t n = 0;
    for (unsigned m = 1; m < 512; ++m) {
        const int bits = std::popcount(m);
        if (bits == 2 || bits == 3) out[n++] = static_cast<uint16_t>(m);
    }
    return out;
}

// Walks the other units in order and keeps those sharing exactly three cells.
std::vector<UnitIntersection> intersecting_units(const UnitTable& all, size_t unit) {
    std::vector<UnitIntersection> out;
    for (size_t other = 0; other < UNIT_COUNT; ++other) {
        if (other == unit) continue;
        uint16_t mask = 0;
        for (size_t k = 0; k < 9; ++k) {
            const auto& cells = all[other];
            if (std::find(cells.begin(), cells.end(), all[unit][k]) != cells.end()) {
                // Bit k is a position within unit, not within other. Row 0 against box 0 gives
                // mask 7, its first three positions.
                mask = static_cast<uint16_t>(mask | (1u << k));
            }
        }
        // Three shared cells occur only between a box and a line crossing it; a row and a column
        // share just one.
        if (std::popcount(mask) == 3) out.push_back({other, mask});
    }
    return out;
}

}  // namespace

// Function-local statics: initialised once on first use, safely against concurrent callers.
const UnitTable& units() {
    static const UnitTable table = make_units();
    return table;
}

const PeerTable& peers() {
    static const PeerTable table = make_peers();
    return table;
}

const std::array<uint16_t, 120>& subset_masks() {
    static const std::array<uint16_t, 120> table = make_subset_masks();
    return table;
}

const std::array<std::vector<UnitIntersection>, UNIT_COUNT>& unit_intersections() {
    static const std::array<std::vector<UnitIntersection>, UNIT_COUNT> table = [] {
        std::array<std::vector<UnitIntersection>, UNIT_COUNT> out;
        for (size_t u = 0; u < UNIT_COUNT; ++u) out[u] = intersecting_units(units(), u);
        return out;
    }();
    return table;
}

}  // namespace vg_core::sudoku
