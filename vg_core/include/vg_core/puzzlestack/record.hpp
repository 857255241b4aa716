// Turning a Puzzle Stack game into its record of a game in progress and back.
#pragma once

#include <optional>

#include "vg_core/puzzlestack/game.hpp"
#include "vg_core/puzzlestack/saved.hpp"

namespace vg_core::puzzlestack {

// Kinds written one higher; active and hold absent when there is none.
[[nodiscard]] Saved puzzlestack_saved_clone(const PuzzleStackGame& game);
// The game the record describes (never over), or none when the board is not 220 cells
// of 0 to 7, a kind or rotation is out of range, a timer is negative or not finite, the
// level is 0, or the active piece lies above row -4 or does not fit.
[[nodiscard]] std::optional<PuzzleStackGame> restore_puzzlestack(const Saved& saved);

inline constexpr int32_t LOWEST_RESTORED_Y = -4;

}  // namespace vg_core::puzzlestack
