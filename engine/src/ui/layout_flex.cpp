// Flexbox layout, following the CSS flexible box algorithm: base sizes, lines,
// flexible lengths, cross sizes, alignment, then the children's own layout. Each step
// is a function of its own over the container record and its items and lines.
#include "layout_internal.hpp"

namespace engine::ui::detail {
namespace {

struct Item {
    uint32_t node = 0;
    Sz size, min, max;
    Edges margin;
    bool auto_main_start = false, auto_main_end = false;
    bool auto_cross_start = false, auto_cross_end = false;
    Edges pb;
    AlignSelf align = AlignSelf::Stretch;
    float grow = 0, shrink = 1;
    float basis = 0;
    float min_main = 0;
    float max_main = NONE;
    float hyp_main = 0;
    float min_content_main = NONE;  // the content's min-content main size, once known
    bool basis_from_content = false;
    float target_main = 0;
    bool frozen = false;
    float hyp_cross = 0;  // what the item asks of its line
    float own_cross = 0;  // its cross size unless stretched
    float target_cross = 0;
    float baseline = 0;  // from the margin-box top, for baseline alignment
    float offset_main = 0;
    float offset_cross = 0;
    bool is_baseline = false;
    float cross_baseline = 0;  // the baseline the line aligns, from the margin-box cross start
    // The cross size the style gives, before an aspect ratio derives one: stretching
    // overrides a derived size, never a given one.
    float given_cross = NONE;
    bool cross_auto = true;  // the cross size property is auto (a percentage is not)
    bool stretched = false;
    bool has_ratio = false;

    [[nodiscard]] float outer_main(bool row, float v) const { return v + margin.main_sum(row); }
};

struct Line {
    size_t begin = 0, end = 0;
    float cross = 0;
    float max_ascent = 0;
    float baseline_extent = 0;  // from the highest ascent to the lowest descent
    float offset = 0;
};

// What the steps share about the container being laid out. `inner` is its content
// box as far as known, `pct` as far as it is definite (what the items' percentages
// resolve against); `inner_main` and `inner_cross` are filled in by the steps that
// find them.
struct FlexContainer {
    const Style& style;
    bool row = true;
    bool reverse = false;
    bool wrap = false;
    bool wrap_reverse = false;
    Resolved sizes;
    Edges pb;
    Sz inner{};
    Sz pct{};
    AvailableSpace main_avail{};
    AvailableSpace cross_avail{};
    float gap_main = 0;
    float gap_cross = 0;
    float inner_main = NONE;
    float inner_cross = NONE;
    // The inner cross size is the height an aspect ratio gives a row, which taller
    // items may grow.
    bool cross_grows = false;
    // The longest a line may be while the main size is open: the container's maximum
    // (even when only its content size is asked for), less padding and borders.
    float line_limit = INF;

    // Clamps an outer size along one axis by the container's min and max, never below
    // its padding and borders, and gives back the inner size.
    [[nodiscard]] float clamp_inner_main(float content) const {
        const float pbs = pb.main_sum(row);
        return std::max(clamp_opt(content + pbs, sizes.min.main(row), sizes.max.main(row)), pbs) -
               pbs;
    }
    [[nodiscard]] float clamp_inner_cross(float content) const {
        const float pbs = pb.cross_sum(row);
        return std::max(clamp_opt(content + pbs, sizes.min.cross(row), sizes.max.cross(row)), pbs) -
               pbs;
    }
};

bool is_auto(Val v) {
    return v.is_auto();
}

// The room inside the container along one axis: its inner size when known, else what
// the parent offers less the margins, capped by the maximum.
AvailableSpace inner_available(float known, AvailableSpace a, float pbsum, float msum, float maxv) {
    if (def(known)) return AvailableSpace::definite(known - pbsum);
    if (a.is_definite()) {
        float v = a.value - msum;
        if (def(maxv)) v = std::min(v, maxv);
        return AvailableSpace::definite(std::max(0.0f, v - pbsum));
    }
    return a;
}

FlexContainer make_container(const Ctx& ctx, const Style& s, const Resolved& sizes, Sz parent,
                             AvailableSpace aw, AvailableSpace ah, bool definite_h) {
    FlexContainer c{.style = s, .sizes = sizes, .pb = sizes.pb};
    c.row = s.flex_direction == FlexDirection::Row || s.flex_direction == FlexDirection::RowReverse;
    c.reverse = s.flex_direction == FlexDirection::RowReverse ||
                s.flex_direction == FlexDirection::ColumnReverse;
    c.wrap = s.flex_wrap != FlexWrap::NoWrap;
    c.wrap_reverse = s.flex_wrap == FlexWrap::WrapReverse;
    const Edges& pb = c.pb;
    c.inner = {def(sizes.known.w) ? sizes.known.w - pb.horizontal() : NONE,
               def(sizes.known.h) ? sizes.known.h - pb.vertical() : NONE};
    c.pct = {c.inner.w, definite_h ? c.inner.h : NONE};
    const Edges own_margin = ctx.edges(s.margin, parent.w);
    const AvailableSpace iaw =
        inner_available(sizes.known.w, aw, pb.horizontal(), own_margin.horizontal(), sizes.max.w);
    const AvailableSpace iah =
        inner_available(sizes.known.h, ah, pb.vertical(), own_margin.vertical(), sizes.max.h);
    c.main_avail = c.row ? iaw : iah;
    c.cross_avail = c.row ? iah : iaw;
    const bool row = c.row;
    c.gap_main = or_(ctx.resolve(row ? s.column_gap : s.row_gap, c.pct.main(row)), 0.0f);
    c.gap_cross = or_(ctx.resolve(row ? s.row_gap : s.column_gap, c.pct.cross(row)), 0.0f);
    float max_main = sizes.max.main(row);
    if (!def(max_main)) max_main = ctx.resolve(row ? s.max_width : s.max_height, parent.main(row));
    if (def(max_main)) c.line_limit = std::max(0.0f, max_main - pb.main_sum(row));
    return c;
}

// After the swap in collect_items, margin.l/t (main start) is the flow-start margin.
float margin_main_start(const FlexContainer& c, const Item& it) {
    return c.row ? it.margin.l : it.margin.t;
}
float margin_cross_start(const FlexContainer& c, const Item& it) {
    return c.row ? it.margin.t : it.margin.l;
}

// Items: the in-flow children with their sizes, margins and alignment.
std::vector<Item> collect_items(const Ctx& ctx, const FlexContainer& c, uint32_t node) {
    const Style& s = c.style;
    const bool row = c.row;
    const Sz inner = c.pct;
    std::vector<Item> items;
    const std::vector<uint32_t>& children = ctx.tree.nodes[node].children;
    items.reserve(children.size());
    for (uint32_t child : children) {
        const Style& cs = ctx.tree.nodes[child].style;
        if (cs.display == Display::None || cs.position_type == PositionType::Absolute) continue;
        Item it;
        it.node = child;
        it.min = ctx.min_size(cs, inner);
        it.max = ctx.max_size(cs, inner);
        it.size = ctx.size(cs, inner);
        it.size.w = clamp_opt(it.size.w, it.min.w, it.max.w);
        it.size.h = clamp_opt(it.size.h, it.min.h, it.max.h);
        it.given_cross = ctx.resolve(row ? cs.height : cs.width, inner.cross(row));
        it.cross_auto = is_auto(row ? cs.height : cs.width);
        it.has_ratio = has_ratio(cs);
        it.margin = ctx.edges(cs.margin, inner.w);
        it.auto_main_start = is_auto(row ? cs.margin.left : cs.margin.top);
        it.auto_main_end = is_auto(row ? cs.margin.right : cs.margin.bottom);
        it.auto_cross_start = is_auto(row ? cs.margin.top : cs.margin.left);
        it.auto_cross_end = is_auto(row ? cs.margin.bottom : cs.margin.right);
        if (c.reverse) {
            std::swap(it.auto_main_start, it.auto_main_end);
            if (row)
                std::swap(it.margin.l, it.margin.r);
            else
                std::swap(it.margin.t, it.margin.b);
        }
        it.pb = ctx.padding_border(cs, inner.w);
        AlignSelf a = cs.align_self;
        if (a == AlignSelf::Auto) {
            a = s.align_items == AlignItems::Default ? AlignSelf::Stretch
                                                     : static_cast<AlignSelf>(s.align_items);
        }
        it.align = a;
        it.is_baseline = a == AlignSelf::Baseline;
        it.grow = cs.flex_grow;
        it.shrink = cs.flex_shrink;
        items.push_back(it);
    }
    return items;
}

// A single-line container with a definite cross size gives stretched items a
// definite cross size.
bool stretches(const FlexContainer& c, const Item& it) {
    return !c.wrap && def(c.pct.cross(c.row)) && it.align == AlignSelf::Stretch && it.cross_auto &&
           !it.auto_cross_start && !it.auto_cross_end;
}

// Whether an item's height, once laid out, is definite for its children's percentages:
// a column's flexed height in a container of definite height or from a definite flex
// basis, a row's stretched or given height, and a height from an aspect ratio.
bool item_height_definite(const FlexContainer& c, const Item& it) {
    if (it.has_ratio) return true;
    if (c.row) return it.stretched || def(it.size.h);
    return def(c.pct.h) || !it.basis_from_content;
}

float stretched_cross(const FlexContainer& c, const Item& it) {
    const bool row = c.row;
    if (stretches(c, it)) {
        return std::max(clamp_opt(c.inner.cross(row) - it.margin.cross_sum(row), it.min.cross(row),
                                  it.max.cross(row)),
                        it.pb.cross_sum(row));
    }
    return it.size.cross(row);
}

// The item's main size from its content, given `am` as the room along the main axis.
float content_main(Ctx& ctx, const FlexContainer& c, const Item& it, AvailableSpace am) {
    const bool row = c.row;
    Sz k;
    // Not a cross size an aspect ratio derives from the preferred main size, which the
    // content's size leaves out.
    if (stretches(c, it) || def(it.given_cross)) k.set_cross(row, stretched_cross(c, it));
    const AvailableSpace ac = c.cross_avail;
    // Across a column a box's width comes first, from its content within the room it
    // has; its height is then that of its content at that width (whose percentages
    // resolve against it). A leaf's measure does both at once.
    if (!row && !def(k.w) && !it.has_ratio && !ctx.tree.nodes[it.node].children.empty()) {
        k.w = compute(ctx, it.node, {}, c.pct, ac, am, Mode::ComputeSize).w;
    }
    const Out o = compute(ctx, it.node, k, c.pct, row ? am : ac, row ? ac : am,
                          row ? Mode::ContentWidth : Mode::ContentHeight);
    return row ? o.w : o.h;
}

// The sizes an aspect ratio gives an item's border box along one axis from the other
// (never from less than its padding and border).
float main_through_ratio(const FlexContainer& c, const Item& it, float ratio, float cross) {
    return c.row ? ratio_width(cross, ratio, it.pb) : ratio_height(cross, ratio, it.pb);
}
float cross_through_ratio(const FlexContainer& c, const Item& it, float ratio, float main) {
    return c.row ? ratio_height(main, ratio, it.pb) : ratio_width(main, ratio, it.pb);
}

// The main size an aspect ratio gives the item from a cross size its style or a
// stretch fixes; none without one (a cross size the ratio itself derived transfers
// nothing back).
float main_from_ratio(const FlexContainer& c, const Item& it, const Style& cs) {
    if (!has_ratio(cs)) return NONE;
    const float cross = stretches(c, it) || def(it.given_cross) ? stretched_cross(c, it) : NONE;
    if (!def(cross)) return NONE;
    return main_through_ratio(c, it, *cs.aspect_ratio, cross);
}

// A content size along the main axis held within the cross minimum and maximum an
// aspect ratio turns into main sizes.
float within_transferred_limits(const FlexContainer& c, const Item& it, const Style& cs,
                                float main) {
    if (!has_ratio(cs)) return main;
    auto to_main = [&](float cross) { return main_through_ratio(c, it, *cs.aspect_ratio, cross); };
    const float lo = it.min.cross(c.row), hi = it.max.cross(c.row);
    return clamp_opt(main, def(lo) ? to_main(lo) : NONE, def(hi) ? to_main(hi) : NONE);
}

// Whether a row item's height is fixed before its width: by its style or a stretch.
bool definite_row_cross(const FlexContainer& c, const Item& it) {
    return c.row && (def(it.given_cross) || stretches(c, it));
}

// The automatic minimum main size: the content's min-content size (within the limits
// an aspect ratio transfers, which browsers leave out for a row item of fixed height),
// but never more than a definite preferred or maximum size.
float automatic_min_main(Ctx& ctx, const FlexContainer& c, Item& it, const Style& cs) {
    const bool row = c.row;
    float mn = content_main(ctx, c, it, AvailableSpace::min_content());
    if (!definite_row_cross(c, it)) mn = within_transferred_limits(c, it, cs, mn);
    it.min_content_main = mn;
    const float from_ratio = main_from_ratio(c, it, cs);
    if (def(from_ratio)) mn = std::max(mn, from_ratio);
    // Only a size the style gives caps it, not one an aspect ratio derived.
    const float given_main = clamp_opt(ctx.resolve(row ? cs.width : cs.height, c.pct.main(row)),
                                       it.min.main(row), it.max_main);
    if (def(given_main)) mn = std::min(mn, given_main);
    if (def(it.max_main)) mn = std::min(mn, it.max_main);
    return mn;
}

// Flex base sizes and hypothetical main sizes.
void resolve_base_sizes(Ctx& ctx, const FlexContainer& c, std::vector<Item>& items) {
    const bool row = c.row;
    const AvailableSpace intrinsic_main = c.main_avail.kind == AvailableSpace::Kind::MinContent
                                              ? AvailableSpace::min_content()
                                              : AvailableSpace::max_content();
    for (Item& it : items) {
        const Style& cs = ctx.tree.nodes[it.node].style;
        float basis = ctx.resolve(cs.flex_basis, c.pct.main(row));
        // The preferred size as given: the min and max clamp the hypothetical size, not
        // the base size that shrinking weighs and measures free space from. A percentage
        // basis of an indefinite size is a content basis: the preferred size counts only
        // under an auto one.
        if (!def(basis) && is_auto(cs.flex_basis)) {
            basis = ctx.resolve(row ? cs.width : cs.height, c.pct.main(row));
            if (!def(basis)) basis = it.size.main(row);
        }
        if (!def(basis) && has_ratio(cs)) {
            float cross = stretched_cross(c, it);
            // A column item of open width takes its height through the ratio from the
            // width its content fits into the column (its own heights left out); its
            // content's height only counts as its automatic minimum.
            if (!def(cross) && !row) {
                cross = compute(ctx, it.node, {}, c.pct, c.cross_avail, intrinsic_main,
                                Mode::ContentHeight)
                            .w;
            }
            if (def(cross)) basis = main_through_ratio(c, it, *cs.aspect_ratio, cross);
        }
        if (!def(basis)) {
            basis = content_main(ctx, c, it, intrinsic_main);
            it.basis_from_content = true;
        }
        it.basis = std::max(basis, it.pb.main_sum(row));
        it.max_main = it.max.main(row);
        float mn = it.min.main(row);
        if (!def(mn)) {
            const OverflowAxis ov = row ? cs.overflow.x : cs.overflow.y;
            // A percentage of a size still unknown is no minimum; only an automatic one
            // brings the content's.
            if (ov == OverflowAxis::Scroll || !is_auto(row ? cs.min_width : cs.min_height)) {
                mn = 0;
            } else {
                mn = automatic_min_main(ctx, c, it, cs);
            }
        }
        it.min_main = std::max(mn, it.pb.main_sum(row));
        it.hyp_main = std::max(clamp_opt(it.basis, it.min_main, it.max_main), it.pb.main_sum(row));
    }
}

// The container's inner main size when its style leaves it open: a row sized by its
// items' max-content (or min-content) contributions within the room it has. A column's
// waits for its lines.
float inner_main_from_contributions(Ctx& ctx, const FlexContainer& c,
                                    const std::vector<Item>& items) {
    const bool row = c.row;
    float maxc = 0, minc = 0, min_wrap = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        auto clamped = [&](float v) {
            return std::max(clamp_opt(v, it.min_main, it.max_main), it.pb.main_sum(row));
        };
        // With a flex base size of its own, an item that cannot grow asks for no more
        // than it, one that cannot shrink for no less.
        auto contribution = [&](float v) {
            if (!it.basis_from_content && it.grow == 0) v = std::min(v, it.basis);
            if (!it.basis_from_content && it.shrink == 0) v = std::max(v, it.basis);
            return clamped(v);
        };
        // The preferred size, else what an aspect ratio gives from a fixed cross size,
        // stands for the content.
        float own_main = it.size.main(row);
        if (!def(own_main)) own_main = main_from_ratio(c, it, ctx.tree.nodes[it.node].style);
        const float mx = contribution(
            def(own_main) ? own_main : content_main(ctx, c, it, AvailableSpace::max_content()));
        float mn = own_main;
        if (!def(mn)) {
            mn = def(it.min_content_main) ? it.min_content_main
                                          : content_main(ctx, c, it, AvailableSpace::min_content());
        }
        // Alone on a line, an item needs its own minimum whatever its base size.
        min_wrap = std::max(min_wrap, it.outer_main(row, clamped(mn)));
        mn = contribution(mn);
        const float g = i > 0 ? c.gap_main : 0.0f;
        maxc += it.outer_main(row, mx) + g;
        minc += it.outer_main(row, mn) + g;
    }
    if (c.wrap) {
        minc = min_wrap;
        maxc = std::max(maxc, minc);
    }
    float size = maxc;
    if (c.main_avail.kind == AvailableSpace::Kind::MinContent)
        size = minc;
    else if (c.main_avail.is_definite())
        size = std::min(maxc, std::max(minc, c.main_avail.value));
    return c.clamp_inner_main(size);
}

// A row sized by its content with an aspect ratio takes its height from its width (and
// says whether it did). Where the content may make it taller (`grows`), that height is
// only its least, up to its own maximum (grow_cross_to_items).
bool cross_from_aspect_ratio(FlexContainer& c, bool grows, float own_max_h, Mode mode) {
    const Style& s = c.style;
    if (!c.row || def(c.sizes.known.h) || def(c.pct.h) || !def(c.inner_main) ||
        !has_ratio(s)) {
        return false;
    }
    const Edges& pb = c.pb;
    const float h =
        std::max(clamp_opt(ratio_height(c.inner_main + pb.horizontal(), *s.aspect_ratio, pb),
                           c.sizes.min.h, c.sizes.max.h),
                 pb.vertical());
    c.inner.h = h - pb.vertical();
    // Asked for the content's height, the items' percentages of a height that content
    // may grow stay open.
    if (!grows || mode != Mode::ContentHeight) c.pct.h = c.inner.h;
    if (grows) {
        c.sizes.max.h = own_max_h;
        c.cross_grows = true;
    }
    return true;
}

// The items' percentage heights again, once the row's aspect ratio has given it one.
void resolve_item_heights(const Ctx& ctx, const FlexContainer& c, std::vector<Item>& items) {
    for (Item& it : items) {
        const Style& cs = ctx.tree.nodes[it.node].style;
        it.min.h = ctx.resolve(cs.min_height, c.pct.h);
        it.max.h = ctx.resolve(cs.max_height, c.pct.h);
        it.given_cross = ctx.resolve(cs.height, c.pct.h);
        it.size.h = clamp_opt(ctx.size(cs, c.pct).h, it.min.h, it.max.h);
    }
}

// Lines: items in order, a new line whenever the next one's hypothetical size would
// overflow a wrapping container's main size (or its maximum while that is open).
std::vector<Line> collect_lines(const FlexContainer& c, const std::vector<Item>& items) {
    const bool row = c.row;
    std::vector<Line> lines;
    const float limit = def(c.inner_main) ? c.inner_main : c.line_limit;
    Line line;
    float used = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const float outer = items[i].outer_main(row, items[i].hyp_main);
        if (c.wrap && i > line.begin && used + c.gap_main + outer > limit + 0.001f) {
            line.end = i;
            lines.push_back(line);
            line = Line{};
            line.begin = i;
            used = 0;
        }
        used += (i > line.begin ? c.gap_main : 0.0f) + outer;
    }
    line.end = items.size();
    lines.push_back(line);
    return lines;
}

// A column sized by its content: as long as its longest line.
float inner_main_from_lines(const FlexContainer& c, const std::vector<Item>& items,
                            const std::vector<Line>& lines) {
    float longest = 0;
    for (const Line& l : lines) {
        float used = 0;
        for (size_t i = l.begin; i < l.end; ++i) {
            used += items[i].outer_main(c.row, items[i].hyp_main) + (i > l.begin ? c.gap_main : 0);
        }
        longest = std::max(longest, used);
    }
    return c.clamp_inner_main(longest);
}

// Resolving flexible lengths: the line's free space shared by grow or shrink factors,
// items frozen at their min or max in rounds until none is left to move.
void resolve_flexible_lengths(const FlexContainer& c, std::vector<Item>& items, const Line& l) {
    const bool row = c.row;
    float hyp_sum = 0;
    for (size_t i = l.begin; i < l.end; ++i) hyp_sum += items[i].outer_main(row, items[i].hyp_main);
    const float gaps = c.gap_main * static_cast<float>(l.end - l.begin - 1);
    const bool growing = hyp_sum + gaps < c.inner_main;
    for (size_t i = l.begin; i < l.end; ++i) {
        Item& it = items[i];
        it.target_main = it.hyp_main;
        const float factor = growing ? it.grow : it.shrink;
        it.frozen = factor == 0 || (growing && it.basis > it.hyp_main) ||
                    (!growing && it.basis < it.hyp_main);
    }
    auto free_space = [&] {
        float used = gaps;
        for (size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            used += it.outer_main(row, it.frozen ? it.target_main : it.basis);
        }
        return c.inner_main - used;
    };
    const float initial_free = free_space();
    for (int round = 0; round < 64; ++round) {
        bool any_unfrozen = false;
        float factor_sum = 0;
        for (size_t i = l.begin; i < l.end; ++i) {
            if (items[i].frozen) continue;
            any_unfrozen = true;
            factor_sum += growing ? items[i].grow : items[i].shrink;
        }
        if (!any_unfrozen) break;
        float remaining = free_space();
        if (factor_sum < 1) {
            const float scaled = initial_free * factor_sum;
            if (std::abs(scaled) < std::abs(remaining)) remaining = scaled;
        }
        float scaled_sum = 0;
        if (!growing) {
            for (size_t i = l.begin; i < l.end; ++i) {
                if (!items[i].frozen) {
                    scaled_sum += items[i].shrink * (items[i].basis - items[i].pb.main_sum(row));
                }
            }
        }
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            if (it.frozen) continue;
            if (growing) {
                it.target_main =
                    factor_sum > 0 ? it.basis + remaining * it.grow / factor_sum : it.basis;
            } else {
                const float scaled = it.shrink * (it.basis - it.pb.main_sum(row));
                it.target_main =
                    scaled_sum > 0 ? it.basis + remaining * scaled / scaled_sum : it.basis;
            }
        }
        float violation = 0;
        std::vector<float> clamped(l.end - l.begin);
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            if (it.frozen) continue;
            const float v =
                std::max(clamp_opt(it.target_main, it.min_main, it.max_main), it.pb.main_sum(row));
            clamped[i - l.begin] = v;
            violation += v - it.target_main;
        }
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            if (it.frozen) continue;
            const float v = clamped[i - l.begin];
            const bool freeze = violation == 0 || (violation > 0 && v > it.target_main) ||
                                (violation < 0 && v < it.target_main);
            if (freeze) {
                it.target_main = v;
                it.frozen = true;
            }
        }
    }
}

// The cross size an aspect ratio gives an item without a given one from its flexed
// main size (not the preferred one); none otherwise.
float cross_from_flexed_main(const Ctx& ctx, const FlexContainer& c, const Item& it) {
    const Style& cs = ctx.tree.nodes[it.node].style;
    if (def(it.given_cross) || !has_ratio(cs)) return NONE;
    const float cross = cross_through_ratio(c, it, *cs.aspect_ratio, it.target_main);
    return clamp_opt(cross, it.min.cross(c.row), it.max.cross(c.row));
}

// A column item's width its aspect ratio gives from a height `h` its style fixes is
// never below its content's min-content width, unless its min width is set, it scrolls
// across or its max width says so. A height only the flexing or a min or max gives
// transfers as it is.
float ratio_width_within_content(Ctx& ctx, const FlexContainer& c, const Item& it, float w,
                                 float h) {
    const Style& cs = ctx.tree.nodes[it.node].style;
    if (c.row || !def(w) || !def(h) || def(it.given_cross) || !has_ratio(cs) ||
        !def(ctx.resolve(cs.height, c.pct.h)) || !cs.min_width.is_auto() ||
        cs.overflow.x == OverflowAxis::Scroll) {
        return w;
    }
    const float min_content = compute(ctx, it.node, {NONE, h}, c.pct, AvailableSpace::min_content(),
                                      AvailableSpace::definite(h), Mode::ContentWidth)
                                  .w;
    return std::max(w, clamp_opt(min_content, NONE, it.max.w));
}

// Hypothetical cross sizes: each item laid out at its main size (fully, when its
// baseline is needed).
void hypothetical_cross_sizes(Ctx& ctx, const FlexContainer& c, std::vector<Item>& items) {
    const bool row = c.row;
    for (Item& it : items) {
        Sz k;
        k.set_main(row, it.target_main);
        // A height the ratio gives that the content may make taller the item works out
        // itself from its width.
        const bool grows = row && def(cross_from_flexed_main(ctx, c, it)) &&
                           ratio_height_grows(ctx, ctx.tree.nodes[it.node].style, {}, c.pct);
        const float from_ratio =
            grows ? NONE
                  : ratio_width_within_content(ctx, c, it, cross_from_flexed_main(ctx, c, it),
                                               it.target_main);
        // A column sized by its items takes their widths from their preferred sizes;
        // only the item itself follows its flexed height.
        const bool preferred_contribution = !row && !def(c.inner.cross(row));
        k.set_cross(row, grows                                        ? NONE
                         : def(from_ratio) && !preferred_contribution ? from_ratio
                                                                      : it.size.cross(row));
        if (def(from_ratio) && preferred_contribution) {
            k.set_main(row, or_(it.size.main(row), it.min.main(row)));
            k.set_cross(row, ratio_width_within_content(ctx, c, it, k.cross(row), k.main(row)));
        } else if (preferred_contribution) {
            // Its content's width at the height its style gives: the flexed height (and
            // the percentages it would resolve) does not reach into the column's width.
            k.set_main(row, it.size.main(row));
        }
        const AvailableSpace am = AvailableSpace::definite(it.outer_main(row, it.target_main));
        // A row fixes no height here but the style's own, which is definite.
        const bool definite_h = row || item_height_definite(c, it);
        const Out o =
            compute(ctx, it.node, k, c.pct, row ? am : c.cross_avail, row ? c.cross_avail : am,
                    it.is_baseline && row ? Mode::Perform : Mode::ComputeSize, definite_h);
        it.hyp_cross = row ? o.h : o.w;
        it.own_cross = def(from_ratio) ? std::max(from_ratio, it.pb.cross_sum(row)) : it.hyp_cross;
        const float bl = def(o.baseline) ? o.baseline : o.h;
        it.baseline = bl + it.margin.t;
        // Across a column, a box has no baseline of its own text; its left border edge
        // stands for one.
        it.cross_baseline = row ? it.baseline : it.margin.l;
    }
}

// A line's cross size from its items: the tallest, baseline-aligned ones by their
// highest ascent and lowest descent.
void measure_line(const FlexContainer& c, const std::vector<Item>& items, Line& l) {
    // A baseline may lie above the item (a negative ascent).
    float max_outer = 0, max_ascent = -INF, max_descent = -INF;
    for (size_t i = l.begin; i < l.end; ++i) {
        const Item& it = items[i];
        const float outer = it.hyp_cross + it.margin.cross_sum(c.row);
        if (it.is_baseline && !it.auto_cross_start && !it.auto_cross_end) {
            max_ascent = std::max(max_ascent, it.cross_baseline);
            max_descent = std::max(max_descent, outer - it.cross_baseline);
        } else {
            max_outer = std::max(max_outer, outer);
        }
    }
    if (max_ascent == -INF) max_ascent = max_descent = 0;
    l.max_ascent = max_ascent;
    l.baseline_extent = max_ascent + max_descent;
    l.cross = std::max(max_outer, l.baseline_extent);
}

// A row whose height its aspect ratio gives lays its items out against that height,
// then grows to hold the tallest (up to its own max); an item that stretches counts at
// that height (within its own min and max), except in the pass that asks for the
// content's height, where it counts at its own. The items' percentages still resolve
// against the ratio's height.
void grow_cross_to_items(FlexContainer& c, const std::vector<Item>& items,
                         const std::vector<Line>& lines, Mode mode) {
    if (!c.cross_grows) return;
    const bool stretch_first = mode != Mode::ContentHeight;
    float content = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line l = lines[li];
        measure_line(c, items, l);
        float line = l.baseline_extent;
        for (size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            const float own =
                stretch_first && stretches(c, it) ? stretched_cross(c, it) : it.hyp_cross;
            line = std::max(line, own + it.margin.vertical());
        }
        content += line + (li > 0 ? c.gap_cross : 0.0f);
    }
    c.inner.h = c.clamp_inner_cross(std::max(c.inner.h, content));
}

float lines_cross_sum(const FlexContainer& c, const std::vector<Line>& lines) {
    float sum = 0;
    for (size_t i = 0; i < lines.size(); ++i) sum += lines[i].cross + (i > 0 ? c.gap_cross : 0);
    return sum;
}

float widest_outer_cross(const FlexContainer& c, const std::vector<Item>& items) {
    float widest = 0;
    for (const Item& it : items)
        widest = std::max(widest, it.hyp_cross + it.margin.cross_sum(c.row));
    return widest;
}

// Line cross sizes: the tallest item of each line (baseline-aligned ones by ascent and
// descent), then the container's inner cross size, which a single line fills and
// stretched lines share.
void line_cross_sizes(FlexContainer& c, const std::vector<Item>& items, std::vector<Line>& lines) {
    const bool row = c.row;
    for (Line& l : lines) measure_line(c, items, l);
    c.inner_cross = c.inner.cross(row);
    if (!def(c.inner_cross)) {
        // A wrapping column's min-content width is its widest line's, as browsers size
        // it, not that of all its lines side by side.
        // A single-line column, and the min-content width of a wrapping one, is its
        // widest item's, as browsers size it: from the items' widths alone, so that
        // baseline alignment shifts them without widening it, and not from all its
        // lines side by side.
        float content = lines_cross_sum(c, lines);
        if (!row && (!c.wrap || c.cross_avail.kind == AvailableSpace::Kind::MinContent)) {
            content = widest_outer_cross(c, items);
        } else if (!row && c.wrap && c.cross_avail.is_definite()) {
            // Its lines side by side are its max-content width: it fits that into the
            // room it has, never below its widest item.
            content = std::min(content, std::max(widest_outer_cross(c, items), c.cross_avail.value));
        }
        c.inner_cross = c.clamp_inner_cross(content);
    }
    const AlignContent ac = c.style.align_content;
    if (!c.wrap) {
        lines[0].cross = c.inner_cross;
    } else if (ac == AlignContent::Default || ac == AlignContent::Stretch) {
        const float free = c.inner_cross - lines_cross_sum(c, lines);
        if (free > 0) {
            for (Line& l : lines) l.cross += free / static_cast<float>(lines.size());
        }
    }
}

// In a wrapping column an item that is not stretched fits its width to its line rather
// than to the container, as browsers lay it out; its height stays what the
// container's width gave it.
void fit_cross_to_lines(Ctx& ctx, const FlexContainer& c, std::vector<Item>& items,
                        const std::vector<Line>& lines) {
    if (c.row || !c.wrap) return;
    for (const Line& l : lines) {
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            // An aspect ratio gives the item its width from its height already.
            if (!it.cross_auto || def(cross_from_flexed_main(ctx, c, it)) ||
                (it.align == AlignSelf::Stretch && !it.auto_cross_start && !it.auto_cross_end)) {
                continue;
            }
            Sz k;
            k.h = it.target_main;
            const Out o = compute(ctx, it.node, k, c.pct, AvailableSpace::definite(l.cross),
                                  AvailableSpace::definite(it.outer_main(false, it.target_main)),
                                  Mode::ComputeSize, item_height_definite(c, it));
            it.own_cross = o.w;
        }
    }
}

// Where an item sits across its line: by its auto margins, else by its alignment.
float cross_offset_in_line(const FlexContainer& c, const Item& it, const Line& l) {
    const float free = l.cross - it.target_cross - it.margin.cross_sum(c.row);
    if (it.auto_cross_start || it.auto_cross_end) {
        if (!(free > 0)) return 0;
        if (it.auto_cross_start && it.auto_cross_end) return free / 2;
        return it.auto_cross_start ? free : 0;
    }
    switch (it.align) {
        case AlignSelf::End:
            return free;
        case AlignSelf::FlexEnd:
            return c.wrap_reverse ? 0 : free;
        case AlignSelf::Center:
            return free / 2;
        case AlignSelf::Baseline:
            // Wrapping in reverse, the items sharing the baseline sit at the cross start.
            return (c.wrap_reverse ? l.cross - l.baseline_extent : 0) + l.max_ascent -
                   it.cross_baseline;
        case AlignSelf::FlexStart:
        case AlignSelf::Stretch:
        case AlignSelf::Auto:
            return c.wrap_reverse ? free : 0;
        case AlignSelf::Start:
            return 0;
    }
    return 0;
}

// Stretch, then align within each line.
void align_cross(const FlexContainer& c, std::vector<Item>& items, const std::vector<Line>& lines) {
    const bool row = c.row;
    for (const Line& l : lines) {
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            it.stretched = it.align == AlignSelf::Stretch && it.cross_auto &&
                           !it.auto_cross_start && !it.auto_cross_end;
            if (it.stretched) {
                it.target_cross = std::max(clamp_opt(l.cross - it.margin.cross_sum(row),
                                                     it.min.cross(row), it.max.cross(row)),
                                           it.pb.cross_sum(row));
            } else {
                it.target_cross = it.own_cross;
            }
            it.offset_cross = cross_offset_in_line(c, it, l) + margin_cross_start(c, it);
        }
    }
}

// Main-axis alignment: auto margins take the free space first, justify-content the
// rest. Offsets run in flow order; a reversed container flips them when placing.
void align_main(const FlexContainer& c, std::vector<Item>& items, const std::vector<Line>& lines) {
    const bool row = c.row;
    JustifyContent jc = c.style.justify_content;
    if (c.reverse) {
        if (jc == JustifyContent::Start)
            jc = JustifyContent::FlexEnd;
        else if (jc == JustifyContent::End)
            jc = JustifyContent::FlexStart;
    }
    for (const Line& l : lines) {
        const size_t n = l.end - l.begin;
        float used = c.gap_main * static_cast<float>(n - 1);
        int auto_margins = 0;
        for (size_t i = l.begin; i < l.end; ++i) {
            used += items[i].outer_main(row, items[i].target_main);
            auto_margins += items[i].auto_main_start + items[i].auto_main_end;
        }
        float free = c.inner_main - used;
        float per_auto = 0;
        // Auto margins take what is left; overflowing, they are zero and justify-content
        // places the items.
        if (auto_margins > 0 && free > 0) {
            per_auto = free / static_cast<float>(auto_margins);
            free = 0;
        }
        float start = 0, between = 0;
        switch (jc) {
            case JustifyContent::End:
            case JustifyContent::FlexEnd:
                start = free;
                break;
            case JustifyContent::Center:
                start = free / 2;
                break;
            case JustifyContent::SpaceBetween:
                if (free > 0 && n > 1) between = free / static_cast<float>(n - 1);
                break;
            // Overflowing, both fall back to a safe centre, which is the start of the
            // writing direction: the flex end when reversed.
            case JustifyContent::SpaceAround:
                if (free > 0) {
                    between = free / static_cast<float>(n);
                    start = between / 2;
                } else if (c.reverse) {
                    start = free;
                }
                break;
            case JustifyContent::SpaceEvenly:
                if (free > 0) {
                    between = free / static_cast<float>(n + 1);
                    start = between;
                } else if (c.reverse) {
                    start = free;
                }
                break;
            default:
                break;
        }
        float pos = start;
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            pos += it.auto_main_start ? per_auto : 0;
            it.offset_main = pos + margin_main_start(c, it);
            pos += it.outer_main(row, it.target_main) + (it.auto_main_end ? per_auto : 0) +
                   c.gap_main + between;
        }
    }
}

// Line positions: align-content across the container, from the far side when the
// lines wrap in reverse. `start` and `end` keep to the writing direction, and so does
// the start that overflowing space-around and space-evenly fall back to: in reverse
// that is the flex end.
void position_lines(const FlexContainer& c, std::vector<Line>& lines) {
    const float free = c.inner_cross - lines_cross_sum(c, lines);
    AlignContent ac = c.style.align_content;
    if (c.wrap_reverse) {
        if (ac == AlignContent::Start ||
            (free < 0 && (ac == AlignContent::SpaceAround || ac == AlignContent::SpaceEvenly)))
            ac = AlignContent::FlexEnd;
        else if (ac == AlignContent::End)
            ac = AlignContent::FlexStart;
    }
    Distribution d;
    if (c.wrap) d = distribute_free_space(ac, free, lines.size());
    float pos = d.start;
    for (Line& l : lines) {
        l.offset = c.wrap_reverse ? c.inner_cross - pos - l.cross : pos;
        pos += l.cross + c.gap_cross + d.between;
    }
}

// An item's main-axis position in the content box, flipped for a reversed container.
float main_position(const FlexContainer& c, const Item& it) {
    return c.reverse ? c.inner_main - it.offset_main - it.target_main : it.offset_main;
}

// The line nearest the cross start: the last one when lines wrap in reverse.
const Line& cross_start_line(const FlexContainer& c, const std::vector<Line>& lines) {
    return c.wrap_reverse ? lines.back() : lines.front();
}

// The item whose baseline is the container's: on the line nearest the cross start, a
// row's baseline-aligned item if it has one, else the item nearest the main start
// (the last in a reversed container).
const Item& baseline_item(const FlexContainer& c, const std::vector<Item>& items, const Line& l) {
    if (c.row) {
        for (size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            if (it.is_baseline && !it.auto_cross_start && !it.auto_cross_end) return it;
        }
    }
    return items[c.reverse ? l.end - 1 : l.begin];
}

// The container's first baseline, from its border-box top.
float first_baseline(const FlexContainer& c, const std::vector<Item>& items,
                     const std::vector<Line>& lines) {
    if (items.empty()) return NONE;
    const Line& line = cross_start_line(c, lines);
    const Item& first = baseline_item(c, items, line);
    const float item_top =
        c.pb.t + (c.row ? line.offset + first.offset_cross : main_position(c, first));
    return item_top + (first.baseline - first.margin.t);
}

// Lays every item out at its final size and places it in the container's border box.
// Each item's baseline is taken again from its final layout: a stretched item without
// one has it at its stretched bottom.
void place_items(Ctx& ctx, const FlexContainer& c, std::vector<Item>& items,
                 const std::vector<Line>& lines, Sz final_inner) {
    const bool row = c.row;
    for (const Line& l : lines) {
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            Sz k;
            k.set_main(row, it.target_main);
            k.set_cross(row, it.target_cross);
            const AvailableSpace am = AvailableSpace::definite(it.outer_main(row, it.target_main));
            const AvailableSpace ac =
                AvailableSpace::definite(it.target_cross + it.margin.cross_sum(row));
            const Out o = compute(ctx, it.node, k, final_inner, row ? am : ac, row ? ac : am,
                                  Mode::Perform, item_height_definite(c, it));
            it.baseline = (def(o.baseline) ? o.baseline : o.h) + it.margin.t;
            const float main_pos = main_position(c, it);
            const float cross_pos = l.offset + it.offset_cross;
            NodeLayout& cl = ctx.tree.nodes[it.node].layout;
            cl.x = c.pb.l + (row ? main_pos : cross_pos);
            cl.y = c.pb.t + (row ? cross_pos : main_pos);
        }
    }
}

}  // namespace

Out compute_flex(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
                 Mode mode, bool definite_h) {
    const Style& s = ctx.tree.nodes[node].style;
    Resolved sizes = resolve_container(ctx, s, known, parent, mode);
    // A height the ratio gives is the least the content may make taller; the items'
    // percentages still resolve against it.
    float ratio_inner_h = NONE;
    const bool grows = ratio_height_grows(ctx, s, known, parent);
    // The content grows it up to its own maximum, not one the ratio carried over.
    const float own_max_h = grows ? ctx.max_size(s, parent).h : NONE;
    if (grows && def(sizes.known.h)) {
        ratio_inner_h = sizes.known.h - sizes.pb.vertical();
        sizes.min.h = sizes.known.h;
        sizes.known.h = NONE;
        sizes.max.h = own_max_h;
    }
    if (mode != Mode::Perform && def(sizes.known.w) && def(sizes.known.h)) {
        return {sizes.known.w, sizes.known.h, NONE};
    }
    const bool def_h = def(ratio_inner_h) || height_definite(known, definite_h, sizes);
    FlexContainer container = make_container(ctx, s, sizes, parent, aw, ah, def_h);
    if (def(ratio_inner_h)) {
        container.pct.h = ratio_inner_h;
        if (container.row) {
            container.inner.h = ratio_inner_h;
            container.cross_grows = true;
        }
    }
    std::vector<Item> items = collect_items(ctx, container, node);
    resolve_base_sizes(ctx, container, items);

    container.inner_main = container.inner.main(container.row);
    if (!def(container.inner_main) && container.row) {
        container.inner_main = inner_main_from_contributions(ctx, container, items);
    }
    if (cross_from_aspect_ratio(container, grows, own_max_h, mode)) {
        resolve_item_heights(ctx, container, items);
    }

    std::vector<Line> lines = collect_lines(container, items);
    if (!def(container.inner_main))
        container.inner_main = inner_main_from_lines(container, items, lines);
    for (const Line& l : lines) resolve_flexible_lengths(container, items, l);

    hypothetical_cross_sizes(ctx, container, items);
    grow_cross_to_items(container, items, lines, mode);
    line_cross_sizes(container, items, lines);
    fit_cross_to_lines(ctx, container, items, lines);
    align_cross(container, items, lines);
    align_main(container, items, lines);
    position_lines(container, lines);

    const Edges& pb = container.pb;
    const bool row = container.row;
    const float width = (row ? container.inner_main : container.inner_cross) + pb.horizontal();
    const float height = (row ? container.inner_cross : container.inner_main) + pb.vertical();
    Out out{or_(sizes.known.w, width), or_(sizes.known.h, height), NONE};
    if (mode == Mode::Perform) {
        place_items(ctx, container, items, lines, {out.w - pb.horizontal(), container.pct.h});
    }
    out.baseline = first_baseline(container, items, lines);
    return out;
}

}  // namespace engine::ui::detail
