/*
 * Runs the game's moves: starting a game, placing a piece with its scoring, and the single second
 * chance. A placement is checked, written to the board, cleared and scored; when it uses the last
 * piece, the plan bonus is settled and deal_tray refills the tray. Each of these moves ends by
 * working out stuck from the final board and tray, and place_piece refuses to act while it is set.
 */
#include "vg_core/blockdrop/rules.hpp"

#include <algorithm>
#include <array>
#include <numeric>

#include "vg_base/saturating.hpp"
#include "vg_core/blockdrop/deal.hpp"

namespace vg_core::blockdrop {
namespace {

void empty_lines(Board& board, const ClearedLines& lines) {
    for (uint32_t r : lines.rows)
        for (uint32_t c = 0; c < COLS; ++c) board[r * COLS + c] = 0;
    for (uint32_t c : lines.cols)
        for (uint32_t r = 0; r < ROWS; ++r) board[r * COLS + c] = 0;
}

// The two indexes with the most filled cells, ties to the lower index, ascending.
template <size_t N>
std::vector<uint32_t> two_fullest(const std::array<uint32_t, N>& counts) {
    // The stable sort starts from ascending indexes, which sends ties to the lower one. Counts 4,
    // 1, 4, 6 order the indexes as 3, 0, 2, 1, and the result is 0, 3.
    std::array<uint32_t, N> order{};
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&counts](uint32_t a, uint32_t b) { return counts[a] > counts[b]; });
    std::vector<uint32_t> out{order[0], order[1]};
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// An empty tray also counts as stuck, so a used-up tray must be refilled before asking.
bool tray_is_stuck(const BlockdropGame& game) {
    for (const std::optional<TrayPiece>& piece : game.tray)
        if (piece && fits_anywhere(game.board, piece->shape->cells())) return false;
    return true;
}

BlockdropGame new_blockdrop_game(uint32_t seed) {
    BlockdropGame game;
    game.seed = seed;
    game.rng = Mulberry32::seeded(seed);
    deal_tray(game);
    game.stuck = tray_is_stuck(game);
    return game;
}

// A refused placement returns nothing and leaves the game unchanged, because all the checks come
// before the first write.
std::optional<PlaceOutcome> place_piece(BlockdropGame& game, uint32_t slot, int32_t row,
                                        int32_t col) {
    if (slot >= TRAY_SLOTS || !game.tray[slot] || game.stuck) return std::nullopt;
    const TrayPiece piece = *game.tray[slot];
    const std::span<const Cell> cells = piece.shape->cells();
    if (!fits_at(game.board, cells, row, col)) return std::nullopt;

    const auto r0 = static_cast<uint32_t>(row);
    const auto c0 = static_cast<uint32_t>(col);
    PlaceOutcome out;
    // The lines are worked out on a copy that includes the piece, then the real board gets the
    // piece's colour and loses those lines.
    out.lines = lines_completed_by(game.board, cells, r0, c0);
    for (const Cell& cell : cells) game.board[(r0 + cell.row) * COLS + c0 + cell.col] = piece.color;
    empty_lines(game.board, out.lines);

    // Counters saturate rather than wrap: a restored game may hold any 32-bit values.
    const auto n = static_cast<uint32_t>(out.lines.rows.size() + out.lines.cols.size());
    // The combo is raised before scoring, so the first clear multiplies by 1. A placement without
    // a clear sets it back to 0.
    game.combo = n > 0 ? vg::saturating_add(game.combo, 1u) : 0;
    out.cross = !out.lines.rows.empty() && !out.lines.cols.empty();
    out.cleared_board = board_is_empty(game.board);
    uint32_t points = static_cast<uint32_t>(cells.size());
    if (n > 0) {
        // Two lines at combo 3 give 10 * 2 * 2 * 3 = 120, and a piece of 4 cells brings that to
        // 124 before bonuses.
        points = vg::saturating_add(points, vg::saturating_mul(10u * n * n, game.combo));
        if (out.cross) points = vg::saturating_add(points, CROSS_BONUS);
        if (out.cleared_board) points = vg::saturating_add(points, CLEARED_BOARD_BONUS);
    }

    game.score = vg::saturating_add(game.score, points);
    game.lines = vg::saturating_add(game.lines, n);
    game.placed = vg::saturating_add(game.placed, 1u);
    game.best_combo = std::max(game.best_combo, game.combo);
    game.tray[slot].reset();

    // The last piece's hit or miss must be counted before the bonus test below, and both must come
    // before deal_tray resets these fields.
    if (game.plan) {
        if (n > 0)
            game.plan_hits = vg::saturating_add(game.plan_hits, 1u);
        else
            game.plan_broken = true;
    }

    if (std::none_of(game.tray.begin(), game.tray.end(),
                     [](const std::optional<TrayPiece>& p) { return p.has_value(); })) {
        if (game.plan && !game.plan_broken && game.plan_hits == 3) {
            game.score = vg::saturating_add(game.score, PERFECT_BONUS);
            game.perfects = vg::saturating_add(game.perfects, 1u);
            points = vg::saturating_add(points, PERFECT_BONUS);
            out.perfect = true;
        }
        deal_tray(game);
    }
    game.stuck = tray_is_stuck(game);

    out.points = points;
    out.combo = game.combo;
    return out;
}

std::optional<ClearedLines> use_second_chance(BlockdropGame& game) {
    // Available only while stuck and once per game; second_chance records that it has been used.
    if (!game.stuck || game.second_chance) return std::nullopt;
    std::array<uint32_t, ROWS> row_counts{};
    std::array<uint32_t, COLS> col_counts{};
    for (uint32_t r = 0; r < ROWS; ++r) {
        for (uint32_t c = 0; c < COLS; ++c) {
            if (game.board[r * COLS + c] == 0) continue;
            row_counts[r] += 1;
            col_counts[c] += 1;
        }
    }
    // Both pairs are chosen from counts taken before anything is emptied, so a cell where a chosen
    // row and column cross counts for both.
    ClearedLines lines{two_fullest(row_counts), two_fullest(col_counts)};
    empty_lines(game.board, lines);

    game.second_chance = true;
    game.combo = 0;
    // The new tray is dealt for the emptied board and replaces any pieces left in the old one.
    deal_tray(game);
    game.stuck = tray_is_stuck(game);
    return lines;
}

}  // namespace vg_core::blockdrop
