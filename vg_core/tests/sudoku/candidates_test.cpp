#include "vg_core/sudoku/candidates.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

using namespace vg_core::sudoku;
using sudoku_test::grid_from;
using sudoku_test::SOLUTION;

TEST(SudokuCandidates, refuses_bytes_above_nine_and_repeats_in_any_unit) {
    struct Case {
        const char* name;
        Cell a, b;  // two cells given the same digit
    };
    const Case repeats[] = {{"row", 0, 8}, {"column", 4, 76}, {"box", 30, 50}};
    for (const Case& c : repeats) {
        Grid g{};
        g[c.a] = 7;
        g[c.b] = 7;
        EXPECT_FALSE(build_candidates(g).has_value()) << c.name;
    }
    Grid g{};
    g[40] = 10;
    EXPECT_FALSE(build_candidates(g).has_value());
    g[40] = 9;
    g[0] = 9;  // different row, column and box: fine
    EXPECT_TRUE(build_candidates(g).has_value());
}

TEST(SudokuCandidates, empty_cells_get_the_digits_free_in_all_three_units) {
    Grid g{};
    g[0] = 1;   // row 0, column 0, box 0
    g[13] = 2;  // row 1, box 1
    g[72] = 3;  // column 0
    const auto v = build_candidates(g);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->cands[0], 0);  // filled
    EXPECT_EQ(v->cands[9], DIGIT_BITS & ~(digit_bit(1) | digit_bit(2) | digit_bit(3)));
    EXPECT_EQ(v->cands[70], DIGIT_BITS);
    EXPECT_EQ(v->cands[80], DIGIT_BITS & ~digit_bit(3));  // row 8 holds the 3
    EXPECT_EQ(v->cands[4], DIGIT_BITS & ~(digit_bit(1) | digit_bit(2)));
    EXPECT_EQ(v->grid, g);
}

TEST(SudokuCandidates, hidden_single_takes_the_first_unit_then_the_lowest_digit) {
    // Emptying cells 10 (digit 7) and 64 (digit 8) of a full grid: row 1 (unit 1) is the
    // first unit with a single place for a digit, and its only missing digit is 7.
    Grid g = grid_from(SOLUTION);
    g[10] = 0;
    g[64] = 0;
    const auto v = build_candidates(g);
    ASSERT_TRUE(v);
    EXPECT_EQ(find_hidden_single(*v), (CellDigit{10, 7}));

    // Cells 13 (row 1, column 4, digit 9) and 64 (row 7, column 1, digit 8): the row comes
    // before the column and before the lower digit.
    g = grid_from(SOLUTION);
    g[13] = 0;
    g[64] = 0;
    EXPECT_EQ(find_hidden_single(*build_candidates(g)), (CellDigit{13, 9}));

    // With nothing placed every digit fits everywhere: no hidden single.
    EXPECT_EQ(find_hidden_single(*build_candidates(Grid{})), std::nullopt);
}

TEST(SudokuCandidates, digit_string_is_one_character_per_cell) {
    Grid g{};
    g[0] = 5;
    g[80] = 9;
    const std::string s = grid_digit_string(g);
    ASSERT_EQ(s.size(), 81u);
    EXPECT_EQ(s.front(), '5');
    EXPECT_EQ(s.back(), '9');
    EXPECT_EQ(s.substr(1, 79), std::string(79, '0'));
    EXPECT_EQ(grid_digit_string(grid_from(SOLUTION)), SOLUTION);
}
