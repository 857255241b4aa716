// Playing Blockdrop: starting a game, placing a tray piece with its clears and points,
// and the once-per-game second chance.
#pragma once

#include <cstdint>
#include <optional>

#include "vg_core/blockdrop/board.hpp"
#include "vg_core/blockdrop/game.hpp"

namespace vg_core::blockdrop {

struct PlaceOutcome {
    ClearedLines lines;
    uint32_t points = 0;  // everything the placement added to the score
    uint32_t combo = 0;   // the new combo
    bool cleared_board = false;
    bool perfect = false;  // this placement completed a Perfect tray
    bool cross = false;    // rows and columns were cleared together

    friend bool operator==(const PlaceOutcome&, const PlaceOutcome&) = default;
};

inline constexpr uint32_t CROSS_BONUS = 300;
inline constexpr uint32_t CLEARED_BOARD_BONUS = 450;
inline constexpr uint32_t PERFECT_BONUS = 100;

// An empty board, counters 0, a generator seeded with the seed, and a first tray.
[[nodiscard]] BlockdropGame new_blockdrop_game(uint32_t seed);
// Places the slot's piece with its offset (0, 0) at the anchor. Nothing, and no change,
// for a slot above 2, an empty slot, a stuck game or an anchor where it does not fit.
[[nodiscard]] std::optional<PlaceOutcome> place_piece(BlockdropGame& game, uint32_t slot,
                                                      int32_t row, int32_t col);
// Empties the two fullest rows and columns and deals a fresh tray; only when stuck and
// not used before.
[[nodiscard]] std::optional<ClearedLines> use_second_chance(BlockdropGame& game);
// No piece left in the tray fits anywhere.
[[nodiscard]] bool tray_is_stuck(const BlockdropGame& game);

}  // namespace vg_core::blockdrop
