/*
 * These tests pin down the rules of Blockdrop: the shape table, the first deal, placing pieces,
 * scoring and the second chance. Most build a small board from text, set the counters that matter,
 * make one or more moves and then check both the returned outcome and the changed game. Boards
 * often carry a stray cell, so that clearing a line does not also empty the board and add its
 * bonus. Refused moves are checked by comparing the whole game with a copy taken before.
 */
#include <gtest/gtest.h>

#include <array>

#include "blockdrop_fixtures.hpp"
#include "vg_core/blockdrop/board.hpp"
#include "vg_core/blockdrop/deal.hpp"
#include "vg_core/blockdrop/rules.hpp"

namespace {

using namespace vg_core;
using namespace vg_core::blockdrop;
using blockdrop_fixtures::board_from;
using blockdrop_fixtures::game_with;

// The order of the table matters as much as its content, because shuffles start from it. Moving a
// row would change which trays a seed deals.
TEST(BlockdropShapes, table_order_weights_and_cells) {
    struct Row {
        std::string_view name;
        uint32_t weight;
        size_t cells;
    };
    const Row expected[] = {
        {"dot", 2, 1},          {"two-h", 3, 2},        {"two-v", 3, 2},
        {"three-h", 3, 3},      {"three-v", 3, 3},      {"four-h", 2, 4},
        {"four-v", 2, 4},       {"five-h", 1, 5},       {"five-v", 1, 5},
        {"square-2", 4, 4},     {"square-3", 1, 9},     {"rect-h", 2, 6},
        {"rect-v", 2, 6},       {"corner-a", 2, 3},     {"corner-b", 2, 3},
        {"corner-c", 2, 3},     {"corner-d", 2, 3},     {"l-a", 2, 4},
        {"l-b", 2, 4},          {"l-c", 2, 4},          {"l-d", 2, 4},
        {"l-e", 2, 4},          {"l-f", 2, 4},          {"l-g", 2, 4},
        {"l-h", 2, 4},          {"t-down", 2, 4},       {"t-up", 2, 4},
        {"t-right", 2, 4},      {"t-left", 2, 4},       {"zig-h", 2, 4},
        {"zag-h", 2, 4},        {"zig-v", 2, 4},        {"zag-v", 2, 4},
        {"big-corner-a", 1, 5}, {"big-corner-b", 1, 5}, {"big-corner-c", 1, 5},
        {"big-corner-d", 1, 5},
    };
    // Needed before the loop, which indexes the expected rows by the size of the real table.
    ASSERT_EQ(std::size(expected), SHAPES.size());
    for (size_t i = 0; i < SHAPES.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(SHAPES[i].name, expected[i].name);
        EXPECT_EQ(SHAPES[i].weight, expected[i].weight);
        EXPECT_EQ(SHAPES[i].cells().size(), expected[i].cells);
        // Each shape must touch its own row 0 and column 0. The anchor is then the corner of its
        // bounding box, and scanning anchors from 0 upwards misses no placement.
        bool row0 = false, col0 = false;
        for (const Cell& c : SHAPES[i].cells()) {
            row0 = row0 || c.row == 0;
            col0 = col0 || c.col == 0;
        }
        EXPECT_TRUE(row0 && col0);
    }
    // Reading order, gaps skipped: "zig-v" is ".#" / "##" / "#.".
    const std::vector<Cell> zig_v(find_shape("zig-v")->cells().begin(),
                                  find_shape("zig-v")->cells().end());
    EXPECT_EQ(zig_v, (std::vector<Cell>{{0, 1}, {1, 0}, {1, 1}, {2, 0}}));
}

TEST(BlockdropShapes, unknown_name_is_a_broken_invariant) {
    // The call is run in a child process that has to die with this message. Names that may be
    // wrong belong in find_shape, which returns null and respects case.
    EXPECT_DEATH((void)shape_by_name("triangle", 1), "no shape triangle");
    EXPECT_EQ(find_shape("Dot"), nullptr);
}

TEST(BlockdropGame, new_game_deals_a_random_tray_with_42_draws) {
    for (uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
        const BlockdropGame game = new_blockdrop_game(seed);
        // 36 for the failed line-clearing search's shuffle on the empty board, then one
        // random try of three pieces (two draws each), which always fits an empty board.
        EXPECT_EQ(game.rng.draws, 42u);
        EXPECT_EQ(game.seed, seed);
        EXPECT_FALSE(game.stuck);
        // No single piece can complete a line on an empty board, so the search finds no plan and
        // the tray is a random one.
        EXPECT_FALSE(game.plan || game.clear_plan);
        for (const auto& slot : game.tray) {
            ASSERT_TRUE(slot.has_value());
            EXPECT_GE(slot->color, 1);
            EXPECT_LE(slot->color, 7);
        }
        EXPECT_EQ(filled_cell_count(game.board), 0u);
    }
}

// The square covers two rows and two columns, so anchors 6 and 7 lie on the board while the piece
// sticks out of it. The extreme anchors check that adding a cell offset does not overflow into a
// valid position.
TEST(BlockdropPlace, refusals_leave_the_game_unchanged) {
    const Board board = board_from(
        {"........", "...1....", "........", "........", "........", "........", "........"});
    struct Case {
        const char* why;
        uint32_t slot;
        int32_t row, col;
    };
    const Case cases[] = {
        {"negative row", 0, -1, 0},
        {"negative column", 0, 0, -1},
        {"row 7", 0, 6, 0},
        {"column 8", 0, 0, 7},
        {"over a filled cell", 0, 1, 2},
        {"slot 3", 3, 0, 0},
        {"empty slot", 2, 0, 0},
        {"huge anchor", 0, INT32_MAX, INT32_MAX},
        {"most negative anchor", 0, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BlockdropGame game = game_with(board, "two-v", "two-h", "");
        // Replaces the piece from the builder, which always uses colour 2.
        game.tray[0] = shape_by_name("square-2", 3);
        const BlockdropGame before = game;
        EXPECT_FALSE(place_piece(game, c.slot, c.row, c.col).has_value());
        EXPECT_EQ(game, before);
    }
    BlockdropGame stuck = game_with(board, "dot", "", "");
    // The dot would fit at the top left corner, so only the flag can cause this refusal.
    stuck.stuck = true;
    const BlockdropGame before = stuck;
    EXPECT_FALSE(place_piece(stuck, 0, 0, 0).has_value());
    EXPECT_EQ(stuck, before);
}

TEST(BlockdropPlace, one_row_with_no_combo_scores_13) {
    BlockdropGame game = game_with(board_from({"...11111", "........", "........", "........",
                                               "........", "...1....", "........"}),
                                   "three-h", "dot", "dot");
    const auto out = place_piece(game, 0, 0, 0);
    ASSERT_TRUE(out.has_value());
    // Three cells give 3 points, and one line at combo 1 gives 10.
    EXPECT_EQ(out->points, 13u);
    EXPECT_EQ(out->combo, 1u);
    EXPECT_EQ(out->lines, (ClearedLines{{0}, {}}));
    EXPECT_FALSE(out->cross || out->cleared_board || out->perfect);
    EXPECT_EQ(game.score, 13u);
    EXPECT_EQ(game.lines, 1u);
    EXPECT_EQ(game.placed, 1u);
    EXPECT_EQ(game.best_combo, 1u);
    EXPECT_FALSE(game.tray[0].has_value());
    EXPECT_EQ(filled_cell_count(game.board), 1u);
    // Only placed cells carry the piece's colour; the row is gone.
    for (uint32_t c = 0; c < COLS; ++c) EXPECT_EQ(game.board[c], 0);
}

// The corner piece covers three cells of row 0 and three of column 0, sharing the corner. The
// other five cells of the row and four of the column are already filled, so both lines complete at
// once.
TEST(BlockdropPlace, row_and_column_together_score_the_cross_and_empty_bonuses) {
    const char* rows_with_stray[] = {"...11111", "........", "........", "1.......",
                                     "1.......", "1....1..", "1......."};
    for (bool stray : {true, false}) {
        SCOPED_TRACE(stray ? "stray cell left" : "board emptied");
        Board board = board_from({rows_with_stray[0], rows_with_stray[1], rows_with_stray[2],
                                  rows_with_stray[3], rows_with_stray[4], rows_with_stray[5],
                                  rows_with_stray[6]});
        // Removes the stray cell, so the two lines take everything that is left on the board.
        if (!stray) board[5 * COLS + 5] = 0;
        BlockdropGame game = game_with(board, "dot", "big-corner-a", "dot");
        game.combo = 2;
        // Higher than the combo reached here, which shows that the best value is not overwritten
        // by a lower one.
        game.best_combo = 9;
        const auto out = place_piece(game, 1, 0, 0);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->lines, (ClearedLines{{0}, {0}}));
        EXPECT_TRUE(out->cross);
        EXPECT_EQ(out->combo, 3u);
        EXPECT_EQ(out->cleared_board, !stray);
        // The combo has risen to 3 before scoring. Five points are for the cells and 420 for the
        // lines with the cross, and emptying the board adds 450 more.
        EXPECT_EQ(out->points, stray ? 425u : 875u);
        EXPECT_EQ(game.lines, 2u);
        EXPECT_EQ(game.best_combo, 9u);
        EXPECT_EQ(filled_cell_count(game.board), stray ? 1u : 0u);
    }
}

TEST(BlockdropPlace, no_line_resets_combo_keeps_best_and_keeps_the_tray) {
    BlockdropGame game = game_with(board_from({"........", "........", "........", "...1....",
                                               "........", "........", "........"}),
                                   "dot", "two-h", "two-v");
    game.combo = 4;
    game.best_combo = 4;
    const auto out = place_piece(game, 0, 0, 0);
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->lines.rows.empty() && out->lines.cols.empty());
    EXPECT_EQ(out->points, 1u);
    EXPECT_EQ(game.combo, 0u);
    EXPECT_EQ(game.best_combo, 4u);
    EXPECT_EQ(game.board[0], 2);  // the piece's colour
    ASSERT_TRUE(place_piece(game, 1, 5, 5).has_value());
    EXPECT_FALSE(game.tray[0].has_value() || game.tray[1].has_value());
    EXPECT_TRUE(game.tray[2].has_value());  // refilled only after the third piece
    // The builder starts with a fresh generator, so a count of 0 proves that no deal has happened
    // yet.
    EXPECT_EQ(game.rng.draws, 0u);
}

TEST(BlockdropPlace, placement_that_leaves_nothing_fitting_makes_the_game_stuck) {
    // No full line and no empty 2 x 2 block anywhere.
    BlockdropGame game = game_with(board_from({".111111.", "1.111111", "11.1111.", ".11.1111",
                                               "1111.11.", "11111.11", "111111.."}),
                                   "dot", "square-2", "");
    // The dot completes nothing: row 0 still lacks its last cell and column 0 the one in row 3.
    // The square is then the only piece left, and with one piece still in the tray there is no
    // refill to rescue the game.
    ASSERT_TRUE(place_piece(game, 0, 0, 0).has_value());
    EXPECT_TRUE(game.stuck);
    const BlockdropGame before = game;
    EXPECT_FALSE(place_piece(game, 1, 6, 6).has_value());
    EXPECT_EQ(game, before);
}

TEST(BlockdropPlace, third_piece_deals_a_new_tray_and_a_planned_tray_scores_a_perfect) {
    // Three dots each finishing its own row: the tray was planned, every piece cleared.
    const Board board = board_from(
        {"1111111.", "1111111.", "1111111.", "........", "........", "........", "..1....."});
    for (bool break_plan : {false, true}) {
        SCOPED_TRACE(break_plan ? "broken" : "perfect");
        BlockdropGame game = game_with(board, "dot", "dot", "dot");
        // The builder does not plan trays, so the flag is set by hand to make the game count plan
        // hits.
        game.plan = true;
        ASSERT_TRUE(place_piece(game, 0, 0, 7).has_value());
        // Row 4 is empty apart from this dot, so the broken run completes no line here. That marks
        // the plan as broken and sets the combo back to 0.
        ASSERT_TRUE(place_piece(game, 1, break_plan ? 4 : 1, 7).has_value());
        EXPECT_EQ(game.plan_hits, break_plan ? 1u : 2u);
        EXPECT_EQ(game.plan_broken, break_plan);
        const uint32_t score_before = game.score;
        const auto out = place_piece(game, 2, 2, 7);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->perfect, !break_plan);
        EXPECT_EQ(game.perfects, break_plan ? 0u : 1u);
        EXPECT_EQ(game.score - score_before, out->points);
        // In the broken run the last dot starts a new combo: 1 + 10 = 11. In the perfect run it is
        // the third clear in a row: 1 + 10 x 3 + 100 = 131.
        EXPECT_EQ(out->points, break_plan ? 1u + 10u * 1u : 1u + 30u + 100u);
        // A fresh tray with fresh plan bookkeeping.
        for (const auto& slot : game.tray) EXPECT_TRUE(slot.has_value());
        // The third placement both scores the old plan and deals the next tray, so the outcome has
        // to be settled before this bookkeeping is reset.
        EXPECT_FALSE(game.plan_broken);
        EXPECT_EQ(game.plan_hits, 0u);
    }
}

// The two-cell piece completes row 0, because a move without a line would reset the combo instead
// of trying to raise it.
TEST(BlockdropPlace, counters_saturate_instead_of_wrapping) {
    BlockdropGame game = game_with(board_from({"111111..", "........", "........", "........",
                                               "........", "........", "..1....."}),
                                   "two-h", "dot", "dot");
    game.combo = UINT32_MAX;
    // Only five below the top, so adding the points has to stop at the limit.
    game.score = UINT32_MAX - 5;
    game.placed = UINT32_MAX;
    const auto out = place_piece(game, 0, 0, 6);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->combo, UINT32_MAX);
    EXPECT_EQ(out->points, UINT32_MAX);
    EXPECT_EQ(game.score, UINT32_MAX);
    EXPECT_EQ(game.placed, UINT32_MAX);
}

TEST(BlockdropSecondChance, empties_the_two_fullest_rows_and_columns_ties_to_lower) {
    // Rows 1, 3 and 5 hold 6 cells each; columns 0 and 2 are the fullest.
    Board board = board_from(
        {"1.1.....", "111111..", "1.1.....", "11111.1.", "1.1.....", "1.11111.", "........"});
    // The tray starts with an empty slot. Finding all three filled afterwards shows that the
    // second chance deals a whole new tray.
    BlockdropGame game = game_with(board, "square-3", "square-3", "");
    game.stuck = true;
    game.combo = 3;
    const uint32_t score = game.score;
    const auto lines = use_second_chance(game);
    ASSERT_TRUE(lines.has_value());
    // Rows 1, 3 and 5 tie at 6 cells, and the two lower numbers win. Columns 0 and 2 also hold 6
    // each, ahead of column 3 with 3.
    EXPECT_EQ(lines->rows, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(lines->cols, (std::vector<uint32_t>{0, 2}));
    for (uint32_t c = 0; c < COLS; ++c) {
        EXPECT_EQ(game.board[1 * COLS + c], 0);
        EXPECT_EQ(game.board[3 * COLS + c], 0);
    }
    for (uint32_t r = 0; r < ROWS; ++r) {
        EXPECT_EQ(game.board[r * COLS + 0], 0);
        EXPECT_EQ(game.board[r * COLS + 2], 0);
    }
    EXPECT_EQ(game.board[5 * COLS + 3], 1);  // row 5 lost the tie
    EXPECT_TRUE(game.second_chance);
    EXPECT_EQ(game.combo, 0u);
    EXPECT_EQ(game.score, score);
    for (const auto& slot : game.tray) EXPECT_TRUE(slot.has_value());
    // The flag is worked out again for the new tray. It is compared with the rule, not with false,
    // since a new tray is not promised to fit.
    EXPECT_EQ(game.stuck, tray_is_stuck(game));

    // Stuck is forced again so that the spent second chance is the only reason left to refuse.
    game.stuck = true;
    const BlockdropGame before = game;
    EXPECT_FALSE(use_second_chance(game).has_value());
    EXPECT_EQ(game, before);
}

// With no filled cells every row and every column ties at 0, so the lowest numbers are taken. They
// are reported as cleared although nothing was in them.
TEST(BlockdropSecondChance, empty_board_still_takes_rows_0_1_and_columns_0_1) {
    BlockdropGame game = game_with(Board{}, "dot", "", "");
    EXPECT_FALSE(use_second_chance(game).has_value());  // not stuck
    game.stuck = true;
    const auto lines = use_second_chance(game);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, (ClearedLines{{0, 1}, {0, 1}}));
}

}  // namespace
