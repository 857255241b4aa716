/*
 * Checks the hills and coins that the marble game derives from a seed. new_terrain lays down two
 * fixed points and grows more until the ground reaches 3000, extend_terrain appends further points
 * in place, and the height, slope and curvature functions read the cosine curve between
 * neighbouring points. Coins are not stored but worked out per segment from the seed and the
 * points, and terrain_points_between gathers them over a range. Much of the checking uses exact
 * equality on doubles, because the same seed has to rebuild the same ground bit for bit, however
 * and in whatever steps it was extended.
 */
#include "vg_core/marbleglide/terrain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "vg_core/random.hpp"

using namespace vg_core::marbleglide;

namespace {

// Includes zero and the largest value, where a hash that merely multiplied or added the seed would
// be most likely to degenerate or wrap.
const uint64_t SEEDS[] = {0, 1, 42, 0xDEADBEEFCAFEF00Dull, std::numeric_limits<uint64_t>::max()};

// Compares with exact equality and no tolerance, since a tiny difference in one point would be
// carried into the points after it.
bool same_points(const Terrain& a, const Terrain& b) {
    if (a.points.size() != b.points.size()) return false;
    for (size_t i = 0; i < a.points.size(); ++i) {
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    }
    return true;
}

// Order matters as well as content: two lists with the same coins in a different order count as
// different.
bool same_coins(const std::vector<TerrainCoin>& a, const std::vector<TerrainCoin>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].x != b[i].x || a[i].y != b[i].y) return false;
    }
    return true;
}

}  // namespace

TEST(Terrain, new_terrain_starts_at_the_fixed_points_and_reaches_3000) {
    for (const uint64_t seed : SEEDS) {
        const Terrain t = new_terrain(seed);
        ASSERT_GE(t.points.size(), 3u);
        EXPECT_EQ(t.seed, seed);
        EXPECT_EQ(t.points[0].x, -900.0);
        EXPECT_EQ(t.points[0].y, 30.0);
        EXPECT_EQ(t.points[1].x, 0.0);
        EXPECT_EQ(t.points[1].y, 260.0);
        EXPECT_GE(t.points.back().x, 3000.0);
        // Grown no further than needed.
        EXPECT_LT(t.points[t.points.size() - 2].x, 3000.0);
    }
}

TEST(Terrain, same_seed_gives_same_hills_and_coins_whatever_the_extension_order) {
    for (const uint64_t seed : SEEDS) {
        Terrain at_once = new_terrain(seed);
        extend_terrain(at_once, 60000.0);

        Terrain piecemeal = new_terrain(seed);
        // The list goes backwards, repeats itself and asks for a place left of the start. A target
        // already covered must append nothing, so 700 after 5000 and -3000 after 23456.5 leave the
        // points alone.
        for (const double x : {10.0, 5000.0, 700.0, 5000.0, 23456.5, -3000.0, 41000.0, 60000.0}) {
            extend_terrain(piecemeal, x);
        }
        EXPECT_TRUE(same_points(at_once, piecemeal)) << seed;
        // The range covers all coins of both terrains. The last point lies below 60000 + 880, and
        // an arc reaches 380 past its top, so no coin passes 61260.
        EXPECT_TRUE(same_coins(terrain_points_between(at_once, -1000.0, 62000.0),
                               terrain_points_between(piecemeal, -1000.0, 62000.0)))
            << seed;

        // A shorter terrain is a prefix of the longer one.
        const Terrain short_one = new_terrain(seed);
        ASSERT_LT(short_one.points.size(), at_once.points.size());
        for (size_t i = 0; i < short_one.points.size(); ++i) {
            EXPECT_EQ(short_one.points[i].x, at_once.points[i].x);
            EXPECT_EQ(short_one.points[i].y, at_once.points[i].y);
        }
    }
}

TEST(Terrain, different_seeds_give_different_hills) {
    // Index 2 is the first point that depends on the seed; the two before it are fixed.
    EXPECT_NE(new_terrain(1).points[2].x, new_terrain(2).points[2].x);
}

TEST(Terrain, gaps_and_heights_stay_in_their_ranges) {
    for (uint64_t seed = 0; seed < 40; ++seed) {
        Terrain t = new_terrain(seed * 7919);
        extend_terrain(t, 80000.0);
        const auto& p = t.points;
        EXPECT_GE(p[2].x, 330.0);
        EXPECT_LT(p[2].x, 550.0);
        // Starts at 2 because the gap between the two fixed points is 900, outside the range for
        // grown points.
        for (size_t i = 2; i < p.size(); ++i) {
            const double gap = p[i].x - p[i - 1].x;
            ASSERT_GT(gap, 0.0);
            // The gap range depends on where the previous point lies. It moves from 330–550 at the
            // start to 500–880 from 40000 on, so before that the two ranges together give the
            // bounds.
            if (p[i - 1].x >= 40000.0) {
                EXPECT_GE(gap, 500.0);
                EXPECT_LT(gap, 880.0);
            } else {
                EXPECT_GE(gap, 330.0);
                EXPECT_LT(gap, 880.0);
            }
            // Odd indices are tops and even ones valleys. Their height ranges do not overlap, so
            // the ground alternates between climbing and falling on every segment.
            if (i % 2 == 1) {
                EXPECT_GE(p[i].y, 200.0) << i;
                EXPECT_LT(p[i].y, 500.0) << i;
            } else {
                EXPECT_GE(p[i].y, 0.0) << i;
                EXPECT_LT(p[i].y, 70.0) << i;
            }
        }
    }
}

TEST(Terrain, non_finite_extension_appends_nothing) {
    Terrain t = new_terrain(5);
    const size_t n = t.points.size();
    // No number of appended points could reach infinity, so growing towards it would never end.
    // NaN has no place on the ground and must be ignored in the same way.
    extend_terrain(t, std::numeric_limits<double>::infinity());
    extend_terrain(t, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(t.points.size(), n);
}

TEST(Terrain, height_slope_and_curvature_at_points_and_midpoints) {
    Terrain t = new_terrain(99);
    extend_terrain(t, 10000.0);
    const auto& p = t.points;
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        EXPECT_EQ(terrain_height_at(t, p[k].x), p[k].y) << k;
        EXPECT_EQ(terrain_slope_at(t, p[k].x), 0.0) << k;
        // At a point the cosine pieces on either side generally have different curvatures, as
        // their gaps and height changes differ. The function reports exactly 0 there instead of
        // choosing a side.
        EXPECT_EQ(terrain_curvature_at(t, p[k].x), 0.0) << k;

        const double mid = (p[k].x + p[k + 1].x) / 2;
        const double dx = p[k + 1].x - p[k].x;
        const double dy = p[k + 1].y - p[k].y;
        EXPECT_NEAR(terrain_height_at(t, mid), (p[k].y + p[k + 1].y) / 2, 1e-9) << k;
        // Halfway along, the cosine is at its steepest. On the first segment, from (-900, 30) to
        // (0, 260), dx is 900 and dy is 230, which gives 230π / 1800, about 0.401.
        EXPECT_NEAR(terrain_slope_at(t, mid), dy * std::numbers::pi / (2 * dx), 1e-12) << k;
        EXPECT_NEAR(terrain_curvature_at(t, mid), 0.0, 1e-12) << k;

        // A quarter of the way: the cosine's second derivative.
        const double q = p[k].x + dx / 4;
        // For the first segment this comes to about 0.00099. The sample is taken at a quarter
        // because the curvature is zero at the middle and reported as zero at the ends.
        const double expected = std::cos(std::numbers::pi / 4) * dy * std::numbers::pi *
                                std::numbers::pi / (2 * dx * dx);
        EXPECT_NEAR(terrain_curvature_at(t, q), expected, 1e-12) << k;
        // Valleys curve up, tops curve down.
        if (dy > 0) {
            EXPECT_GT(terrain_curvature_at(t, q), 0.0);
        } else {
            EXPECT_LT(terrain_curvature_at(t, q), 0.0);
        }
    }
}

TEST(Terrain, slope_matches_the_height_numerically) {
    Terrain t = new_terrain(3);
    // The samples stay inside the ground that new_terrain has already grown, so the flat parts
    // beyond the ends don't take part.
    for (double x = -850.0; x < 2900.0; x += 37.3) {
        const double h = 1e-4;
        const double numeric =
            (terrain_height_at(t, x + h) - terrain_height_at(t, x - h)) / (2 * h);
        EXPECT_NEAR(terrain_slope_at(t, x), numeric, 1e-5) << x;
    }
}

TEST(Terrain, beyond_the_ends_the_ground_is_flat_at_the_end_heights) {
    const Terrain t = new_terrain(8);
    // One unit before the first point the height is already that of the point itself: the curve is
    // not continued to the left.
    EXPECT_EQ(terrain_height_at(t, -901.0), 30.0);
    EXPECT_EQ(terrain_height_at(t, -1e9), 30.0);
    EXPECT_EQ(terrain_slope_at(t, -1e9), 0.0);
    const double last_x = t.points.back().x;
    EXPECT_EQ(terrain_height_at(t, last_x), t.points.back().y);
    EXPECT_EQ(terrain_height_at(t, 1e12), t.points.back().y);
    EXPECT_EQ(terrain_height_at(t, last_x + 1.0), t.points.back().y);
    EXPECT_EQ(terrain_slope_at(t, last_x + 1.0), 0.0);
    EXPECT_EQ(terrain_curvature_at(t, last_x + 1.0), 0.0);
}

TEST(Terrain, segment_of_x_takes_the_segment_that_starts_there) {
    const Terrain t = new_terrain(11);
    // Segment k runs from point k to point k + 1, so n points make n - 1 segments and the last one
    // has index n - 2.
    const size_t last = t.points.size() - 2;
    EXPECT_EQ(terrain_segment_of(t, -5000.0), 0u);
    EXPECT_EQ(terrain_segment_of(t, -900.0), 0u);
    EXPECT_EQ(terrain_segment_of(t, -0.5), 0u);
    EXPECT_EQ(terrain_segment_of(t, 0.0), 1u);
    EXPECT_EQ(terrain_segment_of(t, t.points[2].x), 2u);
    // The nearest double below a point still belongs to the segment before it, which shows that
    // the boundary is exact and has no tolerance.
    EXPECT_EQ(terrain_segment_of(t, std::nextafter(t.points[2].x, 0.0)), 1u);
    // The last point starts no segment, so it and everything to its right are assigned to the last
    // one.
    EXPECT_EQ(terrain_segment_of(t, t.points.back().x), last);
    EXPECT_EQ(terrain_segment_of(t, 1e15), last);
}

TEST(TerrainCoins, coin_factor_canary_matches_double_arithmetic) {
    // The build must not fuse or reassociate: place 4's factor is not the literal 0.68.
    volatile double base = 0.2;
    volatile double step = 0.12;
    volatile double place = 4.0;
    const double f = base + step * place;
    EXPECT_EQ(f, 0.6799999999999999);
    EXPECT_NE(f, 0.68);
}

TEST(TerrainCoins, placement_rules_hold_on_every_segment) {
    // The values are 0.2 + 0.12 × i as doubles compute them, so the fifth is spelled out and not
    // written as 0.68.
    const double factors[] = {0.2, 0.32, 0.44, 0.56, 0.6799999999999999, 0.8};
    size_t downhill_with = 0, downhill_without = 0, uphill_with = 0, uphill_without = 0;
    for (uint64_t seed = 0; seed < 30; ++seed) {
        Terrain t = new_terrain(seed);
        extend_terrain(t, 30000.0);
        const auto& p = t.points;
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            const auto coins = segment_coins(t, k);
            const double x0 = p[k].x, y0 = p[k].y, x1 = p[k + 1].x, y1 = p[k + 1].y;
            // Segments that begin before 400 stay free of coins, whatever the seed draws for them.
            if (x0 < 400.0) {
                EXPECT_TRUE(coins.empty()) << k;
                continue;
            }
            for (size_t i = 0; i < coins.size(); ++i) {
                // Ids leave room for eight coins per segment and at most six are used, so they
                // never collide. The third coin (i = 2) of segment 3 has id 3 × 8 + 2 = 26.
                EXPECT_EQ(coins[i].id, k * 8 + i);
            }
            if (y0 > y1) {
                ASSERT_TRUE(coins.empty() || coins.size() == 6) << k;
                (coins.empty() ? downhill_without : downhill_with) += 1;
                for (size_t i = 0; i < coins.size(); ++i) {
                    // The order of operations has to match the terrain code, since the next check
                    // compares without a tolerance. Coins on a downhill hang 42 above the ground.
                    const double x = factors[i] * (x1 - x0) + x0;
                    EXPECT_EQ(coins[i].x, x);
                    EXPECT_EQ(coins[i].y, terrain_height_at(t, x) + 42.0);
                }
            } else {
                ASSERT_TRUE(coins.empty() || coins.size() == 5) << k;
                (coins.empty() ? uphill_without : uphill_with) += 1;
                // Heights are measured from the top at y1 and follow 130 + 70 × sin(iπ/4): 130,
                // about 179.5, 200, and back down.
                const double above[] = {130.0, 130.0 + 70.0 * std::sqrt(0.5), 200.0,
                                        130.0 + 70.0 * std::sqrt(0.5), 130.0};
                for (size_t i = 0; i < coins.size(); ++i) {
                    // The arc begins 80 past the top and so hangs over the following ground. Its
                    // five coins lie at 80, 155, 230, 305 and 380 from the top.
                    EXPECT_EQ(coins[i].x, x1 + 80.0 + 75.0 * static_cast<double>(i));
                    EXPECT_NEAR(coins[i].y - y1, above[i], 1e-9);
                }
            }
        }
    }
    // About 60 % of downhill and 35 % of uphill segments carry coins.
    const double down = double(downhill_with) / double(downhill_with + downhill_without);
    const double up = double(uphill_with) / double(uphill_with + uphill_without);
    EXPECT_NEAR(down, 0.6, 0.1);
    EXPECT_NEAR(up, 0.35, 0.1);
}

TEST(TerrainCoins, segments_not_grown_yet_have_no_coins) {
    const Terrain t = new_terrain(4);
    // The last point has no right neighbour yet, so its index does not name a segment. Asking for
    // it, or for an index far outside, must give an empty list and not read past the points.
    EXPECT_TRUE(segment_coins(t, t.points.size() - 1).empty());
    EXPECT_TRUE(segment_coins(t, 100000).empty());
}

TEST(TerrainCoins, points_between_finds_exactly_the_coins_in_range) {
    // Seeds 3, 4 and 5 each have an arc whose last coin lies two segments past its own
    // (the gap after its top is below 380).
    for (const uint64_t seed : {2024ull, 1ull, 2ull, 3ull, 4ull, 5ull, 6ull, 7ull}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Terrain t = new_terrain(seed);
        extend_terrain(t, 20000.0);
        std::vector<TerrainCoin> all;
        for (size_t k = 0; k + 1 < t.points.size(); ++k) {
            for (const auto& c : segment_coins(t, k)) all.push_back(c);
        }
        // Guards against a hollow pass: with few or no coins the comparisons below would mostly
        // match empty lists.
        ASSERT_GT(all.size(), 20u);

        // The reference keeps segment order, which need not be order by x, because an arc can
        // overlap coins of the next downhill. The range search has to return the same order.
        const auto brute_force = [&](double x0, double x1) {
            std::vector<TerrainCoin> out;
            for (const auto& c : all) {
                if (x0 <= c.x && c.x <= x1) out.push_back(c);
            }
            return out;
        };
        for (double x = 0.0; x < 20000.0; x += 91.0) {
            for (const double width : {0.0, 66.0, 400.0, 1500.0}) {
                EXPECT_TRUE(
                    same_coins(terrain_points_between(t, x, x + width), brute_force(x, x + width)))
                    << x << " " << width;
            }
        }
        // Both ends are included: every coin is found from its own x.
        for (const TerrainCoin& c : all) {
            // A range of zero width must still find the coin. Expecting exactly one also requires
            // that no other coin shares its x.
            EXPECT_TRUE(same_coins(terrain_points_between(t, c.x, c.x), {c})) << c.id;
        }
    }
}

TEST(TerrainCoins, reversed_range_finds_nothing) {
    Terrain t = new_terrain(2024);
    extend_terrain(t, 20000.0);
    EXPECT_TRUE(terrain_points_between(t, 15000.0, 1000.0).empty());
}

// Saved runs rebuild their hills from the seed, so which hash draw feeds which choice
// must never change.
TEST(Terrain, choices_come_from_the_seeded_hash_by_point_and_segment_index) {
    // Gap, height and coin choices for one index are told apart by an offset passed to the hash,
    // so the spacing of those offsets is part of what has to stay fixed.
    EXPECT_EQ(TERRAIN_COINS_OFFSET, TERRAIN_HEIGHT_OFFSET * 2);
    for (const uint64_t seed : SEEDS) {
        Terrain t = new_terrain(seed);
        extend_terrain(t, 50000.0);
        const auto& p = t.points;
        // The first grown point: nothing is harder yet (d = 0), and it is a valley.
        EXPECT_EQ(p[2].x, 0.0 + (330.0 + 220.0 * vg_core::hash_unit(seed, 2, TERRAIN_GAP_OFFSET)));
        EXPECT_EQ(p[2].y, 70.0 * vg_core::hash_unit(seed, 2, TERRAIN_HEIGHT_OFFSET));
        for (size_t i = 3; i < p.size(); ++i) {
            // Hardness is taken from the previous point, not from the one being placed. Growing to
            // 50000 with gaps below 880 leaves more than ten points beyond 40000 to check.
            if (p[i - 1].x < 40000.0) continue;
            // Past x = 40000 the terrain is at its hardest (d = 1).
            EXPECT_EQ(p[i].x, p[i - 1].x + (500.0 + 380.0 * vg_core::hash_unit(seed, i, 0)));
            if (i % 2 == 1) {
                EXPECT_EQ(p[i].y,
                          200.0 + 300.0 * vg_core::hash_unit(seed, i, TERRAIN_HEIGHT_OFFSET));
            }
        }
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            if (p[k].x < 400.0) continue;
            // Gaps and heights are drawn by point index, but coins by segment index, which is the
            // index of the segment's left point.
            const double u = vg_core::hash_unit(seed, k, TERRAIN_COINS_OFFSET);
            const bool downhill = p[k].y > p[k + 1].y;
            // A single draw decides whether a segment has coins at all. A draw of 0.5 gives coins
            // on a downhill (below 0.6) and none on an uphill (not below 0.35).
            EXPECT_EQ(!segment_coins(t, k).empty(), downhill ? u < 0.6 : u < 0.35) << k;
        }
    }
}
