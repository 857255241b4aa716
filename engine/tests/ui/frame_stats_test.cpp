// The per-frame figures: what a frame laid out, measured and drew, and how long each
// schedule took; an unchanged frame lays nothing out and measures nothing.
#include <gtest/gtest.h>

#include "engine/platform/render_target.hpp"
#include "ui_fixture.hpp"

namespace {

using namespace engine;
using ui_test::full;
using ui_test::sized;
using ui_test::UiApp;

TEST(FrameStats, counts_what_each_frame_did) {
    UiApp a;
    Node row = full();
    row.flex_wrap = FlexWrap::Wrap;
    const Entity root = a.root(row, BackgroundColor{Color::srgb_u8(10, 20, 30)});
    std::vector<Entity> boxes;
    for (int i = 0; i < 20; ++i)
        boxes.push_back(a.spawn(root, sized(50, 50), BackgroundColor{Color::srgb_u8(200, 0, 0)}));
    a.text(boxes[0], "Score");
    a.h.app().add_systems(Update, system("idle", [] {}));
    a.h.step();
    const FrameStats first = a.world().resource<FrameStats>();
    EXPECT_EQ(first.layout_runs, 1u);
    EXPECT_GE(first.nodes_laid_out, 22u);
    EXPECT_GE(first.texts_measured, 1u);
    EXPECT_GE(first.draw_items, 21u);
    EXPECT_GE(first.vertices, 4 * 21u);
    for (ScheduleLabel l : {First, Update, PostUpdate, Render}) {
        EXPECT_GT(first.secs(l), 0.0) << schedule_name(l);
    }
    EXPECT_GE(first.total_secs(), first.secs(PostUpdate));

    a.h.step();
    const FrameStats idle = a.world().resource<FrameStats>();
    EXPECT_EQ(idle.layout_runs, 0u);
    EXPECT_EQ(idle.nodes_laid_out, 0u);
    EXPECT_EQ(idle.texts_measured, 0u);
    EXPECT_EQ(idle.draw_items, first.draw_items);  // still drawn every frame
    EXPECT_EQ(idle.schedules.size(), first.schedules.size()) << "cleared each frame";

    a.world().get_mut<Node>(boxes[19])->width = Val::px(60);
    a.h.step();
    const FrameStats one = a.world().resource<FrameStats>();
    EXPECT_EQ(one.layout_runs, 1u);
    EXPECT_GE(one.nodes_laid_out, 2u);
    EXPECT_LT(one.nodes_laid_out, first.nodes_laid_out) << "unchanged boxes are reused";
}

// Measured texts keep their widths when a node arrives beside them, while a text
// changed in that same frame is measured afresh.
TEST(FrameStats, a_text_changed_as_a_node_arrives_is_measured_afresh) {
    UiApp a;
    Node column = full();
    column.flex_direction = FlexDirection::Column;
    column.align_items = AlignItems::FlexStart;
    const Entity root = a.root(column);
    std::vector<Entity> texts;
    for (int i = 0; i < 12; ++i) {
        texts.push_back(a.text(root, "Words that wrap " + std::to_string(i)));
    }
    a.h.step();
    const uint64_t all = a.world().resource<FrameStats>().texts_measured;
    const float short_width = a.computed(texts[0]).size.x;
    const float other_width = a.computed(texts[1]).size.x;

    a.text(root, "New");
    a.world().get_mut<Text>(texts[0])->text = "Words that wrap, and a good many more of them";
    a.h.step();
    const FrameStats after = a.world().resource<FrameStats>();
    EXPECT_EQ(after.layout_runs, 1u);
    EXPECT_GE(after.texts_measured, 2u);
    EXPECT_LT(after.texts_measured, all);
    EXPECT_GT(a.computed(texts[0]).size.x, short_width + 50);
    EXPECT_FLOAT_EQ(a.computed(texts[1]).size.x, other_width);
}

// The window keeps showing the last frame: a frame that would draw the same list
// neither rasterises nor presents, a change draws again only the commands around it,
// and an exposed or a resized window, or a new background colour, draws the whole
// frame again.
TEST(FrameStats, an_unchanged_frame_draws_and_presents_nothing) {
    UiApp a;
    Node row = full();
    row.justify_content = JustifyContent::SpaceBetween;  // the text far from the box
    const Entity root = a.root(row, BackgroundColor{Color::srgb_u8(10, 20, 30)});
    const Entity box = a.spawn(root, sized(50, 50), BackgroundColor{Color::srgb_u8(200, 0, 0)});
    a.text(root, "Score");
    Node off = sized(40, 40);
    off.position_type = PositionType::Absolute;
    off.left = Val::px(-100);
    const Entity away = a.spawn(root, off, BackgroundColor{Color::srgb_u8(0, 0, 200)});
    a.h.step();
    const FrameStats first = a.world().resource<FrameStats>();
    EXPECT_EQ(first.presents, 1u);
    EXPECT_EQ(first.commands_drawn, first.draw_items);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> shown = a.h.read_pixels(w, h);

    enum Drawn { NOTHING, PART, ALL };
    auto expect_frame = [&](const char* what, Drawn drawn) {
        a.h.step();
        const FrameStats& s = a.world().resource<FrameStats>();
        EXPECT_EQ(s.presents, drawn == NOTHING ? 0u : 1u) << what;
        if (drawn == PART) {
            EXPECT_EQ(s.commands_drawn, 2u) << what << ": the background and the box";
        } else {
            EXPECT_EQ(s.commands_drawn, drawn == ALL ? s.draw_items : 0u) << what;
        }
        EXPECT_EQ(s.vertices == 0, drawn == NOTHING) << what;
    };
    expect_frame("unchanged", NOTHING);
    expect_frame("still unchanged", NOTHING);
    uint32_t w2 = 0, h2 = 0;
    EXPECT_EQ(a.h.read_pixels(w2, h2), shown) << "the window still shows the last frame";

    a.world().get_mut<BackgroundColor>(box)->color = Color::srgb_u8(0, 200, 0);
    expect_frame("a colour changed", PART);
    expect_frame("unchanged after the change", NOTHING);
    a.world().get_mut<BackgroundColor>(away)->color = Color::srgb_u8(0, 200, 200);
    expect_frame("a change off the window", NOTHING);
    a.h.occlude(true);
    expect_frame("hidden", NOTHING);
    a.h.occlude(false);
    expect_frame("shown again", ALL);
    a.h.resize(300, 200);
    expect_frame("resized", ALL);
    a.world().resource_mut<ClearColor>() = ClearColor{1, 1, 1, 1};
    expect_frame("new background", ALL);
    expect_frame("settled", NOTHING);
}

}  // namespace
