// Damage between two draw lists. Keys group a frame's commands by what made them; the
// groups of both frames are matched by key, and a group that changed, came, went or
// changed places in the drawing order (against the longest run that kept its order)
// damages the pixels its commands reach, before and after.
#include "engine/render/damage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/font_face.hpp"
#include "vg_base/utf8.hpp"

namespace engine::render {
namespace {

// Anti-aliased fringes reach half a pixel past a shape, and rasterisers round
// vertices to whole pixels: two pixels all round cover both.
constexpr float FRINGE_PX = 2.0f;
// Two rectangles cost one pass over the list more than one; merging them is worth it
// while it adds no more than about this many pixels.
constexpr int64_t MERGE_SLACK_PX = 2048;
// Beyond this many pieces, merging pair by pair costs more than it saves.
constexpr size_t MAX_PIECES = 64;

// The transformed box (x, y, w, h) grown by `grow` local units and the fringe.
ClipRect reach(const Affine2& t, float x, float y, float w, float h, float grow) {
    x -= grow, y -= grow, w += 2 * grow, h += 2 * grow;
    const Vec2 corners[4] = {t.apply({x, y}), t.apply({x + w, y}), t.apply({x, y + h}),
                             t.apply({x + w, y + h})};
    ClipRect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& c : corners) {
        r.x0 = std::min(r.x0, c.x), r.y0 = std::min(r.y0, c.y);
        r.x1 = std::max(r.x1, c.x), r.y1 = std::max(r.y1, c.y);
    }
    return {r.x0 - FRINGE_PX, r.y0 - FRINGE_PX, r.x1 + FRINGE_PX, r.y1 + FRINGE_PX};
}

ClipRect unite(const ClipRect& a, const ClipRect& b) {
    if (a.is_empty()) return b;
    if (b.is_empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

constexpr ClipRect NOTHING{0, 0, 0, 0};

// Where the glyph bitmaps go: each starts at the pen (or left of it, where the ink
// does), its top at the font's ascent above the baseline; it is as wide as the ink or
// the advance and as tall as the font's line box or the ink. Rounding to whole pixels
// at the drawing size moves those edges by up to a pixel.
ClipRect text_reach(const TextCmd& cmd, const Affine2& t) {
    if (!cmd.face) return NOTHING;
    const FontMetrics m = cmd.face->metrics(cmd.size);
    const float pixel = 1.0f / std::max(t.scale(), 1e-6f);
    ClipRect all = NOTHING;
    for (const TextCmd::Line& line : cmd.lines) {
        const auto cps = vg::decode_utf8(line.text);
        if (!cps || cps->empty()) continue;
        const std::vector<float> pens = cmd.face->pen_positions(line.text, cmd.size);
        if (pens.size() != cps->size() + 1) continue;
        float left = line.x, right = line.x;
        float over = m.ascent, under = m.descent;  // the bitmap's reach up and down
        for (size_t i = 0; i < cps->size(); ++i) {
            const float pen = line.x + pens[i];
            const GlyphExtent g = cmd.face->extent((*cps)[i], cmd.size);
            left = std::min(left, pen + std::min(0.0f, g.min_x));
            right = std::max(right, pen + std::max(g.max_x, g.advance));
            over = std::max(over, g.max_y);
            under = std::max(under, -g.min_y);
        }
        // Ink above the ascent makes the bitmap taller downwards: its top stays put.
        const float top = line.baseline - m.ascent;
        const float bottom = top + over + under;
        all = unite(all, reach(t, left, top, right - left, bottom - top, 2 * pixel));
    }
    return all;
}

ClipRect mesh_reach(const MeshCmd& cmd, const Affine2& t) {
    if (cmd.positions.empty() || cmd.indices.size() < 3) return NOTHING;
    ClipRect r{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (const Vec2& p : cmd.positions) {
        const Vec2 q = t.apply(p);
        r.x0 = std::min(r.x0, q.x), r.y0 = std::min(r.y0, q.y);
        r.x1 = std::max(r.x1, q.x), r.y1 = std::max(r.y1, q.y);
    }
    return {r.x0 - FRINGE_PX, r.y0 - FRINGE_PX, r.x1 + FRINGE_PX, r.y1 + FRINGE_PX};
}

ClipRect shape_reach(const DrawCommand& c) {
    const Affine2& t = c.transform;
    if (const auto* r = std::get_if<RectCmd>(&c.shape)) return reach(t, r->x, r->y, r->w, r->h, 0);
    if (const auto* o = std::get_if<OutlineCmd>(&c.shape))
        return reach(t, o->x, o->y, o->w, o->h, std::max(0.0f, o->offset + o->width));
    if (const auto* s = std::get_if<ShadowCmd>(&c.shape))
        return reach(t, s->x, s->y, s->w, s->h, std::max(0.0f, s->blur));
    if (const auto* im = std::get_if<ImageCmd>(&c.shape))
        return reach(t, im->x, im->y, im->w, im->h, 0);
    if (const auto* tx = std::get_if<TextCmd>(&c.shape)) return text_reach(*tx, t);
    if (const auto* me = std::get_if<MeshCmd>(&c.shape)) return mesh_reach(*me, t);
    return NOTHING;
}

// A run of one key's commands, [begin, end).
struct Group {
    uint64_t key;
    uint32_t begin, end;
};

std::vector<Group> groups_of(const std::vector<uint64_t>& keys) {
    std::vector<Group> out;
    for (uint32_t i = 0; i < keys.size(); ++i) {
        if (out.empty() || out.back().key != keys[i])
            out.push_back({keys[i], i, i + 1});
        else
            out.back().end = i + 1;
    }
    return out;
}

ClipRect group_bounds(const Group& g, const std::vector<ClipRect>& bounds) {
    ClipRect r = NOTHING;
    for (uint32_t i = g.begin; i < g.end; ++i) r = unite(r, bounds[i]);
    return r;
}

// Positions (into `seq`) of a longest strictly increasing subsequence.
std::vector<bool> longest_increasing(const std::vector<int32_t>& seq) {
    std::vector<int32_t> tails;  // index into seq of the smallest tail of each length
    std::vector<int32_t> before(seq.size(), -1);
    for (int32_t i = 0; i < static_cast<int32_t>(seq.size()); ++i) {
        const auto it = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                         [&](int32_t k, int32_t v) { return seq[k] < v; });
        if (it != tails.begin()) before[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(i);
        else
            *it = i;
    }
    std::vector<bool> kept(seq.size(), false);
    for (int32_t k = tails.empty() ? -1 : tails.back(); k >= 0; k = before[k]) kept[k] = true;
    return kept;
}

PixelRect pixels_of(const ClipRect& d, int width, int height) {
    if (d.is_empty()) return {};
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return {static_cast<int>(std::floor(std::clamp(d.x0, 0.0f, w))),
            static_cast<int>(std::floor(std::clamp(d.y0, 0.0f, h))),
            static_cast<int>(std::ceil(std::clamp(d.x1, 0.0f, w))),
            static_cast<int>(std::ceil(std::clamp(d.y1, 0.0f, h)))};
}

bool contains(const PixelRect& outer, const PixelRect& inner) {
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 &&
           outer.y1 >= inner.y1;
}

// A texture drawn at a size other than its own is sampled from where the clip cuts it
// (SDL's software renderer steps through the source from the clipped edge), so such
// a command is drawn again whole or not at all: images, and glyphs unless upright
// under a uniform scale (the backend then copies each bitmap at its own size, on
// whole pixels).
bool cut_changes_pixels(const DrawCommand& c) {
    if (std::holds_alternative<ImageCmd>(c.shape)) return true;
    if (!std::holds_alternative<TextCmd>(c.shape)) return false;
    const Affine2& t = c.transform;
    return !(t.b == 0 && t.c == 0 && t.a > 0 && t.a == t.d);
}

bool touch(const PixelRect& a, const PixelRect& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

PixelRect PixelRect::united(const PixelRect& o) const {
    if (is_empty()) return o;
    if (o.is_empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

ClipRect command_bounds(const DrawCommand& c) {
    if (c.clip.is_empty()) return NOTHING;
    const ClipRect r = shape_reach(c).intersect(c.clip);
    return r.is_empty() ? NOTHING : r;
}

std::vector<PixelRect> merge_rects(std::vector<PixelRect> rects, size_t max_rects) {
    std::erase_if(rects, [](const PixelRect& r) { return r.is_empty(); });
    if (rects.size() > MAX_PIECES) {
        PixelRect all;
        for (const PixelRect& r : rects) all = all.united(r);
        return {all};
    }
    max_rects = std::max<size_t>(max_rects, 1);
    auto cheap_pass = [&] {
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size() && !merged; ++i) {
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    const PixelRect u = rects[i].united(rects[j]);
                    if (touch(rects[i], rects[j]) ||
                        u.area() <= rects[i].area() + rects[j].area() + MERGE_SLACK_PX) {
                        rects[i] = u;
                        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                        break;
                    }
                }
            }
        }
    };
    cheap_pass();
    while (rects.size() > max_rects) {
        size_t bi = 0, bj = 1;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const int64_t growth =
                    rects[i].united(rects[j]).area() - rects[i].area() - rects[j].area();
                if (growth < best) best = growth, bi = i, bj = j;
            }
        }
        rects[bi] = rects[bi].united(rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        cheap_pass();
    }
    return rects;
}

Damage find_damage(const KeyedList& before, const KeyedList& now, int width, int height) {
    const auto& old_cmds = before.list->commands;
    const auto& new_cmds = now.list->commands;
    const auto& old_keys = *before.keys;
    const auto& new_keys = *now.keys;
    const auto& old_bounds = *before.bounds;
    auto& new_bounds = *now.bounds;
    new_bounds.assign(new_cmds.size(), NOTHING);
    Damage out;
    if (old_keys.size() != old_cmds.size() || old_bounds.size() != old_cmds.size() ||
        new_keys.size() != new_cmds.size()) {
        out.full = true;
    }
    const std::vector<Group> old_groups = groups_of(old_keys), new_groups = groups_of(new_keys);
    // Old groups by the low half of their keys (entity indices stay small).
    uint32_t top = 0;
    for (const Group& g : old_groups) top = std::max(top, static_cast<uint32_t>(g.key));
    for (const Group& g : new_groups) top = std::max(top, static_cast<uint32_t>(g.key));
    if (top > (1u << 24)) out.full = true;
    std::vector<int32_t> slot;
    if (!out.full) slot.assign(static_cast<size_t>(top) + 1, -1);
    for (int32_t i = 0; !out.full && i < static_cast<int32_t>(old_groups.size()); ++i) {
        int32_t& s = slot[static_cast<uint32_t>(old_groups[i].key)];
        if (s >= 0) out.full = true;  // a key in two places: the grouping does not hold
        s = i;
    }
    std::vector<ClipRect> damaged;
    std::vector<bool> matched(old_groups.size(), false);
    std::vector<int32_t> order;      // matched old groups in the new order
    std::vector<uint32_t> order_of;  // their new group
    for (uint32_t j = 0; j < new_groups.size(); ++j) {
        const Group& g = new_groups[j];
        const int32_t i = out.full ? -1 : slot[static_cast<uint32_t>(g.key)];
        const bool found = i >= 0 && old_groups[i].key == g.key && !matched[i];
        bool same = false;
        if (found) {
            const Group& o = old_groups[i];
            matched[i] = true;
            order.push_back(i);
            order_of.push_back(j);
            same = o.end - o.begin == g.end - g.begin &&
                   std::equal(new_cmds.begin() + g.begin, new_cmds.begin() + g.end,
                              old_cmds.begin() + o.begin);
            if (same) {
                std::copy(old_bounds.begin() + o.begin, old_bounds.begin() + o.end,
                          new_bounds.begin() + g.begin);
            } else {
                damaged.push_back(group_bounds(o, old_bounds));
            }
        }
        if (!same) {
            for (uint32_t k = g.begin; k < g.end; ++k) new_bounds[k] = command_bounds(new_cmds[k]);
            damaged.push_back(group_bounds(g, new_bounds));
        }
    }
    if (out.full) return out;
    for (size_t i = 0; i < old_groups.size(); ++i)
        if (!matched[i]) damaged.push_back(group_bounds(old_groups[i], old_bounds));
    // Groups that changed places with others: where they overlap, the order shows.
    const std::vector<bool> kept = longest_increasing(order);
    for (size_t k = 0; k < order.size(); ++k)
        if (!kept[k]) {
            damaged.push_back(group_bounds(old_groups[order[k]], old_bounds));
            damaged.push_back(group_bounds(new_groups[order_of[k]], new_bounds));
        }
    std::vector<PixelRect> pieces;
    for (const ClipRect& d : damaged) {
        const PixelRect p = pixels_of(d, width, height);
        if (!p.is_empty()) pieces.push_back(p);
    }
    out.rects = merge_rects(std::move(pieces), MAX_DAMAGE_RECTS);
    std::vector<PixelRect> whole;  // commands that must not be cut
    for (size_t i = 0; i < new_cmds.size(); ++i)
        if (cut_changes_pixels(new_cmds[i]))
            if (const PixelRect p = pixels_of(new_bounds[i], width, height); !p.is_empty())
                whole.push_back(p);
    // Growing may reach more such commands; a chain of them soon covers the frame.
    for (int round = 0, grown = !whole.empty(); grown; ++round) {
        if (round == 16) {
            out.full = true;
            out.rects.clear();
            return out;
        }
        grown = false;
        for (PixelRect& r : out.rects)
            for (const PixelRect& p : whole)
                if (r.x0 < p.x1 && p.x0 < r.x1 && r.y0 < p.y1 && p.y0 < r.y1 && !contains(r, p)) {
                    r = r.united(p);
                    grown = true;
                }
        if (grown) out.rects = merge_rects(std::move(out.rects), MAX_DAMAGE_RECTS);
    }
    int64_t area = 0;
    for (const PixelRect& r : out.rects) area += r.area();
    if (static_cast<double>(area) > FULL_REDRAW_SHARE * static_cast<double>(width) * height) {
        out.full = true;
        out.rects.clear();
    }
    return out;
}

}  // namespace engine::render
