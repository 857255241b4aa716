// Grid layout, following the CSS grid algorithm: placement (explicit lines, then auto
// placement row by row), track sizing (fixed, intrinsic, flexible, stretched auto
// tracks), then alignment of each item in its area.
#include <vector>

#include "layout_grid_items.hpp"
#include "layout_internal.hpp"

namespace engine::ui::detail {
namespace {

struct Track {
    GridTrack fn;
    float base = 0;
    float growth = 0;
    float pos = 0;
    [[nodiscard]] bool is_flex() const { return fn.max.kind == TrackKind::Fr; }
};

bool is_intrinsic(TrackKind k) {
    return k == TrackKind::Auto || k == TrackKind::MinContent || k == TrackKind::MaxContent;
}

// Percent tracks of an indefinite container behave as auto.
GridTrack resolve_track(GridTrack t, float container) {
    auto fix = [&](TrackBreadth b) {
        if (b.kind == TrackKind::Percent) {
            if (def(container)) return TrackBreadth{TrackKind::Px, container * b.value / 100.0f};
            return TrackBreadth{TrackKind::Auto, 0};
        }
        return b;
    };
    return {fix(t.min), fix(t.max)};
}

float span_size(const std::vector<Track>& tracks, int start, int span, float gap) {
    float s = 0;
    for (int i = start; i < start + span; ++i) s += tracks[i].base;
    return s + gap * static_cast<float>(span - 1);
}

// Sizes one axis' tracks. `size` is the container's inner size on the axis (NaN when
// indefinite); `kind` is the sizing constraint when it is indefinite.
void size_tracks(std::vector<Track>& tracks, const std::vector<GridItem>& items, int axis,
                 float size, AvailableSpace::Kind kind, float gap, bool stretch_auto) {
    for (Track& t : tracks) {
        t.base = t.fn.min.kind == TrackKind::Px ? t.fn.min.value : 0.0f;
        if (t.fn.max.kind == TrackKind::Px)
            t.growth = std::max(t.fn.max.value, t.base);
        else if (t.is_flex())
            t.growth = t.base;
        else
            t.growth = INF;
    }
    auto start_of = [&](const GridItem& it) { return axis == 0 ? it.col : it.row; };
    auto span_len = [&](const GridItem& it) { return axis == 0 ? it.col_span : it.row_span; };
    auto spans_flex = [&](const GridItem& it) {
        for (int i = start_of(it); i < start_of(it) + span_len(it); ++i) {
            if (tracks[i].is_flex()) return true;
        }
        return false;
    };
    // Items in one track.
    for (const GridItem& it : items) {
        if (span_len(it) != 1) continue;
        Track& t = tracks[start_of(it)];
        switch (t.fn.min.kind) {
            case TrackKind::Auto:
                t.base = std::max(t.base, it.min_contrib[axis]);
                break;
            case TrackKind::MinContent:
                t.base = std::max(t.base, it.min_content[axis]);
                break;
            case TrackKind::MaxContent:
                t.base = std::max(t.base, it.max_content[axis]);
                break;
            default:
                break;
        }
        if (t.is_flex()) continue;
        float c = -1;
        if (t.fn.max.kind == TrackKind::MinContent)
            c = it.min_content[axis];
        else if (t.fn.max.kind == TrackKind::MaxContent || t.fn.max.kind == TrackKind::Auto) {
            c = it.max_content[axis];
        }
        if (c >= 0) t.growth = t.growth == INF ? c : std::max(t.growth, c);
    }
    for (Track& t : tracks) {
        if (t.growth == INF) t.growth = t.base;
        t.growth = std::max(t.growth, t.base);
    }
    // Items over several tracks share out what they need beyond the tracks' sizes.
    for (const GridItem& it : items) {
        const int n = span_len(it);
        if (n == 1) continue;
        const int s0 = start_of(it);
        const bool flex = spans_flex(it);
        std::vector<int> grow_min;
        float base_sum = gap * static_cast<float>(n - 1);
        std::vector<int> grow_max;
        for (int i = s0; i < s0 + n; ++i) {
            base_sum += tracks[i].base;
            if (is_intrinsic(tracks[i].fn.min.kind) && (!flex || tracks[i].is_flex())) {
                grow_min.push_back(i);
            }
            if (!flex && is_intrinsic(tracks[i].fn.max.kind)) grow_max.push_back(i);
        }
        const float extra = it.min_contrib[axis] - base_sum;
        if (extra > 0 && !grow_min.empty()) {
            for (int i : grow_min) {
                tracks[i].base += extra / static_cast<float>(grow_min.size());
                tracks[i].growth = std::max(tracks[i].growth, tracks[i].base);
            }
        }
        // Growth limits grow by what the item needs beyond them once the base sizes have
        // taken their share.
        float growth_sum = gap * static_cast<float>(n - 1);
        for (int i = s0; i < s0 + n; ++i) growth_sum += tracks[i].growth;
        const float extra_g = it.max_content[axis] - growth_sum;
        if (extra_g > 0 && !grow_max.empty()) {
            for (int i : grow_max)
                tracks[i].growth += extra_g / static_cast<float>(grow_max.size());
        }
    }
    const float gaps = gap * static_cast<float>(tracks.size() - 1);
    auto base_total = [&] {
        float s = gaps;
        for (const Track& t : tracks) s += t.base;
        return s;
    };
    // Maximise tracks towards their growth limits.
    if (def(size)) {
        for (int round = 0; round < 8; ++round) {
            float free = size - base_total();
            int growable = 0;
            for (const Track& t : tracks) growable += (!t.is_flex() && t.growth > t.base);
            if (free <= 0.0001f || growable == 0) break;
            const float share = free / static_cast<float>(growable);
            for (Track& t : tracks) {
                if (!t.is_flex() && t.growth > t.base) t.base = std::min(t.growth, t.base + share);
            }
        }
    } else if (kind == AvailableSpace::Kind::MaxContent) {
        for (Track& t : tracks) {
            if (!t.is_flex()) t.base = t.growth;
        }
    }
    // Flexible tracks.
    bool any_flex = false;
    for (const Track& t : tracks) any_flex |= t.is_flex();
    if (any_flex && def(size)) {
        std::vector<bool> inflexible(tracks.size(), false);
        float fr = 0;
        for (int round = 0; round < 16; ++round) {
            float leftover = size - gaps;
            float factors = 0;
            for (size_t i = 0; i < tracks.size(); ++i) {
                if (tracks[i].is_flex() && !inflexible[i])
                    factors += tracks[i].fn.max.value;
                else
                    leftover -= tracks[i].base;
            }
            fr = leftover / std::max(factors, 1.0f);
            bool changed = false;
            for (size_t i = 0; i < tracks.size(); ++i) {
                if (tracks[i].is_flex() && !inflexible[i] &&
                    tracks[i].base > fr * tracks[i].fn.max.value) {
                    inflexible[i] = true;
                    changed = true;
                }
            }
            if (!changed) break;
        }
        for (size_t i = 0; i < tracks.size(); ++i) {
            if (tracks[i].is_flex() && !inflexible[i]) {
                tracks[i].base = std::max(tracks[i].base, fr * tracks[i].fn.max.value);
            }
        }
    } else if (any_flex && kind == AvailableSpace::Kind::MaxContent) {
        float fr = 0;
        for (const Track& t : tracks) {
            if (t.is_flex())
                fr = std::max(fr, t.fn.max.value > 1 ? t.base / t.fn.max.value : t.base);
        }
        for (const GridItem& it : items) {
            if (!spans_flex(it)) continue;
            float fixed = gap * static_cast<float>(span_len(it) - 1);
            float factors = 0;
            for (int i = start_of(it); i < start_of(it) + span_len(it); ++i) {
                if (tracks[i].is_flex())
                    factors += tracks[i].fn.max.value;
                else
                    fixed += tracks[i].base;
            }
            if (factors > 0) {
                fr = std::max(fr, (it.max_content[axis] - fixed) / std::max(factors, 1.0f));
            }
        }
        for (Track& t : tracks) {
            if (t.is_flex()) t.base = std::max(t.base, fr * t.fn.max.value);
        }
    }
    // Stretch auto tracks into what is left.
    if (def(size) && stretch_auto) {
        const float free = size - base_total();
        int autos = 0;
        for (const Track& t : tracks) autos += t.fn.max.kind == TrackKind::Auto;
        if (free > 0 && autos > 0) {
            for (Track& t : tracks) {
                if (t.fn.max.kind == TrackKind::Auto) t.base += free / static_cast<float>(autos);
            }
        }
    }
}

// Places the tracks along the axis as content alignment says.
template <typename Align>
void position_tracks(std::vector<Track>& tracks, float size, float gap, Align align) {
    float total = gap * static_cast<float>(tracks.size() - 1);
    for (const Track& t : tracks) total += t.base;
    const float free = def(size) ? size - total : 0.0f;
    const auto [start, between] = distribute_free_space(align, free, tracks.size());
    float pos = start;
    for (Track& t : tracks) {
        t.pos = pos;
        pos += t.base + gap + between;
    }
}

float tracks_total(const std::vector<Track>& tracks, float gap) {
    float total = gap * static_cast<float>(tracks.size() - 1);
    for (const Track& t : tracks) total += t.base;
    return total;
}

enum class SelfAlign { Start, End, Center, Stretch };

// Where an absolutely positioned child's grid lines put its containing block along one
// axis, from the container's border-box edge: [start, end). An auto line, a line the grid
// does not have, or a span without a line is the padding edge (`pad_start`, `pad_end`).
std::pair<float, float> absolute_area(GridPlacement p, int explicit_tracks,
                                      const std::vector<Track>& tracks, float content_start,
                                      float pad_start, float pad_end) {
    const int lines = static_cast<int>(tracks.size()) + 1;
    auto line = [&](int l) {
        const int k = l < 0 ? explicit_tracks + 2 + l : l;
        return k >= 1 && k <= lines ? k : 0;
    };
    int a = 0, b = 0;
    if (p.start != 0) {
        a = line(p.start);
        if (p.end != 0)
            b = line(p.end);
        else if (p.span > 1 && a > 0)
            b = a + p.span <= lines ? a + p.span : 0;
    } else if (p.end != 0) {
        b = line(p.end);
        if (p.span > 1 && b > 0) a = b - p.span >= 1 ? b - p.span : 0;
    }
    if (a > 0 && b > 0 && a > b) std::swap(a, b);
    if (a > 0 && a == b) b = 0;
    auto track_end = [&](int k) { return tracks[k].pos + tracks[k].base; };
    const float start =
        a == 0 ? pad_start
               : content_start +
                     (a <= static_cast<int>(tracks.size()) ? tracks[a - 1].pos : track_end(a - 2));
    const float end =
        b == 0 ? pad_end : content_start + (b >= 2 ? track_end(b - 2) : tracks[0].pos);
    return {start, end};
}

}  // namespace

Out compute_grid(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
                 Mode mode) {
    (void)ah;  // rows are sized from their content or the known height
    const Style& s = ctx.tree.nodes[node].style;
    const Resolved r = resolve_container(ctx, s, known, parent, mode);
    const Edges pb = r.pb;
    if (mode != Mode::Perform && def(r.known.w) && def(r.known.h)) {
        return {r.known.w, r.known.h, NONE};
    }
    Sz inner{def(r.known.w) ? r.known.w - pb.horizontal() : NONE,
             def(r.known.h) ? r.known.h - pb.vertical() : NONE};
    const Edges own_margin = ctx.edges(s.margin, parent.w);
    const float col_gap = or_(ctx.resolve(s.column_gap, inner.w), 0.0f);
    const float row_gap = or_(ctx.resolve(s.row_gap, inner.h), 0.0f);

    std::vector<GridItem> items;
    std::vector<const Style*> styles;
    for (uint32_t child : ctx.tree.nodes[node].children) {
        const Style& cs = ctx.tree.nodes[child].style;
        if (cs.display == Display::None || cs.position_type == PositionType::Absolute) continue;
        GridItem it;
        it.node = child;
        it.margin = ctx.edges(cs.margin, inner.w);
        items.push_back(it);
        styles.push_back(&cs);
    }
    // The flow runs along rows (or columns): the other axis has a fixed count of tracks,
    // the explicit ones plus any that placed items reach.
    const bool column_flow = s.grid_auto_flow == GridAutoFlow::Column;
    std::vector<std::pair<GridPlacement, GridPlacement>> lines;
    lines.reserve(styles.size());
    for (const Style* cs : styles) {
        lines.push_back(
            {resolve_lines(cs->grid_row, static_cast<int>(s.grid_template_rows.size())),
             resolve_lines(cs->grid_column, static_cast<int>(s.grid_template_columns.size()))});
    }
    int across = static_cast<int>(column_flow ? s.grid_template_rows.size()
                                              : s.grid_template_columns.size());
    for (const auto& l : lines) {
        const GridPlacement& p = column_flow ? l.first : l.second;
        across = std::max(across, p.start > 0 ? p.start - 1 + p.span : static_cast<int>(p.span));
    }
    across = std::max(across, 1);
    place_items(items, lines, across, column_flow);
    int cols = column_flow ? static_cast<int>(s.grid_template_columns.size()) : across;
    int rows = column_flow ? across : static_cast<int>(s.grid_template_rows.size());
    for (const GridItem& it : items) {
        rows = std::max(rows, it.row + it.row_span);
        cols = std::max(cols, it.col + it.col_span);
    }
    rows = std::max(rows, 1);
    cols = std::max(cols, 1);

    auto make_tracks = [](const std::vector<GridTrack>& tmpl, const std::vector<GridTrack>& autos,
                          int count, float size) {
        std::vector<Track> out(count);
        const int n = static_cast<int>(tmpl.size());
        for (int i = 0; i < count; ++i) {
            GridTrack t =
                i < n ? tmpl[i]
                      : (autos.empty() ? GridTrack::auto_() : autos[(i - n) % autos.size()]);
            out[i].fn = resolve_track(t, size);
        }
        return out;
    };

    // Column contributions: the items' min- and max-content widths.
    for (size_t i = 0; i < items.size(); ++i) {
        GridItem& it = items[i];
        const Style& cs = *styles[i];
        const Sz none{};
        const float mw = it.margin.horizontal();
        const float w_style = ctx.resolve(cs.width, NONE);
        const float min_w = ctx.resolve(cs.min_width, NONE);
        const float max_w = ctx.resolve(cs.max_width, NONE);
        const Out mn = compute(ctx, it.node, none, none, AvailableSpace::min_content(),
                               AvailableSpace::max_content(), Mode::ComputeSize);
        const Out mx = compute(ctx, it.node, none, none, AvailableSpace::max_content(),
                               AvailableSpace::max_content(), Mode::ComputeSize);
        it.min_content[0] = mn.w + mw;
        it.max_content[0] = mx.w + mw;
        // A minimum given as a percentage of the still unknown area counts as zero; only
        // an automatic one brings the content's minimum.
        float mc = def(w_style)                            ? w_style
                   : !cs.min_width.is_auto()               ? or_(min_w, 0.0f)
                   : cs.overflow.x == OverflowAxis::Scroll ? 0.0f
                                                           : mn.w;
        mc = clamp_opt(mc, min_w, max_w);
        it.min_contrib[0] = mc + mw;
    }
    const bool stretch_cols = s.justify_content == JustifyContent::Default ||
                              s.justify_content == JustifyContent::Stretch;
    const bool stretch_rows =
        s.align_content == AlignContent::Default || s.align_content == AlignContent::Stretch;
    std::vector<Track> col_tracks;
    float inner_w = inner.w;
    auto size_columns = [&] {
        inner_w = inner.w;
        if (def(inner_w)) {
            col_tracks = make_tracks(s.grid_template_columns, s.grid_auto_columns, cols, inner_w);
            size_tracks(col_tracks, items, 0, inner_w, AvailableSpace::Kind::Definite, col_gap,
                        stretch_cols);
        } else {
            auto sized = [&](AvailableSpace::Kind k) {
                std::vector<Track> t =
                    make_tracks(s.grid_template_columns, s.grid_auto_columns, cols, NONE);
                size_tracks(t, items, 0, NONE, k, col_gap, stretch_cols);
                return t;
            };
            std::vector<Track> max_t = sized(AvailableSpace::Kind::MaxContent);
            const float maxc = tracks_total(max_t, col_gap);
            float w = maxc;
            if (aw.kind == AvailableSpace::Kind::MinContent) {
                w = tracks_total(sized(AvailableSpace::Kind::MinContent), col_gap);
            } else if (aw.is_definite()) {
                const float room =
                    std::max(0.0f, aw.value - own_margin.horizontal() - pb.horizontal());
                if (maxc > room) {
                    const float minc =
                        tracks_total(sized(AvailableSpace::Kind::MinContent), col_gap);
                    w = std::max(minc, room);
                }
            }
            w = std::max(clamp_opt(w + pb.horizontal(), r.min.w, r.max.w), pb.horizontal()) -
                pb.horizontal();
            inner_w = w;
            if (w == maxc && aw.kind != AvailableSpace::Kind::MinContent) {
                col_tracks = std::move(max_t);
            } else {
                col_tracks =
                    make_tracks(s.grid_template_columns, s.grid_auto_columns, cols, inner_w);
                size_tracks(col_tracks, items, 0, inner_w, AvailableSpace::Kind::Definite, col_gap,
                            stretch_cols);
            }
        }
        position_tracks(col_tracks, inner_w, col_gap, s.justify_content);
    };
    size_columns();

    // Row contributions: heights at the width each item gets from its columns.
    auto justify_of = [&](const Style& cs) {
        JustifySelf j = cs.justify_self;
        if (j == JustifySelf::Auto) {
            switch (s.justify_items) {
                case JustifyItems::Start:
                    j = JustifySelf::Start;
                    break;
                case JustifyItems::End:
                    j = JustifySelf::End;
                    break;
                case JustifyItems::Center:
                    j = JustifySelf::Center;
                    break;
                case JustifyItems::Stretch:
                    j = JustifySelf::Stretch;
                    break;
                default:
                    j = JustifySelf::Stretch;
                    break;
            }
        }
        switch (j) {
            case JustifySelf::End:
                return SelfAlign::End;
            case JustifySelf::Center:
                return SelfAlign::Center;
            case JustifySelf::Stretch:
                return SelfAlign::Stretch;
            default:
                return SelfAlign::Start;
        }
    };
    auto align_of = [&](const Style& cs) {
        AlignSelf a = cs.align_self;
        if (a == AlignSelf::Auto) {
            a = s.align_items == AlignItems::Default
                    ? (cs.aspect_ratio ? AlignSelf::Start : AlignSelf::Stretch)
                    : static_cast<AlignSelf>(s.align_items);
        }
        switch (a) {
            case AlignSelf::End:
            case AlignSelf::FlexEnd:
                return SelfAlign::End;
            case AlignSelf::Center:
                return SelfAlign::Center;
            case AlignSelf::Stretch:
                return SelfAlign::Stretch;
            default:
                return SelfAlign::Start;
        }
    };
    std::vector<Track> row_tracks;
    float inner_h = inner.h;
    auto size_rows = [&] {
        for (size_t i = 0; i < items.size(); ++i) {
            GridItem& it = items[i];
            const Style& cs = *styles[i];
            const float area_w = span_size(col_tracks, it.col, it.col_span, col_gap);
            const Sz area{area_w, NONE};
            float w = ctx.resolve(cs.width, area_w);
            if (!def(w) && justify_of(cs) == SelfAlign::Stretch) {
                w = std::max(0.0f, area_w - it.margin.horizontal());
            }
            Sz k{w, NONE};
            if (def(w)) {
                w = clamp_opt(w, ctx.resolve(cs.min_width, area_w),
                              ctx.resolve(cs.max_width, area_w));
                k.w = w;
            }
            const Out o = compute(ctx, it.node, k, area, AvailableSpace::definite(area_w),
                                  AvailableSpace::max_content(), Mode::ComputeSize);
            it.width = o.w;
            const float mh = it.margin.vertical();
            it.min_content[1] = o.h + mh;
            it.max_content[1] = o.h + mh;
            const float h_style = ctx.resolve(cs.height, NONE);
            const float min_h = ctx.resolve(cs.min_height, NONE);
            float mc = def(h_style)                            ? h_style
                       : !cs.min_height.is_auto()              ? or_(min_h, 0.0f)
                       : cs.overflow.y == OverflowAxis::Scroll ? 0.0f
                                                               : o.h;
            mc = clamp_opt(mc, min_h, ctx.resolve(cs.max_height, NONE));
            it.min_contrib[1] = mc + mh;
        }
        row_tracks = make_tracks(s.grid_template_rows, s.grid_auto_rows, rows, inner.h);
        size_tracks(row_tracks, items, 1, inner.h, AvailableSpace::Kind::MaxContent, row_gap,
                    stretch_rows);
        inner_h = inner.h;
        if (!def(inner_h)) {
            const float h = tracks_total(row_tracks, row_gap);
            inner_h = std::max(clamp_opt(h + pb.vertical(), r.min.h, r.max.h), pb.vertical()) -
                      pb.vertical();
            if (inner_h != h) {
                row_tracks = make_tracks(s.grid_template_rows, s.grid_auto_rows, rows, inner_h);
                size_tracks(row_tracks, items, 1, inner_h, AvailableSpace::Kind::Definite, row_gap,
                            stretch_rows);
            }
        }
        position_tracks(row_tracks, inner_h, row_gap, s.align_content);
    };
    size_rows();

    // An item whose width follows its stretched height through an aspect ratio has that
    // width as its automatic minimum, known only now that the rows are: the columns and
    // rows are sized once more with it.
    auto transferred_min_width = [&](size_t i) {
        const GridItem& it = items[i];
        const Style& cs = *styles[i];
        if (!cs.aspect_ratio || *cs.aspect_ratio <= 0 || !cs.min_width.is_auto() ||
            cs.overflow.x == OverflowAxis::Scroll || cs.margin.top.is_auto() ||
            cs.margin.bottom.is_auto())
            return NONE;
        const bool stretched =
            cs.align_self == AlignSelf::Stretch ||
            (cs.align_self == AlignSelf::Auto &&
             (s.align_items == AlignItems::Default || s.align_items == AlignItems::Stretch));
        const float area_h = span_size(row_tracks, it.row, it.row_span, row_gap);
        if (!stretched || def(ctx.resolve(cs.height, area_h))) return NONE;
        bool auto_min_column = false;
        for (int c = it.col; c < it.col + it.col_span; ++c)
            auto_min_column |= col_tracks[c].fn.min.kind == TrackKind::Auto;
        if (!auto_min_column) return NONE;
        const float area_w = span_size(col_tracks, it.col, it.col_span, col_gap);
        return clamp_opt(std::max(0.0f, area_h - it.margin.vertical()) * *cs.aspect_ratio, NONE,
                         ctx.resolve(cs.max_width, area_w));
    };
    bool transferred = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const float t = transferred_min_width(i);
        if (!def(t)) continue;
        GridItem& it = items[i];
        const float outer = t + it.margin.horizontal();
        if (outer > it.min_contrib[0] + 0.01f) {
            it.min_contrib[0] = outer;
            it.max_content[0] = std::max(it.max_content[0], outer);
            transferred = true;
        }
    }
    if (transferred) {
        size_columns();
        size_rows();
    }

    Out out{or_(r.known.w, inner_w + pb.horizontal()), or_(r.known.h, inner_h + pb.vertical()),
            NONE};
    if (mode != Mode::Perform) return out;
    // Baseline-aligned items of one row share their first baseline (a box without one
    // has it at its bottom): each sits that far below its area's start.
    std::vector<float> baselines(items.size(), NONE);
    auto is_baseline = [&](size_t i) {
        const Style& cs = *styles[i];
        const AlignSelf a =
            cs.align_self == AlignSelf::Auto ? static_cast<AlignSelf>(s.align_items) : cs.align_self;
        return a == AlignSelf::Baseline && items[i].row_span == 1 && !cs.margin.top.is_auto() &&
               !cs.margin.bottom.is_auto();
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const GridItem& it = items[i];
        const Style& cs = *styles[i];
        const float ax = col_tracks[it.col].pos;
        const float ay = row_tracks[it.row].pos;
        const float area_w = span_size(col_tracks, it.col, it.col_span, col_gap);
        const float area_h = span_size(row_tracks, it.row, it.row_span, row_gap);
        const Sz area{area_w, area_h};
        // Auto margins take the free space of the area and turn stretching off.
        const bool ml = cs.margin.left.is_auto(), mr = cs.margin.right.is_auto();
        const bool mt = cs.margin.top.is_auto(), mb = cs.margin.bottom.is_auto();
        auto by_margins = [](bool start, bool end, SelfAlign a) {
            if (start && end) return SelfAlign::Center;
            if (start) return SelfAlign::End;
            if (end) return SelfAlign::Start;
            return a;
        };
        const SelfAlign ja = by_margins(ml, mr, justify_of(cs));
        const SelfAlign aa = by_margins(mt, mb, align_of(cs));
        const Sz st = ctx.size(cs, area);
        const Sz mn = ctx.min_size(cs, area);
        const Sz mx = ctx.max_size(cs, area);
        Sz k = st;
        if (!def(k.w) && ja == SelfAlign::Stretch) k.w = area_w - it.margin.horizontal();
        if (!def(k.h) && aa == SelfAlign::Stretch && !(cs.aspect_ratio && def(k.w) && !def(st.w))) {
            k.h = area_h - it.margin.vertical();
        }
        if (const float t = transferred_min_width(i); def(t)) {
            if (!def(k.w)) {
                k.w = compute(ctx, it.node, Sz{NONE, k.h}, area, AvailableSpace::definite(area_w),
                              AvailableSpace::definite(area_h), Mode::ComputeSize)
                          .w;
            }
            k.w = std::max(k.w, t);
        }
        k.w = clamp_opt(k.w, mn.w, mx.w);
        k.h = clamp_opt(k.h, mn.h, mx.h);
        const Out o = compute(ctx, it.node, k, area, AvailableSpace::definite(area_w),
                              AvailableSpace::definite(area_h), Mode::Perform);
        auto offset = [](SelfAlign a, float free) {
            switch (a) {
                case SelfAlign::End:
                    return free;
                case SelfAlign::Center:
                    return free / 2;
                default:
                    return 0.0f;
            }
        };
        NodeLayout& cl = ctx.tree.nodes[it.node].layout;
        // Overflowing items with auto margins start at the area's start.
        const float free_x = area_w - o.w - it.margin.horizontal();
        const float free_y = area_h - o.h - it.margin.vertical();
        cl.x = pb.l + ax + it.margin.l + ((ml || mr) && free_x < 0 ? 0.0f : offset(ja, free_x));
        cl.y = pb.t + ay + it.margin.t + ((mt || mb) && free_y < 0 ? 0.0f : offset(aa, free_y));
        const auto [dx, dy] = relative_offset(ctx, cs, area_w, area_h);
        cl.x += dx;
        cl.y += dy;
        if (is_baseline(i)) baselines[i] = (def(o.baseline) ? o.baseline : o.h) + it.margin.t;
    }
    std::vector<float> row_baseline(row_tracks.size(), NONE);
    for (size_t i = 0; i < items.size(); ++i) {
        if (!def(baselines[i])) continue;
        float& b = row_baseline[items[i].row];
        b = def(b) ? std::max(b, baselines[i]) : baselines[i];
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (def(baselines[i]))
            ctx.tree.nodes[items[i].node].layout.y += row_baseline[items[i].row] - baselines[i];
    }
    // Absolute children placed by grid lines have the area between them as their
    // containing block.
    const Edges border = ctx.edges(s.border, parent.w);
    const float bl = std::max(border.l, 0.0f), br = std::max(border.r, 0.0f);
    const float bt = std::max(border.t, 0.0f), bb = std::max(border.b, 0.0f);
    for (uint32_t child : ctx.tree.nodes[node].children) {
        const Style& cs = ctx.tree.nodes[child].style;
        if (cs.position_type != PositionType::Absolute || cs.display == Display::None) continue;
        if (cs.grid_column == GridPlacement{} && cs.grid_row == GridPlacement{}) continue;
        const auto [x0, x1] =
            absolute_area(cs.grid_column, static_cast<int>(s.grid_template_columns.size()),
                          col_tracks, pb.l, bl, out.w - br);
        const auto [y0, y1] =
            absolute_area(cs.grid_row, static_cast<int>(s.grid_template_rows.size()), row_tracks,
                          pb.t, bt, out.h - bb);
        ctx.grid_areas.push_back(
            {child, Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}});
    }
    return out;
}

}  // namespace engine::ui::detail
