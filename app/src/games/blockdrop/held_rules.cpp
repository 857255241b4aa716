/*
 * Does the board arithmetic for a held shape without changing the game. The board has 7 rows and 8
 * columns, stored row by row, and a shape's position is the square of its top-left corner, to
 * which each cell's offsets are added. The pointer's target is found by rounding the very corner
 * at which the floating copy is drawn, so picture and target agree. Separately, a mouse press is
 * turned into up to two actions for the caller to carry out in order.
 */
#include "vorrel_games/games/blockdrop/held_rules.hpp"

#include <algorithm>
#include <cmath>

#include "vg_base/saturating.hpp"

namespace vorrel_games::games::blockdrop {
namespace {

int32_t max_row(std::span<const Cell> cells) {
    int32_t m = 0;
    for (const Cell& c : cells) m = std::max<int32_t>(m, c.row);
    return m;
}
int32_t max_col(std::span<const Cell> cells) {
    int32_t m = 0;
    for (const Cell& c : cells) m = std::max<int32_t>(m, c.col);
    return m;
}

}  // namespace

int32_t shape_rows(std::span<const Cell> cells) {
    return max_row(cells) + 1;
}
int32_t shape_cols(std::span<const Cell> cells) {
    return max_col(cells) + 1;
}

// Keeps the whole shape inside the board but does not ask whether the squares are free. A shape 3
// rows high has a max_row of 2, so its row runs from 0 to 4.
RowCol clamp_cursor(std::span<const Cell> cells, RowCol at) {
    const int32_t rmax = 6 - max_row(cells);
    const int32_t cmax = 7 - max_col(cells);
    // std::clamp needs a high bound no lower than the low one, so a shape larger than the board
    // gets 0 for both.
    return {std::clamp(at.row, 0, std::max(rmax, 0)), std::clamp(at.col, 0, std::max(cmax, 0))};
}

bool fits_on_board(const Board& board, std::span<const Cell> cells, RowCol at) {
    for (const Cell& c : cells) {
        // Summed in 64 bits, because to_cell_index can return the int32_t limits and adding an
        // offset there would overflow.
        const int64_t r = int64_t{at.row} + c.row;
        const int64_t k = int64_t{at.col} + c.col;
        if (r < 0 || r > 6 || k < 0 || k > 7) return false;
        if (board[static_cast<size_t>(r * 8 + k)] != 0) return false;
    }
    return true;
}

// A last cursor wins even where the shape does not fit. Without one, the fitting position nearest
// the middle is taken, or the middle itself when none fits, so callers must still check the fit
// before placing.
RowCol start_cursor(const Board& board, std::span<const Cell> cells,
                    std::optional<RowCol> last_cursor) {
    if (last_cursor) return clamp_cursor(cells, *last_cursor);
    const int32_t rmax = 6 - max_row(cells);
    const int32_t cmax = 7 - max_col(cells);
    const float mid_r = static_cast<float>(rmax) / 2.0f;
    const float mid_c = static_cast<float>(cmax) / 2.0f;
    std::optional<RowCol> best;
    float best_d = 0.0f;
    for (int32_t r = 0; r <= rmax; ++r) {
        for (int32_t c = 0; c <= cmax; ++c) {
            if (!fits_on_board(board, cells, {r, c})) continue;
            const float dr = static_cast<float>(r) - mid_r;
            const float dc = static_cast<float>(c) - mid_c;
            const float d = std::sqrt(dr * dr + dc * dc);
            // The strict comparison keeps the first of equal distances: a 2 by 2 shape has its
            // middle at row 2.5, column 3, so row 2 wins over row 3.
            if (!best || d < best_d) {
                best = RowCol{r, c};
                best_d = d;
            }
        }
    }
    return best.value_or(RowCol{rmax / 2, cmax / 2});
}

std::optional<RowCol> held_shape_fits(const Play& play) {
    if (!play.held || !play.held->cursor || !play.held->shape) return std::nullopt;
    const RowCol at = *play.held->cursor;
    if (!fits_on_board(play.game.board, play.held->shape->cells(), at)) return std::nullopt;
    return at;
}

int32_t to_cell_index(float v) {
    return vg::saturating_cast_f64<int32_t>(std::round(static_cast<double>(v)));
}

engine::Vec2 ghost_top_left(std::span<const Cell> cells, engine::Vec2 pointer, float lift,
                            float cell) {
    const float pitch = cell + 3.0f;
    const float w = static_cast<float>(shape_cols(cells)) * pitch - 3.0f;
    const float h = static_cast<float>(shape_rows(cells)) * pitch - 3.0f;
    return {pointer.x - w / 2.0f, pointer.y - h / 2.0f - lift};
}

RowCol pointer_cell(std::span<const Cell> cells, engine::Vec2 pointer, float lift,
                    engine::Vec2 origin, float cell) {
    const float pitch = cell + 3.0f;
    const engine::Vec2 tl = ghost_top_left(cells, pointer, lift, cell);
    return {to_cell_index((tl.y - origin.y) / pitch), to_cell_index((tl.x - origin.x) / pitch)};
}

// Half the shape's height plus 1.6 cells. As ghost_top_left centres the shape on the pointer
// first, its lower edge ends 1.6 cells above the finger for a shape of any height.
float touch_lift(std::span<const Cell> cells, float cell) {
    return ((3.0f + cell) * static_cast<float>(shape_rows(cells)) - 3.0f) * 0.5f + 1.6f * cell;
}

MouseStep mouse_press_step(const MousePress& p) {
    MouseStep out;
    const auto pick_or_none = [&] {
        return p.filled_slot ? MouseAction::PickUp : MouseAction::None;
    };
    if (!p.held_drag || *p.held_drag == DRAG_NONE) {
        out.first = pick_or_none();
        return out;
    }
    switch (*p.held_drag) {
        // A press during a drag finishes that drag first and may then pick up from the slot under
        // it, which is why a step holds two actions.
        case DRAG_DRAGGING:
            out.first = MouseAction::Drop;
            out.then = pick_or_none();
            return out;
        case DRAG_PRESSED:
            out.carry = true;
            [[fallthrough]];
        default:
            // Pressing the shape's own slot puts it back and another filled slot swaps to that
            // shape. Elsewhere the board takes a drop, and a press off the board puts the shape
            // back.
            if (p.filled_slot) {
                out.first = (p.held_slot && *p.held_slot == *p.filled_slot) ? MouseAction::PutBack
                                                                            : MouseAction::PickUp;
            } else {
                out.first = p.on_board ? MouseAction::Drop : MouseAction::PutBack;
            }
            return out;
    }
}

}  // namespace vorrel_games::games::blockdrop
