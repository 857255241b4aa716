/*
 * Pins down the contents and order of the shared Sudoku lookup tables: the 27 units, the peers of
 * each cell, the two- and three-bit masks and the crossings of units. Expected values are written
 * out or rebuilt from units(), whose order matters because the crossings name units by index. The
 * last test has eight threads ask for a table at once and compares the addresses they get.
 */
#include "vg_core/sudoku/tables.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <set>
#include <thread>
#include <vector>

using namespace vg_core::sudoku;

TEST(SudokuTables, units_are_rows_then_columns_then_boxes) {
    const auto& u = units();
    EXPECT_EQ(u[0], (std::array<Cell, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(u[8], (std::array<Cell, 9>{72, 73, 74, 75, 76, 77, 78, 79, 80}));
    EXPECT_EQ(u[9], (std::array<Cell, 9>{0, 9, 18, 27, 36, 45, 54, 63, 72}));
    EXPECT_EQ(u[17], (std::array<Cell, 9>{8, 17, 26, 35, 44, 53, 62, 71, 80}));
    EXPECT_EQ(u[18], (std::array<Cell, 9>{0, 1, 2, 9, 10, 11, 18, 19, 20}));
    EXPECT_EQ(u[22], (std::array<Cell, 9>{30, 31, 32, 39, 40, 41, 48, 49, 50}));
    EXPECT_EQ(u[26], (std::array<Cell, 9>{60, 61, 62, 69, 70, 71, 78, 79, 80}));
    // Every cell is in exactly one row, one column and one box.
    std::array<int, 81> seen{};
    for (const auto& unit : u) {
        for (const Cell c : unit) ++seen[c];
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 3; }));
}

TEST(SudokuTables, peers_are_the_twenty_cells_sharing_a_unit_in_increasing_order) {
    const auto& p = peers();
    for (Cell c = 0; c < 81; ++c) {
        std::set<Cell> expected;
        for (const auto& unit : units()) {
            if (std::find(unit.begin(), unit.end(), c) == unit.end()) continue;
            for (const Cell o : unit) {
                // The set drops cells met in two units and sorts the rest: 8 from the row, 8 from
                // the column and 4 more from the box make 20.
                if (o != c) expected.insert(o);
            }
        }
        const std::vector<Cell> want(expected.begin(), expected.end());
        EXPECT_EQ(std::vector<Cell>(p[c].begin(), p[c].end()), want) << "cell " << c;
    }
    EXPECT_EQ(p[40][0], 4u);
    EXPECT_EQ(p[40][19], 76u);
}

TEST(SudokuTables, subset_masks_are_pairs_then_triples_mixed_in_numeric_order) {
    const auto& m = subset_masks();
    EXPECT_EQ(m[0], 3);
    EXPECT_EQ(m[1], 5);
    EXPECT_EQ(m[2], 6);
    EXPECT_EQ(m[3], 7);
    EXPECT_EQ(m[4], 9);
    // 0x1C0 sets bits 6, 7 and 8, the largest three-bit mask that fits in nine bits.
    EXPECT_EQ(m[119], 0x1C0);
    EXPECT_TRUE(std::is_sorted(m.begin(), m.end()));
    // Nine positions give 9 * 8 / 2 = 36 pairs and 9 * 8 * 7 / 6 = 84 triples.
    EXPECT_EQ(std::count_if(m.begin(), m.end(), [](uint16_t v) { return std::popcount(v) == 2; }),
              36);
    EXPECT_EQ(std::count_if(m.begin(), m.end(), [](uint16_t v) { return std::popcount(v) == 3; }),
              84);
}

TEST(SudokuTables, unit_intersections_list_crossing_units_with_shared_positions) {
    const auto& x = unit_intersections();
    using V = std::vector<std::pair<size_t, uint16_t>>;
    auto flat = [](const std::vector<UnitIntersection>& list) {
        V out;
        for (const auto& e : list) out.emplace_back(e.other, e.shared_mask);
        return out;
    };
    // Mask bits are positions within the listing unit, not within the other one: row 0 meets box 0
    // at its positions 0 to 2, which is 0x007.
    EXPECT_EQ(flat(x[0]), (V{{18, 0x007}, {19, 0x038}, {20, 0x1C0}}));
    EXPECT_EQ(flat(x[13]), (V{{19, 0x007}, {22, 0x038}, {25, 0x1C0}}));  // column 4
    // Box 4: rows 3..5 share its rows of positions, columns 3..5 its columns.
    EXPECT_EQ(flat(x[22]),
              (V{{3, 0x007}, {4, 0x038}, {5, 0x1C0}, {12, 0x049}, {13, 0x092}, {14, 0x124}}));
    for (size_t u = 0; u < 27; ++u) EXPECT_EQ(x[u].size(), u < 18 ? 3u : 6u) << u;
}

TEST(SudokuTables, concurrent_first_use_sees_one_table) {
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] {
            const auto& x = unit_intersections();
            // Each thread writes only its own element and the vector never grows, so no lock is
            // needed. The addresses are compared after all threads are joined.
            seen[i] = &x;
            EXPECT_EQ(x[26].size(), 6u);
            EXPECT_EQ(peers()[80][19], 79u);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](const void* p) { return p == seen[0]; }));
}
