/*
 * Generates endless hills from a seed and answers height, slope, curvature and coin queries on
 * them. Points alternate between valley and top, and each new one depends on the seed, its index
 * and the x before it, so the ground is the same however many calls extend it. Neighbouring points
 * are joined by half a cosine wave that is level at both ends, so hills meet without a kink. Coins
 * are not stored but recomputed from the seed and segment index.
 */
#include "vg_core/marbleglide/terrain.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vg_base/panic.hpp"
#include "vg_core/random.hpp"

namespace vg_core::marbleglide {

namespace {

constexpr double PI = std::numbers::pi;
// Coins start only on segments from here on, so every run begins free of them.
constexpr double FIRST_COIN_X = 400.0;
// The terrain stops growing harder here.
constexpr double HARDEST_X = 40000.0;

double clamp_unit(double t) {
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

struct Segment {
    double x0, y0, x1, y1;
};

// k must be at most points.size() - 2, which terrain_segment_of guarantees for its results.
Segment segment_at(const Terrain& terrain, size_t k) {
    const TerrainPoint& a = terrain.points[k];
    const TerrainPoint& b = terrain.points[k + 1];
    return {a.x, a.y, b.x, b.y};
}

double segment_t(const Segment& s, double x) {
    return clamp_unit((x - s.x0) / (s.x1 - s.x0));
}

double segment_height(const Segment& s, double x) {
    const double t = segment_t(s, x);
    // Runs from y0 at t = 0 through the midpoint at t = 0.5 to y1 at t = 1. A rise from 0 to 200
    // has reached about 29.3 at t = 0.25.
    return ((1.0 - std::cos(PI * t)) * (s.y1 - s.y0)) * 0.5 + s.y0;
}

}  // namespace

Terrain new_terrain(uint64_t seed) {
    // These take indexes 0 and 1, a valley and a top, so the first generated point, index 2, is a
    // valley again.
    Terrain terrain{seed, {{-900.0, 30.0}, {0.0, 260.0}}};
    extend_terrain(terrain, 0.0);
    return terrain;
}

void extend_terrain(Terrain& terrain, double x) {
    VG_ASSERT(terrain.points.size() >= 2, "terrain has fewer than two points");
    // An infinite x would put the target out of reach and the loop would not end.
    if (!std::isfinite(x)) {
        return;
    }
    const double target = x + TERRAIN_AHEAD;
    while (terrain.points.back().x < target) {
        const uint64_t i = terrain.points.size();
        const double last = terrain.points.back().x;
        // Difficulty grows from 0 at x = 0 to 1 at HARDEST_X.
        const double d = clamp_unit(last / HARDEST_X);
        // With hash value h the gap is 330 + 220h at the start and 500 + 380h at the hardest.
        const double gap = (330.0 + 170.0 * d) +
                           (220.0 + 160.0 * d) * hash_unit(terrain.seed, i, TERRAIN_GAP_OFFSET);
        const double u = hash_unit(terrain.seed, i, TERRAIN_HEIGHT_OFFSET);
        // Odd points are tops, whose height range widens with d; even points are valleys of 70u
        // throughout.
        const double height = (i % 2 == 1) ? 200.0 + (140.0 + 160.0 * d) * u : 70.0 * u;
        terrain.points.push_back({last + gap, height});
    }
}

size_t terrain_segment_of(const Terrain& terrain, double x) {
    const auto& pts = terrain.points;
    VG_ASSERT(pts.size() >= 2, "terrain has fewer than two points");
    const auto after = std::upper_bound(pts.begin(), pts.end(), x,
                                        [](double v, const TerrainPoint& p) { return v < p.x; });
    const size_t count_at_or_left = static_cast<size_t>(after - pts.begin());
    if (count_at_or_left == 0) {
        return 0;
    }
    // With points at -900, 0 and 400, x = 0 counts two points and gives segment 1; x = 500 counts
    // three and is held to the last segment, also 1.
    return std::min(count_at_or_left - 1, pts.size() - 2);
}

double terrain_height_at(const Terrain& terrain, double x) {
    // At and past the last point the ground is that point's height exactly; the cosine
    // formula at t = 1 can miss it by a few units in the last place.
    const TerrainPoint& last = terrain.points.back();
    if (x >= last.x) {
        return last.y;
    }
    return segment_height(segment_at(terrain, terrain_segment_of(terrain, x)), x);
}

// The derivative of segment_height with respect to x.
double terrain_slope_at(const Terrain& terrain, double x) {
    const Segment s = segment_at(terrain, terrain_segment_of(terrain, x));
    const double t = segment_t(s, x);
    // Covers x outside the points and exact segment ends, where sin(PI) would leave a tiny nonzero
    // value.
    if (!(t > 0.0 && t < 1.0)) {
        return 0.0;
    }
    return std::sin(PI * t) * ((s.y1 - s.y0) * PI / ((s.x1 - s.x0) * 2.0));
}

// The second derivative of height, not the geometric curvature; step_run applies the slope factor
// itself.
double terrain_curvature_at(const Terrain& terrain, double x) {
    const Segment s = segment_at(terrain, terrain_segment_of(terrain, x));
    const double t = segment_t(s, x);
    if (!(t > 0.0 && t < 1.0)) {
        return 0.0;
    }
    return std::cos(PI * t) * ((s.y1 - s.y0) * PI * PI / ((s.x1 - s.x0) * 2.0 * (s.x1 - s.x0)));
}

namespace {

void append_segment_coins(const Terrain& terrain, size_t k, std::vector<TerrainCoin>& out) {
    if (k + 1 >= terrain.points.size()) {
        return;
    }
    const Segment s = segment_at(terrain, k);
    if (!(s.x0 >= FIRST_COIN_X)) {
        return;
    }
    const double u = hash_unit(terrain.seed, k, TERRAIN_COINS_OFFSET);
    // Eight ids are reserved per segment and at most six used, so id / 8 recovers the segment in
    // forget_coins_behind.
    const uint64_t first_id = static_cast<uint64_t>(k) * 8;
    // Downhill segments may carry six coins, from 20% to 80% of their width, 42 above the ground.
    if (s.y0 > s.y1) {
        if (u < 0.6) {
            for (uint64_t place = 0; place < 6; ++place) {
                // The factor is kept in double as written: place 4 gives 0.6799999999999999.
                const double f = 0.2 + 0.12 * static_cast<double>(place);
                const double x = f * (s.x1 - s.x0) + s.x0;
                // x lies strictly inside segment k, so its height is segment k's.
                out.push_back({first_id + place, x, segment_height(s, x) + 42.0});
            }
        }
    } else if (u < 0.35) {
        // Uphill segments may launch an arc of five coins past their top, from x1 + 80 to x1 +
        // 380, rising from 130 to 200 above the top and back.
        for (uint64_t place = 0; place < 5; ++place) {
            const double p = static_cast<double>(place);
            const double x = (s.x1 + 80.0) + 75.0 * p;
            const double y = (s.y1 + 130.0) + 70.0 * std::sin(p * PI / 4.0);
            out.push_back({first_id + place, x, y});
        }
    }
}

}  // namespace

std::vector<TerrainCoin> segment_coins(const Terrain& terrain, size_t k) {
    std::vector<TerrainCoin> coins;
    append_segment_coins(terrain, k, coins);
    return coins;
}

std::vector<TerrainCoin> terrain_points_between(const Terrain& terrain, double x0, double x1) {
    std::vector<TerrainCoin> found;
    const size_t first = terrain_segment_of(terrain, x0);
    // Arc coins lie beyond their own segment, up to 380 past its end, while generated gaps start
    // from 330, so they can hang over the second segment after it. The test keeps the unsigned
    // index from wrapping below zero.
    const size_t lo = first >= 2 ? first - 2 : 0;
    const size_t hi = terrain_segment_of(terrain, x1);
    std::vector<TerrainCoin> seg;
    for (size_t k = lo; k <= hi; ++k) {
        seg.clear();
        append_segment_coins(terrain, k, seg);
        for (const TerrainCoin& c : seg) {
            // Both ends count. Results are ordered by segment, not strictly by x, since an arc may
            // overlap the coins of a later segment.
            if (x0 <= c.x && c.x <= x1) {
                found.push_back(c);
            }
        }
    }
    return found;
}

}  // namespace vg_core::marbleglide
