// The level view's decisions as pure functions: fitting grid and wheel to the window,
// the wheel's geometry and hit test, the drag line, the pops and shake, and the texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/render/color.hpp"
#include "vorrel_games/games/wordwheel/state.hpp"

namespace vorrel_games::games::wordwheel {

namespace palette {
inline constexpr engine::Color LIGHT = engine::Color::srgb_u8(243, 241, 234);
inline constexpr engine::Color MUTED = engine::Color::srgb_u8(165, 171, 201);
inline constexpr engine::Color GOLD = engine::Color::srgb_u8(245, 197, 66);
inline constexpr engine::Color CELL_FILL = engine::Color::srgb_u8(34, 40, 70);
inline constexpr engine::Color LINE_BLUE = engine::Color::srgb_u8(51, 59, 99);
inline constexpr engine::Color WHEEL_FILL = engine::Color::srgb_u8(26, 31, 58);
inline constexpr engine::Color BUTTON_FILL = engine::Color::srgb_u8(28, 33, 64);
inline constexpr engine::Color INK = engine::Color::srgb_u8(18, 21, 39);
inline constexpr engine::Color GREEN = engine::Color::srgb_u8(63, 191, 106);
inline constexpr engine::Color DARK_GREEN = engine::Color::srgb_u8(11, 36, 20);
inline constexpr engine::Color FOUND_GREEN = engine::Color::srgb_u8(125, 224, 159);
inline constexpr engine::Color WRONG_RED = engine::Color::srgb_u8(255, 138, 138);
inline constexpr engine::Color CLEAR = engine::Color::srgba(0.0f, 0.0f, 0.0f, 0.0f);
}  // namespace palette

struct ViewSizes {
    float cell = 0.0f;
    float wheel = 0.0f;
    friend bool operator==(const ViewSizes&, const ViewSizes&) = default;
};

// Cell side and wheel diameter for a window of w x h logical px and a grid of
// `columns` x `rows` (0 counts as 1).
[[nodiscard]] ViewSizes fit_level_view(float w, float h, size_t columns, size_t rows);

// The side of one letter tile of a wheel `wheel` px across.
[[nodiscard]] float letter_tile_side(float wheel);
// How close to a letter's centre a press must land.
[[nodiscard]] float wheel_hit_radius(float wheel);
// Centre of wheel slot `slot` of `count`, from the wheel's outer top-left corner.
[[nodiscard]] engine::Vec2 wheel_slot_centre(size_t slot, size_t count, float wheel);
// The first slot whose disc holds the point (outer-corner coordinates).
[[nodiscard]] std::optional<size_t> wheel_slot_at(engine::Vec2 point, size_t count, float wheel);

struct LinePiece {
    engine::Vec2 from;
    engine::Vec2 to;
};
// The drag line in the wheel's padding box: one piece per consecutive pair of the
// path, and one to the pointer once it has left the last letter by more than half a
// tile. `drag_at` is in outer-corner coordinates.
[[nodiscard]] std::vector<LinePiece> line_pieces(const vg_core::wordwheel::WheelPath& path,
                                                 size_t count, float wheel,
                                                 std::optional<engine::Vec2> drag_at);

// Where the node of one piece goes: a bar of height 9 turned about its centre.
struct SegmentBox {
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float angle = 0.0f;
    friend bool operator==(const SegmentBox&, const SegmentBox&) = default;
};
[[nodiscard]] SegmentBox segment_box(const LinePiece& piece);

// Scale of a popping cell: up and back over 0.28 s from `start`.
[[nodiscard]] float pop_scale(float now, float start);
// Sideways offset of the word pill for a shake that began at `start`.
[[nodiscard]] float shake_offset(float now, std::optional<float> start);

// 0: no letter; 1: blank; 2: hinted, not filled; 3: filled.
enum class CellLook : uint8_t { Empty, Blank, Hinted, Filled };
// How a cell is drawn at `now`: a filled cell stays blank until its latest pop begins.
[[nodiscard]] CellLook cell_look(const vg_core::wordwheel::WordwheelPlay& play, size_t column,
                                 size_t row, const std::vector<CellPop>& pops, float now);
// The latest pop of the cell.
[[nodiscard]] std::optional<float> cell_pop_start(const std::vector<CellPop>& pops, size_t column,
                                                  size_t row);

struct PillLook {
    std::string text;
    engine::Color color;
    std::optional<float> size;  // none: keep the size
};
[[nodiscard]] PillLook pill_look(const Play& play);

[[nodiscard]] std::string level_title(uint64_t level);
[[nodiscard]] std::string word_count_text(const vg_core::wordwheel::WordwheelPlay& play);
[[nodiscard]] std::string bonus_count_text(uint64_t count);
[[nodiscard]] std::string done_title(uint64_t level);
// The level-done panel's sentences.
[[nodiscard]] std::string done_body(const Play& play, uint64_t levels);
// The panel's first button: "Next level", or back to the level the person is on.
[[nodiscard]] std::string next_label(const Play& play);

// Upper case for a to z; bytes of 128 and more as the UTF-8 form of that code point.
[[nodiscard]] std::string letter_text(char letter);

// Side of a level tile on the map for a window `width` logical px wide.
[[nodiscard]] float map_tile_side(float width);
// Round half away from zero.
[[nodiscard]] float round_half_away(float v);

// The offset that centres the current level's tile in the list, within the content.
[[nodiscard]] float map_scroll_target(float tile_at, float tile_height, float list_height,
                                      float content_height);
// The offset after a drag moved the pointer down by `dy`.
[[nodiscard]] float map_drag_offset(float offset, float dy, float list_height,
                                    float content_height);

}  // namespace vorrel_games::games::wordwheel
