// SDL's software renderer fills a coloured triangle by testing every pixel of its
// bounding box and dividing four channels at each one inside, and blends through a
// scratch surface the size of that box made for each triangle; a frame of sky and
// hills cost 25 ms that way at 1280 x 800. The same pixels come out here from spans.
#include "mesh_raster.hpp"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::render {
namespace {

// Twice the whole-pixel position, as SDL keeps vertices (pixel centres are then odd).
struct Point {
    int64_t x, y;
};

Point point_of(const Vertex& v) {
    const auto cut = [](float f) {
        // Cast toward zero as SDL does; far-off vertices only need to stay far off.
        return static_cast<int64_t>(static_cast<int>(std::clamp(f, -1e8f, 1e8f))) * 2;
    };
    return {cut(v.x), cut(v.y)};
}

int64_t cross(Point a, Point b, int64_t cx, int64_t cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Whether an edge is a top or left one, so that a pixel centre on a shared edge goes
// to exactly one of the two triangles.
bool is_top_left(Point a, Point b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// Rounding-down division by a divisor fixed for a triangle: a multiplication by its
// reciprocal, corrected to the exact quotient (a division at every row of every narrow
// triangle cost more than its pixels).
struct Divider {
    int64_t d = 1;
    double inv = 1.0;
    explicit Divider(int64_t divisor) : d(divisor), inv(1.0 / static_cast<double>(divisor)) {}
    [[nodiscard]] int64_t floor(int64_t n, int64_t& rem) const {
        // Toward zero; the steps below make it the floor.
        int64_t q = static_cast<int64_t>(static_cast<double>(n) * inv);
        rem = n - q * d;
        while (rem < 0) --q, rem += d;
        while (rem >= d) ++q, rem -= d;
        return q;
    }
    [[nodiscard]] int64_t floor(int64_t n) const {
        int64_t rem = 0;
        return floor(n, rem);
    }
};

// A channel's value along a span: (weights · vertex values) / area rounded down,
// stepped by whole quotient and remainder.
struct Channel {
    int64_t q = 0, r = 0, dq = 0, dr = 0;
    void step(int64_t area) {
        q += dq;
        r += dr;
        if (r >= area) {
            r -= area;
            ++q;
        }
    }
};

// SDL's blit of straight-alpha ARGB over ARGB: an opaque pixel replaces the colour and
// keeps the alpha below; each channel of another is (s·a >> 8) + (d·(255 − a) >> 8),
// alpha's own with 255 for a.
inline void blend(uint32_t& d, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 0) return;
    if (a == 255) {
        d = (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
        return;
    }
    const uint32_t na = 255 - a;
    const uint32_t da = d >> 24, dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    const uint32_t oa = std::min(255u, ((a * 255) >> 8) + ((da * na) >> 8));
    const uint32_t orr = std::min(255u, ((r * a) >> 8) + ((dr * na) >> 8));
    const uint32_t og = std::min(255u, ((g * a) >> 8) + ((dg * na) >> 8));
    const uint32_t ob = std::min(255u, ((b * a) >> 8) + ((db * na) >> 8));
    d = (oa << 24) | (orr << 16) | (og << 8) | ob;
}

enum class Fill { Solid, SolidBlended, Shaded, ShadedBlended };

void solid(uint32_t* row, int64_t n, uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t rgb = (r << 16) | (g << 8) | b;
    int64_t k = 0;
#if defined(__SSE2__)
    // Four pixels at a time: most of a frame of sky and hills is such runs.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colour = _mm_set1_epi32(static_cast<int>(rgb));
    for (; k + 4 <= n; k += 4) {
        auto* p = reinterpret_cast<__m128i*>(row + k);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep), colour));
    }
#endif
    for (; k < n; ++k) row[k] = (row[k] & 0xFF000000u) | rgb;
}

void solid_blended(uint32_t* row, int64_t n, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    for (int64_t k = 0; k < n; ++k) blend(row[k], r, g, b, a);
}

// `level`: the colour does not change along a row (a side of the triangle that is
// level and of one colour, as on bands of sky).
template <Fill F>
void fill_span(uint32_t* row, int64_t n, Channel* ch, int64_t area, const Vertex& v0, bool level) {
    const auto q = [&](int c) { return static_cast<uint32_t>(ch[c].q); };
    if constexpr (F == Fill::Solid) {
        solid(row, n, v0.r, v0.g, v0.b);
    } else if constexpr (F == Fill::SolidBlended) {
        solid_blended(row, n, v0.r, v0.g, v0.b, v0.a);
    } else if (level) {
        if constexpr (F == Fill::Shaded)
            solid(row, n, q(0), q(1), q(2));
        else
            solid_blended(row, n, q(0), q(1), q(2), q(3));
    } else if constexpr (F == Fill::Shaded) {
        for (int64_t k = 0; k < n; ++k) {
            row[k] = (row[k] & 0xFF000000u) | static_cast<uint32_t>(ch[0].q << 16) |
                     static_cast<uint32_t>(ch[1].q << 8) | static_cast<uint32_t>(ch[2].q);
            ch[0].step(area), ch[1].step(area), ch[2].step(area);
        }
    } else {
        for (int64_t k = 0; k < n; ++k) {
            blend(row[k], static_cast<uint32_t>(ch[0].q), static_cast<uint32_t>(ch[1].q),
                  static_cast<uint32_t>(ch[2].q), static_cast<uint32_t>(ch[3].q));
            ch[0].step(area), ch[1].step(area), ch[2].step(area), ch[3].step(area);
        }
    }
}

template <Fill F>
void fill_rows(const Point* ea, const Point* eb, const int64_t* bias, const int64_t* step,
               int64_t sign, int64_t area, const Vertex* const* v, int64_t x0, int64_t x1,
               int64_t y0, int64_t y1, PixelBlock& out) {
    constexpr bool shaded = F == Fill::Shaded || F == Fill::ShadedBlended;
    constexpr int channels = F == Fill::ShadedBlended ? 4 : 3;
    const Divider by_area(area);
    int64_t col[4][3];
    for (int i = 0; i < 3; ++i) {
        col[0][i] = v[i]->r, col[1][i] = v[i]->g, col[2][i] = v[i]->b, col[3][i] = v[i]->a;
    }
    Channel ch[4];
    bool level = true;
    if constexpr (shaded) {
        for (int c = 0; c < channels; ++c) {
            const int64_t dn = step[0] * col[c][0] + step[1] * col[c][1] + step[2] * col[c][2];
            ch[c].dq = by_area.floor(dn, ch[c].dr);
            level = level && dn == 0;
        }
    }
    // Edge values at the first pixel centre of the first row, and per row down.
    int64_t w_row[3], down[3];
    for (int i = 0; i < 3; ++i) {
        w_row[i] = sign * cross(ea[i], eb[i], 2 * x0 + 1, 2 * y0 + 1);
        down[i] = sign * (eb[i].x - ea[i].x) * 2;
    }
    // Where each sloping edge cuts the row, floor((w + bias) / |step|), stepped from
    // row to row as quotient and remainder; a level edge keeps its w + bias.
    Channel edge[3];
    int64_t level_base[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (step[i] == 0) {
            level_base[i] = w_row[i] + bias[i];
            continue;
        }
        const Divider across(std::abs(step[i]));
        edge[i].q = across.floor(w_row[i] + bias[i], edge[i].r);
        edge[i].dq = across.floor(down[i], edge[i].dr);
    }
    // The colours at the start of the row's span (column `at`), and their steps down.
    int64_t at = 0;
    Channel rows[4];
    if constexpr (shaded) {
        for (int c = 0; c < channels; ++c) {
            const int64_t n = w_row[0] * col[c][0] + w_row[1] * col[c][1] + w_row[2] * col[c][2];
            rows[c].q = by_area.floor(n, rows[c].r);
            const int64_t dn = down[0] * col[c][0] + down[1] * col[c][1] + down[2] * col[c][2];
            rows[c].dq = by_area.floor(dn, rows[c].dr);
        }
    }
    auto* line = reinterpret_cast<uint8_t*>(out.pixels) + (y0 - out.y0) * out.pitch;
    for (int64_t y = y0; y < y1; ++y, line += out.pitch) {
        // The columns k (from x0) where every w + bias + k·step >= 0.
        int64_t lo = 0, hi = x1 - x0 - 1;
        for (int i = 0; i < 3; ++i) {
            if (step[i] > 0)
                lo = std::max(lo, -edge[i].q);  // ceil(-(w + bias) / step)
            else if (step[i] < 0)
                hi = std::min(hi, edge[i].q);
            else if (level_base[i] < 0)
                hi = -1;
        }
        if (lo <= hi) {
            auto* row = reinterpret_cast<uint32_t*>(line) + (x0 - out.x0) + lo;
            if constexpr (shaded) {
                // Along the row from the last span's start to this one's.
                const int64_t by = lo - at;
                at = lo;
                for (int c = 0; c < channels; ++c) {
                    rows[c].q += by * ch[c].dq;
                    rows[c].r += by * ch[c].dr;
                    if (rows[c].r >= area && rows[c].r < 2 * area) {
                        rows[c].r -= area, ++rows[c].q;  // a sloping edge: one carry
                    } else if (rows[c].r < 0 && rows[c].r >= -area) {
                        rows[c].r += area, --rows[c].q;
                    } else if (rows[c].r < 0 || rows[c].r >= area) {
                        int64_t rem = 0;
                        rows[c].q += by_area.floor(rows[c].r, rem);
                        rows[c].r = rem;
                    }
                    ch[c].q = rows[c].q;
                    ch[c].r = rows[c].r;
                }
            }
            fill_span<F>(row, hi - lo + 1, ch, area, *v[0], level);
        }
        for (int i = 0; i < 3; ++i) {
            if (step[i] != 0)
                edge[i].step(std::abs(step[i]));
            else
                level_base[i] += down[i];
        }
        if constexpr (shaded)
            for (int c = 0; c < channels; ++c) rows[c].step(area);
    }
}

void fill_triangle(const Vertex& v0, const Vertex& v1, const Vertex& v2, PixelBlock& out) {
    const Point p[3] = {point_of(v0), point_of(v1), point_of(v2)};
    int64_t area = cross(p[0], p[1], p[2].x, p[2].y);
    if (area == 0) return;
    const bool clockwise = area > 0;
    const int64_t sign = clockwise ? 1 : -1;
    area = std::abs(area);

    // The box SDL tests: from the least vertex up to, not including, the greatest.
    const int64_t bx0 = std::min({p[0].x, p[1].x, p[2].x}) / 2;
    const int64_t by0 = std::min({p[0].y, p[1].y, p[2].y}) / 2;
    const int64_t bx1 = std::max({p[0].x, p[1].x, p[2].x}) / 2;
    const int64_t by1 = std::max({p[0].y, p[1].y, p[2].y}) / 2;
    const int64_t x0 = std::max<int64_t>(bx0, out.x0), x1 = std::min<int64_t>(bx1, out.x1);
    const int64_t y0 = std::max<int64_t>(by0, out.y0), y1 = std::min<int64_t>(by1, out.y1);
    if (x0 >= x1 || y0 >= y1) return;

    // Edge i is the one facing vertex i; its weight goes to vertex i's colour.
    const Point ea[3] = {p[1], p[2], p[0]}, eb[3] = {p[2], p[0], p[1]};
    int64_t bias[3], step[3];
    for (int i = 0; i < 3; ++i) {
        bias[i] = is_top_left(ea[i], eb[i], clockwise) ? 0 : -1;
        step[i] = -sign * (eb[i].y - ea[i].y) * 2;  // per pixel to the right
    }
    const Vertex* v[3] = {&v0, &v1, &v2};
    const bool same_colour = v0.r == v1.r && v1.r == v2.r && v0.g == v1.g && v1.g == v2.g &&
                             v0.b == v1.b && v1.b == v2.b;
    const bool same_alpha = v0.a == v1.a && v1.a == v2.a;
    if (same_alpha && v0.a == 0) return;
    const bool opaque = same_alpha && v0.a == 255;
    const auto rows = [&]<Fill F>() {
        fill_rows<F>(ea, eb, bias, step, sign, area, v, x0, x1, y0, y1, out);
    };
    if (same_colour && same_alpha)
        opaque ? rows.template operator()<Fill::Solid>()
               : rows.template operator()<Fill::SolidBlended>();
    else if (opaque)
        rows.template operator()<Fill::Shaded>();
    else
        rows.template operator()<Fill::ShadedBlended>();
}

// SDL's software renderer draws two triangles in a row that share two vertices and
// make an upright rectangle of one colour as a filled rectangle: from the top-left
// corner (cut to whole pixels), as wide and high as the corners are apart (cut, at
// least 1), each channel blended as d·(255 − a)/255 + c·a/255. True when `t` and
// the triangle before it, `before`, were such a pair, and were filled so.
bool fill_as_rectangle(const Vertex* vs, const int* before, const int* t, PixelBlock& out) {
    int shared = 0;
    for (int j = 0; j < 3; ++j)
        shared += before[j] == t[0] || before[j] == t[1] || before[j] == t[2];
    if (shared != 2) return false;
    const Vertex &p0 = vs[t[0]], &p1 = vs[t[1]], &p2 = vs[t[2]];
    // The corners are told apart from the later triangle alone.
    int a = 0, b = 0;
    if (p0.x <= p1.x && p0.y <= p1.y)
        a = p0.x <= p2.x && p0.y <= p2.y ? t[0] : t[2];
    else
        a = p1.x <= p2.x && p1.y <= p2.y ? t[1] : t[2];
    if (p0.x >= p1.x && p0.y >= p1.y)
        b = p0.x >= p2.x && p0.y >= p2.y ? t[0] : t[2];
    else
        b = p1.x >= p2.x && p1.y >= p2.y ? t[1] : t[2];
    const auto other = [&](const int* tri) {
        for (int j = 0; j < 2; ++j)
            if (tri[j] != a && tri[j] != b) return tri[j];
        return tri[2];
    };
    const int c = other(t), c2 = other(before);
    const Vertex &va = vs[a], &vb = vs[b];
    const auto square = [&](const Vertex& vc) {
        return (va.x == vc.x && vb.y == vc.y) || (va.y == vc.y && vb.x == vc.x);
    };
    if (!square(vs[c]) || !square(vs[c2])) return false;
    const auto same = [](const Vertex& u, const Vertex& w) {
        return u.r == w.r && u.g == w.g && u.b == w.b && u.a == w.a;
    };
    if (!same(va, vb) || !same(va, vs[c]) || !same(va, vs[c2])) return false;

    const auto cut = [](float f) {
        return static_cast<int64_t>(static_cast<int>(std::clamp(f, -1e8f, 1e8f)));
    };
    const int64_t rx = cut(va.x), ry = cut(va.y);
    const int64_t rw = std::max<int64_t>(1, cut(vb.x - va.x)),
                  rh = std::max<int64_t>(1, cut(vb.y - va.y));
    const int64_t x0 = std::max<int64_t>(rx, out.x0), x1 = std::min<int64_t>(rx + rw, out.x1);
    const int64_t y0 = std::max<int64_t>(ry, out.y0), y1 = std::min<int64_t>(ry + rh, out.y1);
    const Vertex& col = p0;
    if (col.a == 0) return true;
    const uint32_t ca = col.a, inv = 255 - ca;
    const uint32_t r = col.r * ca / 255, g = col.g * ca / 255, bl = col.b * ca / 255;
    for (int64_t y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out.pixels) +
                                                (y - out.y0) * out.pitch) -
                    out.x0;
        for (int64_t x = x0; x < x1; ++x) {
            const uint32_t d = row[x];
            const uint32_t oa = inv * (d >> 24) / 255 + ca;
            const uint32_t orr = inv * ((d >> 16) & 0xFF) / 255 + r;
            const uint32_t og = inv * ((d >> 8) & 0xFF) / 255 + g;
            const uint32_t ob = inv * (d & 0xFF) / 255 + bl;
            row[x] = (oa << 24) | (orr << 16) | (og << 8) | ob;
        }
    }
    return true;
}

}  // namespace

void raster_triangles(const Vertex* vertices, const int* indices, size_t index_count,
                      PixelBlock& out) {
    if (out.x0 >= out.x1 || out.y0 >= out.y1) return;
    // As SDL does, each triangle waits to see whether the next one makes a rectangle
    // of one colour with it.
    const int* waiting = nullptr;
    const auto fill = [&](const int* t) {
        fill_triangle(vertices[t[0]], vertices[t[1]], vertices[t[2]], out);
    };
    for (size_t i = 0; i + 2 < index_count; i += 3) {
        const int* t = indices + i;
        if (waiting == nullptr) {
            waiting = t;
        } else if (fill_as_rectangle(vertices, waiting, t, out)) {
            waiting = nullptr;
        } else {
            fill(waiting);
            waiting = t;
        }
    }
    if (waiting != nullptr) fill(waiting);
}

}  // namespace engine::render
