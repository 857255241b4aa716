/*
 * Chooses the next three pieces for a game, trying the most helpful tray first. deal_tray looks
 * for shapes that can empty the board, then for three that can each clear a line, then for random
 * pieces that fit in some order, and ends with small fixed trays. The searches turn the board into
 * bits once and recurse on copies, while the budget or counter and the generator are shared by
 * reference through the whole recursion. The order of the random draws therefore decides the
 * result: adding, dropping or moving a draw changes the later deals for the same seed.
 */
#include "vg_core/blockdrop/deal.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "blockdrop/bits.hpp"
#include "vg_core/blockdrop/board.hpp"

namespace vg_core::blockdrop {
namespace {

using bits::Bits;

// The pointers refer to entries of SHAPES and are gathered once, on first use; the searches
// shuffle copies of this list.
const std::vector<const Shape*>& shape_refs() {
    static const std::vector<const Shape*> refs = [] {
        std::vector<const Shape*> out;
        for (const Shape& s : SHAPES) out.push_back(&s);
        return out;
    }();
    return refs;
}

// Walking the filled cells in reading order, a cell takes its column when the column
// has fewer empty cells than its row, else its row; each column and each row adds its
// empty count the first time it is taken. Worked a row at a time: within a row the
// cells that take their column are those whose column is emptier than the row.
uint32_t fill_cost_bits(Bits board) {
    // A lone filled cell has 6 empty cells in its column and 7 in its row, so it takes the column
    // and costs 6. Two neighbours in one row have 6 each way; the tie goes to the row, which is
    // added once, so the pair also costs 6.
    std::array<uint32_t, COLS> col_empty{};
    // emptier_than[k]: the columns with fewer than k empty cells.
    std::array<uint32_t, COLS + 1> emptier_than{};
    std::array<uint32_t, ROWS + 1> with_empty{};  // columns by their empty count
    for (uint32_t c = 0; c < COLS; ++c) {
        col_empty[c] = ROWS - bits::col_count(board, c);
        with_empty[col_empty[c]] |= 1u << c;
    }
    // Each entry adds the columns with exactly k - 1 empty cells to the previous entry, so one
    // lookup by a row's empty count replaces a comparison for each column.
    for (uint32_t k = 1; k <= COLS; ++k)
        emptier_than[k] = emptier_than[k - 1] | (k - 1 <= ROWS ? with_empty[k - 1] : 0);
    const Bits counts = bits::row_counts(board);
    uint32_t cost = 0;
    uint32_t cols_taken = 0;
    for (uint32_t r = 0; r < ROWS; ++r) {
        const auto cells = static_cast<uint32_t>((board >> (r * COLS)) & bits::ROW_MASK);
        if (cells == 0) continue;
        const uint32_t row_empty = COLS - static_cast<uint32_t>((counts >> (r * COLS)) & 0xFF);
        const uint32_t to_columns = cells & emptier_than[row_empty];
        // Columns taken by an earlier row are masked out, so each is paid for once. fresh &= fresh
        // - 1 drops the lowest set bit, moving on to the next column.
        for (uint32_t fresh = to_columns & ~cols_taken; fresh != 0; fresh &= fresh - 1)
            cost += col_empty[static_cast<uint32_t>(std::countr_zero(fresh))];
        cols_taken |= to_columns;
        // One addition covers all the cells of this row that did not take their column.
        if ((cells & ~to_columns) != 0) cost += row_empty;
    }
    return cost;
}

// A first or second placement worth following: the board is the one left after clearing, and
// completes tells whether the placement cleared a line.
struct Candidate {
    const Shape* shape;
    Bits board;
    double score;
    bool completes;
};

// Looks for up to three placements that leave the board empty. Depths 0 and 1 rank the placements
// and recurse into the best ones; depth 2 only accepts a piece that finishes the job. The flag
// stays true while every placement so far has completed a line. An empty result means that nothing
// was found within the limits, not that no plan exists.
std::optional<Plan> search_perfect_bits(Bits board, uint32_t depth, bool flag, int64_t& budget,
                                        Mulberry32& rng) {
    // A board emptied early gives a plan with fewer than three shapes. The depth test keeps an
    // empty starting board from counting as solved.
    if (depth > 0 && board == 0) return Plan{{}, flag};
    // The shuffle comes before the budget test below, so a call that gives up at once has still
    // drawn from the generator.
    const std::vector<const Shape*> order = shuffle_copy(shape_refs(), rng);

    if (depth >= 2) {
        // Every anchor checks the budget before anything else, so once it is used up the
        // next anchor fails; anchors off the board change nothing else and are skipped.
        if (budget <= 0) return std::nullopt;
        const Bits counts = bits::row_counts(board);
        std::array<uint32_t, ROWS> row_empty{};
        std::array<uint32_t, COLS> col_empty{};
        for (uint32_t r = 0; r < ROWS; ++r)
            row_empty[r] = COLS - static_cast<uint32_t>((counts >> (r * COLS)) & 0xFF);
        for (uint32_t c = 0; c < COLS; ++c) col_empty[c] = ROWS - bits::col_count(board, c);
        for (const Shape* shape : order) {
            // A line the shape can complete has no more empty cells than the shape has
            // cells across it; anchors whose rows and columns hold no such line are passed.
            uint32_t near_rows = 0, near_cols = 0;
            // A row with 3 empty cells cannot be completed by a shape 2 wide, so it is not near
            // for that shape. The same holds for columns and the shape's height.
            for (uint32_t r = 0; r < ROWS; ++r)
                if (row_empty[r] <= shape->width) near_rows |= 1u << r;
            for (uint32_t c = 0; c < COLS; ++c)
                if (col_empty[c] <= shape->height) near_cols |= 1u << c;
            // The bands have one bit for each row or column the shape spans. A height of 2 gives
            // binary 11, which after shifting near_rows by r tests rows r and r + 1.
            const uint32_t row_band = (1u << shape->height) - 1;
            const uint32_t col_band = (1u << shape->width) - 1;
            for (uint32_t r = 0; r + shape->height <= ROWS; ++r) {
                const bool rows_near = ((near_rows >> r) & row_band) != 0;
                for (uint32_t c = 0; c + shape->width <= COLS; ++c) {
                    if (!rows_near && ((near_cols >> c) & col_band) == 0) continue;
                    if (!bits::fits(board, *shape, r, c)) continue;
                    const Bits piece = shape->mask << (r * COLS + c);
                    const Bits filled = board | piece;
                    const Bits lines = bits::full_lines(filled);
                    if ((lines & piece) == 0) continue;  // completes no line
                    // Only anchors that complete a line are charged here, while the upper levels
                    // charge for every anchor that fits. Success is tested before the budget, so a
                    // plan found with the last unit still counts.
                    budget -= 1;
                    if ((filled & ~lines) == 0) return Plan{{shape}, flag};
                    if (budget <= 0) return std::nullopt;
                }
            }
        }
        return std::nullopt;
    }

    // Boards whose remaining gaps cost more than this are dropped, and the limit is halved once
    // only one more piece can follow.
    const uint32_t cost_limit = depth == 0 ? 18 : 9;
    std::vector<Candidate> candidates;
    candidates.reserve(512);
    for (const Shape* shape : order) {
        for (uint32_t r = 0; r < ROWS; ++r) {
            for (uint32_t c = 0; c < COLS; ++c) {
                if (!bits::fits(board, *shape, r, c)) continue;
                budget -= 1;
                // Running out here gives up the candidates gathered so far as well; none of them
                // has been followed yet.
                if (budget <= 0) return std::nullopt;
                const Bits after = bits::place_and_clear(board, *shape, r, c);
                const uint32_t cost = fill_cost_bits(after);
                if (cost > cost_limit) continue;
                // Lower is better. A board with 4 filled cells and a cost of 6 scores 1 + 6 = 7,
                // so the cost outweighs the number of cells left.
                const double score =
                    0.25 * static_cast<double>(bits::filled(after)) + static_cast<double>(cost);
                candidates.push_back(
                    {shape, after, score, bits::completes_line(board, *shape, r, c)});
            }
        }
    }
    // A stable sort leaves equal scores in the shuffled order, so the choice among them varies
    // with the generator yet repeats for the same state.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score < b.score; });

    const size_t tries = std::min<size_t>(depth == 0 ? 16 : 6, candidates.size());
    for (size_t i = 0; i < tries; ++i) {
        const Candidate& cand = candidates[i];
        std::optional<Plan> deeper =
            search_perfect_bits(cand.board, depth + 1, flag && cand.completes, budget, rng);
        if (!deeper) continue;
        // This level's shape goes in front of the deeper ones, which keeps the list in placing
        // order.
        Plan plan;
        plan.shapes.push_back(cand.shape);
        plan.shapes.insert(plan.shapes.end(), deeper->shapes.begin(), deeper->shapes.end());
        plan.every_placement_clears = deeper->every_placement_clears;
        return plan;
    }
    return std::nullopt;
}

// Anchors come out in reading order; the fit is tested first because completes_line does not
// notice an overlap.
std::vector<Anchor> line_clearing_spots_bits(Bits board, const Shape& shape) {
    std::vector<Anchor> spots;
    for (uint32_t r = 0; r < ROWS; ++r)
        for (uint32_t c = 0; c < COLS; ++c)
            if (bits::fits(board, shape, r, c) && bits::completes_line(board, shape, r, c))
                spots.push_back({r, c});
    return spots;
}

// Looks for three shapes that can be placed one after another with each clearing a line. Reaching
// depth 3 is the success case, and its empty list is filled from the front on the way back.
std::optional<std::vector<const Shape*>> search_clear_bits(Bits board, uint32_t depth,
                                                           uint32_t& examined, Mulberry32& rng) {
    if (depth >= 3) return std::vector<const Shape*>{};
    const std::vector<const Shape*> order = shuffle_copy(shape_refs(), rng);
    for (const Shape* shape : order) {
        // The count covers shapes tried at all depths together. Once it passes the limit it stays
        // there, so each waiting level also stops at its next shape.
        examined += 1;
        if (examined > CLEAR_SEARCH_LIMIT) return std::nullopt;
        const std::vector<Anchor> spots =
            shuffle_copy(line_clearing_spots_bits(board, *shape), rng);
        // One spot is enough for the third piece, since any placement at depth 2 leads straight to
        // the success case.
        const size_t tries = std::min<size_t>(depth <= 1 ? 3 : 1, spots.size());
        for (size_t i = 0; i < tries; ++i) {
            const Bits after = bits::place_and_clear(board, *shape, spots[i].row, spots[i].col);
            std::optional<std::vector<const Shape*>> deeper =
                search_clear_bits(after, depth + 1, examined, rng);
            if (!deeper) continue;
            deeper->insert(deeper->begin(), shape);
            return deeper;
        }
    }
    return std::nullopt;
}

// Shuffles the three shapes and colours them, one draw each, in the shuffled order.
DealtTray colour_tray(const std::vector<const Shape*>& shapes, Mulberry32& rng) {
    const std::vector<const Shape*> order = shuffle_copy(shapes, rng);
    // The given list needs at least TRAY_SLOTS shapes, as the loop reads that many.
    DealtTray tray{};
    for (size_t i = 0; i < TRAY_SLOTS; ++i)
        tray[i] = TrayPiece{order[i], static_cast<uint8_t>(pick_below(rng, 7) + 1)};
    return tray;
}

// Tries each piece first at every anchor and recurses with the others on the cleared board,
// because a clear may make room for a piece that does not fit now. The last piece only has to fit.
bool fits_in_some_order(Bits board, std::span<const Shape* const> pieces) {
    if (pieces.empty()) return true;
    if (pieces.size() == 1) return bits::fits_anywhere(board, *pieces[0]);
    std::array<const Shape*, TRAY_SLOTS> rest{};
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Equal shapes lead to equal searches: try each shape first only once.
        if (std::find(pieces.begin(), pieces.begin() + static_cast<ptrdiff_t>(i), pieces[i]) !=
            pieces.begin() + static_cast<ptrdiff_t>(i))
            continue;
        size_t n = 0;
        for (size_t j = 0; j < pieces.size(); ++j)
            if (j != i) rest[n++] = pieces[j];
        const Shape& first = *pieces[i];
        for (uint32_t r = 0; r < ROWS; ++r)
            for (uint32_t c = 0; c < COLS; ++c)
                if (bits::fits(board, first, r, c) &&
                    fits_in_some_order(bits::place_and_clear(board, first, r, c),
                                       std::span<const Shape* const>(rest.data(), n)))
                    return true;
    }
    return false;
}

// Colours run from 1 to 7, because 0 marks an empty cell on the board.
uint8_t draw_colour(Mulberry32& rng) {
    return static_cast<uint8_t>(pick_below(rng, 7) + 1);
}

}  // namespace

uint32_t fill_cost(const Board& board) {
    return fill_cost_bits(bits::from_board(board));
}

std::optional<Plan> search_perfect_plan(const Board& board, uint32_t depth, bool flag,
                                        int64_t& budget, Mulberry32& rng) {
    return search_perfect_bits(bits::from_board(board), depth, flag, budget, rng);
}

std::optional<std::vector<const Shape*>> search_clear_plan(const Board& board, uint32_t depth,
                                                           uint32_t& examined, Mulberry32& rng) {
    return search_clear_bits(bits::from_board(board), depth, examined, rng);
}

std::vector<Anchor> line_clearing_spots(const Board& board, const Shape& shape) {
    return line_clearing_spots_bits(bits::from_board(board), shape);
}

std::optional<PerfectDeal> deal_perfect_plan(const Board& board, Mulberry32& rng) {
    const uint32_t filled = filled_cell_count(board);
    // An empty board has nothing to clear away, and above 20 filled cells the search is not
    // attempted.
    if (filled < 1 || filled > 20) return std::nullopt;
    int64_t budget = PERFECT_SEARCH_BUDGET;
    std::optional<Plan> plan = search_perfect_plan(board, 0, true, budget, rng);
    if (!plan) return std::nullopt;
    // Noted before random shapes fill up a short plan. Those extras come with no promise of
    // clearing a line, so a padded tray never reports that every placement clears.
    const bool had_three = plan->shapes.size() == TRAY_SLOTS;
    std::vector<const Shape*> shapes = plan->shapes;
    while (shapes.size() < TRAY_SLOTS) shapes.push_back(&SHAPES[pick_below(rng, SHAPE_COUNT)]);
    return PerfectDeal{colour_tray(shapes, rng), plan->every_placement_clears && had_three};
}

std::optional<DealtTray> deal_clear_plan(const Board& board, Mulberry32& rng) {
    uint32_t examined = 0;
    std::optional<std::vector<const Shape*>> shapes = search_clear_plan(board, 0, examined, rng);
    if (!shapes) return std::nullopt;
    return colour_tray(*shapes, rng);
}

// Subtracts the weights in turn until the number drops below zero. With weights 2 and 3, a start
// of 2.5 leaves 0.5 and then -2.5, which picks the second shape.
TrayPiece draw_weighted_piece(Mulberry32& rng) {
    double r = static_cast<double>(SHAPE_WEIGHT_TOTAL) * next_unit(rng);
    // The last shape stands in if rounding keeps the remainder from going below zero.
    const Shape* chosen = &SHAPES.back();
    for (const Shape& s : SHAPES) {
        r -= static_cast<double>(s.weight);
        if (r < 0) {
            chosen = &s;
            break;
        }
    }
    return TrayPiece{chosen, draw_colour(rng)};
}

bool tray_fits_in_some_order(const Board& board, std::span<const TrayPiece> pieces) {
    std::vector<const Shape*> shapes;
    for (const TrayPiece& p : pieces) shapes.push_back(p.shape);
    return fits_in_some_order(bits::from_board(board), shapes);
}

// Replaces the whole tray and resets the plan fields, so anything that depends on the old plan
// must be settled before the call. The caller works out stuck again afterwards.
void deal_tray(BlockdropGame& game) {
    game.plan = false;
    game.clear_plan = false;
    game.plan_hits = 0;
    game.plan_broken = false;

    auto put = [&game](const DealtTray& tray) {
        for (size_t i = 0; i < TRAY_SLOTS; ++i) game.tray[i] = tray[i];
    };

    if (std::optional<PerfectDeal> deal = deal_perfect_plan(game.board, game.rng)) {
        put(deal->tray);
        game.clear_plan = true;
        // A plan that empties the board may include a placement that clears nothing; then
        // clear_plan is set but plan is not.
        game.plan = deal->every_placement_clears;
        return;
    }
    if (std::optional<DealtTray> deal = deal_clear_plan(game.board, game.rng)) {
        put(*deal);
        game.plan = true;
        return;
    }
    // Each attempt draws a whole new tray rather than swapping single pieces.
    for (int attempt = 0; attempt < 40; ++attempt) {
        DealtTray tray{};
        for (TrayPiece& piece : tray) piece = draw_weighted_piece(game.rng);
        if (tray_fits_in_some_order(game.board, tray)) {
            put(tray);
            return;
        }
    }
    DealtTray small{};
    small[0] = shape_by_name("two-h", draw_colour(game.rng));
    small[1] = shape_by_name("dot", draw_colour(game.rng));
    small[2] = shape_by_name("two-v", draw_colour(game.rng));
    if (tray_fits_in_some_order(game.board, small)) {
        put(small);
        return;
    }
    // Single cells are dealt without a fit test, so this last step always produces a tray.
    DealtTray dots{};
    for (TrayPiece& piece : dots) piece = shape_by_name("dot", draw_colour(game.rng));
    put(dots);
}

}  // namespace vg_core::blockdrop
