// What changed between two frames' draw lists, as a few pixel rectangles to draw again.
// Each command carries the key of what made it (a UI node, a scene entity); a key's
// commands follow one another. A key whose commands differ, that came, went or moved
// in the drawing order damages where its old and its new commands reach.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/draw_list.hpp"

namespace engine::render {

// Whole pixels [x0, x1) × [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    [[nodiscard]] bool is_empty() const { return x1 <= x0 || y1 <= y0; }
    [[nodiscard]] int64_t area() const {
        return is_empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0);
    }
    [[nodiscard]] bool overlaps(const ClipRect& r) const {
        return r.x0 < static_cast<float>(x1) && r.x1 > static_cast<float>(x0) &&
               r.y0 < static_cast<float>(y1) && r.y1 > static_cast<float>(y0);
    }
    [[nodiscard]] PixelRect united(const PixelRect& o) const;
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where a command may change pixels, in physical pixels: its shape with everything
// that reaches past it (anti-aliased fringes, blur, outline offsets, glyphs wider than
// their advance), transformed and cut by its clip. Empty when it draws nothing.
[[nodiscard]] ClipRect command_bounds(const DrawCommand& c);

// A frame as the damage finder sees it: the list, each command's key and each
// command's bounds (filled in by find_damage for the new frame).
struct KeyedList {
    const DrawList* list = nullptr;
    const std::vector<uint64_t>* keys = nullptr;
    std::vector<ClipRect>* bounds = nullptr;
};

struct Damage {
    bool full = false;             // draw everything (too much changed, or unsure)
    std::vector<PixelRect> rects;  // otherwise: these, disjoint, inside the frame
};

// At most this many rectangles come out; nearby ones are merged first.
inline constexpr size_t MAX_DAMAGE_RECTS = 6;
// Above this share of the frame's area a full redraw is cheaper than the pieces.
inline constexpr double FULL_REDRAW_SHARE = 0.5;

// Compares `now` with `before` (whose bounds are known) and fills `now.bounds`,
// reusing the bounds of unchanged commands.
[[nodiscard]] Damage find_damage(const KeyedList& before, const KeyedList& now, int width,
                                 int height);

// Merges rectangles that overlap, touch, or cost little more drawn as one, until at
// most `max_rects` remain; the result covers every input rectangle and no two overlap.
[[nodiscard]] std::vector<PixelRect> merge_rects(std::vector<PixelRect> rects, size_t max_rects);

}  // namespace engine::render
