// Where Puzzle Stack pieces come from and how they enter the well: the seeded bag
// sequence, spawning and holding.
#pragma once

#include <cstdint>
#include <optional>

#include "vg_core/puzzlestack/game.hpp"

namespace vg_core::puzzlestack {

inline constexpr int32_t SPAWN_X = 3;
inline constexpr uint32_t BAG_SEED_STEP = 0x9E3779B1u;

// The kind at index n of the bag sequence of the seed; keeps no state, so previews can
// look ahead.
[[nodiscard]] uint8_t bag_piece(uint32_t seed, uint32_t index);

// An empty well with nothing falling; the caller spawns the first piece.
[[nodiscard]] PuzzleStackGame new_puzzlestack_game(uint32_t seed);
// Places the kind, or with none the next bag piece, at column 3 in state 0, row 1 when
// it fits there else row 0. False, with the game over, when it fits at neither.
bool spawn_piece(PuzzleStackGame& game, std::optional<uint8_t> kind);
// Swaps the active piece with the held one (or the next bag piece), once per piece.
bool hold_piece(PuzzleStackGame& game);
// piece_fits_well on the game's board.
[[nodiscard]] bool piece_fits(const PuzzleStackGame& game, uint8_t kind, uint8_t rot, int32_t x,
                              int32_t y);

}  // namespace vg_core::puzzlestack
