// The layout entry points: the tree, memoisation, leaves and absolute children.
#include "engine/ui/layout.hpp"

#include "layout_internal.hpp"
#include "vg_base/panic.hpp"

namespace engine::ui {

std::vector<GridTrack> repeat(int count, const std::vector<GridTrack>& tracks) {
    std::vector<GridTrack> out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), tracks.begin(), tracks.end());
    return out;
}

uint32_t LayoutTree::add(Style style, bool is_measured) {
    nodes.push_back(LayoutNode{std::move(style), {}, is_measured, {}, {}});
    parents.push_back(NO_NODE);
    return static_cast<uint32_t>(nodes.size() - 1);
}

void LayoutTree::set_children(uint32_t node, std::vector<uint32_t> children) {
    VG_ASSERT(node < nodes.size(), "layout node out of range");
    for (uint32_t c : nodes[node].children) {
        if (parents[c] == node) parents[c] = NO_NODE;
    }
    for (uint32_t c : children) parents[c] = node;
    nodes[node].children = std::move(children);
    mark_dirty(node);
}

void LayoutTree::mark_dirty(uint32_t node) {
    while (node != NO_NODE) {
        nodes[node].cache.clear();
        node = parents[node];
    }
}

void LayoutTree::clear() {
    nodes.clear();
    parents.clear();
}

namespace detail {
namespace {

// Nested sizing asks a node a dozen different questions in one layout; 8 slots evicted
// answers still wanted.
constexpr size_t CACHE_SLOTS = 16;

bool same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// How a box between two insets aligns in the room they leave: 0 start, 0.5 centre,
// 1 end, or NONE for auto (it stretches, and keeps to the start however it overflows).
// Stretch stretches too, but aligns as start, overflowing within the containing block.
float inset_alignment(AlignSelf a) {
    switch (a) {
        case AlignSelf::Auto:
            return NONE;
        case AlignSelf::Center:
            return 0.5f;
        case AlignSelf::End:
        case AlignSelf::FlexEnd:
            return 1.0f;
        default:
            return 0.0f;
    }
}
float inset_alignment(JustifySelf j) {
    switch (j) {
        case JustifySelf::Auto:
            return NONE;
        case JustifySelf::Center:
            return 0.5f;
        case JustifySelf::End:
            return 1.0f;
        default:
            return 0.0f;
    }
}

// The size a box stretched between two insets takes: the room they leave (never less
// than none) less its margins, which negative ones widen.
float between_insets(float room, float start, float end, float margins) {
    return std::max(0.0f, std::max(0.0f, room - start - end) - margins);
}

Out compute_leaf(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
                 Mode mode) {
    const LayoutNode& n = ctx.tree.nodes[node];
    const Resolved r = resolve_container(ctx, n.style, known, parent, mode);
    Out out;
    if (!n.is_measured) {
        const float ratio = ratio_of(n.style);
        if (ratio > 0 && !def(r.known.w) && !def(r.known.h)) {
            // Sized by nothing but its edges: as wide as they are, or as their height
            // through the ratio, and as high as that width gives.
            out.w = std::max(clamp_opt(ratio_width(0, ratio, r.pb), r.min.w, r.max.w),
                             r.pb.horizontal());
            out.h = std::max(clamp_opt(ratio_height(out.w, ratio, r.pb), r.min.h, r.max.h),
                             r.pb.vertical());
            return out;
        }
        out.w = or_(r.known.w,
                    std::max(clamp_opt(r.pb.horizontal(), r.min.w, r.max.w), r.pb.horizontal()));
        out.h =
            or_(r.known.h, std::max(clamp_opt(r.pb.vertical(), r.min.h, r.max.h), r.pb.vertical()));
        return out;
    }
    const Edges m = ctx.edges(n.style.margin, parent.w);
    const float ckw = def(r.known.w) ? std::max(0.0f, r.known.w - r.pb.horizontal()) : NONE;
    const float ckh = def(r.known.h) ? std::max(0.0f, r.known.h - r.pb.vertical()) : NONE;
    // Room for the content box, capped by the node's own maximum.
    AvailableSpace caw = shrink(aw, m.horizontal() + r.pb.horizontal());
    if (caw.is_definite() && def(r.max.w)) {
        caw.value = std::min(caw.value, std::max(0.0f, r.max.w - r.pb.horizontal()));
    }
    const AvailableSpace cah = shrink(ah, m.vertical() + r.pb.vertical());
    MeasureResult mr = ctx.measure(node, ckw, ckh, caw, cah);
    out.w = or_(r.known.w, std::max(clamp_opt(mr.width + r.pb.horizontal(), r.min.w, r.max.w),
                                    r.pb.horizontal()));
    // A width its min or max moved the content to is the one its lines wrap at.
    if (!def(ckw) && out.w - r.pb.horizontal() != mr.width) {
        mr = ctx.measure(node, std::max(0.0f, out.w - r.pb.horizontal()), ckh, caw, cah);
    }
    float h = r.known.h;
    // Without a height, a ratio gives one from the width, the measured one if need be
    // (an absolute text box sized by its words).
    if (const float ratio = ratio_of(n.style); !def(h) && ratio > 0) {
        h = def(r.known.w) ? ratio_height(r.known.w, ratio, r.pb)
                           : clamp_opt(ratio_height(out.w, ratio, r.pb), r.min.h, r.max.h);
    }
    auto content_h = [&](float max_h) {
        return std::max(clamp_opt(mr.height + r.pb.vertical(), r.min.h, max_h), r.pb.vertical());
    };
    // The content grows a height from the ratio up to the box's own max, not one the
    // ratio carried over from its max width.
    if (def(h) && ratio_height_grows(ctx, n.style, known, parent)) {
        h = std::max(h, content_h(ctx.max_size(n.style, parent).h));
    }
    out.h = or_(h, content_h(r.max.h));
    if (mr.first_baseline >= 0) out.baseline = mr.first_baseline + r.pb.t;
    return out;
}

// After a full layout of `node`, its ancestors' remembered full layouts no longer
// describe the boxes below them. Ancestors already marked have theirs marked too (or
// are being laid out), so the walk stops at the first.
void mark_relaid_above(LayoutTree& tree, uint32_t node) {
    tree.nodes[node].relaid_below = false;
    for (uint32_t p = tree.parents[node]; p != NO_NODE && !tree.nodes[p].relaid_below;
         p = tree.parents[p]) {
        tree.nodes[p].relaid_below = true;
    }
}

void write_box(Ctx& ctx, uint32_t node, Sz parent, const Out& out) {
    LayoutNode& n = ctx.tree.nodes[node];
    const Edges b = ctx.edges(n.style.border, parent.w);
    const Edges p = ctx.edges(n.style.padding, parent.w);
    n.layout.width = out.w;
    n.layout.height = out.h;
    n.layout.border[0] = b.l;
    n.layout.border[1] = b.r;
    n.layout.border[2] = b.t;
    n.layout.border[3] = b.b;
    n.layout.padding[0] = p.l;
    n.layout.padding[1] = p.r;
    n.layout.padding[2] = p.t;
    n.layout.padding[3] = p.b;
}

}  // namespace

bool ratio_height_grows(const Ctx&, const Style& s, Sz known, Sz) {
    // A percentage height that does not resolve sizes the box as auto, but keeps it
    // from growing.
    return has_ratio(s) && !def(known.h) && s.height.is_auto() &&
           s.min_height.is_auto() && s.overflow.y != OverflowAxis::Scroll;
}

Resolved resolve_container(const Ctx& ctx, const Style& s, Sz known, Sz parent, Mode mode) {
    Resolved r;
    r.pb = ctx.padding_border(s, parent.w);
    if (mode == Mode::ContentWidth || mode == Mode::ContentHeight) {
        r.known = known;
        if (mode == Mode::ContentWidth) {
            r.min.h = ctx.resolve(s.min_height, parent.h);
            r.max.h = ctx.resolve(s.max_height, parent.h);
            if (!def(r.known.h))
                r.known.h = clamp_opt(ctx.resolve(s.height, parent.h), r.min.h, r.max.h);
            // Without a height, the width the content gives keeps within the height's
            // min and max carried over by a ratio; its own min and max are the caller's.
            if (!def(r.known.h)) {
                r.min.w = ctx.carried_min(s, parent).w;
                r.max.w = ctx.carried_max(s, parent).w;
            }
        } else {
            r.min.w = ctx.resolve(s.min_width, parent.w);
            r.max.w = ctx.resolve(s.max_width, parent.w);
            if (!def(r.known.w))
                r.known.w = clamp_opt(ctx.resolve(s.width, parent.w), r.min.w, r.max.w);
        }
        if (def(r.known.w)) r.known.w = std::max(r.known.w, r.pb.horizontal());
        if (def(r.known.h)) r.known.h = std::max(r.known.h, r.pb.vertical());
        return r;
    }
    Sz style = ctx.size(s, parent);
    const float ratio = ratio_of(s);
    // A size the ratio derives follows what the parent fixed, not the preferred size.
    if (ratio > 0) {
        if (def(known.w) && !def(ctx.resolve(s.height, parent.h))) style.h = NONE;
        if (def(known.h) && !def(ctx.resolve(s.width, parent.w))) style.w = NONE;
    }
    r.min = ctx.min_with_ratio(s, parent);
    r.max = ctx.max_with_ratio(s, parent);
    r.known.w = def(known.w) ? known.w : clamp_opt(style.w, r.min.w, r.max.w);
    r.known.h = def(known.h) ? known.h : clamp_opt(style.h, r.min.h, r.max.h);
    if (ratio > 0) {
        if (def(r.known.w) && !def(r.known.h)) {
            r.known.h = clamp_opt(ratio_height(r.known.w, ratio, r.pb), r.min.h, r.max.h);
        } else if (def(r.known.h) && !def(r.known.w)) {
            r.known.w = clamp_opt(ratio_width(r.known.h, ratio, r.pb), r.min.w, r.max.w);
        }
    }
    if (def(r.known.w)) r.known.w = std::max(r.known.w, r.pb.horizontal());
    if (def(r.known.h)) r.known.h = std::max(r.known.h, r.pb.vertical());
    return r;
}

Out compute(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
            Mode mode, bool definite_h) {
    // Without a fixed height there is nothing to be definite about: one cache entry.
    definite_h = definite_h || !def(known.h);
    LayoutNode& n = ctx.tree.nodes[node];
    if (n.style.display == Display::None) {
        if (mode == Mode::Perform) hide_subtree(ctx, node);
        return {};
    }
    const bool perform = mode == Mode::Perform;
    // A grid without items is still as large as its explicit tracks.
    const bool empty_grid =
        n.style.display == Display::Grid && !n.is_measured &&
        (!n.style.grid_template_columns.empty() || !n.style.grid_template_rows.empty());
    // A container laid out without a width (an absolute box, a grid item not stretched)
    // takes the one its content gives it first: laid out at it, its children resolve
    // their percentages against it as against any width, and an aspect ratio makes its
    // height definite.
    if (perform && !def(known.w) && (!n.children.empty() || empty_grid)) {
        known.w = compute(ctx, node, known, parent, aw, ah, Mode::ComputeSize).w;
    }
    for (const LayoutCacheEntry& e : n.cache) {
        if (perform && n.relaid_below) break;  // its sizes hold, its boxes below do not
        if ((e.mode == static_cast<uint8_t>(mode) ||
             (mode == Mode::ComputeSize && e.mode == static_cast<uint8_t>(Mode::Perform))) &&
            same(e.known_w, known.w) && same(e.known_h, known.h) && same(e.parent_w, parent.w) &&
            same(e.parent_h, parent.h) && e.avail_w == aw && e.avail_h == ah &&
            e.definite_h == definite_h) {
            return {e.width, e.height, e.baseline};
        }
    }
    Out out;
    if (n.children.empty() && !empty_grid) {
        out = compute_leaf(ctx, node, known, parent, aw, ah, mode);
        if (perform) {
            write_box(ctx, node, parent, out);
            LayoutNode& nn = ctx.tree.nodes[node];
            nn.layout.content_width = out.w - nn.layout.border[0] - nn.layout.border[1];
            nn.layout.content_height = out.h - nn.layout.border[2] - nn.layout.border[3];
        }
    } else if (n.style.display == Display::Grid) {
        out = compute_grid(ctx, node, known, parent, aw, ah, mode, definite_h);
        if (perform) write_box(ctx, node, parent, out);
    } else {
        out = compute_flex(ctx, node, known, parent, aw, ah, mode, definite_h);
        if (perform) write_box(ctx, node, parent, out);
    }
    // A scroll container's baseline stays within its border box, however far its
    // content reaches.
    if (def(out.baseline) && (n.style.overflow.x == OverflowAxis::Scroll ||
                              n.style.overflow.y == OverflowAxis::Scroll)) {
        out.baseline = std::clamp(out.baseline, 0.0f, out.h);
    }
    if (perform) {
        ++ctx.tree.boxes_computed;
        const float w = out.w;
        const float h = out.h;
        // A grid item's containing block is its grid area: the grid moves its own items.
        // A leaf has no children to move: its style is not resolved again for them.
        if (n.style.display != Display::Grid && !n.children.empty()) {
            const Resolved r = resolve_container(ctx, n.style, known, parent, mode);
            offset_relative_children(ctx, node, w, h, height_definite(known, definite_h, r));
        }
        layout_absolute_children(ctx, node, w, h, n.style.display != Display::Grid);
        record_content_size(ctx, node);
        mark_relaid_above(ctx.tree, node);
    }
    LayoutNode& nn = ctx.tree.nodes[node];
    const LayoutCacheEntry entry{known.w,  known.h,    parent.w,
                                 parent.h, aw,         ah,
                                 perform,  definite_h, static_cast<uint8_t>(mode),
                                 out.w,    out.h,      out.baseline};
    if (perform) {
        // Only the latest full layout is kept: the children's boxes are its results.
        std::erase_if(nn.cache, [](const LayoutCacheEntry& e) { return e.perform; });
    }
    if (nn.cache.size() >= CACHE_SLOTS) nn.cache.erase(nn.cache.begin());
    nn.cache.push_back(entry);
    return out;
}

void hide_subtree(Ctx& ctx, uint32_t node) {
    LayoutNode& n = ctx.tree.nodes[node];
    n.layout = NodeLayout{};
    n.cache.clear();
    for (uint32_t c : n.children) hide_subtree(ctx, c);
}

std::pair<float, float> relative_offset(const Ctx& ctx, const Style& s, float cb_w, float cb_h) {
    if (s.position_type != PositionType::Relative) return {0.0f, 0.0f};
    // Left wins over right and top over bottom.
    const float left = ctx.resolve(s.left, cb_w), right = ctx.resolve(s.right, cb_w);
    const float top = ctx.resolve(s.top, cb_h), bottom = ctx.resolve(s.bottom, cb_h);
    return {def(left)    ? left
            : def(right) ? -right
                         : 0.0f,
            def(top)      ? top
            : def(bottom) ? -bottom
                          : 0.0f};
}

void offset_relative_children(Ctx& ctx, uint32_t node, float width, float height,
                              bool height_definite) {
    const NodeLayout& pl = ctx.tree.nodes[node].layout;
    // Percentages are of the content box.
    const float cw =
        std::max(0.0f, width - pl.border[0] - pl.border[1] - pl.padding[0] - pl.padding[1]);
    const float ch =
        height_definite
            ? std::max(0.0f, height - pl.border[2] - pl.border[3] - pl.padding[2] - pl.padding[3])
            : NONE;
    for (uint32_t child : ctx.tree.nodes[node].children) {
        LayoutNode& c = ctx.tree.nodes[child];
        if (c.style.display == Display::None) continue;
        const auto [dx, dy] = relative_offset(ctx, c.style, cw, ch);
        c.layout.x += dx;
        c.layout.y += dy;
    }
}

void layout_absolute_children(Ctx& ctx, uint32_t node, float width, float height, bool is_flex) {
    const float* border = ctx.tree.nodes[node].layout.border;
    // The padding box, unless the grid gave the child an area of its own.
    const Rect padding_box{border[0], border[2], std::max(0.0f, width - border[0] - border[1]),
                           std::max(0.0f, height - border[2] - border[3])};
    // Taken before the children's own layouts, which may leave areas of their own.
    const std::vector<std::pair<uint32_t, Rect>> areas = std::exchange(ctx.grid_areas, {});
    const std::vector<uint32_t> children = ctx.tree.nodes[node].children;
    for (uint32_t child : children) {
        const Style& s = ctx.tree.nodes[child].style;
        if (s.position_type != PositionType::Absolute || s.display == Display::None) continue;
        Rect cb = padding_box;
        for (const auto& [c, area] : areas) {
            if (c == child) cb = area;
        }
        layout_absolute_child(ctx, node, child, cb, is_flex);
    }
}

void layout_absolute_child(Ctx& ctx, uint32_t node, uint32_t child, Rect cb, bool is_flex) {
    const Style& ps = ctx.tree.nodes[node].style;
    const float* border = ctx.tree.nodes[node].layout.border;
    const float* padding = ctx.tree.nodes[node].layout.padding;
    const Style& s = ctx.tree.nodes[child].style;
    const float pbw = cb.w, pbh = cb.h;
    const Sz area{pbw, pbh};
    const float left = ctx.resolve(s.left, pbw);
    const float right = ctx.resolve(s.right, pbw);
    const float top = ctx.resolve(s.top, pbh);
    const float bottom = ctx.resolve(s.bottom, pbh);
    const Edges m = ctx.edges(s.margin, pbw);
    const Sz min = ctx.min_size(s, area);
    const Sz max = ctx.max_size(s, area);
    Sz known = ctx.size(s, area);
    // A height an aspect ratio gives follows the width the box ends up with, and its
    // content may make it taller: the box's own layout works it out.
    const float ratio = ratio_of(s);
    const bool ratio_height = ratio > 0 && !def(ctx.resolve(s.height, pbh));
    if (ratio_height) known.h = NONE;
    // Between two insets a box stretches, unless its own alignment (never its
    // container's) says otherwise: then it keeps its content size.
    const float inset_ax = def(left) && def(right) ? inset_alignment(s.justify_self) : NONE;
    const float inset_ay = def(top) && def(bottom) ? inset_alignment(s.align_self) : NONE;
    const bool stretch_x =
        def(left) && def(right) &&
        (s.justify_self == JustifySelf::Auto || s.justify_self == JustifySelf::Stretch);
    const bool stretch_y = def(top) && def(bottom) &&
                           (s.align_self == AlignSelf::Auto || s.align_self == AlignSelf::Stretch);
    const bool width_stretched = !def(known.w) && stretch_x;
    if (width_stretched) {
        // A ratio carries the least height over to a stretched width.
        const float least = ctx.min_with_ratio(s, area).w;
        known.w = clamp_opt(between_insets(pbw, left, right, m.horizontal()), least, max.w);
    }
    bool height_fixed = !ratio_height && def(known.h);
    if (!def(known.h) && stretch_y) {
        const float between =
            clamp_opt(between_insets(pbh, top, bottom, m.vertical()), min.h, max.h);
        // With a ratio, the height between the insets gives the width, which then gives
        // the height; stretched by its own alignment, the box keeps that height.
        const bool keeps_height = !ratio_height || s.align_self == AlignSelf::Stretch;
        const bool width_open = !def(known.w);
        if (keeps_height) known.h = between;
        if (ratio_height && width_open) {
            known.w =
                clamp_opt(ratio_width(between, ratio, ctx.padding_border(s, pbw)), min.w, max.w);
        }
        height_fixed = true;
    }
    // A box with a ratio and a fixed height is never narrower than its content's
    // min-content width, unless it scrolls, its width stretches (between insets or by
    // its own alignment) or its max says so.
    if (ratio > 0 && height_fixed && !width_stretched && def(known.w) && s.min_width.is_auto() &&
        s.overflow.x != OverflowAxis::Scroll && s.justify_self != JustifySelf::Stretch) {
        const float min_content =
            compute(ctx, child, {NONE, known.h}, area, AvailableSpace::min_content(),
                    AvailableSpace::definite(pbh), Mode::ContentWidth)
                .w;
        known.w = std::max(known.w, clamp_opt(min_content, NONE, max.w));
    }
    const AvailableSpace aw =
        AvailableSpace::definite(std::max(0.0f, pbw - or_(left, 0.0f) - or_(right, 0.0f)));
    const AvailableSpace ah =
        AvailableSpace::definite(std::max(0.0f, pbh - or_(top, 0.0f) - or_(bottom, 0.0f)));
    const Out out = compute(ctx, child, known, area, aw, ah, Mode::Perform);
    NodeLayout& l = ctx.tree.nodes[child].layout;
    const float content_x = border[0] + padding[0];
    const float content_y = border[2] + padding[2];
    const float content_w = std::max(0.0f, pbw - padding[0] - padding[1]);
    const float content_h = std::max(0.0f, pbh - padding[2] - padding[3]);
    // A grid container's absolute children take their static position from its
    // padding box (as the sole item of an area spanning it), a flex container's from
    // its content box.
    float x = (is_flex ? content_x : cb.x) + m.l;
    float y = (is_flex ? content_y : cb.y) + m.t;
    if (is_flex) {
        // Without insets the box sits where the container's alignment puts a lone item.
        const bool row = ps.flex_direction == FlexDirection::Row ||
                         ps.flex_direction == FlexDirection::RowReverse;
        const float free_main =
            (row ? content_w - out.w - m.horizontal() : content_h - out.h - m.vertical());
        const float free_cross =
            (row ? content_h - out.h - m.vertical() : content_w - out.w - m.horizontal());
        // In a reversed direction the flex-relative start is the far end; `start` and
        // `end` keep to the writing direction.
        const bool reverse = ps.flex_direction == FlexDirection::RowReverse ||
                             ps.flex_direction == FlexDirection::ColumnReverse;
        float main_off = reverse ? free_main : 0;
        switch (ps.justify_content) {
            case JustifyContent::Center:
            case JustifyContent::SpaceAround:
            case JustifyContent::SpaceEvenly:
                main_off = free_main / 2;
                break;
            case JustifyContent::Start:
                main_off = 0;
                break;
            case JustifyContent::End:
                main_off = free_main;
                break;
            case JustifyContent::FlexEnd:
                main_off = reverse ? 0 : free_main;
                break;
            default:
                break;
        }
        AlignSelf a = s.align_self;
        if (a == AlignSelf::Auto) a = static_cast<AlignSelf>(ps.align_items);
        // Wrapping in reverse puts the flex-relative cross start at the far side. A
        // box alone has no baseline to share: baseline alignment falls back to start.
        const bool wrap_reverse = ps.flex_wrap == FlexWrap::WrapReverse;
        float cross_off = 0;
        if (a == AlignSelf::Center)
            cross_off = free_cross / 2;
        else if (a == AlignSelf::End)
            cross_off = free_cross;
        else if (a == AlignSelf::FlexEnd)
            cross_off = wrap_reverse ? 0 : free_cross;
        else if (a != AlignSelf::Start && a != AlignSelf::Baseline && wrap_reverse)
            cross_off = free_cross;
        (row ? x : y) += main_off;
        (row ? y : x) += cross_off;
    }
    // Without insets, a grid's box aligns in the padding box by its own or the grid's
    // item alignment: 0 start, 0.5 centre, 1 end.
    float align_x = 0, align_y = 0;
    if (!is_flex) {
        JustifySelf j = s.justify_self;
        if (j == JustifySelf::Auto) {
            j = ps.justify_items == JustifyItems::End      ? JustifySelf::End
                : ps.justify_items == JustifyItems::Center ? JustifySelf::Center
                                                           : JustifySelf::Start;
        }
        align_x = j == JustifySelf::End ? 1.0f : j == JustifySelf::Center ? 0.5f : 0.0f;
        AlignSelf a = s.align_self;
        if (a == AlignSelf::Auto) a = static_cast<AlignSelf>(ps.align_items);
        align_y = a == AlignSelf::End || a == AlignSelf::FlexEnd ? 1.0f
                  : a == AlignSelf::Center                       ? 0.5f
                                                                 : 0.0f;
    }
    // With both insets set, auto margins share what the box leaves of the room, else
    // its inset alignment places it there (overflowing an empty room from its start).
    auto place = [](float start_inset, float end_inset, float room, float size, float m0, float m1,
                    bool auto0, bool auto1, float border0, float align, float inset_align,
                    float& pos) {
        const bool both = def(start_inset) && def(end_inset);
        if (both && !auto0 && !auto1 && def(inset_align)) {
            const float between = std::max(0.0f, room - start_inset - end_inset);
            const float lo = border0 + start_inset, hi = lo + between, outer = size + m0 + m1;
            float p = lo + inset_align * (between - outer);
            // Overflowing that room, it still keeps inside the containing block where
            // the room does not reach past it.
            if (p < lo || p + outer > hi) {
                p = std::min(p, std::max(hi, border0 + room) - outer);
                p = std::max(p, std::min(lo, border0));
            }
            pos = p + m0;
        } else if (align > 0 && !def(start_inset) && !def(end_inset)) {
            // Auto margins count as zero here.
            pos = border0 + m0 + align * (room - size - m0 - m1);
        } else if (both && (auto0 || auto1)) {
            const float free = room - start_inset - end_inset - size - m0 - m1;
            float off = 0;
            if (auto0 && auto1)
                off = free > 0 ? free / 2 : 0;
            else if (auto0)
                off = free;
            pos = border0 + start_inset + m0 + off;
        } else if (def(start_inset)) {
            pos = border0 + start_inset + m0;
        } else if (def(end_inset)) {
            pos = border0 + room - end_inset - size - m1;
        }
    };
    place(left, right, pbw, out.w, m.l, m.r, s.margin.left.is_auto(), s.margin.right.is_auto(),
          cb.x, align_x, inset_ax, x);
    place(top, bottom, pbh, out.h, m.t, m.b, s.margin.top.is_auto(), s.margin.bottom.is_auto(),
          cb.y, align_y, inset_ay, y);
    l.x = x;
    l.y = y;
}

void record_content_size(Ctx& ctx, uint32_t node) {
    LayoutNode& n = ctx.tree.nodes[node];
    float right = 0;
    float bottom = 0;
    for (uint32_t c : n.children) {
        const LayoutNode& cn = ctx.tree.nodes[c];
        if (cn.style.display == Display::None) continue;
        right = std::max(right, cn.layout.x + cn.layout.width - n.layout.border[0]);
        bottom = std::max(bottom, cn.layout.y + cn.layout.height - n.layout.border[2]);
    }
    n.layout.content_width = std::max(n.layout.width - n.layout.border[0] - n.layout.border[1],
                                      right + n.layout.padding[1]);
    n.layout.content_height = std::max(n.layout.height - n.layout.border[2] - n.layout.border[3],
                                       bottom + n.layout.padding[3]);
}

}  // namespace detail

void compute_layout(LayoutTree& tree, uint32_t root, float viewport_width, float viewport_height,
                    const MeasureFn& measure) {
    using namespace detail;
    VG_ASSERT(root < tree.nodes.size(), "layout root out of range");
    // The viewport: a flex row container the size of the window, holding only the root.
    Style vp;
    vp.width = Val::px(viewport_width);
    vp.height = Val::px(viewport_height);
    tree.nodes.push_back(LayoutNode{vp, {root}, false, {}, {}});
    tree.parents.push_back(NO_NODE);
    const uint32_t vp_index = static_cast<uint32_t>(tree.nodes.size() - 1);
    Ctx ctx{tree, measure, viewport_width, viewport_height};
    const Sz vpsize{viewport_width, viewport_height};
    compute(ctx, vp_index, vpsize, vpsize, AvailableSpace::definite(viewport_width),
            AvailableSpace::definite(viewport_height), Mode::Perform);
    tree.nodes.pop_back();
    tree.parents.pop_back();
}

}  // namespace engine::ui
