// Flexbox layout, following the CSS flexible box algorithm: base sizes, lines,
// flexible lengths, cross sizes, alignment, then the children's own layout.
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
    float hyp_cross = 0;
    float target_cross = 0;
    float baseline = 0;  // from the margin-box top, for baseline alignment
    float offset_main = 0;
    float offset_cross = 0;
    bool is_baseline = false;
    // The cross size the style gives, before an aspect ratio derives one: stretching
    // overrides a derived size, never a given one.
    float given_cross = NONE;

    [[nodiscard]] float outer_main(bool row, float v) const { return v + margin.main_sum(row); }
};

struct Line {
    size_t begin = 0, end = 0;
    float cross = 0;
    float max_ascent = 0;
    float offset = 0;
};

bool is_auto(Val v) {
    return v.is_auto();
}

}  // namespace

Out compute_flex(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
                 Mode mode) {
    const Style& s = ctx.tree.nodes[node].style;
    const bool row =
        s.flex_direction == FlexDirection::Row || s.flex_direction == FlexDirection::RowReverse;
    const bool reverse = s.flex_direction == FlexDirection::RowReverse ||
                         s.flex_direction == FlexDirection::ColumnReverse;
    const bool wrap = s.flex_wrap != FlexWrap::NoWrap;
    const bool wrap_reverse = s.flex_wrap == FlexWrap::WrapReverse;
    const Resolved r = resolve_container(ctx, s, known, parent, mode);
    const Edges pb = r.pb;
    if (mode != Mode::Perform && def(r.known.w) && def(r.known.h)) {
        return {r.known.w, r.known.h, NONE};
    }
    const Edges own_margin = ctx.edges(s.margin, parent.w);
    Sz inner{def(r.known.w) ? r.known.w - pb.horizontal() : NONE,
             def(r.known.h) ? r.known.h - pb.vertical() : NONE};
    auto inner_avail = [&](float k, AvailableSpace a, float pbsum, float msum, float maxv) {
        if (def(k)) return AvailableSpace::definite(k - pbsum);
        if (a.is_definite()) {
            float v = a.value - msum;
            if (def(maxv)) v = std::min(v, maxv);
            return AvailableSpace::definite(std::max(0.0f, v - pbsum));
        }
        return a;
    };
    const AvailableSpace iaw =
        inner_avail(r.known.w, aw, pb.horizontal(), own_margin.horizontal(), r.max.w);
    const AvailableSpace iah =
        inner_avail(r.known.h, ah, pb.vertical(), own_margin.vertical(), r.max.h);
    const AvailableSpace main_avail = row ? iaw : iah;
    const AvailableSpace cross_avail = row ? iah : iaw;
    const float gap_main = or_(ctx.resolve(row ? s.column_gap : s.row_gap, inner.main(row)), 0.0f);
    const float gap_cross =
        or_(ctx.resolve(row ? s.row_gap : s.column_gap, inner.cross(row)), 0.0f);

    // Items.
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
        it.margin = ctx.edges(cs.margin, inner.w);
        it.auto_main_start = is_auto(row ? cs.margin.left : cs.margin.top);
        it.auto_main_end = is_auto(row ? cs.margin.right : cs.margin.bottom);
        it.auto_cross_start = is_auto(row ? cs.margin.top : cs.margin.left);
        it.auto_cross_end = is_auto(row ? cs.margin.bottom : cs.margin.right);
        if (reverse) {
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
        it.is_baseline = row && a == AlignSelf::Baseline;
        it.grow = cs.flex_grow;
        it.shrink = cs.flex_shrink;
        items.push_back(it);
    }
    // After the swap above, margin.l/t (main start) is the flow-start margin.
    auto margin_main_start = [&](const Item& it) { return row ? it.margin.l : it.margin.t; };
    auto margin_cross_start = [&](const Item& it) { return row ? it.margin.t : it.margin.l; };

    // A single-line container with a definite cross size gives stretched items a
    // definite cross size.
    auto stretches = [&](const Item& it) {
        return !wrap && def(inner.cross(row)) && it.align == AlignSelf::Stretch &&
               !def(it.given_cross) && !it.auto_cross_start && !it.auto_cross_end;
    };
    auto stretched_cross = [&](const Item& it) {
        if (stretches(it)) {
            return std::max(clamp_opt(inner.cross(row) - it.margin.cross_sum(row),
                                      it.min.cross(row), it.max.cross(row)),
                            it.pb.cross_sum(row));
        }
        return it.size.cross(row);
    };
    auto content_main = [&](const Item& it, AvailableSpace am) {
        Sz k;
        k.set_cross(row, stretched_cross(it));
        const AvailableSpace ac = cross_avail;
        const Out o = compute(ctx, it.node, k, inner, row ? am : ac, row ? ac : am,
                              row ? Mode::ContentWidth : Mode::ContentHeight);
        return row ? o.w : o.h;
    };

    // Flex base sizes and hypothetical main sizes.
    const AvailableSpace intrinsic_main = main_avail.kind == AvailableSpace::Kind::MinContent
                                              ? AvailableSpace::min_content()
                                              : AvailableSpace::max_content();
    for (Item& it : items) {
        const Style& cs = ctx.tree.nodes[it.node].style;
        float basis = ctx.resolve(cs.flex_basis, inner.main(row));
        if (!def(basis)) basis = it.size.main(row);
        if (!def(basis) && cs.aspect_ratio && *cs.aspect_ratio > 0) {
            const float c = stretched_cross(it);
            if (def(c)) basis = row ? c * *cs.aspect_ratio : c / *cs.aspect_ratio;
        }
        if (!def(basis)) {
            basis = content_main(it, intrinsic_main);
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
                // The automatic minimum: the content's min-content size, but never more
                // than a definite preferred or maximum size.
                mn = it.min_content_main = content_main(it, AvailableSpace::min_content());
                // A cross size the ratio itself derived transfers nothing back.
                const float c =
                    stretches(it) || def(it.given_cross) ? stretched_cross(it) : NONE;
                if (cs.aspect_ratio && *cs.aspect_ratio > 0 && def(c)) {
                    mn = std::max(mn, row ? c * *cs.aspect_ratio : c / *cs.aspect_ratio);
                }
                if (def(it.size.main(row))) mn = std::min(mn, it.size.main(row));
                if (def(it.max_main)) mn = std::min(mn, it.max_main);
            }
        }
        it.min_main = std::max(mn, it.pb.main_sum(row));
        it.hyp_main = std::max(clamp_opt(it.basis, it.min_main, it.max_main), it.pb.main_sum(row));
    }

    // The container's inner main size.
    float inner_main = inner.main(row);
    if (!def(inner_main) && row) {
        float maxc = 0, minc = 0, min_wrap = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            auto clamped = [&](float c) {
                return std::max(clamp_opt(c, it.min_main, it.max_main), it.pb.main_sum(row));
            };
            // With a flex base size of its own, an item that cannot grow asks for no more
            // than it, one that cannot shrink for no less.
            auto contribution = [&](float c) {
                if (!it.basis_from_content && it.grow == 0) c = std::min(c, it.basis);
                if (!it.basis_from_content && it.shrink == 0) c = std::max(c, it.basis);
                return clamped(c);
            };
            const float mx =
                contribution(def(it.size.main(row)) ? it.size.main(row)
                                                    : content_main(it, AvailableSpace::max_content()));
            float mn = it.size.main(row);
            if (!def(mn)) {
                mn = def(it.min_content_main) ? it.min_content_main
                                              : content_main(it, AvailableSpace::min_content());
            }
            mn = contribution(mn);
            const float g = i > 0 ? gap_main : 0.0f;
            maxc += it.outer_main(row, mx) + g;
            minc += it.outer_main(row, mn) + g;
            min_wrap = std::max(min_wrap, it.outer_main(row, mn));
        }
        if (wrap) minc = min_wrap;
        float size = maxc;
        if (main_avail.kind == AvailableSpace::Kind::MinContent)
            size = minc;
        else if (main_avail.is_definite())
            size = std::min(maxc, std::max(minc, main_avail.value));
        inner_main = std::max(clamp_opt(size + pb.main_sum(row), r.min.main(row), r.max.main(row)),
                              pb.main_sum(row)) -
                     pb.main_sum(row);
    }

    // A row sized by its content with an aspect ratio takes its height from its width.
    if (row && !def(r.known.h) && def(inner_main) && s.aspect_ratio && *s.aspect_ratio > 0) {
        const float h = std::max(
            clamp_opt((inner_main + pb.horizontal()) / *s.aspect_ratio, r.min.h, r.max.h),
            pb.vertical());
        inner.h = h - pb.vertical();
    }

    // Lines.
    std::vector<Line> lines;
    {
        float limit = inner_main;
        if (!def(limit)) {
            limit = def(r.max.main(row)) ? std::max(0.0f, r.max.main(row) - pb.main_sum(row)) : INF;
        }
        Line line;
        float used = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const float outer = items[i].outer_main(row, items[i].hyp_main);
            if (wrap && i > line.begin && used + gap_main + outer > limit + 0.001f) {
                line.end = i;
                lines.push_back(line);
                line = Line{};
                line.begin = i;
                used = 0;
            }
            used += (i > line.begin ? gap_main : 0.0f) + outer;
        }
        line.end = items.size();
        lines.push_back(line);
    }
    if (!def(inner_main)) {
        float longest = 0;
        for (const Line& l : lines) {
            float used = 0;
            for (size_t i = l.begin; i < l.end; ++i) {
                used += items[i].outer_main(row, items[i].hyp_main) + (i > l.begin ? gap_main : 0);
            }
            longest = std::max(longest, used);
        }
        inner_main =
            std::max(clamp_opt(longest + pb.main_sum(row), r.min.main(row), r.max.main(row)),
                     pb.main_sum(row)) -
            pb.main_sum(row);
    }

    // Resolving flexible lengths.
    for (const Line& l : lines) {
        float hyp_sum = 0;
        for (size_t i = l.begin; i < l.end; ++i)
            hyp_sum += items[i].outer_main(row, items[i].hyp_main);
        const float gaps = gap_main * static_cast<float>(l.end - l.begin - 1);
        const bool growing = hyp_sum + gaps < inner_main;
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
            return inner_main - used;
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
                        scaled_sum +=
                            items[i].shrink * (items[i].basis - items[i].pb.main_sum(row));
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
                const float c = std::max(clamp_opt(it.target_main, it.min_main, it.max_main),
                                         it.pb.main_sum(row));
                clamped[i - l.begin] = c;
                violation += c - it.target_main;
            }
            for (size_t i = l.begin; i < l.end; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                const float c = clamped[i - l.begin];
                const bool freeze = violation == 0 || (violation > 0 && c > it.target_main) ||
                                    (violation < 0 && c < it.target_main);
                if (freeze) {
                    it.target_main = c;
                    it.frozen = true;
                }
            }
        }
    }

    // Hypothetical cross sizes.
    for (Item& it : items) {
        Sz k;
        k.set_main(row, it.target_main);
        k.set_cross(row, it.size.cross(row));
        const AvailableSpace am = AvailableSpace::definite(it.outer_main(row, it.target_main));
        const Out o =
            compute(ctx, it.node, k, inner, row ? am : cross_avail, row ? cross_avail : am,
                    it.is_baseline ? Mode::Perform : Mode::ComputeSize);
        it.hyp_cross = row ? o.h : o.w;
        const float bl = def(o.baseline) ? o.baseline : o.h;
        it.baseline = bl + it.margin.t;
    }

    // Line cross sizes.
    for (Line& l : lines) {
        float max_outer = 0, max_ascent = 0, max_descent = 0;
        for (size_t i = l.begin; i < l.end; ++i) {
            const Item& it = items[i];
            const float outer = it.hyp_cross + it.margin.cross_sum(row);
            if (it.is_baseline && !it.auto_cross_start && !it.auto_cross_end) {
                max_ascent = std::max(max_ascent, it.baseline);
                max_descent = std::max(max_descent, outer - it.baseline);
            } else {
                max_outer = std::max(max_outer, outer);
            }
        }
        l.max_ascent = max_ascent;
        l.cross = std::max(max_outer, max_ascent + max_descent);
    }
    float inner_cross = inner.cross(row);
    if (!def(inner_cross)) {
        float sum = 0;
        for (size_t i = 0; i < lines.size(); ++i) sum += lines[i].cross + (i > 0 ? gap_cross : 0);
        inner_cross =
            std::max(clamp_opt(sum + pb.cross_sum(row), r.min.cross(row), r.max.cross(row)),
                     pb.cross_sum(row)) -
            pb.cross_sum(row);
    }
    if (!wrap) {
        lines[0].cross = inner_cross;
    } else if (s.align_content == AlignContent::Default ||
               s.align_content == AlignContent::Stretch) {
        float sum = 0;
        for (size_t i = 0; i < lines.size(); ++i) sum += lines[i].cross + (i > 0 ? gap_cross : 0);
        const float free = inner_cross - sum;
        if (free > 0) {
            for (Line& l : lines) l.cross += free / static_cast<float>(lines.size());
        }
    }

    // Stretch, then align within each line.
    for (Line& l : lines) {
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            if (it.align == AlignSelf::Stretch && !def(it.given_cross) &&
                !it.auto_cross_start && !it.auto_cross_end) {
                it.target_cross = std::max(clamp_opt(l.cross - it.margin.cross_sum(row),
                                                     it.min.cross(row), it.max.cross(row)),
                                           it.pb.cross_sum(row));
            } else {
                it.target_cross = it.hyp_cross;
            }
            const float free = l.cross - it.target_cross - it.margin.cross_sum(row);
            float off = 0;
            if (it.auto_cross_start || it.auto_cross_end) {
                if (free > 0) {
                    if (it.auto_cross_start && it.auto_cross_end)
                        off = free / 2;
                    else if (it.auto_cross_start)
                        off = free;
                }
            } else {
                switch (it.align) {
                    case AlignSelf::End:
                        off = free;
                        break;
                    case AlignSelf::FlexEnd:
                        off = wrap_reverse ? 0 : free;
                        break;
                    case AlignSelf::Center:
                        off = free / 2;
                        break;
                    case AlignSelf::Baseline:
                        off = row ? l.max_ascent - it.baseline : (wrap_reverse ? free : 0);
                        break;
                    case AlignSelf::FlexStart:
                    case AlignSelf::Stretch:
                    case AlignSelf::Auto:
                        off = wrap_reverse ? free : 0;
                        break;
                    case AlignSelf::Start:
                        off = 0;
                        break;
                }
            }
            it.offset_cross = off + margin_cross_start(it);
        }
    }

    // Main-axis alignment.
    JustifyContent jc = s.justify_content;
    if (reverse) {
        if (jc == JustifyContent::Start)
            jc = JustifyContent::FlexEnd;
        else if (jc == JustifyContent::End)
            jc = JustifyContent::FlexStart;
    }
    for (const Line& l : lines) {
        const size_t n = l.end - l.begin;
        float used = gap_main * static_cast<float>(n - 1);
        int auto_margins = 0;
        for (size_t i = l.begin; i < l.end; ++i) {
            used += items[i].outer_main(row, items[i].target_main);
            auto_margins += items[i].auto_main_start + items[i].auto_main_end;
        }
        float free = inner_main - used;
        float per_auto = 0;
        if (auto_margins > 0) {
            per_auto = free > 0 ? free / static_cast<float>(auto_margins) : 0;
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
            case JustifyContent::SpaceAround:
                if (free > 0) {
                    between = free / static_cast<float>(n);
                    start = between / 2;
                }  // overflowing: start (the fallback is a safe centre)
                break;
            case JustifyContent::SpaceEvenly:
                if (free > 0) {
                    between = free / static_cast<float>(n + 1);
                    start = between;
                }  // overflowing: start (the fallback is a safe centre)
                break;
            default:
                break;
        }
        float pos = start;
        for (size_t i = l.begin; i < l.end; ++i) {
            Item& it = items[i];
            pos += it.auto_main_start ? per_auto : 0;
            it.offset_main = pos + margin_main_start(it);
            pos += it.outer_main(row, it.target_main) + (it.auto_main_end ? per_auto : 0) +
                   gap_main + between;
        }
    }

    // Line positions.
    {
        float sum = 0;
        for (size_t i = 0; i < lines.size(); ++i) sum += lines[i].cross + (i > 0 ? gap_cross : 0);
        const float free = inner_cross - sum;
        Distribution d;
        if (wrap) d = distribute_free_space(s.align_content, free, lines.size());
        const float start = d.start, between = d.between;
        float pos = start;
        for (Line& l : lines) {
            l.offset = wrap_reverse ? inner_cross - pos - l.cross : pos;
            pos += l.cross + gap_cross + between;
        }
    }

    const float width = row ? inner_main + pb.horizontal() : inner_cross + pb.horizontal();
    const float height = row ? inner_cross + pb.vertical() : inner_main + pb.vertical();
    Out out{or_(r.known.w, width), or_(r.known.h, height), NONE};
    // The container's baseline is its first item's.
    if (!items.empty()) {
        const Item& first = items[lines[0].begin];
        const float item_top =
            pb.t + (row ? lines[0].offset + first.offset_cross
                        : (reverse ? inner_main - first.offset_main - first.target_main
                                   : first.offset_main));
        out.baseline = item_top + (first.baseline - first.margin.t);
    }

    if (mode == Mode::Perform) {
        const Sz final_inner{out.w - pb.horizontal(), out.h - pb.vertical()};
        for (const Line& l : lines) {
            for (size_t i = l.begin; i < l.end; ++i) {
                const Item& it = items[i];
                Sz k;
                k.set_main(row, it.target_main);
                k.set_cross(row, it.target_cross);
                const AvailableSpace am =
                    AvailableSpace::definite(it.outer_main(row, it.target_main));
                const AvailableSpace ac =
                    AvailableSpace::definite(it.target_cross + it.margin.cross_sum(row));
                compute(ctx, it.node, k, final_inner, row ? am : ac, row ? ac : am, Mode::Perform);
                const float main_pos =
                    reverse ? inner_main - it.offset_main - it.target_main : it.offset_main;
                const float cross_pos = l.offset + it.offset_cross;
                NodeLayout& cl = ctx.tree.nodes[it.node].layout;
                cl.x = pb.l + (row ? main_pos : cross_pos);
                cl.y = pb.t + (row ? cross_pos : main_pos);
            }
        }
    }
    return out;
}

}  // namespace engine::ui::detail
