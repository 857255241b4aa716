/*
 * Steers the marble's view by finding the lowest ground in sight, deriving a zoom and height that
 * fit it, and easing towards them. The first call jumps straight there and sets camera_placed;
 * later calls start from the stored zoom.
 */
#include "games/marbleglide/camera.hpp"

#include <algorithm>

namespace vorrel_games::games::marbleglide {

namespace mgr = vg_core::marbleglide;

double lowest_ground(const mgr::Terrain& terrain, double x0, double x1) {
    double lowest = std::min(mgr::terrain_height_at(terrain, x0), mgr::terrain_height_at(terrain, x1));
    const auto& points = terrain.points;
    // Relies on the points being sorted by x; a point exactly at x0 is skipped, as the end height
    // covers it.
    auto it = std::upper_bound(points.begin(), points.end(), x0,
                               [](double x, const mgr::TerrainPoint& p) { return x < p.x; });
    for (; it != points.end() && it->x < x1; ++it) {
        lowest = std::min(lowest, it->y);
    }
    return lowest;
}

double base_scale(double width, double height) {
    return std::min(width / 600.0, height / 950.0);
}

void follow_camera(Mg& mg, double width, double height, double dt) {
    const double base = base_scale(width, height);
    const double scale = mg.camera_placed ? mg.zoom : base;
    const mgr::Vec2 pos = mg.run.run.pos;
    mg.camera_x = pos.x + 0.18 * width / scale;
    const double half = 0.5 * width / scale;
    mgr::extend_terrain(mg.run.terrain, mg.camera_x + half);
    const double lowest = lowest_ground(mg.run.terrain, mg.camera_x - half, mg.camera_x + half);
    // The floor of 1 keeps the division below from meeting a zero or negative span.
    const double span = std::max(pos.y + mgr::MARBLE_RADIUS + 120.0 - (lowest - 40.0), 1.0);
    const double fit = 0.78 * height / span;
    // Never closer than base nor wider than 0.35 of it: with base 1 and height 950, a span of 3800
    // fits at 0.195 but is held at 0.35.
    const double target_scale = std::max(std::min(base, fit), 0.35 * base);
    const double target_y = 0.5 * height / target_scale + (lowest - 40.0);
    if (mg.camera_placed) {
        // Capping the factor at 1 stops a long frame from overshooting the target.
        mg.camera_y += std::min(4.0 * dt, 1.0) * (target_y - mg.camera_y);
        mg.zoom += std::min(2.5 * dt, 1.0) * (target_scale - mg.zoom);
    } else {
        mg.camera_y = target_y;
        mg.zoom = target_scale;
    }
    mg.camera_placed = true;
}

}  // namespace vorrel_games::games::marbleglide
