// Shared by moving and turning: whether the active piece rests, and the lock-timer reset.
#pragma once

#include "vg_core/puzzlestack/pieces.hpp"

namespace vg_core::puzzlestack::detail {

inline constexpr uint32_t MAX_LOCK_RESETS = 15;

[[nodiscard]] inline bool can_move_down(const PuzzleStackGame& game) {
    const Piece& p = *game.active;
    return p.y < HEIGHT && piece_fits(game, p.kind, p.rot, p.x, p.y + 1);
}

// After a move or a turn: a resting piece restarts its lock timer, at most 15 times
// until it reaches a new lowest row.
inline void reset_lock_after_move(PuzzleStackGame& game) {
    if (!can_move_down(game) && game.lock_resets < MAX_LOCK_RESETS) {
        game.lock_ms = 0.0;
        game.lock_resets += 1;
    }
}

}  // namespace vg_core::puzzlestack::detail
