// The camera: its base scale, the zoom floor, the ground at the edges and easing.
#include "games/marbleglide/camera.hpp"

#include <gtest/gtest.h>

namespace mgr = vg_core::marbleglide;
using namespace vorrel_games::games::marbleglide;

namespace {

mgr::Terrain flat_with(std::vector<mgr::TerrainPoint> points) {
    mgr::Terrain t;
    t.points = std::move(points);
    return t;
}

}  // namespace

TEST(MarbleCamera, base_scale_fits_600_by_950) {
    EXPECT_DOUBLE_EQ(base_scale(600, 950), 1.0);
    EXPECT_DOUBLE_EQ(base_scale(300, 950), 0.5);
    EXPECT_DOUBLE_EQ(base_scale(600, 475), 0.5);
}

TEST(MarbleCamera, zoom_stays_between_a_third_of_base_and_base) {
    struct Case {
        double marble_y;
        double want_scale;
    };
    // 600 × 950: base 1. Ground at 0 (span = y + 18 + 120 + 40).
    const Case cases[] = {
        {0.0, 1.0},          // a short span never zooms in beyond base
        {20000.0, 0.35},     // however high the marble flies
        {1900.0 - 178.0, 0.39},  // span 1900: 0.78 × 950 / 1900
    };
    for (const Case& c : cases) {
        Mg mg;
        mg.run = mgr::new_run_state(3, 0);
        mg.run.terrain = flat_with({{-1e6, 0.0}, {1e6, 0.0}});
        mg.run.run.pos = {0.0, c.marble_y};
        follow_camera(mg, 600, 950, 1.0 / 60.0);
        follow_camera(mg, 600, 950, 1.0 / 60.0);  // the look-ahead now uses the steady scale
        EXPECT_NEAR(mg.zoom, c.want_scale, 1e-9) << c.marble_y;
        EXPECT_TRUE(mg.camera_placed);
        // The marble sits 18 % of the width left of the centre; the view's bottom 40
        // under the lowest ground.
        EXPECT_NEAR((0.0 - mg.camera_x) * mg.zoom, -0.18 * 600, 1e-6);
        EXPECT_NEAR((-40.0 - mg.camera_y) * mg.zoom, -475.0, 1e-6);
    }
}

TEST(MarbleCamera, a_point_exactly_at_an_edge_counts_only_through_the_height_there) {
    // View edges at 108 ∓ 300 for a marble at x 0 (w 600, base 1).
    const mgr::Terrain t = flat_with({{-1000, 0}, {-192, -500}, {0, 0}, {408, 0}, {1000, 0}});
    EXPECT_DOUBLE_EQ(lowest_ground(t, -192, 408), -500.0);  // the height at the edge
    const mgr::Terrain inside = flat_with({{-1000, 0}, {-100, -300}, {1000, 0}});
    EXPECT_DOUBLE_EQ(lowest_ground(inside, -192, 408), -300.0);
    const mgr::Terrain beyond = flat_with({{-1000, 0}, {408.5, -700}, {1000, 0}});
    EXPECT_GT(lowest_ground(beyond, -192, 408), -700.0);
}

TEST(MarbleCamera, eases_after_the_first_placement_and_grows_the_terrain_to_the_edge) {
    Mg mg;
    mg.run = mgr::new_run_state(11, 0);
    follow_camera(mg, 2560, 600, 0.0);
    const double placed_y = mg.camera_y;
    const double right_edge = mg.camera_x + 0.5 * 2560 / mg.zoom;
    EXPECT_GE(mg.run.terrain.points.back().x, right_edge);
    mg.run.run.pos.y += 500.0;
    follow_camera(mg, 2560, 600, 0.1);
    const double moved = mg.camera_y - placed_y;
    EXPECT_GT(moved, 0.0);
    Mg jump = mg;
    jump.camera_placed = false;
    follow_camera(jump, 2560, 600, 0.1);
    // An unplaced camera jumps to the target; a placed one closes part of the gap.
    EXPECT_LT(moved, jump.camera_y - placed_y);
}
