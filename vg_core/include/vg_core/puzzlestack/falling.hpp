// The life of a falling Puzzle Stack piece: moving sideways, gravity and soft drop,
// hard drop, and locking with its row clears.
#pragma once

#include <cstdint>
#include <optional>

#include "vg_core/puzzlestack/game.hpp"

namespace vg_core::puzzlestack {

// Moves the active piece by the column step when it fits there.
bool shift_piece(PuzzleStackGame& game, int32_t step);
// Advances the game by the elapsed milliseconds; the outcome when the piece locked.
[[nodiscard]] std::optional<LockOutcome> gravity_step(PuzzleStackGame& game, double elapsed_ms,
                                                      bool soft);
// Drops the piece as far as it fits (2 points a row) and locks it.
[[nodiscard]] std::optional<LockOutcome> hard_drop(PuzzleStackGame& game);
// Writes the active piece into the well, clears and scores full rows, then spawns the
// next piece or ends the game. The game must have an active piece.
LockOutcome lock_piece(PuzzleStackGame& game);

}  // namespace vg_core::puzzlestack
