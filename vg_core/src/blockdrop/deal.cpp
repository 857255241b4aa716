#include "vg_core/blockdrop/deal.hpp"

#include <algorithm>
#include <array>

#include "blockdrop/bits.hpp"
#include "vg_core/blockdrop/board.hpp"

namespace vg_core::blockdrop {
namespace {

using bits::Bits;

const std::vector<const Shape*>& shape_refs() {
    static const std::vector<const Shape*> refs = [] {
        std::vector<const Shape*> out;
        for (const Shape& s : SHAPES) out.push_back(&s);
        return out;
    }();
    return refs;
}

uint32_t fill_cost_bits(Bits board) {
    std::array<uint32_t, ROWS> row_empty{};
    std::array<uint32_t, COLS> col_empty{};
    for (uint32_t r = 0; r < ROWS; ++r)
        row_empty[r] = COLS - bits::filled(board & (bits::ROW_MASK << (r * COLS)));
    for (uint32_t c = 0; c < COLS; ++c)
        col_empty[c] = ROWS - bits::filled(board & (bits::COL_MASK << c));

    uint32_t cost = 0;
    std::array<bool, COLS> col_chosen{};
    for (uint32_t r = 0; r < ROWS; ++r) {
        bool row_chosen = false;
        for (uint32_t c = 0; c < COLS; ++c) {
            if ((board >> (r * COLS + c) & 1) == 0) continue;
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

struct Candidate {
    const Shape* shape;
    Bits board;
    double score;
    bool completes;
};

std::optional<Plan> search_perfect_bits(Bits board, uint32_t depth, bool flag, int64_t& budget,
                                        Mulberry32& rng) {
    if (depth > 0 && board == 0) return Plan{{}, flag};
    const std::vector<const Shape*> order = shuffle_copy(shape_refs(), rng);

    if (depth >= 2) {
        for (const Shape* shape : order) {
            for (uint32_t r = 0; r < ROWS; ++r) {
                for (uint32_t c = 0; c < COLS; ++c) {
                    if (budget <= 0) return std::nullopt;
                    if (!bits::fits(board, *shape, r, c) ||
                        !bits::completes_line(board, *shape, r, c))
                        continue;
                    budget -= 1;
                    if (bits::place_and_clear(board, *shape, r, c) == 0) return Plan{{shape}, flag};
                }
            }
        }
        return std::nullopt;
    }

    const uint32_t cost_limit = depth == 0 ? 18 : 9;
    std::vector<Candidate> candidates;
    for (const Shape* shape : order) {
        for (uint32_t r = 0; r < ROWS; ++r) {
            for (uint32_t c = 0; c < COLS; ++c) {
                if (!bits::fits(board, *shape, r, c)) continue;
                budget -= 1;
                if (budget <= 0) return std::nullopt;
                const Bits after = bits::place_and_clear(board, *shape, r, c);
                const uint32_t cost = fill_cost_bits(after);
                if (cost > cost_limit) continue;
                const double score =
                    0.25 * static_cast<double>(bits::filled(after)) + static_cast<double>(cost);
                candidates.push_back(
                    {shape, after, score, bits::completes_line(board, *shape, r, c)});
            }
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score < b.score; });

    const size_t tries = std::min<size_t>(depth == 0 ? 16 : 6, candidates.size());
    for (size_t i = 0; i < tries; ++i) {
        const Candidate& cand = candidates[i];
        std::optional<Plan> deeper =
            search_perfect_bits(cand.board, depth + 1, flag && cand.completes, budget, rng);
        if (!deeper) continue;
        Plan plan;
        plan.shapes.push_back(cand.shape);
        plan.shapes.insert(plan.shapes.end(), deeper->shapes.begin(), deeper->shapes.end());
        plan.every_placement_clears = deeper->every_placement_clears;
        return plan;
    }
    return std::nullopt;
}

std::vector<Anchor> line_clearing_spots_bits(Bits board, const Shape& shape) {
    std::vector<Anchor> spots;
    for (uint32_t r = 0; r < ROWS; ++r)
        for (uint32_t c = 0; c < COLS; ++c)
            if (bits::fits(board, shape, r, c) && bits::completes_line(board, shape, r, c))
                spots.push_back({r, c});
    return spots;
}

std::optional<std::vector<const Shape*>> search_clear_bits(Bits board, uint32_t depth,
                                                           uint32_t& examined, Mulberry32& rng) {
    if (depth >= 3) return std::vector<const Shape*>{};
    const std::vector<const Shape*> order = shuffle_copy(shape_refs(), rng);
    for (const Shape* shape : order) {
        examined += 1;
        if (examined > CLEAR_SEARCH_LIMIT) return std::nullopt;
        const std::vector<Anchor> spots =
            shuffle_copy(line_clearing_spots_bits(board, *shape), rng);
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
    DealtTray tray{};
    for (size_t i = 0; i < TRAY_SLOTS; ++i)
        tray[i] = TrayPiece{order[i], static_cast<uint8_t>(pick_below(rng, 7) + 1)};
    return tray;
}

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
    if (filled < 1 || filled > 20) return std::nullopt;
    int64_t budget = PERFECT_SEARCH_BUDGET;
    std::optional<Plan> plan = search_perfect_plan(board, 0, true, budget, rng);
    if (!plan) return std::nullopt;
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

TrayPiece draw_weighted_piece(Mulberry32& rng) {
    double r = static_cast<double>(SHAPE_WEIGHT_TOTAL) * next_unit(rng);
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
        game.plan = deal->every_placement_clears;
        return;
    }
    if (std::optional<DealtTray> deal = deal_clear_plan(game.board, game.rng)) {
        put(*deal);
        game.plan = true;
        return;
    }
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
    DealtTray dots{};
    for (TrayPiece& piece : dots) piece = shape_by_name("dot", draw_colour(game.rng));
    put(dots);
}

}  // namespace vg_core::blockdrop
