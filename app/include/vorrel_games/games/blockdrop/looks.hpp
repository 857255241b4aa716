// How the Blockdrop board, tray, popups and shake look at a moment, as pure functions
// of the play state and the clock; the drawing systems only write what these give.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/color.hpp"
#include "vorrel_games/games/blockdrop/state.hpp"

namespace vorrel_games::games::blockdrop {

inline constexpr engine::Color EMPTY_CELL = engine::Color::srgb_u8(28, 33, 54);

// Block colour of a colour index (0 drawn as 1, above 7 as 7).
[[nodiscard]] engine::Color palette(uint8_t index);
// a + (b − a) t on red, green and blue, keeping a's alpha.
[[nodiscard]] engine::Color mix_rgb(engine::Color a, engine::Color b, float t);
// The same on all four components.
[[nodiscard]] engine::Color mix_rgba(engine::Color a, engine::Color b, float t);

struct Bevel {
    engine::Color top, bottom, sides;
};
[[nodiscard]] Bevel bevel_of(engine::Color c);

// One board cell as drawn.
struct CellLook {
    engine::Color color = EMPTY_CELL;
    engine::Vec2 scale{1.0f, 1.0f};
    bool empty = true;    // background and borders all the empty colour
    bool marked = false;  // in a line the held shape would clear
};

// The cells of the held shape's landing preview and the lines its drop would fill.
struct Preview {
    std::vector<bool> ghost;   // 56, row-major
    std::vector<bool> marked;  // 56
    uint8_t color = 1;
};
[[nodiscard]] Preview landing_preview(const Play& play);
[[nodiscard]] CellLook cell_look(const Play& play, const Preview& preview, uint32_t row,
                                 uint32_t col, float now);

// A tray preview's deal-in: scale on both axes and downward offset.
struct DealPose {
    float scale = 1.0f;
    float offset_y = 0.0f;
    float v = 1.0f;  // progress 0..1
};
[[nodiscard]] DealPose deal_pose(float now, float dealt_at);

struct PopupPose {
    float scale = 1.0f;
    float y = 0.0f;
    float alpha = 1.0f;
};
// t is the popup's age as a fraction of its life (below 1).
[[nodiscard]] PopupPose popup_pose(float t, bool big);

// The board's shake offset; `ended` when the shake is over (offset exactly 0).
struct ShakeOffset {
    engine::Vec2 offset;
    bool ended = false;
};
[[nodiscard]] ShakeOffset shake_offset(const Shake& shake, float now);

// Something on the screen still moves, so another frame is wanted.
[[nodiscard]] bool wants_frames(const Play& play, float now, bool any_popup);

}  // namespace vorrel_games::games::blockdrop
