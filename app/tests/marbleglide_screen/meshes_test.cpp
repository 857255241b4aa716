// The scene's mesh builders.
#include "games/marbleglide/meshes.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "vg_core/marbleglide/terrain.hpp"

namespace mgr = vg_core::marbleglide;
using namespace vorrel_games::games::marbleglide;
using namespace vorrel_games::games::marbleglide::draw;

namespace {

// Checks the scene's mesh builders by counting and measuring the vertices they emit, with no
// window. The layer tests start from one fixed run whose terrain is already extended and whose
// camera sits at a known offset from the marble, then change a field or two, such as the night
// edge, the zoom or the trail. The layer is built into a fresh mesh through a view derived from
// that same state, so the meshes of two states can be compared. Mesh coordinates are pixels from
// the view's centre, with y growing upwards.
Mg placed(double zoom = 1.0) {
    Mg mg;
    mg.run = mgr::new_run_state(5, 0);
    mgr::extend_terrain(mg.run.terrain, 20000);
    mg.camera_x = mg.run.run.pos.x + 100;
    mg.camera_y = mg.run.run.pos.y + 200;
    mg.zoom = zoom;
    mg.camera_placed = true;
    return mg;
}

// The view is derived from the state on each call, so after moving the camera a test has to build
// again to see the effect.
MeshBuilder built(Layer layer, const Mg& mg, float w = 430, float h = 880) {
    MeshBuilder m;
    build_layer(m, layer, mg, view_of(mg, w, h));
    return m;
}

// Needs at least one vertex: on an empty mesh both iterators equal end() and must not be read.
std::pair<float, float> x_range(const MeshBuilder& m) {
    auto [lo, hi] = std::minmax_element(m.positions.begin(), m.positions.end(),
                                        [](auto& a, auto& b) { return a[0] < b[0]; });
    return {(*lo)[0], (*hi)[0]};
}

// With y upwards this is the lowest vertex. An empty mesh gives 1e9, which no view edge equals, so
// such a check fails.
float min_y(const MeshBuilder& m) {
    float y = 1e9f;
    for (auto& p : m.positions) y = std::min(y, p[1]);
    return y;
}

}  // namespace

TEST(MarbleMeshes, discs_and_bands_have_fixed_counts) {
    MeshBuilder m;
    push_disc(m, 1, 2, 0.0f, {1, 1, 1, 1}, {1, 1, 1, 0});
    // One centre and 40 rim vertices make 41; 40 triangles of three indices make 120.
    EXPECT_EQ(m.positions.size(), 41u);
    EXPECT_EQ(m.indices.size(), 120u);
    EXPECT_EQ(m.indices.back(), 1u);  // the last triangle closes on the first rim vertex
    push_arc_band(m, 5, 10, 0.0f, 2.0f, {1, 1, 1, 1});
    // Builders append: the band adds 30 vertices, 15 pairs across its width, to the disc's 41. The
    // 14 quads between the pairs take six indices each, which gives the 84.
    EXPECT_EQ(m.positions.size(), 71u);
    EXPECT_EQ(m.indices.size(), 120u + 84u);
    EXPECT_EQ(m.colors.size(), m.positions.size());
    for (uint32_t i : m.indices) EXPECT_LT(i, m.positions.size());
}

TEST(MarbleMeshes, layers_cover_the_view_with_bounded_vertices) {
    const Mg mg = placed(0.7);
    for (auto [w, h] : {std::pair{360.0f, 640.0f}, {430.0f, 880.0f}, {2560.0f, 1440.0f}}) {
        const MeshBuilder sky = built(Layer::Sky, mg, w, h);
        EXPECT_EQ(sky.positions.size(), 10u);
        EXPECT_EQ(min_y(sky), -h / 2);
        for (Layer l : {Layer::FarHills, Layer::NearHills, Layer::Ground}) {
            const MeshBuilder m = built(l, mg, w, h);
            // The ground has exactly twice the vertices of a hill layer, and neither count depends
            // on the window's size.
            EXPECT_EQ(m.positions.size(), l == Layer::Ground ? 388u : 194u);
            // The layers reach 8 px past both sides and 4 px below the bottom, so no edge of the
            // fill shows inside the view.
            EXPECT_FLOAT_EQ(x_range(m).first, -w / 2 - 8);
            EXPECT_FLOAT_EQ(x_range(m).second, w / 2 + 8);
            EXPECT_FLOAT_EQ(min_y(m), -h / 2 - 4);
        }
        size_t total = 0;
        for (size_t i = 0; i < LAYER_COUNT; ++i) {
            total += built(static_cast<Layer>(i), mg, w, h).positions.size();
        }
        // The part that grows with the width is w / 6: a dash has four vertices and repeats every
        // 24 px. At 430 px the bound is 1300 + 71.
        EXPECT_LT(total, 1300u + static_cast<size_t>(w / 6)) << w;
    }
}

TEST(MarbleMeshes, the_night_edge_and_its_stars) {
    Mg mg = placed();
    const float w = 430;
    // At zoom 1 world units are pixels, so the edge lies exactly 200 px left of the view's left
    // side, the last place where nothing is drawn.
    mg.run.run.night_x = mg.camera_x - (w / 2 + 200);
    EXPECT_TRUE(built(Layer::Night, mg).positions.empty());
    mg.run.run.night_x += 1;
    EXPECT_EQ(built(Layer::Night, mg).indices.size(), 12u);  // no star left of the edge yet
    mg.run.run.night_x = mg.camera_x + 5000;  // right of the view: all dark
    const MeshBuilder all = built(Layer::Night, mg);
    EXPECT_FLOAT_EQ(all.positions[2][0], w / 2);
    // Every star but the one within 6 px of the right edge.
    EXPECT_EQ(all.positions.size(), 6u + 13u * 41u);
    mg.run.run.night_x = mg.camera_x;  // e = 0: the stars left of −6 only
    const MeshBuilder half = built(Layer::Night, mg);
    // The first six vertices are the dark area. Each star after them is a disc of 41 vertices with
    // its centre first, so this steps from centre to centre.
    for (size_t i = 6; i < half.positions.size(); i += 41) EXPECT_LT(half.positions[i][0], -6.0f);
}

TEST(MarbleMeshes, the_sky_line_shows_only_in_view_and_its_dashes_stay_on_the_world) {
    Mg mg = placed(0.5);
    mg.camera_y = 950.0 - 100.0;
    const MeshBuilder a = built(Layer::SkyLine, mg);
    ASSERT_FALSE(a.positions.empty());
    EXPECT_EQ(a.positions.size() % 4, 0u);
    mg.camera_x += 48.0;  // 24 px at zoom 0.5: one whole dash further
    const MeshBuilder b = built(Layer::SkyLine, mg);
    ASSERT_EQ(a.positions.size(), b.positions.size());
    for (size_t i = 0; i < a.positions.size(); ++i) {
        EXPECT_NEAR(a.positions[i][0], b.positions[i][0], 1e-3);
    }
    // Half the view is 440 px, or 880 world units at zoom 0.5, so a line at 950 is drawn at (950 -
    // 70) * 0.5 = 440.
    mg.camera_y = 950.0 - 880.0;  // the line at the top edge exactly: not strictly inside
    EXPECT_TRUE(built(Layer::SkyLine, mg).positions.empty());
}

TEST(MarbleMeshes, the_trail_ribbon_and_its_fallback_normal) {
    Mg mg = placed();
    EXPECT_TRUE(built(Layer::Trail, mg).indices.empty());
    mg.trail.push_back(mg.run.run.pos);
    EXPECT_TRUE(built(Layer::Trail, mg).indices.empty());
    mg.trail.push_back(mg.run.run.pos);  // two points at one place
    // Two equal points have no direction to take a normal from, so the fallback must spread the
    // two sides of the ribbon vertically.
    const MeshBuilder m = built(Layer::Trail, mg);
    EXPECT_EQ(m.indices.size(), 6u);
    EXPECT_FLOAT_EQ(m.positions[0][0], m.positions[1][0]);  // the normal is (0, 1)
    EXPECT_GT(m.positions[0][1], m.positions[1][1]);
    EXPECT_NEAR(m.colors[3][3], 0.4f, 1e-6);  // the newest point: alpha 0.4
}

TEST(MarbleMeshes, coins_in_view_skip_collected_ones_and_stop_at_40) {
    Mg mg = placed(0.05);  // zoomed far out: many coins in view
    std::vector<std::array<float, 2>> shown;
    coins_in_view(mg, view_of(mg, 2560, 1440), shown);
    EXPECT_EQ(shown.size(), COIN_PICTURES);

    Mg near = placed(1.0);
    coins_in_view(near, view_of(near, 2560, 1440), shown);
    // 1320 is half the 2560 px view plus a margin of 40. The range has to match what the view
    // shows, or coins[0] might not be the first picture.
    const auto coins = mgr::terrain_points_between(near.run.terrain, near.camera_x - 1320,
                                                   near.camera_x + 1320);
    ASSERT_GE(coins.size(), 2u);
    const size_t before = shown.size();
    near.run.run.collected.insert(coins[0].id);
    coins_in_view(near, view_of(near, 2560, 1440), shown);
    // The vector is reused, so a count that drops by one also shows that the call replaces its
    // contents.
    EXPECT_EQ(shown.size(), before - 1);
    EXPECT_FLOAT_EQ(shown[0][0], static_cast<float>((coins[1].x - near.camera_x) * near.zoom));
}

TEST(MarbleMeshes, styles_and_the_marble_parts) {
    const MarbleColours glass = marble_style_colours("glass");
    // Names are matched exactly, case included; an unknown one falls back to glass.
    EXPECT_EQ(marble_style_colours("nonsense").body, glass.body);
    EXPECT_EQ(marble_style_colours("Ember").body, glass.body);
    EXPECT_NE(marble_style_colours("ember").body, glass.body);
    EXPECT_TRUE(marble_style_colours("starry").starry);
    // sRGB 140 → linear about 0.262; alpha unchanged.
    EXPECT_NEAR(glass.body[0], 0.2622f, 1e-3);
    EXPECT_FLOAT_EQ(glass.body[3], 0.95f);

    MeshBuilder shine;
    build_part(shine, MarblePart::Shine, glass);
    EXPECT_EQ(shine.positions.size(), 60u);  // two arc bands
    build_part(shine, MarblePart::Shine, marble_style_colours("starry"));
    EXPECT_EQ(shine.positions.size(), 5u * 41u);  // five dots, rebuilt from empty
    MeshBuilder ball;
    build_part(ball, MarblePart::Ball, glass);
    EXPECT_EQ(ball.positions.size(), 82u);
}
