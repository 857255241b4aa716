// Turning a Puzzle Stack piece with wall kicks: the unmoved position first, then four
// offsets from the kick tables (one for the line piece, one shared by kinds 2 to 6).
#pragma once

#include <array>
#include <cstdint>

#include "vg_core/puzzlestack/game.hpp"

namespace vg_core::puzzlestack {

// The four kick offsets (tests 2 to 5) of a turn; dy positive is downwards.
[[nodiscard]] std::array<Offset, 4> kick_offsets(uint8_t kind, uint8_t from, uint8_t to);
// Turns counter-clockwise (true) or clockwise (false). Always true for the square,
// which never changes; false when no tested position fits.
bool rotate_piece(PuzzleStackGame& game, bool counter_clockwise);

}  // namespace vg_core::puzzlestack
