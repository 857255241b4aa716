/*
 * Turns the play state and the current time into colours, scales and offsets for drawing, without
 * changing that state. landing_preview builds two 56-entry masks for the held shape, and cell_look
 * reads them by row * 8 + col along with the board and the running animations. The pose functions
 * work from elapsed time or a progress fraction, so the same input gives the same picture.
 * wants_frames uses the same timers to tell whether another frame is needed.
 */
#include "vorrel_games/games/blockdrop/looks.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "vg_core/blockdrop/board.hpp"

namespace vorrel_games::games::blockdrop {
namespace {

constexpr std::array<engine::Color, 7> PALETTE = {
    engine::Color::srgb_u8(255, 107, 107), engine::Color::srgb_u8(255, 169, 77),
    engine::Color::srgb_u8(255, 217, 61),  engine::Color::srgb_u8(76, 217, 138),
    engine::Color::srgb_u8(79, 179, 255),  engine::Color::srgb_u8(157, 123, 255),
    engine::Color::srgb_u8(255, 122, 198),
};
constexpr engine::Color WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Color BLACK{0.0f, 0.0f, 0.0f, 1.0f};

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Board values start at 1 for colours, with 0 meaning empty. Clamping keeps the lookup inside the
// table: 0 gives the first colour and 9 gives the seventh.
engine::Color palette(uint8_t index) {
    const uint8_t k = std::clamp<uint8_t>(index, 1, 7);
    return PALETTE[k - 1];
}

// The alpha of the first colour is kept, unlike in mix_rgba. The fraction is not clamped here, so
// callers pass 0 to 1.
engine::Color mix_rgb(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

engine::Color mix_rgba(engine::Color a, engine::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Bevel bevel_of(engine::Color c) {
    return {mix_rgb(c, WHITE, 0.35f), mix_rgb(c, BLACK, 0.22f), c};
}

// Both masks stay all false unless a shape is held over a spot. The spot must keep every cell of
// the shape on the board, because the index is not checked.
Preview landing_preview(const Play& play) {
    Preview p;
    p.ghost.assign(56, false);
    p.marked.assign(56, false);
    if (!play.held || !play.held->spot || !play.held->shape) return p;
    const RowCol at = *play.held->spot;
    const auto cells = play.held->shape->cells();
    p.color = std::clamp<uint8_t>(play.held->color, 1, 7);
    for (const vg_core::blockdrop::Cell& c : cells) {
        // A spot at row 2, column 3 with a shape cell at row 1, column 0 gives 3 * 8 + 3 = 27.
        p.ghost[static_cast<size_t>((at.row + c.row) * 8 + at.col + c.col)] = true;
    }
    const vg_core::blockdrop::ClearedLines lines = vg_core::blockdrop::lines_completed_by(
        play.game.board, cells, static_cast<uint32_t>(at.row), static_cast<uint32_t>(at.col));
    for (uint32_t r : lines.rows) {
        for (uint32_t c = 0; c < 8; ++c) p.marked[r * 8 + c] = true;
    }
    for (uint32_t c : lines.cols) {
        for (uint32_t r = 0; r < 7; ++r) p.marked[r * 8 + c] = true;
    }
    return p;
}

// A filled board cell wins over a clearing one, which wins over the ghost of the held shape. What
// is left is drawn as empty.
CellLook cell_look(const Play& play, const Preview& preview, uint32_t row, uint32_t col,
                   float now) {
    CellLook look;
    const size_t i = row * 8 + col;
    const uint8_t v = play.game.board[i];
    look.marked = preview.marked[i];
    if (v != 0) {
        look.empty = false;
        look.color = palette(v);
        float m = 1.0f;
        // The grey wave runs down the rows and slightly across the columns. The cell at row 6,
        // column 7 starts after 0.42 + 0.105 = 0.525 s and takes 0.4 s, ending at 92 percent size.
        if (play.wave_at && play.game.stuck) {
            const float p = clamp01((now - *play.wave_at - 0.07f * static_cast<float>(row) -
                                     0.015f * static_cast<float>(col)) /
                                    0.4f);
            const engine::Color c = look.color;
            const float g = 0.55f * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
            look.color = mix_rgba(c, engine::Color{g, g, g, 1.0f}, p);
            m = 1.0f - 0.08f * p;
        }
        look.scale = {m, m};
        for (const LandedCell& l : play.landed) {
            if (l.row != row || l.col != col) continue;
            const float q = clamp01((now - l.at) / 0.3f);
            // The landing squash goes from 1.18 down to 0.94 and back to 1. The other axis gets 2
            // - s, so it starts at 0.82.
            const float s =
                q < 0.55f ? 1.18f - 0.24f * q / 0.55f : 0.94f + 0.06f * (q - 0.55f) / 0.45f;
            look.scale = {s * m, (2.0f - s) * m};
            break;
        }
    } else {
        const ClearingCell* clearing = nullptr;
        for (const ClearingCell& c : play.clearing) {
            if (c.row == row && c.col == col) {
                clearing = &c;
                break;
            }
        }
        if (clearing) {
            look.empty = false;
            // A start time still ahead clamps to 0, so the cell keeps its full colour and size
            // until its turn. The effect then lasts half a second: a white flash swelling to 1.22,
            // back to 1.05, then shrinking to nothing.
            const float q = clamp01((now - clearing->at) * 2.0f);
            float f = 0.0f;
            float s = 1.0f;
            if (q < 0.25f) {
                f = 4.0f * q;
                s = 1.0f + 0.88f * q;
            } else if (q < 0.55f) {
                f = 1.0f - (q - 0.25f) / 0.3f;
                s = 1.22f - 0.17f * (q - 0.25f) / 0.3f;
            } else {
                s = 1.05f * (1.0f - (q - 0.55f) / 0.45f);
            }
            look.color = mix_rgba(palette(clearing->color), WHITE, 0.6f * f);
            look.scale = {s, s};
        } else if (preview.ghost[i]) {
            look.empty = false;
            look.color = palette(preview.color).with_alpha(0.45f);
        }
    }
    if (look.empty) {
        look.color = EMPTY_CELL;
    } else if (look.marked) {
        look.color = mix_rgba(look.color, WHITE, 0.3f);
    }
    return look;
}

DealPose deal_pose(float now, float dealt_at) {
    const float v = clamp01((now - dealt_at) / 0.45f);
    const float y = v - 1.0f;
    return {0.3f + 0.7f * (1.0f + 2.7f * y * y * y + 1.7f * y * y), 40.0f * (1.0f - v), v};
}

// Here t is the share of the popup's life, from 0 to 1. It pops in by 0.15, settles from 1.05 to 1
// by 0.235, drifts up 40 and fades from 0.7 on.
PopupPose popup_pose(float t, bool big) {
    PopupPose p;
    if (t < 0.15f) {
        const float u = t / 0.15f;
        p.scale = 0.8f + 0.25f * u;
        p.y = 10.0f * (1.0f - u);
        p.alpha = u;
    } else {
        const float v = (t - 0.15f) / 0.85f;
        p.scale = 1.05f - 0.5f * std::min(v, 0.1f);
        p.y = -40.0f * v;
        p.alpha = t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f;
    }
    if (big) p.scale *= 1.05f;
    return p;
}

ShakeOffset shake_offset(const Shake& shake, float now) {
    const float p = (now - shake.start) / (0.1f * shake.strength + 0.3f);
    if (p >= 1.0f) return {{0.0f, 0.0f}, true};
    constexpr std::array<float, 3> AMPLITUDE = {3.0f, 6.0f, 10.0f};
    const float whole = std::trunc(shake.strength);
    const size_t level = whole <= 0.0f ? 0 : std::min<size_t>(static_cast<size_t>(whole), 2);
    const float amp = AMPLITUDE[level] * (1.0f - p);
    return {{std::sin(40.0f * p) * amp, std::cos(31.0f * p) * amp * 0.5f}, false};
}

bool wants_frames(const Play& play, float now, bool any_popup) {
    // This allows 1.11 s, which covers the last cell's end at 0.925 s.
    if (play.game.stuck && play.wave_at && now < *play.wave_at + 0.49f + 0.12f + 0.5f) return true;
    if (play.roll || !play.clearing.empty() || !play.landed.empty() || !play.words.empty() ||
        play.shake) {
        return true;
    }
    // The margin past the 0.45 s deal lets the final pose be drawn.
    for (float d : play.dealt_at) {
        if (now < d + 0.5f) return true;
    }
    // A panel that is due but not yet shown needs frames, or its time would pass unnoticed.
    if (play.over == OVER_NONE && play.panel_at) return true;
    return any_popup;
}

}  // namespace vorrel_games::games::blockdrop
