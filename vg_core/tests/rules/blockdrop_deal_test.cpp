/*
 * Checks how the block game chooses the pieces of a tray, and the board rules that choice rests
 * on. The searches work on a compact bit form of the 7 by 8 board, so the first test compares that
 * form with the plain cell rules. The deals are then tried one by one, from the perfect-clear and
 * line-clearing plans down to the small trays, and at last through deal_tray, which runs them in
 * turn. Each one draws from a seeded generator that counts its draws, and many tests check that
 * count, because one draw more or less would change the pieces dealt afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "blockdrop/bits.hpp"
#include "blockdrop_fixtures.hpp"
#include "vg_core/blockdrop/board.hpp"
#include "vg_core/blockdrop/deal.hpp"
#include "vg_core/blockdrop/record.hpp"
#include "vg_core/blockdrop/rules.hpp"

namespace {

using namespace vg_core;
using namespace vg_core::blockdrop;
using blockdrop_fixtures::board_from;

// A board with about `fill` of 56 cells set, from a seeded stream (no full lines wanted
// or not: the board operations must agree either way).
Board random_board(uint32_t seed, double fill) {
    Mulberry32 rng = Mulberry32::seeded(seed);
    Board b{};
    // One draw per cell, in index order. The 3 is merely a non-zero colour: a cell counts as
    // filled when it isn't 0.
    for (uint8_t& cell : b) cell = next_unit(rng) < fill ? 3 : 0;
    return b;
}

TEST(BlockdropBoard, bit_board_shortcuts_agree_with_the_cell_rules) {
    for (uint32_t seed = 0; seed < 60; ++seed) {
        // The share of filled cells rises with the seed from 0.15 to about 0.86, so the comparison
        // covers sparse boards as well as nearly full ones.
        const Board board = random_board(seed, 0.15 + 0.012 * seed);
        const bits::Bits b = bits::from_board(board);
        for (const Shape& shape : SHAPES) {
            EXPECT_EQ(bits::fits_anywhere(b, shape), fits_anywhere(board, shape.cells()));
            // The anchors go one step past the board on each side. Rows run from 0 to 6 and
            // columns from 0 to 7, so -1, row 7 and column 8 must be refused.
            for (int32_t r = -1; r <= 7; ++r) {
                for (int32_t c = -1; c <= 8; ++c) {
                    const bool fit = fits_at(board, shape.cells(), r, c);
                    // The bit functions take unsigned anchors, so a negative one can be given to
                    // the cell rule alone. The cast below would turn -1 into a huge number.
                    if (r < 0 || c < 0) {
                        EXPECT_FALSE(fit);
                        continue;
                    }
                    const auto ur = static_cast<uint32_t>(r), uc = static_cast<uint32_t>(c);
                    ASSERT_EQ(bits::fits(b, shape, ur, uc), fit) << shape.name << r << c;
                    // Placing a piece requires that it fits, so the placement functions are
                    // compared at valid anchors only.
                    if (!fit) continue;
                    EXPECT_EQ(bits::place_and_clear(b, shape, ur, uc),
                              bits::from_board(place_and_clear(board, shape.cells(), ur, uc)));
                    EXPECT_EQ(bits::completes_line(b, shape, ur, uc),
                              completes_line(board, shape.cells(), ur, uc));
                }
            }
        }
    }
}

TEST(BlockdropBoard, off_board_cells_are_a_broken_invariant) {
    const Board board{};
    // The second cell of "two-h" at column 7 would be in column 8, and that of "two-v" at row 6
    // would be in row 7. Both calls must end the process with the message, not write outside the
    // array.
    EXPECT_DEATH((void)place_and_clear(board, find_shape("two-h")->cells(), 0, 7), "off the board");
    EXPECT_DEATH((void)lines_completed_by(board, find_shape("two-v")->cells(), 6, 0),
                 "off the board");
}

TEST(BlockdropDeal, fill_cost_prefers_the_emptier_line_ties_to_rows) {
    struct Case {
        const char* why;
        Board board;
        uint32_t cost;
    };
    const Case cases[] = {
        {"one cell: its column (6 empty) beats its row (7)",
         board_from(
             {"1.......", "........", "........", "........", "........", "........", "........"}),
         6},
        {"two in a row: tie between row and column goes to the row, counted once",
         board_from(
             {"11......", "........", "........", "........", "........", "........", "........"}),
         6},
        {"two in a column: the column is counted once",
         board_from(
             {"1.......", "1.......", "........", "........", "........", "........", "........"}),
         5},
        {"full row costs nothing", board_from({"11111111"}), 0},
        {"empty board", Board{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each filled cell chooses its row or column, whichever has fewer empty cells, and a
        // chosen line is charged once. For two cells side by side the row has 6 empty and each
        // column has 6 as well; choosing the row costs 6, where the two columns would cost 12.
        EXPECT_EQ(fill_cost(c.board), c.cost);
    }
}

TEST(BlockdropDeal, perfect_deal_takes_no_draws_off_its_range) {
    Board crowded{};
    // Places four cells per row in a checkerboard, shifting every other row by one: i = 4 gives
    // index 9, which is row 1, column 1. No line gets full, and 21 cells is one more than the
    // perfect deal accepts.
    for (uint32_t i = 0; i < 21; ++i) crowded[i * 2 + (i / 4) % 2] = 1;
    ASSERT_EQ(filled_cell_count(crowded), 21u);
    for (const Board& board : {Board{}, crowded}) {
        Mulberry32 rng = Mulberry32::seeded(5);
        EXPECT_FALSE(deal_perfect_plan(board, rng).has_value());
        // Refusing before the first draw keeps the generator in step for the deal that follows.
        EXPECT_EQ(rng.draws, 0u);
    }
}

TEST(BlockdropDeal, perfect_deal_searches_boards_of_1_and_of_20_filled_cells) {
    Board one{};
    // Row 3, column 4. One and twenty cells are the two ends of the accepted range.
    one[3 * COLS + 4] = 1;
    Board twenty{};
    for (uint32_t i = 0; i < 20; ++i) twenty[i * 2 + (i / 4) % 2] = 1;
    ASSERT_EQ(filled_cell_count(twenty), 20u);
    for (const Board& board : {one, twenty}) {
        Mulberry32 rng = Mulberry32::seeded(5);
        (void)deal_perfect_plan(board, rng);
        // Shuffling the 37 shapes takes 36 draws, so reaching that number proves the search was
        // entered. Whether it finds a plan is not checked here.
        EXPECT_GE(rng.draws, 36u);  // at least the search's first shuffle
    }
}

TEST(BlockdropDeal, clear_search_on_an_empty_board_examines_all_shapes) {
    Mulberry32 rng = Mulberry32::seeded(5);
    uint32_t examined = 0;
    EXPECT_FALSE(search_clear_plan(Board{}, 0, examined, rng).has_value());
    // No single shape completes a line on an empty board, so each is examined once and the search
    // never goes a level deeper, where it would shuffle again.
    EXPECT_EQ(examined, 37u);
    EXPECT_EQ(rng.draws, 36u);
}

// Whether some order and some anchors of the pieces empty the board at some step.
bool can_empty(bits::Bits board, std::vector<const Shape*> pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        // A copy without the chosen piece goes to the next level, which lets the loop try each
        // piece first at every level and so covers all orders.
        std::vector<const Shape*> rest = pieces;
        rest.erase(rest.begin() + static_cast<ptrdiff_t>(i));
        for (uint32_t r = 0; r < ROWS; ++r)
            for (uint32_t c = 0; c < COLS; ++c) {
                if (!bits::fits(board, *pieces[i], r, c)) continue;
                const bits::Bits after = bits::place_and_clear(board, *pieces[i], r, c);
                // An empty board counts as success at once, even with pieces left over. When the
                // pieces run out first, the loop has nothing to try and the call returns false.
                if (after == 0 || can_empty(after, rest)) return true;
            }
    }
    return false;
}

// Whether the shapes, in this order, can each clear a line on the board the last leaves.
bool each_clears_in_turn(bits::Bits board, std::span<const Shape* const> shapes) {
    // With no shape left, the ones before it have each cleared a line, so the chain is complete.
    if (shapes.empty()) return true;
    // Every anchor is tried, not just the first that clears, since an early choice can leave a
    // board on which the next shape clears nothing.
    for (uint32_t r = 0; r < ROWS; ++r)
        for (uint32_t c = 0; c < COLS; ++c)
            if (bits::fits(board, *shapes[0], r, c) &&
                bits::completes_line(board, *shapes[0], r, c) &&
                each_clears_in_turn(bits::place_and_clear(board, *shapes[0], r, c),
                                    shapes.subspan(1)))
                return true;
    return false;
}

// Seven filled cells, with the gap at row 0, column 7. One dot there empties the board.
const Board NEAR_ROW = board_from(
    {"1111111.", "........", "........", "........", "........", "........", "........"});
// Fourteen filled cells. The gaps at row 0, column 4 and row 1, column 3 touch only diagonally, so
// one domino cannot close both.
const Board TWO_ROWS = board_from(
    {"1111.111", "111.1111", "........", "........", "........", "........", "........"});

// Four rows a cell short of full: enough for three clears in turn.
const Board FOUR_ROWS = board_from(
    {"1111111.", "111111.1", "11111.11", "1111.111", "........", "........", "........"});

TEST(BlockdropDeal, perfect_deal_can_empty_the_board_and_replays_from_the_same_state) {
    for (const Board& board : {NEAR_ROW, TWO_ROWS}) {
        for (uint32_t seed = 0; seed < 25; ++seed) {
            Mulberry32 rng = Mulberry32::seeded(seed);
            // The copy is taken before the deal, so the second call starts from the same state as
            // the first.
            Mulberry32 again = rng;
            const auto deal = deal_perfect_plan(board, rng);
            ASSERT_TRUE(deal.has_value());
            std::vector<const Shape*> shapes;
            for (const TrayPiece& p : deal->tray) {
                shapes.push_back(p.shape);
                EXPECT_GE(p.color, 1);
                EXPECT_LE(p.color, 7);
            }
            // The tray is shuffled after planning, so its slots need not be in playing order. That
            // is why the check tries all orders.
            EXPECT_TRUE(can_empty(bits::from_board(board), shapes));
            const auto replay = deal_perfect_plan(board, again);
            ASSERT_TRUE(replay.has_value());
            EXPECT_EQ(replay->tray, deal->tray);
            EXPECT_EQ(replay->every_placement_clears, deal->every_placement_clears);
            // The generators must also end up equal, or the two games would part ways at the next
            // deal.
            EXPECT_EQ(again, rng);
        }
    }
}

TEST(BlockdropDeal, a_short_perfect_plan_is_topped_up_and_loses_its_flag) {
    // A single dot empties this board: a one-shape plan, topped up by two uniform draws.
    int short_plans = 0;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        Mulberry32 rng = Mulberry32::seeded(seed);
        int64_t budget = PERFECT_SEARCH_BUDGET;
        // The search runs on a copy, so the draws it uses can be measured while the real generator
        // remains untouched for the full deal.
        Mulberry32 probe = rng;
        const auto plan = search_perfect_plan(NEAR_ROW, 0, true, budget, probe);
        ASSERT_TRUE(plan.has_value());
        const auto deal = deal_perfect_plan(NEAR_ROW, rng);
        ASSERT_TRUE(deal.has_value());
        if (plan->shapes.size() < 3) {
            ++short_plans;
            // The added shapes are drawn without regard to the plan, so nothing promises that they
            // clear a line.
            EXPECT_FALSE(deal->every_placement_clears);
            // Search, top-up (one draw per missing shape), shuffle (2), colours (3).
            EXPECT_EQ(rng.draws, probe.draws + (3 - plan->shapes.size()) + 2 + 3);
        } else {
            EXPECT_EQ(rng.draws, probe.draws + 2 + 3);
        }
    }
    // Makes sure that at least one seed led to a short plan, as otherwise the branch above would
    // not have been tested.
    EXPECT_GT(short_plans, 0);
}

TEST(BlockdropDeal, clear_deal_gives_three_shapes_that_each_clear_in_turn) {
    for (const Board& board : {FOUR_ROWS}) {
        for (uint32_t seed = 0; seed < 25; ++seed) {
            Mulberry32 rng = Mulberry32::seeded(seed);
            uint32_t examined = 0;
            const auto plan = search_clear_plan(board, 0, examined, rng);
            ASSERT_TRUE(plan.has_value());
            ASSERT_EQ(plan->size(), 3u);
            EXPECT_LE(examined, CLEAR_SEARCH_LIMIT);
            // The plan itself is checked and not a dealt tray, because the helper keeps the given
            // order and the plan lists its shapes in playing order.
            EXPECT_TRUE(each_clears_in_turn(bits::from_board(board), *plan));

            // Both generators start alike. Equal results and equal final states show that the deal
            // depends on nothing but the board and the generator.
            Mulberry32 a = Mulberry32::seeded(seed), b = a;
            EXPECT_EQ(deal_clear_plan(board, a), deal_clear_plan(board, b));
            EXPECT_EQ(a, b);
        }
    }
}

TEST(BlockdropDeal, line_clearing_spots_are_listed_row_by_row) {
    const Board board = board_from(
        {"1111111.", "1111111.", "........", "........", "........", "........", "........"});
    EXPECT_EQ(line_clearing_spots(board, *find_shape("dot")),
              (std::vector<Anchor>{{0, 7}, {1, 7}}));
    // The anchor is the upper cell. At (0, 7) the piece closes both rows, and at (1, 7) it closes
    // row 1 with its lower cell in the empty row 2, so both spots count.
    EXPECT_EQ(line_clearing_spots(board, *find_shape("two-v")),
              (std::vector<Anchor>{{0, 7}, {1, 7}}));
    // The gaps are one cell wide, and in the empty rows two more cells complete nothing.
    EXPECT_TRUE(line_clearing_spots(board, *find_shape("two-h")).empty());
}

TEST(BlockdropDeal, some_order_finds_the_order_that_works) {
    // The 3 x 3 corner opens only once the dot clears row 0: the dot must go first.
    const Board board = board_from(
        {"1111111.", "...11111", "...11111", "111.1111", "1111.111", "11111.11", "111111.1"});
    // The square is listed first on purpose, as playing the pieces in the given order would fail.
    std::vector<TrayPiece> pieces{shape_by_name("square-3", 1), shape_by_name("dot", 1)};
    EXPECT_FALSE(fits_anywhere(board, find_shape("square-3")->cells()));
    // A dot at row 0, column 7 completes that row. Once it is cleared, rows 0 to 2 are free in
    // columns 0 to 2 and the square fits.
    EXPECT_TRUE(tray_fits_in_some_order(board, pieces));
    std::vector<TrayPiece> too_big{shape_by_name("five-h", 1), shape_by_name("five-h", 1),
                                   shape_by_name("square-3", 1)};
    const Board crowded = board_from(
        {"1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1."});
    // On a checkerboard no two free cells are side by side, so neither the bars nor the square can
    // go first.
    EXPECT_FALSE(tray_fits_in_some_order(crowded, too_big));
    // With no pieces there is nothing left to place, which counts as fitting.
    EXPECT_TRUE(tray_fits_in_some_order(crowded, std::vector<TrayPiece>{}));
}

TEST(BlockdropDeal, deal_tray_falls_back_to_small_trays_on_a_crowded_board) {
    // A checkerboard: only dots fit, so the random tries almost never succeed and the
    // two-h / dot / two-v tray cannot fit; three dots are dealt.
    BlockdropGame game;
    game.board = board_from(
        {"1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1."});
    // Values left from an earlier plan. The deal has to reset them even when it finds no new plan,
    // or the game would credit a plan that this tray doesn't follow.
    game.plan = game.plan_broken = true;
    game.plan_hits = 2;
    game.rng = Mulberry32::seeded(3);
    // Each random try draws three pieces at two draws each, which makes 6. The small tray's
    // colours are drawn before it is known whether it fits, so its 3 draws count even though it is
    // rejected.
    deal_tray(game);
    EXPECT_FALSE(game.plan || game.plan_broken || game.clear_plan);
    EXPECT_EQ(game.plan_hits, 0u);
    for (const auto& slot : game.tray) {
        ASSERT_TRUE(slot.has_value());
        EXPECT_EQ(slot->shape->name, "dot");
    }
    // 36 for the failed line-clearing search, 40 tries of 6, 3 colours of the small
    // tray and 3 of the dots; the perfect-clear deal takes none on 28 filled cells.
    EXPECT_EQ(game.rng.draws, 36u + 240u + 3u + 3u);
}

TEST(BlockdropDeal, deal_tray_falls_back_to_two_h_dot_two_v_in_that_order) {
    // A checkerboard with two opened corners: a domino fits only at the corners, no
    // single piece can complete a line, and 26 filled cells rule out the perfect-clear
    // deal. Random trays rarely fit; the small tray does (one domino at each corner).
    BlockdropGame game;
    // Clearing row 0, column 0 joins it to its right and lower neighbours, and row 6, column 0 is
    // joined to its right and upper ones. "two-h" can lie in one corner and "two-v" stand in the
    // other.
    game.board = board_from(
        {"..1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "..1.1.1."});
    ASSERT_EQ(filled_cell_count(game.board), 26u);
    // The seed matters: with this one all 40 random trays fail. A seed that gave a fitting random
    // tray would not reach the fallback.
    game.rng = Mulberry32::seeded(1);
    deal_tray(game);
    // 36 for the failed line-clearing search, 40 failed random tries of 6, 3 colours.
    EXPECT_EQ(game.rng.draws, 36u + 240u + 3u);
    const std::string_view expected[] = {"two-h", "dot", "two-v"};
    for (size_t i = 0; i < TRAY_SLOTS; ++i) {
        ASSERT_TRUE(game.tray[i].has_value());
        // Slots are compared by position, so the small tray must be dealt as listed, without a
        // shuffle.
        EXPECT_EQ(game.tray[i]->shape->name, expected[i]);
        EXPECT_GE(game.tray[i]->color, 1);
        EXPECT_LE(game.tray[i]->color, 7);
    }
    EXPECT_FALSE(game.plan || game.clear_plan);
}

TEST(BlockdropDeal, weighted_draw_matches_reference_vectors) {
    // Worked out independently from the weighted choice over the table's order.
    Mulberry32 rng = Mulberry32::seeded(2026);
    // These values depend on the order and weights of the shape table as well as on the order of
    // draws. Moving one entry in the table can change them even if the weights stay the same.
    const std::pair<std::string_view, uint8_t> expected[] = {
        {"corner-c", 3}, {"l-f", 5}, {"three-v", 2}, {"l-g", 6}, {"square-2", 1}, {"two-h", 5},
    };
    for (const auto& [name, color] : expected) {
        const TrayPiece p = draw_weighted_piece(rng);
        EXPECT_EQ(p.shape->name, name);
        EXPECT_EQ(p.color, color);
    }
    // Six pieces at two draws each, one for the shape and one for the colour.
    EXPECT_EQ(rng.draws, 12u);
}

TEST(BlockdropDeal, weighted_draw_follows_the_weights) {
    Mulberry32 rng = Mulberry32::seeded(11);
    std::vector<uint32_t> counts(SHAPES.size());
    const uint32_t n = 73000;
    for (uint32_t i = 0; i < n; ++i) {
        const TrayPiece p = draw_weighted_piece(rng);
        // The piece points into the SHAPES table itself, so subtracting the table's start gives
        // the index of the shape.
        counts[static_cast<size_t>(p.shape - SHAPES.data())] += 1;
        ASSERT_GE(p.color, 1);
        ASSERT_LE(p.color, 7);
    }
    EXPECT_EQ(rng.draws, 2ull * n);
    for (size_t i = 0; i < SHAPES.size(); ++i) {
        // The weights are measured against a total of 73, and with 73000 draws a shape of weight 1
        // should come up about 1000 times.
        const double expected = n * SHAPES[i].weight / 73.0;
        // The tolerance is about six standard deviations: for an expected 1000 it allows roughly
        // 190 either way. As the seed is fixed, the counts are the same on each run.
        EXPECT_NEAR(counts[i], expected, 6 * std::sqrt(expected)) << SHAPES[i].name;
    }
}

}  // namespace
