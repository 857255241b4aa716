// Dealing a Blockdrop tray: the two planned deals (a tray that can empty the board, a
// tray whose pieces each clear a line), then random trays that fit, then fallbacks.
// Every draw below advances the game's generator; a resumed game replays them exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vg_core/blockdrop/game.hpp"
#include "vg_core/blockdrop/shapes.hpp"
#include "vg_core/random.hpp"

namespace vg_core::blockdrop {

using DealtTray = std::array<TrayPiece, TRAY_SLOTS>;

// Shapes in the order they are to be placed.
struct Plan {
    std::vector<const Shape*> shapes;
    bool every_placement_clears = false;
};

struct Anchor {
    uint32_t row = 0;
    uint32_t col = 0;

    friend bool operator==(const Anchor&, const Anchor&) = default;
};

inline constexpr int64_t PERFECT_SEARCH_BUDGET = 12000;
inline constexpr uint32_t CLEAR_SEARCH_LIMIT = 400;

struct PerfectDeal {
    DealtTray tray;
    bool every_placement_clears = false;  // three planned pieces, each clearing a line
};

// Estimate of the cells still to fill so that every filled cell lies in a full line.
[[nodiscard]] uint32_t fill_cost(const Board& board);

[[nodiscard]] std::optional<PerfectDeal> deal_perfect_plan(const Board& board, Mulberry32& rng);
[[nodiscard]] std::optional<DealtTray> deal_clear_plan(const Board& board, Mulberry32& rng);
[[nodiscard]] std::optional<Plan> search_perfect_plan(const Board& board, uint32_t depth, bool flag,
                                                      int64_t& budget, Mulberry32& rng);
[[nodiscard]] std::optional<std::vector<const Shape*>> search_clear_plan(const Board& board,
                                                                         uint32_t depth,
                                                                         uint32_t& examined,
                                                                         Mulberry32& rng);
// Anchors, row by row, where the shape fits and completes a line.
[[nodiscard]] std::vector<Anchor> line_clearing_spots(const Board& board, const Shape& shape);

// One draw for the shape by weight, one for the colour.
[[nodiscard]] TrayPiece draw_weighted_piece(Mulberry32& rng);
// Some order exists in which each piece fits on the board the earlier ones leave.
[[nodiscard]] bool tray_fits_in_some_order(const Board& board, std::span<const TrayPiece> pieces);

// Replaces all three slots and the plan flags; does not update stuck.
void deal_tray(BlockdropGame& game);

}  // namespace vg_core::blockdrop
