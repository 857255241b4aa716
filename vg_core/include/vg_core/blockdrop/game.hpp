// The state of one Blockdrop game, which the screen keeps and draws from.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "vg_core/blockdrop/shapes.hpp"
#include "vg_core/random.hpp"

namespace vg_core::blockdrop {

inline constexpr uint32_t TRAY_SLOTS = 3;

using Tray = std::array<std::optional<TrayPiece>, TRAY_SLOTS>;

struct BlockdropGame {
    Tray tray{};
    Mulberry32 rng;
    Board board{};
    uint32_t score = 0;
    uint32_t combo = 0;  // consecutive placements that cleared lines
    uint32_t lines = 0;  // rows and columns cleared
    uint32_t placed = 0;
    uint32_t best_combo = 0;
    uint32_t plan_hits = 0;  // placements of the current planned tray that cleared lines
    uint32_t perfects = 0;
    uint32_t seed = 0;           // kept for the record only
    bool stuck = false;          // no piece in the tray fits anywhere
    bool second_chance = false;  // used
    bool plan = false;           // each piece of this tray can clear a line in turn
    bool clear_plan = false;     // this tray can empty the board
    bool plan_broken = false;    // a piece of this planned tray cleared nothing

    friend bool operator==(const BlockdropGame&, const BlockdropGame&) = default;
};

}  // namespace vg_core::blockdrop
