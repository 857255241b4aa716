// Tessellation. A rounded rectangle is a contour of corner arcs (each arc split at its
// diagonal, so border colours change there); edges get a one-pixel feather whose outer
// vertices are transparent, which gives anti-aliasing on any rasteriser.
#include "engine/render/tessellate.hpp"

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

constexpr float PI = 3.14159265358979f;

// Positions rounded down to 1/256 px: whole pixels stay as they were, and a shape
// moved by whole pixels gets exactly the same fractions, so a rasteriser that looks
// at them draws it the same wherever it is.
float on_grid(float v) {
    return std::floor(v * 256.0f) / 256.0f;
}

uint8_t to_u8(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

struct Contour {
    std::vector<Vec2> points;
    std::vector<Vec2> offsets;  // outward, one physical pixel long across each edge
    std::vector<uint8_t> side;  // 0 left, 1 right, 2 top, 3 bottom
};

int half_segments(const CornerRadii& r, float scale) {
    const float biggest =
        std::max({r.top_left.x, r.top_left.y, r.top_right.x, r.top_right.y, r.bottom_right.x,
                  r.bottom_right.y, r.bottom_left.x, r.bottom_left.y}) *
        scale;
    if (biggest < 0.5f) return 1;
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(biggest) * 1.0f)), 2, 12);
}

// The contour of a rounded rectangle, clockwise from the left end of the top-left arc.
// `segments` per half arc; the same count for every rectangle of one shape, so an
// inner and outer contour pair up point by point.
Contour contour(float x, float y, float w, float h, const CornerRadii& r, int segments,
                float scale) {
    Contour c;
    struct Corner {
        float cx, cy, rx, ry, start;
        uint8_t first_side, second_side;
    };
    const Corner corners[4] = {
        {x + r.top_left.x, y + r.top_left.y, r.top_left.x, r.top_left.y, PI, 0, 2},
        {x + w - r.top_right.x, y + r.top_right.y, r.top_right.x, r.top_right.y, 1.5f * PI, 2, 1},
        {x + w - r.bottom_right.x, y + h - r.bottom_right.y, r.bottom_right.x, r.bottom_right.y, 0,
         1, 3},
        {x + r.bottom_left.x, y + h - r.bottom_left.y, r.bottom_left.x, r.bottom_left.y, 0.5f * PI,
         3, 0},
    };
    const size_t n = static_cast<size_t>(4 * 2 * (segments + 1));
    c.points.reserve(n);
    c.offsets.reserve(n);
    c.side.reserve(n);
    if (segments == 1) {
        // Square corners: one point per side meeting there, pushed out diagonally.
        for (const Corner& k : corners) {
            const float a = k.start + 0.25f * PI;
            const float ca = std::cos(a), sa = std::sin(a);
            const float m = std::max(std::abs(ca), std::abs(sa));
            const Vec2 p{k.cx + k.rx * ca, k.cy + k.ry * sa};
            for (int half = 0; half < 2; ++half) {
                c.points.push_back(p);
                c.offsets.push_back({ca / m / scale, sa / m / scale});
                c.side.push_back(half == 0 ? k.first_side : k.second_side);
            }
        }
        return c;
    }
    for (const Corner& k : corners) {
        const bool sharp = std::max(k.rx, k.ry) * scale < 0.5f;
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i <= segments; ++i) {
                const float f =
                    (static_cast<float>(half * segments + i)) / static_cast<float>(2 * segments);
                const float a = k.start + f * 0.5f * PI;
                float ca = std::cos(a), sa = std::sin(a);
                if (f == 0.0f || f == 1.0f) {
                    // The arc's ends exactly (sin(pi) is not 0): a rasteriser that
                    // truncates coordinates would move an end just short of a whole
                    // pixel a pixel off the straight side it meets.
                    ca = std::round(ca);
                    sa = std::round(sa);
                }
                c.points.push_back({k.cx + k.rx * ca, k.cy + k.ry * sa});
                Vec2 o{ca, sa};
                if (sharp) {
                    // A square corner: push out along both edges, not just the diagonal.
                    const float m = std::max(std::abs(ca), std::abs(sa));
                    o = {ca / m, sa / m};
                }
                c.offsets.push_back({o.x / scale, o.y / scale});
                c.side.push_back(half == 0 ? k.first_side : k.second_side);
            }
        }
    }
    return c;
}

struct Builder {
    Triangles& out;
    const Affine2& t;

    int vertex(Vec2 p, Color c) {
        const Vec2 q = t.apply(p);
        out.vertices.push_back(
            {on_grid(q.x), on_grid(q.y), to_u8(c.r), to_u8(c.g), to_u8(c.b), to_u8(c.a), 0, 0});
        return static_cast<int>(out.vertices.size() - 1);
    }
    void tri(int a, int b, int c) {
        out.indices.push_back(a);
        out.indices.push_back(b);
        out.indices.push_back(c);
    }
    void quad(int a, int b, int c, int d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // A filled contour moved by `inset` pixels inwards, as a fan.
    std::vector<int> fan(const Contour& c, float inset, Color color) {
        Vec2 centre{0, 0};
        for (Vec2 p : c.points) centre = {centre.x + p.x, centre.y + p.y};
        const float n = static_cast<float>(c.points.size());
        centre = {centre.x / n, centre.y / n};
        const int mid = vertex(centre, color);
        std::vector<int> ring;
        ring.reserve(c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            ring.push_back(vertex(moved(c, i, -inset, centre), color));
        }
        for (size_t i = 0; i < ring.size(); ++i) tri(mid, ring[i], ring[(i + 1) % ring.size()]);
        return ring;
    }
    // Points of a contour moved by `by` pixels along the outward offsets; moving
    // inwards stops at the centre so a deep inset cannot turn the shape inside out.
    static Vec2 moved(const Contour& c, size_t i, float by, Vec2 centre) {
        Vec2 p{c.points[i].x + c.offsets[i].x * by, c.points[i].y + c.offsets[i].y * by};
        if (by < 0) {
            const Vec2 to_c{centre.x - c.points[i].x, centre.y - c.points[i].y};
            const Vec2 step{p.x - c.points[i].x, p.y - c.points[i].y};
            const float along = step.x * to_c.x + step.y * to_c.y;
            const float len2 = to_c.x * to_c.x + to_c.y * to_c.y;
            if (along > len2) p = centre;
        }
        return p;
    }
    std::vector<int> ring_at(const Contour& c, float by, Color color, Vec2 centre) {
        std::vector<int> ring;
        ring.reserve(c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i)
            ring.push_back(vertex(moved(c, i, by, centre), color));
        return ring;
    }
    // Quads between two rings; zero-length edges (where a corner's halves meet) are
    // skipped, since every triangle costs a software rasteriser its setup.
    void strip(const std::vector<int>& a, const std::vector<int>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            const size_t j = (i + 1) % a.size();
            if (same_place(a[i], a[j]) && same_place(b[i], b[j])) continue;
            quad(a[i], a[j], b[j], b[i]);
        }
    }
    [[nodiscard]] bool same_place(int i, int j) const {
        const Vertex& p = out.vertices[i];
        const Vertex& q = out.vertices[j];
        return std::abs(p.x - q.x) < 1e-3f && std::abs(p.y - q.y) < 1e-3f;
    }
};

Vec2 centre_of(const Contour& c) {
    Vec2 centre{0, 0};
    for (Vec2 p : c.points) centre = {centre.x + p.x, centre.y + p.y};
    const float n = static_cast<float>(c.points.size());
    return {centre.x / n, centre.y / n};
}

CornerRadii grow(const CornerRadii& r, float by) {
    auto g = [&](Vec2 v) {
        return Vec2{v.x > 0 ? std::max(0.0f, v.x + by) : 0.0f,
                    v.y > 0 ? std::max(0.0f, v.y + by) : 0.0f};
    };
    return {g(r.top_left), g(r.top_right), g(r.bottom_right), g(r.bottom_left)};
}

// A ring between two contours of the same shape, feathered on both edges.
void ring(Builder& b, const Contour& outer, const Contour& inner, Color color) {
    const Color clear = color.with_alpha(0);
    const Vec2 co = centre_of(outer), ci = centre_of(inner);
    const auto o_out = b.ring_at(outer, 0.5f, clear, co);
    const auto o_in = b.ring_at(outer, -0.5f, color, co);
    const auto i_out = b.ring_at(inner, 0.5f, color, ci);
    const auto i_in = b.ring_at(inner, -0.5f, clear, ci);
    b.strip(o_out, o_in);
    b.strip(o_in, i_out);
    b.strip(i_out, i_in);
}

}  // namespace

CornerRadii clamp_radii(CornerRadii r, float w, float h) {
    auto pos = [](Vec2& v) { v = {std::max(0.0f, v.x), std::max(0.0f, v.y)}; };
    pos(r.top_left), pos(r.top_right), pos(r.bottom_right), pos(r.bottom_left);
    float f = 1.0f;
    auto limit = [&](float sum, float side) {
        if (sum > side && sum > 0) f = std::min(f, side / sum);
    };
    limit(r.top_left.x + r.top_right.x, w);
    limit(r.bottom_left.x + r.bottom_right.x, w);
    limit(r.top_left.y + r.bottom_left.y, h);
    limit(r.top_right.y + r.bottom_right.y, h);
    if (f < 1.0f) {
        for (Vec2* v : {&r.top_left, &r.top_right, &r.bottom_right, &r.bottom_left})
            *v = {v->x * f, v->y * f};
    }
    return r;
}

void tessellate_rect(const RectCmd& cmd, const Affine2& t, Triangles& out,
                     std::vector<FillRect>* interior) {
    if (cmd.w <= 0 || cmd.h <= 0) return;
    const float s = std::max(t.scale(), 1e-6f);
    const CornerRadii radii = clamp_radii(cmd.radii, cmd.w, cmd.h);
    const int seg = half_segments(radii, s);
    Builder b{out, t};
    const Contour outer = contour(cmd.x, cmd.y, cmd.w, cmd.h, radii, seg, s);
    const float r = radii.top_left.x;
    const bool uniform = radii.top_left.y == r && radii.top_right.x == r &&
                         radii.top_right.y == r && radii.bottom_right.x == r &&
                         radii.bottom_right.y == r && radii.bottom_left.x == r &&
                         radii.bottom_left.y == r;
    if (interior != nullptr && cmd.fill.a >= 1.0f && uniform && t.b == 0 && t.c == 0 && t.a > 0 &&
        t.d > 0) {
        // The rectangles stop a pixel inside the edge and a solid band of triangles runs
        // from 1.5 px inside to the feather, so opaque pieces overlap only each other.
        const float ix = 1.0f / t.a, iy = 1.0f / t.d;
        const float ox = 1.0f / t.a, oy = 1.0f / t.d;  // overlap between the pieces
        const float x0 = cmd.x, y0 = cmd.y, x1 = cmd.x + cmd.w, y1 = cmd.y + cmd.h;
        auto add = [&](float a0, float b0, float a1, float b1) {
            if (a1 > a0 && b1 > b0) {
                interior->push_back({on_grid(t.a * a0 + t.tx), on_grid(t.d * b0 + t.ty),
                                     on_grid(t.a * a1 + t.tx), on_grid(t.d * b1 + t.ty)});
            }
        };
        add(x0 + ix, y0 + r, x1 - ix, y1 - r);
        if (r > 0) {
            add(x0 + r, y0 + iy, x1 - r, std::min(y0 + r + oy, y1 - r));
            add(x0 + r, std::max(y1 - r - oy, y0 + r), x1 - r, y1 - iy);
        }
        const Vec2 centre = centre_of(outer);
        const auto solid = b.ring_at(outer, -0.5f, cmd.fill, centre);
        b.strip(b.ring_at(outer, -1.5f, cmd.fill, centre), solid);
        b.strip(solid, b.ring_at(outer, 0.5f, cmd.fill.with_alpha(0), centre));
        if (r > 0 && seg > 1) {
            const size_t per = static_cast<size_t>(2 * (seg + 1));
            const Vec2 centres[4] = {
                {x0 + r, y0 + r}, {x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}};
            for (size_t k = 0; k < 4; ++k) {
                // The fan's hub sits a pixel inside, so it overlaps the rectangles.
                const float dx = centre.x > centres[k].x ? ox : (centre.x < centres[k].x ? -ox : 0);
                const float dy = centre.y > centres[k].y ? oy : (centre.y < centres[k].y ? -oy : 0);
                const int hub = b.vertex({centres[k].x + dx, centres[k].y + dy}, cmd.fill);
                for (size_t j = k * per; j + 1 < (k + 1) * per; ++j) {
                    if (!b.same_place(solid[j], solid[j + 1])) b.tri(hub, solid[j], solid[j + 1]);
                }
                // Close the gap to the next corner's first point along the straight side.
                b.tri(hub, solid[(k + 1) * per - 1], solid[((k + 1) * per) % solid.size()]);
            }
        }
    } else if (cmd.fill.is_visible()) {
        const auto solid = b.fan(outer, 0.5f, cmd.fill);
        const auto fringe = b.ring_at(outer, 0.5f, cmd.fill.with_alpha(0), centre_of(outer));
        b.strip(solid, fringe);
    }
    const float bl = cmd.border[0], br = cmd.border[1], bt = cmd.border[2], bb = cmd.border[3];
    const bool any_border = (bl > 0 && cmd.border_color[0].is_visible()) ||
                            (br > 0 && cmd.border_color[1].is_visible()) ||
                            (bt > 0 && cmd.border_color[2].is_visible()) ||
                            (bb > 0 && cmd.border_color[3].is_visible());
    if (!any_border) return;
    const float iw = std::max(0.0f, cmd.w - bl - br), ih = std::max(0.0f, cmd.h - bt - bb);
    const CornerRadii inner_r{
        {std::max(0.0f, radii.top_left.x - bl), std::max(0.0f, radii.top_left.y - bt)},
        {std::max(0.0f, radii.top_right.x - br), std::max(0.0f, radii.top_right.y - bt)},
        {std::max(0.0f, radii.bottom_right.x - br), std::max(0.0f, radii.bottom_right.y - bb)},
        {std::max(0.0f, radii.bottom_left.x - bl), std::max(0.0f, radii.bottom_left.y - bb)}};
    const Contour inner = contour(cmd.x + bl, cmd.y + bt, iw, ih, inner_r, seg, s);
    const Vec2 co = centre_of(outer);
    // Each segment takes its side's colour; the outer edge is feathered, the inner edge
    // is exact so it meets the fill without a seam.
    const size_t n = outer.points.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const Color c = cmd.border_color[outer.side[i]];
        const float width = cmd.border[outer.side[i]];
        if (!c.is_visible() || width <= 0) continue;
        if (std::abs(outer.points[i].x - outer.points[j].x) < 1e-4f &&
            std::abs(outer.points[i].y - outer.points[j].y) < 1e-4f &&
            std::abs(inner.points[i].x - inner.points[j].x) < 1e-4f &&
            std::abs(inner.points[i].y - inner.points[j].y) < 1e-4f) {
            continue;
        }
        const Color clear = c.with_alpha(0);
        const int a_out = b.vertex(Builder::moved(outer, i, 0.5f, co), clear);
        const int b_out = b.vertex(Builder::moved(outer, j, 0.5f, co), clear);
        const int a_mid = b.vertex(Builder::moved(outer, i, -0.5f, co), c);
        const int b_mid = b.vertex(Builder::moved(outer, j, -0.5f, co), c);
        const int a_in = b.vertex(inner.points[i], c);
        const int b_in = b.vertex(inner.points[j], c);
        b.quad(a_out, b_out, b_mid, a_mid);
        b.quad(a_mid, b_mid, b_in, a_in);
    }
}

void tessellate_outline(const OutlineCmd& cmd, const Affine2& t, Triangles& out) {
    if (cmd.width <= 0 || !cmd.color.is_visible()) return;
    const float s = std::max(t.scale(), 1e-6f);
    const CornerRadii radii = clamp_radii(cmd.radii, cmd.w, cmd.h);
    const float in = cmd.offset, outd = cmd.offset + cmd.width;
    const float ow = cmd.w + 2 * outd, oh = cmd.h + 2 * outd;
    const float iw = cmd.w + 2 * in, ih = cmd.h + 2 * in;
    if (ow <= 0 || oh <= 0) return;
    const CornerRadii ro = grow(radii, outd), ri = grow(radii, in);
    const int seg = half_segments(ro, s);
    Builder b{out, t};
    const Contour outer = contour(cmd.x - outd, cmd.y - outd, ow, oh, ro, seg, s);
    const Contour inner =
        contour(cmd.x - in, cmd.y - in, std::max(0.0f, iw), std::max(0.0f, ih), ri, seg, s);
    ring(b, outer, inner, cmd.color);
}

void tessellate_shadow(const ShadowCmd& cmd, const Affine2& t, Triangles& out) {
    if (cmd.w <= 0 || cmd.h <= 0 || !cmd.color.is_visible()) return;
    const float s = std::max(t.scale(), 1e-6f);
    const CornerRadii radii = clamp_radii(cmd.radii, cmd.w, cmd.h);
    const int seg = half_segments(radii, s);
    Builder b{out, t};
    const Contour c = contour(cmd.x, cmd.y, cmd.w, cmd.h, radii, seg, s);
    const Vec2 centre = centre_of(c);
    const float blur = cmd.blur * s;  // in physical pixels, as the offsets are
    if (blur < 1.0f) {
        const auto solid = b.fan(c, 0.5f, cmd.color);
        b.strip(solid, b.ring_at(c, 0.5f, cmd.color.with_alpha(0), centre));
        return;
    }
    // A Gaussian edge (sigma = blur / 2) as piecewise-linear rings.
    constexpr float STEPS[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    constexpr float COVER[] = {0.977f, 0.841f, 0.5f, 0.159f, 0.0f};
    const auto core = b.fan(c, blur, cmd.color.with_alpha(cmd.color.a * COVER[0]));
    std::vector<int> prev = core;
    for (int k = 1; k < 5; ++k) {
        auto next =
            b.ring_at(c, STEPS[k] * blur, cmd.color.with_alpha(cmd.color.a * COVER[k]), centre);
        b.strip(prev, next);
        prev = std::move(next);
    }
}

void tessellate_mesh(const MeshCmd& cmd, const Affine2& t, Triangles& out) {
    const int base = static_cast<int>(out.vertices.size());
    for (size_t i = 0; i < cmd.positions.size(); ++i) {
        const Vec2 q = t.apply(cmd.positions[i]);
        const Color c = i < cmd.colors.size() ? cmd.colors[i] : WHITE;
        out.vertices.push_back({q.x, q.y, to_u8(c.r), to_u8(c.g), to_u8(c.b), to_u8(c.a), 0, 0});
    }
    for (uint32_t idx : cmd.indices) {
        if (idx < cmd.positions.size()) out.indices.push_back(base + static_cast<int>(idx));
    }
    out.indices.resize(out.indices.size() - (out.indices.size() % 3));
}

void tessellate_quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1,
                     Color color, const Affine2& t, Triangles& out) {
    const int base = static_cast<int>(out.vertices.size());
    const Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        const Vec2 q = t.apply(corners[i]);
        out.vertices.push_back({q.x, q.y, to_u8(color.r), to_u8(color.g), to_u8(color.b),
                                to_u8(color.a), us[i], vs[i]});
    }
    for (int i : {0, 1, 2, 0, 2, 3}) out.indices.push_back(base + i);
}

Affine2 Affine2::then(const Affine2& o) const {
    // (this ∘ o)(p) = this(o(p))
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::inverse() const {
    const float det = a * d - b * c;
    if (std::abs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

float Affine2::scale() const {
    return std::sqrt(std::abs(a * d - b * c));
}

ClipRect ClipRect::intersect(const ClipRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

}  // namespace engine::render
