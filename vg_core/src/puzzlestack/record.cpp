/*
 * Converts a running game to its saved form and back. Saving copies the fields as they are, while
 * restoring first rejects values the game code could not handle and only then builds a game. Piece
 * kinds are stored one higher than in play, so 0 is never a valid stored kind. The over flag is
 * not saved, and a restored game is always running.
 */
#include "vg_core/puzzlestack/record.hpp"

#include <algorithm>
#include <cmath>

#include "vg_core/puzzlestack/pieces.hpp"

namespace vg_core::puzzlestack {
namespace {

// NaN has to be refused: every comparison with it is false, so a NaN lock_ms would never reach the
// lock delay in gravity_step.
[[nodiscard]] bool is_valid_timer(double ms) {
    return std::isfinite(ms) && ms >= 0.0;
}

}  // namespace

Saved puzzlestack_saved_clone(const PuzzleStackGame& game) {
    Saved saved;
    saved.seed = game.seed;
    saved.board.assign(game.board.begin(), game.board.end());
    if (game.active) {
        const Piece& p = *game.active;
        saved.active = SavedPiece{static_cast<uint8_t>(p.kind + 1), p.rot, p.x, p.y};
    }
    if (game.hold) saved.hold = static_cast<uint8_t>(*game.hold + 1);
    saved.hold_used = game.hold_used;
    saved.next = game.next;
    saved.lines = game.lines;
    saved.score = game.score;
    saved.combo = game.combo;
    saved.b2b = game.b2b;
    saved.level = game.level;
    saved.pieces = game.pieces;
    saved.fall_ms = game.fall_ms;
    saved.lock_ms = game.lock_ms;
    saved.lock_resets = game.lock_resets;
    saved.lowest_y = game.lowest_y;
    return saved;
}

std::optional<PuzzleStackGame> restore_puzzlestack(const Saved& saved) {
    // The size must be right before the copy below, which writes one cell of the fixed-size well
    // for each saved cell.
    if (saved.board.size() != WELL_CELLS) return std::nullopt;
    if (std::any_of(saved.board.begin(), saved.board.end(), [](uint8_t v) { return v > 7; }))
        return std::nullopt;
    if (saved.hold && (*saved.hold == 0 || *saved.hold > KIND_COUNT)) return std::nullopt;
    if (saved.active) {
        const SavedPiece& a = *saved.active;
        // piece_fits asserts on the kind and rotation, so bad values have to be turned away before
        // it is called.
        if (a.rot > 3 || a.kind == 0 || a.kind > KIND_COUNT) return std::nullopt;
        // Far above the well every position fits, and falling from there would take
        // practically forever.
        if (a.y < LOWEST_RESTORED_Y) return std::nullopt;
    }
    if (!is_valid_timer(saved.fall_ms) || !is_valid_timer(saved.lock_ms)) return std::nullopt;
    // Levels count from 1. Any other value passes, since gravity_step works the level out again
    // from the lines.
    if (saved.level == 0) return std::nullopt;

    PuzzleStackGame game;
    std::copy(saved.board.begin(), saved.board.end(), game.board.begin());
    if (saved.active) {
        const SavedPiece& a = *saved.active;
        const auto kind = static_cast<uint8_t>(a.kind - 1);
        // The board is already copied at this point, so this tests the piece against the restored
        // cells and the walls.
        if (!piece_fits(game, kind, a.rot, a.x, a.y)) return std::nullopt;
        game.active = Piece{a.x, a.y, a.rot, kind};
    }
    if (saved.hold) game.hold = static_cast<uint8_t>(*saved.hold - 1);
    game.hold_used = saved.hold_used;
    game.seed = saved.seed;
    game.next = saved.next;
    game.lines = saved.lines;
    game.score = saved.score;
    game.combo = saved.combo;
    game.b2b = saved.b2b;
    game.level = saved.level;
    game.pieces = saved.pieces;
    game.fall_ms = saved.fall_ms;
    game.lock_ms = saved.lock_ms;
    game.lock_resets = saved.lock_resets;
    game.lowest_y = saved.lowest_y;
    game.over = false;
    return game;
}

}  // namespace vg_core::puzzlestack
