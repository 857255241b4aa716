// Shared pieces of the layout passes: the pass context, length resolution and the
// recursive entry point that flexbox and grid call for their children.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/ui/layout.hpp"

namespace engine::ui::detail {

inline constexpr float NONE = std::numeric_limits<float>::quiet_NaN();
inline constexpr float INF = std::numeric_limits<float>::infinity();

[[nodiscard]] inline bool def(float v) {
    return !std::isnan(v);
}
[[nodiscard]] inline float or_(float v, float fallback) {
    return def(v) ? v : fallback;
}
// clamp with optional bounds; max applies first, min wins, as CSS resolves conflicts.
[[nodiscard]] inline float clamp_opt(float v, float lo, float hi) {
    if (!def(v)) return v;
    if (def(hi)) v = std::min(v, hi);
    if (def(lo)) v = std::max(v, lo);
    return v;
}

// The larger (smaller) of two optional values; NONE only when both are.
[[nodiscard]] inline float max_opt(float a, float b) {
    return !def(a) ? b : !def(b) ? a : std::max(a, b);
}
[[nodiscard]] inline float min_opt(float a, float b) {
    return !def(a) ? b : !def(b) ? a : std::min(a, b);
}

struct Sz {
    float w = NONE;
    float h = NONE;
    [[nodiscard]] float main(bool row) const { return row ? w : h; }
    [[nodiscard]] float cross(bool row) const { return row ? h : w; }
    void set_main(bool row, float v) { (row ? w : h) = v; }
    void set_cross(bool row, float v) { (row ? h : w) = v; }
};

// Four resolved edges: left, right, top, bottom.
struct Edges {
    float l = 0, r = 0, t = 0, b = 0;
    [[nodiscard]] float horizontal() const { return l + r; }
    [[nodiscard]] float vertical() const { return t + b; }
    [[nodiscard]] float main_sum(bool row) const { return row ? l + r : t + b; }
    [[nodiscard]] float cross_sum(bool row) const { return row ? t + b : l + r; }
    [[nodiscard]] float main_start(bool row) const { return row ? l : t; }
    [[nodiscard]] float main_end(bool row) const { return row ? r : b; }
    [[nodiscard]] float cross_start(bool row) const { return row ? t : l; }
    [[nodiscard]] float cross_end(bool row) const { return row ? b : r; }
};

struct Out {
    float w = 0;
    float h = 0;
    float baseline = NONE;  // first baseline from the border-box top
};

// ContentWidth / ContentHeight size a node from its content, ignoring its own width
// (or height) with its minimum and maximum: flex base sizes and automatic minimum
// sizes along the main axis. The other axis keeps its sizes.
enum class Mode : uint8_t { ComputeSize, ContentWidth, ContentHeight, Perform };

// A rectangle in a node's border box.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// The ratio (width over height) a style asks for, or 0 without a usable one.
[[nodiscard]] inline float ratio_of(const Style& s) {
    return s.aspect_ratio && *s.aspect_ratio > 0 ? *s.aspect_ratio : 0.0f;
}
[[nodiscard]] inline bool has_ratio(const Style& s) {
    return ratio_of(s) > 0;
}
// The size an aspect ratio gives one axis of the border box from the other, which it
// never takes below the box's padding and border.
[[nodiscard]] inline float ratio_width(float h, float ratio, const Edges& pb) {
    return std::max(h, pb.vertical()) * ratio;
}
[[nodiscard]] inline float ratio_height(float w, float ratio, const Edges& pb) {
    return std::max(w, pb.horizontal()) / ratio;
}

struct Ctx {
    LayoutTree& tree;
    const MeasureFn& measure;
    float vw;
    float vh;
    // The containing blocks a grid just laid out gave its absolute children by their
    // grid lines, for layout_absolute_children right after it.
    std::vector<std::pair<uint32_t, Rect>> grid_areas = {};

    [[nodiscard]] float resolve(Val v, float parent) const {
        switch (v.kind) {
            case ValKind::Auto:
                return NONE;
            case ValKind::Px:
                return v.value;
            case ValKind::Percent:
                return def(parent) ? parent * v.value / 100.0f : NONE;
            case ValKind::Vw:
                return vw * v.value / 100.0f;
            case ValKind::Vh:
                return vh * v.value / 100.0f;
        }
        return NONE;
    }
    // Padding and borders: percentages of the containing block's width, never auto.
    [[nodiscard]] Edges edges(const UiRect& r, float parent_w) const {
        return {or_(resolve(r.left, parent_w), 0.0f), or_(resolve(r.right, parent_w), 0.0f),
                or_(resolve(r.top, parent_w), 0.0f), or_(resolve(r.bottom, parent_w), 0.0f)};
    }
    [[nodiscard]] Edges padding_border(const Style& s, float parent_w) const {
        Edges p = edges(s.padding, parent_w);
        Edges b = edges(s.border, parent_w);
        return {std::max(p.l, 0.f) + std::max(b.l, 0.f), std::max(p.r, 0.f) + std::max(b.r, 0.f),
                std::max(p.t, 0.f) + std::max(b.t, 0.f), std::max(p.b, 0.f) + std::max(b.b, 0.f)};
    }
    // The preferred size, clamped by min and max; an aspect ratio turns the clamped
    // axis into the other one.
    [[nodiscard]] Sz size(const Style& s, Sz parent) const {
        const Sz mn = min_size(s, parent), mx = max_size(s, parent);
        Sz out{clamp_opt(resolve(s.width, parent.w), mn.w, mx.w),
               clamp_opt(resolve(s.height, parent.h), mn.h, mx.h)};
        if (const float ratio = ratio_of(s); ratio > 0 && def(out.w) != def(out.h)) {
            const Edges pb = padding_border(s, parent.w);
            if (def(out.w)) {
                out.h = clamp_opt(ratio_height(out.w, ratio, pb), mn.h, mx.h);
            } else {
                out.w = clamp_opt(ratio_width(out.h, ratio, pb), mn.w, mx.w);
            }
        }
        return out;
    }
    [[nodiscard]] Sz min_size(const Style& s, Sz parent) const {
        return {resolve(s.min_width, parent.w), resolve(s.min_height, parent.h)};
    }
    [[nodiscard]] Sz max_size(const Style& s, Sz parent) const {
        return {resolve(s.max_width, parent.w), resolve(s.max_height, parent.h)};
    }
    // With an aspect ratio, an axis whose preferred size is open takes the other axis's
    // min and max through the ratio, that axis's least being at least its padding and
    // border; the axis's own max caps the min carried over. NONE where nothing carries.
    [[nodiscard]] Sz carried_min(const Style& s, Sz parent) const {
        const float ratio = ratio_of(s);
        if (ratio <= 0) return {};
        const Sz own_min = min_size(s, parent), own_max = max_size(s, parent);
        const Edges pb = padding_border(s, parent.w);
        Sz out;
        if (!def(resolve(s.width, parent.w))) {
            out.w = clamp_opt(ratio_width(or_(own_min.h, 0.0f), ratio, pb), NONE, own_max.w);
        }
        if (!def(resolve(s.height, parent.h))) {
            out.h = clamp_opt(ratio_height(or_(own_min.w, 0.0f), ratio, pb), NONE, own_max.h);
        }
        return out;
    }
    [[nodiscard]] Sz carried_max(const Style& s, Sz parent) const {
        const float ratio = ratio_of(s);
        if (ratio <= 0) return {};
        const Sz own_max = max_size(s, parent);
        if (!def(own_max.w) && !def(own_max.h)) return {};
        const Edges pb = padding_border(s, parent.w);
        Sz out;
        if (def(own_max.h) && !def(resolve(s.width, parent.w))) {
            out.w = ratio_width(own_max.h, ratio, pb);
        }
        if (def(own_max.w) && !def(resolve(s.height, parent.h))) {
            out.h = ratio_height(own_max.w, ratio, pb);
        }
        return out;
    }
    // The min and max with what the ratio carries over folded in.
    [[nodiscard]] Sz min_with_ratio(const Style& s, Sz parent) const {
        const Sz own = min_size(s, parent), carried = carried_min(s, parent);
        return {max_opt(own.w, carried.w), max_opt(own.h, carried.h)};
    }
    [[nodiscard]] Sz max_with_ratio(const Style& s, Sz parent) const {
        const Sz own = max_size(s, parent), carried = carried_max(s, parent);
        return {min_opt(own.w, carried.w), min_opt(own.h, carried.h)};
    }
};

// Sizes (and in Perform mode lays out) a node. `known` holds sizes fixed by the parent,
// `parent` the containing block for percentages, `aw`/`ah` the room for the margin box.
// `definite_h` says whether a fixed `known.h` is definite, so that the children's
// percentage heights resolve against it; a height the parent only measured (an item's
// content height, say) is not, and they behave as auto. Widths always resolve.
Out compute(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
            Mode mode, bool definite_h = true);

Out compute_flex(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
                 Mode mode, bool definite_h);
Out compute_grid(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
                 Mode mode, bool definite_h);

// How far a relatively positioned box moves by its insets, percentages being of its
// containing block's `cb_w` and `cb_h`; (0, 0) for any other box.
[[nodiscard]] std::pair<float, float> relative_offset(const Ctx& ctx, const Style& s, float cb_w,
                                                      float cb_h);
// Moves the relatively positioned children of a laid-out flex container by their insets;
// with `height_definite` false their percentage top and bottom are auto.
void offset_relative_children(Ctx& ctx, uint32_t node, float width, float height,
                              bool height_definite);
// Places the absolutely positioned children of a laid-out container against its
// padding box (or the grid area `ctx.grid_areas` names); `is_flex` says whether a child
// without insets takes its static position from the flex container's alignment.
void layout_absolute_children(Ctx& ctx, uint32_t node, float width, float height, bool is_flex);
void layout_absolute_child(Ctx& ctx, uint32_t node, uint32_t child, Rect cb, bool is_flex);
// Records the extent of a laid-out container's children for scrolling.
void record_content_size(Ctx& ctx, uint32_t node);
// Zeroes a hidden (display: none) subtree.
void hide_subtree(Ctx& ctx, uint32_t node);

// Content distribution (align-content, justify-content and their grid forms): where the
// first line or track starts and the extra room between neighbours. Overflowing content
// falls back to start.
struct Distribution {
    float start = 0;
    float between = 0;
};

template <typename Align>
[[nodiscard]] Distribution distribute_free_space(Align align, float free, size_t count) {
    const float n = static_cast<float>(count);
    Distribution d;
    switch (align) {
        case Align::End:
        case Align::FlexEnd:
            d.start = free;
            break;
        case Align::Center:
            d.start = free / 2;
            break;
        case Align::SpaceBetween:
            if (free > 0 && count > 1) d.between = free / (n - 1);
            break;
        case Align::SpaceAround:
            if (free > 0) {
                d.between = free / n;
                d.start = d.between / 2;
            }
            break;
        case Align::SpaceEvenly:
            if (free > 0) {
                d.between = free / (n + 1);
                d.start = d.between;
            }
            break;
        default:
            break;
    }
    return d;
}

[[nodiscard]] inline AvailableSpace shrink(AvailableSpace a, float by) {
    if (a.is_definite()) a.value = std::max(0.0f, a.value - by);
    return a;
}

// The size a container's style asks for, folded into what the parent fixed.
struct Resolved {
    Sz known;
    Sz min;
    Sz max;
    Edges pb;
};
[[nodiscard]] Resolved resolve_container(const Ctx& ctx, const Style& s, Sz known, Sz parent,
                                         Mode mode);
// Whether the height an aspect ratio gives a box from its width is only the least it
// can be: with an automatic minimum height (and no scrolling) its content may make it
// taller, up to its maximum.
[[nodiscard]] bool ratio_height_grows(const Ctx& ctx, const Style& s, Sz known, Sz parent);
// Whether a container's height resolves its children's percentages: one the parent
// fixed when the parent says it is definite, one from the container's style always.
[[nodiscard]] inline bool height_definite(Sz known, bool definite_h, const Resolved& r) {
    return def(known.h) ? definite_h : def(r.known.h);
}

}  // namespace engine::ui::detail
