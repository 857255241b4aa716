// The planned-deal searches run on bit boards with shortcuts; these tests hold them to
// a plain cell-by-cell reading of the rules: same plans, same draws, same budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "vg_core/blockdrop/board.hpp"
#include "vg_core/blockdrop/deal.hpp"
#include "vg_core/blockdrop/rules.hpp"

namespace {

using namespace vg_core;
using namespace vg_core::blockdrop;

// Each filled cell picks the line through it, row or column, that lacks fewer cells, and each
// picked line adds its empty cells once. A lone cell at row 0, column 0 leaves 7 empty in its row
// and 6 in its column, so the cost is 6. Three cells side by side in an otherwise empty board
// share one row and cost 5. An empty board costs 0.
uint32_t reference_fill_cost(const Board& b) {
    std::array<uint32_t, ROWS> row_empty{};
    std::array<uint32_t, COLS> col_empty{};
    for (uint32_t r = 0; r < ROWS; ++r)
        for (uint32_t c = 0; c < COLS; ++c)
            if (b[r * COLS + c] == 0) {
                row_empty[r] += 1;
                col_empty[c] += 1;
            }
    uint32_t cost = 0;
    std::array<bool, COLS> col_chosen{};
    for (uint32_t r = 0; r < ROWS; ++r) {
        bool row_chosen = false;
        for (uint32_t c = 0; c < COLS; ++c) {
            if (b[r * COLS + c] == 0) continue;
            // The comparison is strict, so a tie goes to the row. Changing it would alter costs,
            // and with them the order of candidates in the search below.
            if (col_empty[c] < row_empty[r]) {
                if (!col_chosen[c]) {
                    col_chosen[c] = true;
                    cost += col_empty[c];
                }
            } else if (!row_chosen) {
                row_chosen = true;
                cost += row_empty[r];
            }
        }
    }
    return cost;
}

// The pointers lead into the shared table, so plans from both searches can be compared by address.
// The table order matters as well, since it is the starting point of each shuffle.
std::vector<const Shape*> all_shapes() {
    std::vector<const Shape*> out;
    for (const Shape& s : SHAPES) out.push_back(&s);
    return out;
}

// Looks for up to three shapes that empty the board, one per depth. The flag stays true only while
// each placement completes a line. The budget is shared by the whole recursion, and so is the
// generator, which makes the order of the steps part of the result.
std::optional<Plan> reference_perfect(const Board& board, uint32_t depth, bool flag,
                                      int64_t& budget, Mulberry32& rng) {
    // This comes before the shuffle, so a board that is already empty costs no draws. At depth 0
    // an empty board is searched like the others.
    if (depth > 0 && board_is_empty(board)) return Plan{{}, flag};
    const auto order = shuffle_copy(all_shapes(), rng);
    if (depth == 2) {
        for (const Shape* s : order)
            for (int32_t r = 0; r < 7; ++r)
                for (int32_t c = 0; c < 8; ++c) {
                    // Tested before each anchor, even one where the shape does not fit, while only
                    // a fitting placement that completes a line is charged. With a budget of 1
                    // that placement is still tried, and the search ends at the next anchor.
                    if (budget <= 0) return std::nullopt;
                    const auto ur = static_cast<uint32_t>(r), uc = static_cast<uint32_t>(c);
                    if (fits_at(board, s->cells(), r, c) &&
                        completes_line(board, s->cells(), ur, uc)) {
                        budget -= 1;
                        if (board_is_empty(place_and_clear(board, s->cells(), ur, uc)))
                            return Plan{{s}, flag};
                    }
                }
        return std::nullopt;
    }
    struct Cand {
        const Shape* s;
        Board b;
        double score;
        bool line;
    };
    std::vector<Cand> cands;
    for (const Shape* s : order)
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t c = 0; c < 8; ++c) {
                if (!fits_at(board, s->cells(), r, c)) continue;
                // Here each fitting anchor is charged before it is looked at, so a budget of 1
                // ends the search at the first fit and a budget of 2 examines one. Callers carry
                // on with their next candidate after such a failure, so the budget can fall below
                // zero.
                budget -= 1;
                if (budget <= 0) return std::nullopt;
                const auto ur = static_cast<uint32_t>(r), uc = static_cast<uint32_t>(c);
                const Board after = place_and_clear(board, s->cells(), ur, uc);
                const uint32_t cost = reference_fill_cost(after);
                // Two lone cells sharing no line cost 6 + 6 = 12: kept at depth 0, dropped at
                // depth 1.
                if (cost <= (depth == 0 ? 18u : 9u))
                    cands.push_back({s, after, 0.25 * filled_cell_count(after) + cost,
                                     completes_line(board, s->cells(), ur, uc)});
            }
    // Equal scores must keep the shuffled order, or the two searches would try different
    // candidates first. An emptied board scores 0 and comes before all others.
    std::stable_sort(cands.begin(), cands.end(),
                     [](const Cand& a, const Cand& b) { return a.score < b.score; });
    for (size_t i = 0; i < cands.size() && i < (depth == 0 ? 16u : 6u); ++i) {
        auto deeper = reference_perfect(cands[i].b, depth + 1, flag && cands[i].line, budget, rng);
        if (!deeper) continue;
        // Shapes are added at the front while the recursion unwinds, which leaves them in playing
        // order.
        deeper->shapes.insert(deeper->shapes.begin(), cands[i].s);
        return deeper;
    }
    return std::nullopt;
}

// Looks for three shapes in a row that each complete a line when placed. Reaching depth 3 is
// success, and the shapes are put together on the way back.
std::optional<std::vector<const Shape*>> reference_clear(const Board& board, uint32_t depth,
                                                         uint32_t& examined, Mulberry32& rng) {
    if (depth == 3) return std::vector<const Shape*>{};
    const auto order = shuffle_copy(all_shapes(), rng);
    for (const Shape* s : order) {
        examined += 1;
        // The count covers shapes tried at all depths. It can pass 401, because callers still try
        // their remaining spots, and each of those shuffles and counts once more before failing.
        if (examined > 400) return std::nullopt;
        std::vector<Anchor> spots;
        for (uint32_t r = 0; r < 7; ++r)
            for (uint32_t c = 0; c < 8; ++c)
                if (fits_at(board, s->cells(), static_cast<int32_t>(r), static_cast<int32_t>(c)) &&
                    completes_line(board, s->cells(), r, c))
                    spots.push_back({r, c});
        // All spots are shuffled although at most three are used, so the number of draws depends
        // on how many were found: three spots take two draws, one or none take no draw.
        for (size_t i = spots.size(); i-- > 1;)
            std::swap(spots[i], spots[pick_below(rng, static_cast<uint32_t>(i + 1))]);
        for (size_t i = 0; i < spots.size() && i < (depth <= 1 ? 3u : 1u); ++i) {
            auto deeper =
                reference_clear(place_and_clear(board, s->cells(), spots[i].row, spots[i].col),
                                depth + 1, examined, rng);
            if (!deeper) continue;
            deeper->insert(deeper->begin(), s);
            return deeper;
        }
    }
    return std::nullopt;
}

// Boards met in seeded random play.
std::vector<Board> boards_from_play() {
    std::vector<Board> out;
    std::set<Board> seen;
    Mulberry32 choice = Mulberry32::seeded(5);
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        BlockdropGame game = new_blockdrop_game(seed);
        for (int move = 0; move < 120 && !game.stuck; ++move) {
            std::vector<std::array<int32_t, 3>> options;
            for (uint32_t slot = 0; slot < 3; ++slot) {
                if (!game.tray[slot]) continue;
                for (int32_t r = 0; r < 7; ++r)
                    for (int32_t c = 0; c < 8; ++c)
                        if (fits_at(game.board, game.tray[slot]->shape->cells(), r, c))
                            options.push_back({static_cast<int32_t>(slot), r, c});
            }
            // A game that is not stuck has a fitting placement, so the list is not empty here. The
            // choice has its own generator and leaves the deals of the game alone.
            const auto& o = options[pick_below(choice, static_cast<uint32_t>(options.size()))];
            (void)place_piece(game, static_cast<uint32_t>(o[0]), o[1], o[2]);
            // Boards seen before are dropped, across games too.
            if (seen.insert(game.board).second) out.push_back(game.board);
        }
    }
    return out;
}

TEST(BlockdropReference, fill_cost_matches_the_cell_walk) {
    Mulberry32 rng = Mulberry32::seeded(3);
    for (int i = 0; i < 3000; ++i) {
        Board b{};
        // The density is drawn anew for each board, so the boards range from nearly empty to
        // nearly full.
        const double fill = next_unit(rng);
        for (uint8_t& cell : b) cell = next_unit(rng) < fill ? 1 : 0;
        ASSERT_EQ(fill_cost(b), reference_fill_cost(b));
    }
}

TEST(BlockdropReference, searches_match_the_plain_reading_draw_for_draw) {
    const std::vector<Board> boards = boards_from_play();
    ASSERT_GT(boards.size(), 100u);
    size_t perfect_found = 0, clear_found = 0;
    for (size_t i = 0; i < boards.size(); ++i) {
        const Board& board = boards[i];
        const auto seed = static_cast<uint32_t>(i * 7919);
        if (filled_cell_count(board) <= 20) {
            Mulberry32 a = Mulberry32::seeded(seed), b = a;
            int64_t budget_a = PERFECT_SEARCH_BUDGET, budget_b = PERFECT_SEARCH_BUDGET;
            const auto fast = search_perfect_plan(board, 0, true, budget_a, a);
            const auto slow = reference_perfect(board, 0, true, budget_b, b);
            ASSERT_EQ(fast.has_value(), slow.has_value()) << "board " << i;
            if (fast) {
                ++perfect_found;
                EXPECT_EQ(fast->shapes, slow->shapes);
                EXPECT_EQ(fast->every_placement_clears, slow->every_placement_clears);
            }
            EXPECT_EQ(budget_a, budget_b);
            // Equal generators mean equal numbers of draws. This catches a shortcut that finds the
            // same plan but skips a shuffle, which would change later trays.
            EXPECT_EQ(a, b);
        }
        Mulberry32 a = Mulberry32::seeded(seed + 1), b = a;
        uint32_t examined_a = 0, examined_b = 0;
        const auto fast = search_clear_plan(board, 0, examined_a, a);
        const auto slow = reference_clear(board, 0, examined_b, b);
        ASSERT_EQ(fast.has_value(), slow.has_value()) << "board " << i;
        if (fast) {
            ++clear_found;
            EXPECT_EQ(*fast, *slow);
        }
        EXPECT_EQ(examined_a, examined_b);
        EXPECT_EQ(a, b);
    }
    // Without these two checks the test could pass on boards where both searches find nothing.
    EXPECT_GT(perfect_found, 0u);
    EXPECT_GT(clear_found, 0u);
}

TEST(BlockdropReference, a_spent_budget_ends_the_search_at_the_next_anchor) {
    const std::vector<Board> boards = boards_from_play();
    for (int64_t start : {1, 2, 5, 40, 300}) {
        for (size_t i = 0; i < boards.size(); i += 5) {
            // Starting at depth 1 or 2 reaches the inner levels directly, with their own caps and
            // charging, even when the budget is too small to get there from depth 0.
            for (uint32_t depth = 0; depth <= 2; ++depth) {
                Mulberry32 a = Mulberry32::seeded(static_cast<uint32_t>(i)), b = a;
                int64_t budget_a = start, budget_b = start;
                const auto fast = search_perfect_plan(boards[i], depth, true, budget_a, a);
                const auto slow = reference_perfect(boards[i], depth, true, budget_b, b);
                ASSERT_EQ(fast.has_value(), slow.has_value());
                EXPECT_EQ(budget_a, budget_b);
                EXPECT_EQ(a, b);
            }
        }
    }
}

}  // namespace
