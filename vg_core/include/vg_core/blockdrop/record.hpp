// Turning a Blockdrop game into its record of a game in progress and back.
#pragma once

#include <optional>

#include "vg_core/blockdrop/game.hpp"
#include "vg_core/blockdrop/saved.hpp"

namespace vg_core::blockdrop {

[[nodiscard]] Saved blockdrop_saved_record(const BlockdropGame& game);
// The game the record describes, with stuck worked out again; nothing when a grid cell
// is above 7, the tray is not three slots, a piece names no shape or has a colour
// outside 1 to 7, or every slot is empty.
[[nodiscard]] std::optional<BlockdropGame> check_restored_board(const Saved& saved);

}  // namespace vg_core::blockdrop
