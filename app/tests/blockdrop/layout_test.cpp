// The Blockdrop screen in the real layout: every window size settles within three
// frames, the slots keep their height side by side, and a held shape's ghost follows a
// resize in the same frame.
#include "engine/app/log.hpp"
#include "screen_fixture.hpp"
#include "vorrel_games/games/blockdrop/fitting.hpp"

using namespace bdt;

namespace {

// Hides the screen's root, so a frame costs little more than its layout.
void hide_screen(Screen& s) {
    engine::Entity e = s.single<bd::PlayBody>();
    for (int up = 0; up < 2; ++up) e = s.world().get<engine::Parent>(e)->entity;
    s.world().insert(e, engine::Visibility::Hidden);
}

// Resizes to each height and checks that the measures stop changing within three
// frames and then stay put.
void sweep(Screen& s, float width, float from, float to, float step) {
    engine::LogCapture cap;
    for (float h = from; h <= to; h += step) {
        s.harness->resize(width, h);
        s.step(3);
        const size_t lines = cap.count_containing("blockdrop: cell size");
        s.step(2);
        ASSERT_EQ(cap.count_containing("blockdrop: cell size"), lines)
            << "not settled at " << width << "x" << h;
    }
}

}  // namespace

TEST(BlockdropLayout, every_height_settles_within_three_frames) {
    for (float width : {360.0f, 600.0f, 1280.0f}) {
        Screen s(static_cast<uint32_t>(width), 640);
        s.enter();
        hide_screen(s);
        sweep(s, width, 640, 1200, 1);
    }
}

TEST(BlockdropLayout, quarter_pixel_heights_settle_at_scale_factor_four) {
    Screen s(600, 700, 4.0);
    s.enter();
    hide_screen(s);
    sweep(s, 600, 700, 800, 0.25f);
}

TEST(BlockdropLayout, side_by_side_every_slot_is_the_slot_height_also_an_empty_one) {
    Screen s(1280, 800, 1.0, game_of(std::vector<std::string>(7, "........"), {"dot", "", "l-a"}));
    s.enter();
    ASSERT_TRUE(s.metrics().wide);
    const float want = bd::slot_height(s.metrics().tray);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.logical_size(s.slot(i)).y, want) << "slot " << i;
    }
}

TEST(BlockdropLayout, a_resize_while_holding_resizes_the_ghost_in_the_same_frame) {
    Screen s(430, 880, 1.0, game_of(std::vector<std::string>(7, "........"), {"two-h", "", ""}));
    s.enter();
    s.press(KeyCode::Digit1);
    ASSERT_TRUE(s.play().held);
    const engine::Entity ghost = s.play().held->ghost;
    s.harness->resize(430, 700);
    for (int frame = 0; frame < 4; ++frame) {
        s.step();
        const float cell = s.metrics().cell;
        const auto* node = s.world().get<engine::Node>(ghost);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->width, engine::Val::px(2 * (cell + 3) - 3)) << "frame " << frame;
        const auto* children = s.world().get<engine::Children>(ghost);
        ASSERT_NE(children, nullptr);
        for (engine::Entity block : *children) {
            EXPECT_EQ(s.world().get<engine::Node>(block)->width, engine::Val::px(cell));
        }
    }
    EXPECT_LT(s.metrics().cell, 45.0f);
}
