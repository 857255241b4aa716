// The endless hills of Marble Glide and the coins above them, all following from a seed
// through a stateless hash, so a saved run needs only its seed to get them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vg_core::marbleglide {

// Odd-indexed points are hill tops, even-indexed ones valleys; between neighbours the
// ground follows a half cosine wave.
struct TerrainPoint {
    double x = 0.0;
    double y = 0.0;
};

// Points are only ever appended, so a terrain is a prefix of every longer terrain of
// the same seed.
struct Terrain {
    uint64_t seed = 0;
    std::vector<TerrainPoint> points;
};

// id = segment index × 8 + place in the segment (0 to 5): the same in every rebuild.
struct TerrainCoin {
    uint64_t id = 0;
    double x = 0.0;
    double y = 0.0;
};

// Hash offsets of the three independent choices of the terrain.
inline constexpr uint64_t TERRAIN_GAP_OFFSET = 0;
inline constexpr uint64_t TERRAIN_HEIGHT_OFFSET = 0xD1B54A32D192ED03ull;
inline constexpr uint64_t TERRAIN_COINS_OFFSET = 0xA36A9465A325DA06ull;

// How far the ground is kept ahead of the x a caller extends at.
inline constexpr double TERRAIN_AHEAD = 3000.0;

// The first two points, extended at x = 0.
[[nodiscard]] Terrain new_terrain(uint64_t seed);

// Appends points until the last one lies at least 3000 past x. A non-finite x appends
// nothing: there is no end to grow towards.
void extend_terrain(Terrain& terrain, double x);

// Segment k runs from point k to point k + 1; x maps to the last point at or left of
// it, clamped to the existing segments.
[[nodiscard]] size_t terrain_segment_of(const Terrain& terrain, double x);

// Beyond either end these answer as at that end (height of the end point, flat ground).
[[nodiscard]] double terrain_height_at(const Terrain& terrain, double x);
[[nodiscard]] double terrain_slope_at(const Terrain& terrain, double x);
[[nodiscard]] double terrain_curvature_at(const Terrain& terrain, double x);

// The coins of segment k (0, 5 or 6), in order of place; none for a segment that does
// not exist yet or starts left of x = 400.
[[nodiscard]] std::vector<TerrainCoin> segment_coins(const Terrain& terrain, size_t k);

// Coins whose centre x lies in [x0, x1], in order of segment and place. The search
// starts two segments early because arcs reach into the following segments.
[[nodiscard]] std::vector<TerrainCoin> terrain_points_between(const Terrain& terrain, double x0,
                                                              double x1);

}  // namespace vg_core::marbleglide
