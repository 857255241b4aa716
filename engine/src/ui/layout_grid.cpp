// Grid layout, following the CSS grid algorithm, one function per step: the container,
// placement (explicit lines, then auto placement row by row), the items' contributions
// and the tracks of each axis (layout_grid_tracks.cpp), the items in their areas with
// their baselines, and the areas of absolutely positioned children.
#include <vector>

#include "layout_grid_items.hpp"
#include "layout_grid_tracks.hpp"
#include "layout_internal.hpp"

namespace engine::ui::detail {
namespace {

// One grid container's layout, filled in step by step.
struct Grid {
    Ctx& ctx;
    uint32_t node;
    const Style& style;
    Resolved container;
    Sz inner;  // the content box fixed by the parent or the style, NaN when not
    // The content box of the minimum width, even where only the content's width is asked.
    float min_inner_w = NONE;
    Edges own_margin;
    float col_gap = 0;
    float row_gap = 0;
    std::vector<GridItem> items = {};  // the in-flow children
    std::vector<const Style*> styles = {};
    int rows = 1;
    int cols = 1;
    std::vector<Track> col_tracks = {};
    std::vector<Track> row_tracks = {};
    // The content box the tracks were sized in.
    float inner_w = NONE;
    float inner_h = NONE;
};

// A height the parent gave without making it definite (`definite_h` false) is no room
// for the rows: they are sized from their content first (size_rows).
Grid grid_container(Ctx& ctx, uint32_t node, const Style& s, const Resolved& container, Sz parent,
                    bool definite_h) {
    const Edges& pb = container.pb;
    const Sz inner{def(container.known.w) ? container.known.w - pb.horizontal() : NONE,
                   def(container.known.h) && definite_h ? container.known.h - pb.vertical() : NONE};
    return Grid{.ctx = ctx,
                .node = node,
                .style = s,
                .container = container,
                .inner = inner,
                .min_inner_w = ctx.resolve(s.min_width, parent.w) - pb.horizontal(),
                .own_margin = ctx.edges(s.margin, parent.w),
                .col_gap = or_(ctx.resolve(s.column_gap, inner.w), 0.0f),
                .row_gap = or_(ctx.resolve(s.row_gap, inner.h), 0.0f)};
}

void collect_items(Grid& g) {
    for (uint32_t child : g.ctx.tree.nodes[g.node].children) {
        const Style& cs = g.ctx.tree.nodes[child].style;
        if (cs.display == Display::None || cs.position_type == PositionType::Absolute) continue;
        GridItem it;
        it.node = child;
        it.margin = g.ctx.edges(cs.margin, g.inner.w);
        g.items.push_back(it);
        g.styles.push_back(&cs);
    }
}

// The flow runs along rows (or columns): the other axis has a fixed count of tracks,
// the explicit ones plus any that placed items reach. The grid then has as many tracks
// as the template and the placed items need.
void place_grid_items(Grid& g) {
    const Style& s = g.style;
    const bool column_flow = s.grid_auto_flow == GridAutoFlow::Column;
    std::vector<std::pair<GridPlacement, GridPlacement>> lines;
    lines.reserve(g.styles.size());
    for (const Style* cs : g.styles) {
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
    place_items(g.items, lines, across, column_flow);
    int cols = column_flow ? static_cast<int>(s.grid_template_columns.size()) : across;
    int rows = column_flow ? across : static_cast<int>(s.grid_template_rows.size());
    for (const GridItem& it : g.items) {
        rows = std::max(rows, it.row + it.row_span);
        cols = std::max(cols, it.col + it.col_span);
    }
    // Without items the grid has only its explicit tracks, maybe none.
    g.rows = g.items.empty() ? static_cast<int>(s.grid_template_rows.size()) : std::max(rows, 1);
    g.cols = g.items.empty() ? static_cast<int>(s.grid_template_columns.size()) : std::max(cols, 1);
}

// Whether an item's automatic minimum is its content's: it spans a track whose minimum is
// auto, and no flexible one when it spans several. Otherwise it is zero.
bool content_gives_minimum(const std::vector<Track>& tracks, int start, int span) {
    bool auto_min = false;
    for (int i = start; i < start + span; ++i) {
        if (span > 1 && tracks[i].is_flex()) return false;
        auto_min |= tracks[i].fn.min.kind == TrackKind::Auto;
    }
    return auto_min;
}

// How far an aspect-ratio item's content holds up the width its height gives: its whole
// min-content width, or (a height its area stretches it to) up to the maximum width
// the ratio carries over.
enum class ContentFloor { Whole, WithinMax };

// The width a height `h` gives an aspect-ratio item, within its minimum and maximum
// widths; with an automatic minimum width never below its content's min-content width
// as far as `floor` says.
float width_through_ratio(const Grid& g, size_t i, float h, Sz area, ContentFloor floor) {
    Ctx& ctx = g.ctx;
    const Style& cs = *g.styles[i];
    float w = ratio_width(h, *cs.aspect_ratio, ctx.padding_border(cs, area.w));
    if (cs.min_width.is_auto() && cs.overflow.x != OverflowAxis::Scroll) {
        const float content =
            compute(ctx, g.items[i].node, Sz{NONE, h}, area, AvailableSpace::min_content(),
                    AvailableSpace::max_content(), Mode::ContentWidth)
                .w;
        w = std::max(w, floor == ContentFloor::WithinMax
                            ? min_opt(content, ctx.max_with_ratio(cs, area).w)
                            : content);
    }
    return std::max(
        clamp_opt(w, ctx.resolve(cs.min_width, area.w), ctx.resolve(cs.max_width, area.w)),
        ctx.padding_border(cs, area.w).horizontal());
}

// Column contributions: the items' min- and max-content widths.
void column_contributions(Grid& g) {
    Ctx& ctx = g.ctx;
    const std::vector<Track> columns =
        make_tracks(g.style.grid_template_columns, g.style.grid_auto_columns, g.cols, g.inner.w);
    for (size_t i = 0; i < g.items.size(); ++i) {
        GridItem& it = g.items[i];
        const Style& cs = *g.styles[i];
        const Sz none{};
        const float mw = it.margin.horizontal();
        const float w_style = ctx.resolve(cs.width, NONE);
        const float min_w = ctx.resolve(cs.min_width, NONE);
        const float max_w = ctx.resolve(cs.max_width, NONE);
        Out mn = compute(ctx, it.node, none, none, AvailableSpace::min_content(),
                         AvailableSpace::max_content(), Mode::ComputeSize);
        Out mx = compute(ctx, it.node, none, none, AvailableSpace::max_content(),
                         AvailableSpace::max_content(), Mode::ComputeSize);
        // A width a fixed height gives through a ratio is never below the content's.
        if (const float h = ctx.resolve(cs.height, NONE);
            def(h) && !def(w_style) && ratio_of(cs) > 0) {
            const float fixed =
                clamp_opt(h, ctx.resolve(cs.min_height, NONE), ctx.resolve(cs.max_height, NONE));
            mn.w = mx.w = width_through_ratio(g, i, fixed, none, ContentFloor::Whole);
        }
        it.min_content[0] = mn.w + mw;
        it.max_content[0] = mx.w + mw;
        // A minimum given as a percentage of the still unknown area counts as zero; only
        // an automatic one brings the content's minimum.
        float mc = def(w_style)                                          ? w_style
                   : !cs.min_width.is_auto()                             ? or_(min_w, 0.0f)
                   : cs.overflow.x == OverflowAxis::Scroll               ? 0.0f
                   : content_gives_minimum(columns, it.col, it.col_span) ? mn.w
                                                                         : 0.0f;
        // A border box is never smaller than its padding and border.
        mc = std::max(clamp_opt(mc, min_w, max_w), ctx.padding_border(cs, NONE).horizontal());
        it.min_contrib[0] = mc + mw;
    }
}

bool stretches_columns(const Style& s) {
    return s.justify_content == JustifyContent::Default ||
           s.justify_content == JustifyContent::Stretch;
}
bool stretches_rows(const Style& s) {
    return s.align_content == AlignContent::Default || s.align_content == AlignContent::Stretch;
}

std::vector<Track> sized_columns(const Grid& g, float inner_w, AvailableSpace::Kind kind) {
    std::vector<Track> t =
        make_tracks(g.style.grid_template_columns, g.style.grid_auto_columns, g.cols, inner_w);
    const float min_w = kind == AvailableSpace::Kind::MaxContent ? g.min_inner_w : NONE;
    size_tracks(t, g.items, 0, inner_w, kind, g.col_gap, stretches_columns(g.style), min_w);
    return t;
}

std::vector<Track> sized_rows(const Grid& g, float inner_h, AvailableSpace::Kind kind) {
    std::vector<Track> t =
        make_tracks(g.style.grid_template_rows, g.style.grid_auto_rows, g.rows, inner_h);
    size_tracks(t, g.items, 1, inner_h, kind, g.row_gap, stretches_rows(g.style), NONE);
    return t;
}

// A container of unknown width is as wide as its columns at their max-content sizes,
// fit into the room it has (never below their min-content sizes), within its minimum
// and maximum.
float content_width(const Grid& g, AvailableSpace aw, float max_content) {
    const Edges& pb = g.container.pb;
    float w = max_content;
    if (aw.kind == AvailableSpace::Kind::MinContent) {
        w = tracks_total(sized_columns(g, NONE, AvailableSpace::Kind::MinContent), g.col_gap);
    } else if (aw.is_definite()) {
        const float room = std::max(0.0f, aw.value - g.own_margin.horizontal() - pb.horizontal());
        if (max_content > room) {
            const float minc =
                tracks_total(sized_columns(g, NONE, AvailableSpace::Kind::MinContent), g.col_gap);
            w = std::max(minc, room);
        }
    }
    return std::max(clamp_opt(w + pb.horizontal(), g.container.min.w, g.container.max.w),
                    pb.horizontal()) -
           pb.horizontal();
}

bool has_percent_track(const std::vector<GridTrack>& tmpl, const std::vector<GridTrack>& autos) {
    auto percent = [](const GridTrack& t) {
        return t.min.kind == TrackKind::Percent || t.max.kind == TrackKind::Percent;
    };
    return std::any_of(tmpl.begin(), tmpl.end(), percent) ||
           std::any_of(autos.begin(), autos.end(), percent);
}

// Whether columns are sized for the grid's width or, that width still unknown, only for
// finding it: then percentages of it stay auto while the widths their rows give ratio
// items are found.
enum class ColumnPass { Final, Intrinsic };

// Percentage tracks count as auto while the container's size comes from its tracks, and
// are then sized again against that size. Returns whether the columns are only the
// intrinsic pass's, to be sized again.
bool size_columns(Grid& g, AvailableSpace aw, ColumnPass pass) {
    g.inner_w = g.inner.w;
    bool provisional = false;
    if (def(g.inner_w)) {
        g.col_tracks = sized_columns(g, g.inner_w, AvailableSpace::Kind::Definite);
    } else {
        std::vector<Track> max_t = sized_columns(g, NONE, AvailableSpace::Kind::MaxContent);
        const float maxc = tracks_total(max_t, g.col_gap);
        g.inner_w = content_width(g, aw, maxc);
        const bool percent =
            has_percent_track(g.style.grid_template_columns, g.style.grid_auto_columns);
        if (g.inner_w == maxc && aw.kind != AvailableSpace::Kind::MinContent && !percent) {
            g.col_tracks = std::move(max_t);
        } else if (pass == ColumnPass::Intrinsic && percent && g.inner_w == maxc) {
            g.col_tracks = std::move(max_t);
            provisional = true;
        } else {
            g.col_tracks = sized_columns(g, g.inner_w, AvailableSpace::Kind::Definite);
        }
    }
    position_tracks(g.col_tracks, g.inner_w, g.col_gap, g.style.justify_content);
    return provisional;
}

// How an item fills its area along one axis. Stretch fills it, an aspect ratio
// notwithstanding; normal (the default) stretches an item without a ratio, and one with
// a ratio only where the other axis does not give its size through the ratio.
enum class SelfAlign { Start, End, Center, Stretch, Normal };


SelfAlign justify_of(const Style& grid, const Style& cs) {
    JustifySelf j = cs.justify_self;
    if (j == JustifySelf::Auto) {
        switch (grid.justify_items) {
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
                return SelfAlign::Normal;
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
}

SelfAlign align_of(const Style& grid, const Style& cs) {
    AlignSelf a = cs.align_self;
    if (a == AlignSelf::Auto) {
        if (grid.align_items == AlignItems::Default) return SelfAlign::Normal;
        a = static_cast<AlignSelf>(grid.align_items);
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
}

// Auto margins take the free space of the area and turn stretching off.
SelfAlign by_margins(bool start, bool end, SelfAlign a) {
    if (start && end) return SelfAlign::Center;
    if (start) return SelfAlign::End;
    if (end) return SelfAlign::Start;
    return a;
}
SelfAlign item_justify(const Grid& g, size_t i) {
    const Style& cs = *g.styles[i];
    return by_margins(cs.margin.left.is_auto(), cs.margin.right.is_auto(), justify_of(g.style, cs));
}
SelfAlign item_align(const Grid& g, size_t i) {
    const Style& cs = *g.styles[i];
    return by_margins(cs.margin.top.is_auto(), cs.margin.bottom.is_auto(), align_of(g.style, cs));
}

// The width item `i` takes in its area (`area.h` NaN while the rows are being sized), or
// NaN when its content gives it. An aspect-ratio item takes it, in this order, from
// stretching, from a height its style or stretching fixes, from normal stretching, from
// the height normal alignment would stretch it to.
float item_width(const Grid& g, size_t i, Sz area, SelfAlign ja, SelfAlign aa) {
    const Ctx& ctx = g.ctx;
    const Style& cs = *g.styles[i];
    const Edges& m = g.items[i].margin;
    const Sz mn = ctx.min_size(cs, area), mx = ctx.max_size(cs, area);
    const float w = ctx.resolve(cs.width, area.w);
    if (def(w)) return clamp_opt(w, mn.w, mx.w);
    const float stretched = clamp_opt(std::max(0.0f, area.w - m.horizontal()), mn.w, mx.w);
    const bool stretches = ja == SelfAlign::Stretch || ja == SelfAlign::Normal;
    if (!has_ratio(cs) || ja == SelfAlign::Stretch) return stretches ? stretched : NONE;
    if (const float h = clamp_opt(ctx.resolve(cs.height, area.h), mn.h, mx.h); def(h)) {
        return width_through_ratio(g, i, h, area, ContentFloor::Whole);
    }
    const bool stretched_h =
        aa == SelfAlign::Stretch || (aa == SelfAlign::Normal && ja != SelfAlign::Normal);
    if (stretched_h && def(area.h)) {
        const float h = clamp_opt(std::max(0.0f, area.h - m.vertical()), mn.h, mx.h);
        return width_through_ratio(g, i, h, area, ContentFloor::WithinMax);
    }
    if (ja != SelfAlign::Normal) return NONE;
    // Normal stretching keeps within the minimum and maximum heights carried over.
    return clamp_opt(clamp_opt(std::max(0.0f, area.w - m.horizontal()),
                               ctx.min_with_ratio(cs, area).w, ctx.max_with_ratio(cs, area).w),
                     mn.w, mx.w);
}

// The height item `i` takes in its area, or NaN when its width (through an aspect ratio)
// or its content gives it.
float item_height(const Grid& g, size_t i, Sz area, SelfAlign aa) {
    const Ctx& ctx = g.ctx;
    const Style& cs = *g.styles[i];
    const Sz mn = ctx.min_size(cs, area), mx = ctx.max_size(cs, area);
    const float h = ctx.resolve(cs.height, area.h);
    if (def(h)) return clamp_opt(h, mn.h, mx.h);
    const bool stretches = aa == SelfAlign::Stretch || (aa == SelfAlign::Normal && !has_ratio(cs));
    if (!stretches || !def(area.h)) return NONE;
    return clamp_opt(std::max(0.0f, area.h - g.items[i].margin.vertical()), mn.h, mx.h);
}

// The size item `i` is laid out at in its area (`area.h` NaN while the rows are being
// sized), NaN where it follows its content.
Sz item_size(const Grid& g, size_t i, Sz area) {
    const SelfAlign aa = item_align(g, i);
    Sz k{item_width(g, i, area, item_justify(g, i), aa), item_height(g, i, area, aa)};
    // A ratio item of content width takes its height from that width.
    if (!def(k.w) && has_ratio(*g.styles[i])) {
        const AvailableSpace ah =
            def(area.h) ? AvailableSpace::definite(area.h) : AvailableSpace::max_content();
        k.w = compute(g.ctx, g.items[i].node, Sz{NONE, k.h}, area, AvailableSpace::definite(area.w),
                      ah, Mode::ComputeSize)
                  .w;
    }
    return k;
}

// The height a ratio container's content needs at width `w` while its rows are sized,
// within its maximum (NaN when the ratio's height cannot grow): laid out at a width, a
// container does not grow with its content as leaves do.
float ratio_container_content_height(const Grid& g, size_t i, float w, Sz area) {
    Ctx& ctx = g.ctx;
    const Style& cs = *g.styles[i];
    const uint32_t node = g.items[i].node;
    // A percentage height the rows cannot resolve yet still keeps the ratio's height.
    if (!has_ratio(cs) || ctx.tree.nodes[node].children.empty() || !cs.height.is_auto() ||
        !ratio_height_grows(ctx, cs, Sz{}, area))
        return NONE;
    const float h = compute(ctx, node, Sz{w, NONE}, area, AvailableSpace::definite(area.w),
                            AvailableSpace::max_content(), Mode::ContentHeight)
                        .h;
    return clamp_opt(h, NONE, ctx.max_with_ratio(cs, area).h);
}

bool asks_for_baseline(const Grid& g, size_t i) {
    const Style& cs = *g.styles[i];
    const AlignSelf a = cs.align_self == AlignSelf::Auto
                            ? static_cast<AlignSelf>(g.style.align_items)
                            : cs.align_self;
    return a == AlignSelf::Baseline && !cs.margin.top.is_auto() && !cs.margin.bottom.is_auto();
}

// A row's sizing function as the style gives it: a percentage stays one even where
// the grid's height is open and the row is sized as auto.
GridTrack specified_row(const Style& s, int r) {
    const std::vector<GridTrack>& tmpl = s.grid_template_rows;
    const std::vector<GridTrack>& autos = s.grid_auto_rows;
    const int n = static_cast<int>(tmpl.size());
    if (r < n) return tmpl[r];
    return autos.empty() ? GridTrack::auto_() : autos[(r - n) % autos.size()];
}

bool sized_by_content_or_flexible(GridTrack t) {
    auto intrinsic = [](TrackKind k) {
        return k == TrackKind::Auto || k == TrackKind::MinContent || k == TrackKind::MaxContent;
    };
    return intrinsic(t.min.kind) || intrinsic(t.max.kind) || t.max.kind == TrackKind::Fr;
}

// Whether an item that asks for baseline alignment takes part in it. One without a
// baseline of its own has it at its bottom: with a percentage height of rows that its
// contribution sizes (or flexible ones), that bottom depends on the rows it would move,
// so it falls back to the start.
bool joins_row_baseline(const Grid& g, const GridItem& it, const Style& cs, bool has_own_baseline) {
    if (has_own_baseline) return true;
    const bool percent_height = cs.height.kind == ValKind::Percent ||
                                cs.min_height.kind == ValKind::Percent ||
                                cs.max_height.kind == ValKind::Percent;
    if (!percent_height) return true;
    for (int r = it.row; r < it.row + it.row_span; ++r) {
        if (sized_by_content_or_flexible(specified_row(g.style, r))) return false;
    }
    return true;
}

// The baseline each row's baseline-aligned items share: the lowest of theirs, from the
// margin-box top (`baselines` holds NaN for the other items).
std::vector<float> row_baselines(const Grid& g, const std::vector<float>& baselines) {
    std::vector<float> shared(static_cast<size_t>(g.rows), NONE);
    for (size_t i = 0; i < g.items.size(); ++i) {
        if (!def(baselines[i])) continue;
        float& b = shared[g.items[i].row];
        b = def(b) ? std::max(b, baselines[i]) : baselines[i];
    }
    return shared;
}

// Whether an item's minimum row contribution is its content's height (its preferred
// height, or its automatic minimum where content gives one) rather than what its
// min-height or scrolling allows, or zero: only the content's includes the room its
// row's shared baseline adds above it.
bool minimum_is_content(const Ctx& ctx, const Style& cs, const std::vector<Track>& rows,
                        const GridItem& it) {
    if (def(ctx.resolve(cs.height, NONE))) return true;
    return cs.min_height.is_auto() && cs.overflow.y != OverflowAxis::Scroll &&
           content_gives_minimum(rows, it.row, it.row_span);
}

// Row contributions: heights at the width each item gets from its columns, those of
// baseline-aligned items with the room their row's shared baseline adds above them.
void row_contributions(Grid& g) {
    Ctx& ctx = g.ctx;
    const std::vector<Track> rows =
        make_tracks(g.style.grid_template_rows, g.style.grid_auto_rows, g.rows, g.inner.h);
    std::vector<float> baselines;
    for (size_t i = 0; i < g.items.size(); ++i) {
        GridItem& it = g.items[i];
        const Style& cs = *g.styles[i];
        const float area_w = span_size(g.col_tracks, it.col, it.col_span);
        const Sz area{area_w, NONE};
        Sz k = item_size(g, i, area);
        // An item of content width has its height at the width its content gives it, as
        // when it is laid out: its children's percentages resolve against that width. (A
        // ratio item's height follows its width through the ratio instead.)
        if (!def(k.w) && !has_ratio(cs) && !ctx.tree.nodes[it.node].children.empty()) {
            k.w = compute(ctx, it.node, k, area, AvailableSpace::definite(area_w),
                          AvailableSpace::max_content(), Mode::ComputeSize)
                      .w;
        }
        // A baseline is known from a full layout only.
        const bool baseline = asks_for_baseline(g, i);
        Out o =
            compute(ctx, it.node, k, area, AvailableSpace::definite(area_w),
                    AvailableSpace::max_content(), baseline ? Mode::Perform : Mode::ComputeSize);
        o.h = max_opt(o.h, ratio_container_content_height(g, i, o.w, area));
        it.shares_row_baseline = baseline && joins_row_baseline(g, it, cs, def(o.baseline));
        if (it.shares_row_baseline) {
            if (baselines.empty()) baselines.assign(g.items.size(), NONE);
            baselines[i] = (def(o.baseline) ? o.baseline : o.h) + it.margin.t;
        }
        it.width = o.w;
        const float mh = it.margin.vertical();
        it.min_content[1] = o.h + mh;
        it.max_content[1] = o.h + mh;
        const float h_style = ctx.resolve(cs.height, NONE);
        const float min_h = ctx.resolve(cs.min_height, NONE);
        float mc = def(h_style)                                       ? h_style
                   : !cs.min_height.is_auto()                         ? or_(min_h, 0.0f)
                   : cs.overflow.y == OverflowAxis::Scroll            ? 0.0f
                   : content_gives_minimum(rows, it.row, it.row_span) ? o.h
                                                                      : 0.0f;
        mc = std::max(clamp_opt(mc, min_h, ctx.resolve(cs.max_height, NONE)),
                      ctx.padding_border(cs, area_w).vertical());
        it.min_contrib[1] = mc + mh;
    }
    if (baselines.empty()) return;
    const std::vector<float> shared = row_baselines(g, baselines);
    for (size_t i = 0; i < g.items.size(); ++i) {
        if (!def(baselines[i])) continue;
        GridItem& it = g.items[i];
        const float shim = shared[it.row] - baselines[i];
        it.min_content[1] += shim;
        it.max_content[1] += shim;
        if (minimum_is_content(ctx, *g.styles[i], rows, it)) it.min_contrib[1] += shim;
    }
}

// A container of unknown height is as tall as its rows at their max-content sizes,
// within its minimum and maximum. Its rows are sized again in that height when it has
// flexible rows, which share it out anew, or when its minimum raised it; held to its
// maximum, other rows keep their max-content sizes and overflow it. A height the parent
// gave without making it definite (a column's flexed item) holds the rows like a
// definite one, unless it is just the one they give.
void size_rows(Grid& g) {
    const Edges& pb = g.container.pb;
    g.row_tracks = sized_rows(g, g.inner.h, AvailableSpace::Kind::MaxContent);
    g.inner_h = g.inner.h;
    if (!def(g.inner_h)) {
        const float h = tracks_total(g.row_tracks, g.row_gap);
        const float own =
            std::max(clamp_opt(h + pb.vertical(), g.container.min.h, g.container.max.h),
                     pb.vertical()) -
            pb.vertical();
        const float given = g.container.known.h - pb.vertical();
        g.inner_h = or_(given, own);
        const bool flexible = std::any_of(g.row_tracks.begin(), g.row_tracks.end(),
                                          [](const Track& t) { return t.is_flex(); });
        if (g.inner_h > h || flexible || (def(given) && std::abs(given - own) > 0.01f) ||
            has_percent_track(g.style.grid_template_rows, g.style.grid_auto_rows))
            g.row_tracks = sized_rows(g, g.inner_h, AvailableSpace::Kind::Definite);
    }
    position_tracks(g.row_tracks, g.inner_h, g.row_gap, g.style.align_content);
}

// The width an aspect-ratio item of automatic (or, its area being unknown, percentage)
// width takes from the height its row would stretch it to, within its minimum and
// maximum heights and widths (NaN for any other item).
float width_from_stretched_height(const Grid& g, size_t i) {
    const GridItem& it = g.items[i];
    const Style& cs = *g.styles[i];
    const Ctx& ctx = g.ctx;
    const SelfAlign aa = item_align(g, i);
    if (!has_ratio(cs) || def(ctx.resolve(cs.width, NONE)) ||
        (aa != SelfAlign::Stretch && aa != SelfAlign::Normal))
        return NONE;
    const float area_h = span_size(g.row_tracks, it.row, it.row_span);
    if (def(ctx.resolve(cs.height, area_h))) return NONE;
    const float h =
        clamp_opt(std::max(0.0f, area_h - it.margin.vertical()), ctx.resolve(cs.min_height, area_h),
                  ctx.resolve(cs.max_height, area_h));
    // The column's width is still open: percentages of it count as auto.
    return width_through_ratio(g, i, h, Sz{NONE, area_h}, ContentFloor::Whole);
}

// Whether the item's automatic minimum width may come from its content (percentage
// columns of a grid of unknown width counting as auto, as when the columns were sized).
bool has_content_min_width(const Grid& g, size_t i) {
    const GridItem& it = g.items[i];
    const Style& cs = *g.styles[i];
    if (!cs.min_width.is_auto() || cs.overflow.x == OverflowAxis::Scroll) return false;
    const std::vector<Track> columns =
        make_tracks(g.style.grid_template_columns, g.style.grid_auto_columns, g.cols, g.inner.w);
    return content_gives_minimum(columns, it.col, it.col_span);
}

// The width an aspect-ratio item of automatic width takes from a percentage height,
// which resolves only against its rows (NaN for any other item).
float width_from_percent_height(const Grid& g, size_t i) {
    const GridItem& it = g.items[i];
    const Style& cs = *g.styles[i];
    const Ctx& ctx = g.ctx;
    // A percentage width, its column still open, counts as auto.
    if (!has_ratio(cs) || def(ctx.resolve(cs.width, NONE)) || def(ctx.resolve(cs.height, NONE)))
        return NONE;
    const Sz area{span_size(g.col_tracks, it.col, it.col_span),
                  span_size(g.row_tracks, it.row, it.row_span)};
    const float h = clamp_opt(ctx.resolve(cs.height, area.h), ctx.resolve(cs.min_height, area.h),
                              ctx.resolve(cs.max_height, area.h));
    if (!def(h)) return NONE;
    return width_through_ratio(g, i, h, Sz{NONE, area.h}, ContentFloor::Whole);
}

// The widths that follow from the rows are known only once the rows are: raises the
// column contributions by them and says whether any changed (the tracks are then sized
// again).
bool transfer_aspect_minimums(Grid& g) {
    bool transferred = false;
    for (size_t i = 0; i < g.items.size(); ++i) {
        GridItem& it = g.items[i];
        if (const float w = width_from_percent_height(g, i); def(w)) {
            const float outer = w + it.margin.horizontal();
            const float min = has_content_min_width(g, i) ? outer : it.min_contrib[0];
            if (std::abs(outer - it.max_content[0]) > 0.01f ||
                std::abs(min - it.min_contrib[0]) > 0.01f) {
                it.min_content[0] = it.max_content[0] = outer;
                it.min_contrib[0] = min;
                transferred = true;
            }
            continue;
        }
        // The content widths follow the stretched height; the minimum only where the
        // content gives it.
        const float t = width_from_stretched_height(g, i);
        if (!def(t)) continue;
        const float outer = t + it.margin.horizontal();
        if (std::abs(outer - it.max_content[0]) > 0.01f) {
            it.min_content[0] = it.max_content[0] = outer;
            transferred = true;
        }
        if (has_content_min_width(g, i) && outer > it.min_contrib[0] + 0.01f) {
            it.min_contrib[0] = outer;
            transferred = true;
        }
    }
    return transferred;
}

// Where a laid-out item's margin box starts (before any relative offset) and its first
// baseline below that (a box without one has it at its bottom).
struct ItemBaseline {
    float top = 0;
    float baseline = 0;
};

// Lays item `i` out in its area as its self alignment and auto margins say.
ItemBaseline lay_out_item(Grid& g, size_t i) {
    Ctx& ctx = g.ctx;
    const GridItem& it = g.items[i];
    const Style& cs = *g.styles[i];
    const float ax = g.col_tracks[it.col].pos;
    const float ay = g.row_tracks[it.row].pos;
    const float area_w = span_size(g.col_tracks, it.col, it.col_span);
    const float area_h = span_size(g.row_tracks, it.row, it.row_span);
    const Sz area{area_w, area_h};
    const bool ml = cs.margin.left.is_auto(), mr = cs.margin.right.is_auto();
    const bool mt = cs.margin.top.is_auto(), mb = cs.margin.bottom.is_auto();
    const SelfAlign ja = item_justify(g, i);
    const SelfAlign aa = item_align(g, i);
    const Sz k = item_size(g, i, area);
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
    const Edges& pb = g.container.pb;
    NodeLayout& cl = ctx.tree.nodes[it.node].layout;
    // Overflowing items with auto margins start at the area's start.
    const float free_x = area_w - o.w - it.margin.horizontal();
    const float free_y = area_h - o.h - it.margin.vertical();
    cl.x = pb.l + ax + it.margin.l + ((ml || mr) && free_x < 0 ? 0.0f : offset(ja, free_x));
    cl.y = pb.t + ay + it.margin.t + ((mt || mb) && free_y < 0 ? 0.0f : offset(aa, free_y));
    const auto [dx, dy] = relative_offset(ctx, cs, area_w, area_h);
    const ItemBaseline b{cl.y - it.margin.t, (def(o.baseline) ? o.baseline : o.h) + it.margin.t};
    cl.x += dx;
    cl.y += dy;
    return b;
}

// Baseline-aligned items of one row share their first baseline: each moves down by
// what its own falls short of the row's.
void align_row_baselines(Grid& g, std::vector<ItemBaseline>& items) {
    std::vector<float> baselines(g.items.size(), NONE);
    bool any = false;
    for (size_t i = 0; i < g.items.size(); ++i) {
        if (!g.items[i].shares_row_baseline) continue;
        baselines[i] = items[i].baseline;
        any = true;
    }
    if (!any) return;
    const std::vector<float> shared = row_baselines(g, baselines);
    for (size_t i = 0; i < g.items.size(); ++i) {
        if (!def(baselines[i])) continue;
        const float shift = shared[g.items[i].row] - baselines[i];
        g.ctx.tree.nodes[g.items[i].node].layout.y += shift;
        items[i].top += shift;
    }
}

// The grid's first baseline, from its border-box top: that of the first row's
// baseline-aligned items, or else of its first item in the row (NaN without items).
float grid_baseline(const Grid& g, const std::vector<ItemBaseline>& items) {
    int first_row = g.rows;
    for (const GridItem& it : g.items) first_row = std::min(first_row, it.row);
    size_t pick = g.items.size();
    for (size_t i = 0; i < g.items.size(); ++i) {
        const GridItem& it = g.items[i];
        if (it.row != first_row) continue;
        if (it.shares_row_baseline) {
            pick = i;
            break;
        }
        if (pick == g.items.size() || it.col < g.items[pick].col) pick = i;
    }
    if (pick == g.items.size()) return NONE;
    return items[pick].top + items[pick].baseline;
}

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
    // A grid without tracks has its one line at the content edge.
    if (tracks.empty()) {
        return {a == 0 ? pad_start : content_start, b == 0 ? pad_end : content_start};
    }
    auto track_end = [&](int k) { return tracks[k].pos + tracks[k].base; };
    const float start =
        a == 0 ? pad_start
               : content_start +
                     (a <= static_cast<int>(tracks.size()) ? tracks[a - 1].pos : track_end(a - 2));
    const float end =
        b == 0 ? pad_end : content_start + (b >= 2 ? track_end(b - 2) : tracks[0].pos);
    return {start, end};
}

// Absolute children placed by grid lines have the area between them as their
// containing block, recorded for layout_absolute_children.
void grid_areas_of_absolute_children(Grid& g, Sz parent, Out out) {
    Ctx& ctx = g.ctx;
    const Style& s = g.style;
    const Edges& pb = g.container.pb;
    const Edges border = ctx.edges(s.border, parent.w);
    const float bl = std::max(border.l, 0.0f), br = std::max(border.r, 0.0f);
    const float bt = std::max(border.t, 0.0f), bb = std::max(border.b, 0.0f);
    // The one line of an axis without tracks lies where content alignment would put an
    // empty track.
    auto lone_line = [](float size, auto align) {
        return distribute_free_space(align, def(size) ? size : 0.0f, 1).start;
    };
    const float x_start =
        pb.l + (g.col_tracks.empty() ? lone_line(g.inner_w, s.justify_content) : 0.0f);
    const float y_start =
        pb.t + (g.row_tracks.empty() ? lone_line(g.inner_h, s.align_content) : 0.0f);
    for (uint32_t child : ctx.tree.nodes[g.node].children) {
        const Style& cs = ctx.tree.nodes[child].style;
        if (cs.position_type != PositionType::Absolute || cs.display == Display::None) continue;
        if (cs.grid_column == GridPlacement{} && cs.grid_row == GridPlacement{}) continue;
        const auto [x0, x1] =
            absolute_area(cs.grid_column, static_cast<int>(s.grid_template_columns.size()),
                          g.col_tracks, x_start, bl, out.w - br);
        const auto [y0, y1] =
            absolute_area(cs.grid_row, static_cast<int>(s.grid_template_rows.size()), g.row_tracks,
                          y_start, bt, out.h - bb);
        ctx.grid_areas.push_back(
            {child, Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)}});
    }
}

// Whether the height an aspect ratio gives the container is only the least it can be:
// its rows are sized in that height and may make it taller (not where a percentage
// height, unresolved, leaves the height to the ratio).
bool ratio_height_grows_with_rows(const Ctx& ctx, const Style& s, Sz known, Sz parent,
                                  const Resolved& container) {
    return def(container.known.h) && s.height.is_auto() &&
           ratio_height_grows(ctx, s, known, parent);
}

// Rows overflowing the height the ratio gave make the container as tall as they are,
// within its maximum.
void grow_to_rows(Grid& g) {
    const float rows = tracks_total(g.row_tracks, g.row_gap);
    if (rows <= g.inner_h) return;
    const Edges& pb = g.container.pb;
    g.inner_h = std::max(clamp_opt(rows + pb.vertical(), NONE, g.container.max.h),
                         g.inner_h + pb.vertical()) -
                pb.vertical();
    position_tracks(g.row_tracks, g.inner_h, g.row_gap, g.style.align_content);
}

}  // namespace

Out compute_grid(Ctx& ctx, uint32_t node, Sz known, Sz parent, AvailableSpace aw, AvailableSpace ah,
                 Mode mode, bool definite_h) {
    (void)ah;  // rows are sized from their content or the known height
    const Style& s = ctx.tree.nodes[node].style;
    const Resolved container = resolve_container(ctx, s, known, parent, mode);
    const bool grows = ratio_height_grows_with_rows(ctx, s, known, parent, container);
    if (mode != Mode::Perform && def(container.known.w) && def(container.known.h) && !grows) {
        return {container.known.w, container.known.h, NONE};
    }
    Grid g = grid_container(ctx, node, s, container, parent,
                            height_definite(known, definite_h, container));
    collect_items(g);
    place_grid_items(g);
    column_contributions(g);
    const bool provisional = size_columns(g, aw, ColumnPass::Intrinsic);
    row_contributions(g);
    size_rows(g);
    if (transfer_aspect_minimums(g) || provisional) {
        size_columns(g, aw, ColumnPass::Final);
        row_contributions(g);
        size_rows(g);
    }

    if (grows) grow_to_rows(g);

    const Edges& pb = container.pb;
    Out out{or_(container.known.w, g.inner_w + pb.horizontal()),
            grows ? g.inner_h + pb.vertical() : or_(container.known.h, g.inner_h + pb.vertical()),
            NONE};
    if (mode != Mode::Perform) return out;
    std::vector<ItemBaseline> baselines(g.items.size());
    for (size_t i = 0; i < g.items.size(); ++i) baselines[i] = lay_out_item(g, i);
    align_row_baselines(g, baselines);
    out.baseline = grid_baseline(g, baselines);
    grid_areas_of_absolute_children(g, parent, out);
    return out;
}

}  // namespace engine::ui::detail
