// The decisions about a held Blockdrop shape as pure functions: its extent, the
// keyboard cursor (clamp and starting place), where a pointer puts it, and what a
// mouse press or release does for each hold phase.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/math.hpp"
#include "vg_core/blockdrop/shapes.hpp"
#include "vorrel_games/games/blockdrop/state.hpp"

namespace vorrel_games::games::blockdrop {

using vg_core::blockdrop::Board;
using vg_core::blockdrop::Cell;

// Rows and columns of a shape (a shape without cells counts as 1 × 1).
[[nodiscard]] int32_t shape_rows(std::span<const Cell> cells);
[[nodiscard]] int32_t shape_cols(std::span<const Cell> cells);

[[nodiscard]] RowCol clamp_cursor(std::span<const Cell> cells, RowCol at);
// The key pick-up's first cursor: the last one clamped, else the fitting place nearest
// the middle (ties to the first in reading order), else the middle.
[[nodiscard]] RowCol start_cursor(const Board& board, std::span<const Cell> cells,
                                  std::optional<RowCol> last_cursor);
// Every cell lies on the board on an empty cell (negative anchors never fit).
[[nodiscard]] bool fits_on_board(const Board& board, std::span<const Cell> cells, RowCol at);
// The cursor when the held shape fits there.
[[nodiscard]] std::optional<RowCol> held_shape_fits(const Play& play);

// A float turned into a cell index: rounded half away from zero, saturated, NaN as 0.
[[nodiscard]] int32_t to_cell_index(float v);
// The cell under the top-left of a shape whose centre is the pointer raised by lift.
[[nodiscard]] RowCol pointer_cell(std::span<const Cell> cells, engine::Vec2 pointer, float lift,
                                  engine::Vec2 origin, float cell);
// The ghost's top-left for a pointer-held shape.
[[nodiscard]] engine::Vec2 ghost_top_left(std::span<const Cell> cells, engine::Vec2 pointer,
                                          float lift, float cell);
// The lift of a touch pick-up: the shape floats 1.6 cells above the finger.
[[nodiscard]] float touch_lift(std::span<const Cell> cells, float cell);

// What one mouse action does.
enum class MouseAction : uint8_t { None, PickUp, Drop, PutBack };
struct MouseStep {
    MouseAction first = MouseAction::None;
    MouseAction then = MouseAction::None;  // after a drop of a missed release
    bool carry = false;                    // a pressed shape becomes carried first
};
struct MousePress {
    std::optional<int32_t> held_drag;  // none: nothing held
    std::optional<uint32_t> held_slot;
    std::optional<uint32_t> filled_slot;  // the slot hit, when it holds a piece
    bool on_board = false;
};
[[nodiscard]] MouseStep mouse_press_step(const MousePress& p);

}  // namespace vorrel_games::games::blockdrop
