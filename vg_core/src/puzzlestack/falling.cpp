/*
 * Moves the active piece sideways and down and turns a landed piece into well cells, points and a
 * successor. gravity_step and hard_drop lower the piece, then hand over to lock_piece, which
 * removes full rows, scores them, and spawns the next piece or ends the game. All state lives in
 * the PuzzleStackGame passed in, and y grows downwards.
 */
#include "vg_core/puzzlestack/falling.hpp"

#include <algorithm>

#include "puzzlestack/resting.hpp"
#include "vg_base/panic.hpp"
#include "vg_base/saturating.hpp"
#include "vg_core/puzzlestack/pieces.hpp"
#include "vg_core/puzzlestack/scoring.hpp"

namespace vg_core::puzzlestack {

using detail::can_move_down;

// Only the end position is tested, so a step larger than one can pass over filled cells. The sum
// is taken in 64 bits because x + step may not fit in int32_t.
bool shift_piece(PuzzleStackGame& game, int32_t step) {
    if (!game.active || game.over) return false;
    Piece& piece = *game.active;
    const int64_t x = int64_t{piece.x} + step;
    if (x < INT32_MIN || x > INT32_MAX) return false;
    if (!piece_fits(game, piece.kind, piece.rot, static_cast<int32_t>(x), piece.y)) return false;
    piece.x = static_cast<int32_t>(x);
    detail::reset_lock_after_move(game);
    return true;
}

std::optional<LockOutcome> gravity_step(PuzzleStackGame& game, double elapsed_ms, bool soft) {
    if (!game.active || game.over) return std::nullopt;
    game.level = level_for_lines(game.lines);
    if (can_move_down(game)) {
        const double row_ms = row_time_ms(game.level, soft);
        game.fall_ms += elapsed_ms;
        // One call may drop several rows: with 250 ms stored and 100 ms a row, the piece falls two
        // rows and 50 ms stay for the next call.
        while (game.fall_ms >= row_ms && can_move_down(game)) {
            Piece& piece = *game.active;
            piece.y += 1;
            game.fall_ms -= row_ms;
            if (soft) game.score = vg::saturating_add(game.score, 1u);
            // A piece lifted by a kick that falls back to a row it had already reached does not
            // get its lock resets back.
            if (piece.y > game.lowest_y) {
                game.lowest_y = piece.y;
                game.lock_resets = 0;
            }
        }
        // Time left over at landing is dropped, so a piece later pushed off a ledge waits a full
        // row time.
        if (!can_move_down(game)) game.fall_ms = 0.0;
    }
    if (!can_move_down(game)) {
        game.lock_ms += elapsed_ms;
        if (game.lock_ms >= LOCK_DELAY_MS) return lock_piece(game);
    }
    return std::nullopt;
}

std::optional<LockOutcome> hard_drop(PuzzleStackGame& game) {
    if (!game.active || game.over) return std::nullopt;
    while (can_move_down(game)) {
        game.active->y += 1;
        game.score = vg::saturating_add(game.score, 2u);
    }
    return lock_piece(game);
}

LockOutcome lock_piece(PuzzleStackGame& game) {
    VG_ASSERT(game.active.has_value(), "lock needs a piece");
    const Piece piece = *game.active;
    bool all_in_top_rows = true;
    for (const WellCell& cell : piece_cells(piece)) {
        if (cell.y >= 2) all_in_top_rows = false;
        if (cell.y < 0) continue;  // above the well: dropped
        VG_ASSERT(cell.x >= 0 && cell.x < WIDTH && cell.y < HEIGHT,
                  "locked cell ({}, {}) off the well", cell.x, cell.y);
        game.board[static_cast<size_t>(cell.y * WIDTH + cell.x)] =
            static_cast<uint8_t>(piece.kind + 1);
    }
    game.active.reset();
    game.hold_used = false;

    LockOutcome out;
    // Copied after the piece is written but before rows are removed, so the rows listed in
    // out.rows are still full in it.
    out.board_before = game.board;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        const auto row = game.board.begin() + y * WIDTH;
        if (std::all_of(row, row + WIDTH, [](uint8_t v) { return v != 0; }))
            out.rows.push_back(static_cast<uint32_t>(y));
    }
    // Removing in ascending order keeps the later (lower) full rows where they were.
    for (uint32_t y : out.rows) {
        const auto row_start = game.board.begin() + static_cast<ptrdiff_t>(y) * WIDTH;
        // For row 5, rows 0 to 4 move to 1 to 5 and row 0 is emptied. The ranges overlap, so the
        // copy has to run from the end.
        std::copy_backward(game.board.begin(), row_start, row_start + WIDTH);
        std::fill(game.board.begin(), game.board.begin() + WIDTH, uint8_t{0});
    }

    const auto n = static_cast<uint32_t>(out.rows.size());
    const uint32_t level_before = game.level;
    uint32_t points = 0;
    if (n > 0) {
        // A lock without a clear sets -1, so the next clear gives combo 0 and no bonus, and one
        // straight after it gives 1.
        if (game.combo < INT32_MAX) game.combo += 1;
        out.empty_well =
            std::all_of(game.board.begin(), game.board.end(), [](uint8_t v) { return v == 0; });
        const ClearPoints cp = clear_points(n, level_before, game.b2b, game.combo, out.empty_well);
        points = cp.points;
        game.b2b = cp.b2b;
        game.lines = vg::saturating_add(game.lines, n);
    } else {
        game.combo = -1;
    }
    game.score = vg::saturating_add(game.score, points);
    game.level = level_for_lines(game.lines);

    out.cleared = n;
    out.combo = game.combo;
    out.points = points;
    out.four_rows = n >= 4;
    out.level_up = game.level > level_before;

    // Spawning has to follow the row removal, because the new piece is tested against the well as
    // it then stands.
    if (n == 0 && all_in_top_rows)
        game.over = true;
    else if (!game.over)
        spawn_piece(game, std::nullopt);
    return out;
}

}  // namespace vg_core::puzzlestack
