// UI nodes on the engine: layout results written back, idle frames doing no layout,
// text measured with the font, visibility, transforms, scrolling.
#include <gtest/gtest.h>

#include "../../src/ui/ui_state.hpp"
#include "ui_fixture.hpp"

namespace {

using namespace engine;
using ui_test::full;
using ui_test::sized;
using ui_test::UiApp;

// Builds small node trees in a UiApp, steps frames, and checks what layout and input handling
// wrote back to the components. Tests about wasted work take this counter after a first step,
// change or merely touch something, step again and compare. Tests about drawing call
// build_draw_list() themselves after a step and look through the commands. Expected positions are
// worked out from the window's top left corner.
uint64_t layout_runs(World& w) {
    return w.resource<ui_detail::UiState>().layout_runs;
}

TEST(UiNodes, layout_is_written_back_and_idle_frames_do_no_layout) {
    UiApp a;
    Node col = full();
    col.flex_direction = FlexDirection::Column;
    col.padding = UiRect::all(Val::px(10));
    const Entity root = a.root(col);
    const Entity top = a.spawn(root, sized(100, 50));
    // Takes the height left over in the column: the window's 880 px less 20 of padding and 50 for
    // the top node, so 810.
    Node grow;
    grow.flex_grow = 1;
    const Entity rest = a.spawn(root, grow);
    a.h.step();
    EXPECT_FLOAT_EQ(a.computed(top).size.x, 100);
    EXPECT_FLOAT_EQ(a.computed(rest).size.y, 880 - 20 - 50);
    EXPECT_FLOAT_EQ(a.centre(top).x, 10 + 50);
    EXPECT_FLOAT_EQ(a.centre(top).y, 10 + 25);
    // Taken after the first step, so the initial layout is not counted.
    const uint64_t runs = layout_runs(a.world());
    a.h.steps(3);
    EXPECT_EQ(layout_runs(a.world()), runs) << "an unchanged tree must not be laid out again";
    a.world().get_mut<Node>(top)->height = Val::px(80);
    a.h.step();
    // The edit costs exactly one run, and the growing node gives up the 30 px its sibling gained,
    // going from 810 to 780.
    EXPECT_EQ(layout_runs(a.world()), runs + 1);
    EXPECT_FLOAT_EQ(a.computed(rest).size.y, 880 - 20 - 80);
}

TEST(UiNodes, computed_node_changes_only_when_the_value_does) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity box = a.spawn(root, sized(40, 40));
    int changes = 0;
    // Counts changes of the box alone, as the root's own computed node may change independently.
    a.h.app().add_systems(Last, system("watch", [&](Query<Entity, Changed<ComputedNode>> q) {
                              for (auto e : q) changes += e == box;
                          }));
    a.h.step();
    EXPECT_EQ(changes, 1);
    // Writing through get_mut touches the Node, but the box comes out with the same numbers, so
    // its ComputedNode must not be marked as changed.
    a.world().get_mut<Node>(root)->padding = UiRect::all(Val::px(0));  // same layout
    a.h.steps(2);
    EXPECT_EQ(changes, 1);
}

TEST(UiNodes, despawned_and_added_children_relayout) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity first = a.spawn(root, sized(100, 20));
    const Entity second = a.spawn(root, sized(100, 20));
    a.h.step();
    // Children sit in a row: the second starts at 100 and has its centre at 150. Once the first is
    // gone it moves to 50, and the third, 30 px wide, starts at 100 with its centre at 115.
    EXPECT_FLOAT_EQ(a.centre(second).x, 150);
    a.world().despawn(first);
    a.h.step();
    EXPECT_FLOAT_EQ(a.centre(second).x, 50);
    const Entity third = a.spawn(root, sized(30, 20));
    a.h.step();
    EXPECT_FLOAT_EQ(a.centre(third).x, 115);
}

TEST(UiNodes, text_is_measured_and_wraps_at_the_node_width) {
    UiApp a;
    Node col = full();
    col.flex_direction = FlexDirection::Column;
    // Without this the labels would stretch across the column, and their widths would say nothing
    // about the text.
    col.align_items = AlignItems::FlexStart;
    const Entity root = a.root(col);
    const Entity one = a.text(root, "Hello", 20);
    Node narrow;
    narrow.width = Val::px(80);
    const Entity box = a.spawn(root, narrow);
    // The text has no width of its own and wraps at the 80 px of its parent.
    const Entity wrapped = a.text(box, "ab cd ef gh ij", 20);
    a.h.step();
    // A 20 px font gets lines of 24 px, 1.2 times its size.
    EXPECT_NEAR(a.computed(one).size.y, 24, 0.01);
    EXPECT_GT(a.computed(one).size.x, 40);
    EXPECT_GT(a.computed(wrapped).size.y, 47);  // at least two lines of 24 px
    const uint64_t runs = layout_runs(a.world());
    a.world().get_mut<Text>(one)->text = "Hello, world";
    a.h.step();
    EXPECT_EQ(layout_runs(a.world()), runs + 1);
    EXPECT_GT(a.computed(one).size.x, 100);
}

// The queries hand out mutable access, so the system touches nodes and texts in each frame. Layout
// has to go by whether a value differs, not by whether it was accessed.
TEST(UiNodes, reading_through_mut_lays_out_only_on_a_real_change) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity label = a.text(root, "Hi");
    a.spawn(root, sized(40, 40));
    std::string next;
    size_t seen = 0;
    a.h.app().add_systems(Update, system("reader", [&](Query<Node> nodes, Query<Text, TextFont> texts) {
                              for (auto n : nodes) seen += n->display != Display::None;
                              for (auto [t, f] : texts) {
                                  seen += t->text.size() + (f->font_size > 0);
                                  // While `next` is empty the system just reads. Once it is set,
                                  // the same string is assigned in each frame, and just the first
                                  // assignment is a change.
                                  if (!next.empty()) t->text = next;
                              }
                          }));
    a.h.step();
    const float narrow = a.computed(label).size.x;
    const uint64_t runs = layout_runs(a.world());
    a.h.steps(5);
    EXPECT_EQ(layout_runs(a.world()), runs) << "touched but unchanged values were laid out";
    // The system holds `next` by reference, so setting it here takes effect in the following step.
    next = "Hi there, a longer label";
    a.h.step();
    EXPECT_EQ(layout_runs(a.world()), runs + 1);
    EXPECT_GT(a.computed(label).size.x, narrow);
    a.h.steps(3);  // the same text written again every frame
    EXPECT_EQ(layout_runs(a.world()), runs + 1);
    // Proves that the system really visited the nodes; otherwise the counts above would hold for a
    // query that matched nothing.
    EXPECT_GT(seen, 0u);
}

TEST(UiNodes, hidden_nodes_keep_their_slot_and_pass_hiddenness_down) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity hidden = a.spawn(root, sized(50, 50), Visibility::Hidden);
    const Entity child = a.spawn(hidden, sized(10, 10));
    const Entity shown = a.spawn(hidden, sized(10, 10), Visibility::Visible);
    const Entity after = a.spawn(root, sized(50, 50));
    a.h.step();
    // A child without a setting of its own takes on the hidden state of its parent, while an
    // explicit Visible overrides it.
    EXPECT_FALSE(a.world().get<InheritedVisibility>(hidden)->visible);
    EXPECT_FALSE(a.world().get<InheritedVisibility>(child)->visible);
    EXPECT_TRUE(a.world().get<InheritedVisibility>(shown)->visible);
    // The hidden node still takes up 50 px, so the next one starts there and has its centre at 75.
    EXPECT_FLOAT_EQ(a.centre(after).x, 75);
}

TEST(UiNodes, transforms_move_the_subtree_about_the_centre) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity box = a.spawn(root, sized(100, 100), UiTransform{{10, 20}, {2, 2}, 0});
    const Entity inner = a.spawn(box, sized(10, 10));
    a.h.step();
    // Layout puts the centre at (50, 50) and the translation adds (10, 20). Scaling is about the
    // node's own centre and so doesn't move it.
    EXPECT_FLOAT_EQ(a.centre(box).x, 60);
    EXPECT_FLOAT_EQ(a.centre(box).y, 70);
    // The inner box's centre (5, 5) maps through the doubled parent about (50, 50).
    EXPECT_FLOAT_EQ(a.centre(inner).x, 60 + (5 - 50) * 2);
    // An inner centre 45 px above and to the left of the parent's ends up 90 px away after
    // doubling, at (-30, -20).
    EXPECT_FLOAT_EQ(a.centre(inner).y, 70 + (5 - 50) * 2);
}

// Ten rows of 40 px in a list 100 px high: 400 px of content, of which 300 can be scrolled. Row i
// has its centre at 20 + 40 * i when unscrolled. The caller must step once before reading or
// scrolling.
Entity scroll_list(UiApp& a, std::vector<Entity>& rows) {
    const Entity root = a.root(full());
    Node list;
    list.width = Val::px(200);
    list.height = Val::px(100);
    list.flex_direction = FlexDirection::Column;
    list.overflow.y = OverflowAxis::Scroll;
    const Entity l = a.spawn(root, list, ScrollPosition{});
    for (int i = 0; i < 10; ++i) {
        Node row = sized(200, 40);
        // Otherwise the rows would shrink to fit the 100 px and leave nothing to scroll.
        row.flex_shrink = 0;
        rows.push_back(a.spawn(l, row));
    }
    return l;
}

TEST(UiNodes, scroll_position_is_clamped_and_moves_children) {
    UiApp a;
    std::vector<Entity> rows;
    const Entity list = scroll_list(a, rows);
    a.h.step();
    a.world().get_mut<ScrollPosition>(list)->offset.y = 1000;
    a.h.step();
    // The clamped value is written back to the component itself, not just used for drawing. Row 9
    // then has its centre at 380 - 300 = 80, inside the list.
    EXPECT_FLOAT_EQ(a.world().get<ScrollPosition>(list)->offset.y, 400 - 100);
    EXPECT_FLOAT_EQ(a.centre(rows[9]).y, 20 + 40 * 9 - 300);
}

TEST(UiNodes, wheel_scrolls_the_scroll_node_under_the_pointer) {
    UiApp a;
    std::vector<Entity> rows;
    const Entity list = scroll_list(a, rows);
    // The wheel acts on the node under the pointer, so positions must have been laid out before it
    // turns.
    a.h.step();
    a.h.mouse_move({50, 50});
    a.h.wheel(0, -2);  // towards the user: content moves up
    a.h.step();
    a.h.step();
    // Two wheel units scroll 40 px, 20 px each.
    EXPECT_FLOAT_EQ(a.world().get<ScrollPosition>(list)->offset.y, 40);
    a.h.mouse_move({300, 50});  // outside the list
    a.h.wheel(0, -2);
    a.h.steps(2);
    // The list is 200 px wide, so at x = 300 the wheel must leave its offset alone.
    EXPECT_FLOAT_EQ(a.world().get<ScrollPosition>(list)->offset.y, 40);
}

TEST(UiNodes, scroll_into_view_scrolls_as_little_as_needed) {
    UiApp a;
    std::vector<Entity> rows;
    const Entity list = scroll_list(a, rows);
    a.h.step();
    scroll_into_view_now(a.world(), rows[4]);  // 160..200 must show in 0..100
    // The offset is read without a step in between, as the call applies it at once. Row 4 ends at
    // 200, and 100 is the smallest offset that brings its end to the bottom edge.
    EXPECT_FLOAT_EQ(a.world().get<ScrollPosition>(list)->offset.y, 100);
    // Brings the laid-out positions up to date with the new offset before the next call.
    a.h.step();
    scroll_into_view_now(a.world(), rows[3]);  // already visible (120..160 - 100)
    EXPECT_FLOAT_EQ(a.world().get<ScrollPosition>(list)->offset.y, 100);
    scroll_into_view_now(a.world(), rows[0]);
    // Row 0 lies above the visible part, so its top edge is lined up this time.
    EXPECT_FLOAT_EQ(a.world().get<ScrollPosition>(list)->offset.y, 0);
}

}  // namespace

namespace {

TEST(UiNodes, text_waits_for_its_font_and_lays_out_when_it_arrives) {
    UiApp a;
    // No asset is stored under this handle yet, so the label has nothing to be measured with and
    // gets a width of zero.
    const Handle<Font> later{12345};
    Node col = full();
    col.align_items = AlignItems::FlexStart;
    const Entity root = a.root(col);
    const Entity label = a.spawn(root, Node{}, Text{"Waiting"}, TextFont{later, 20});
    a.h.step();
    EXPECT_FLOAT_EQ(a.computed(label).size.x, 0);
    // Stores the fixture's font under the awaited handle. No component changes here: the arrival
    // of the asset alone has to bring about a new layout.
    a.world().resource_mut<Assets<Font>>().insert(later,
                                                  *a.world().resource<Assets<Font>>().get(a.font));
    a.h.step();
    EXPECT_GT(a.computed(label).size.x, 50);
    EXPECT_NEAR(a.computed(label).size.y, 24, 0.01);
}

}  // namespace

namespace {

TEST(UiNodes, hidpi_lays_out_in_logical_and_reports_physical_pixels) {
    engine::testing::HeadlessOptions o;
    // Two physical pixels for one logical pixel.
    o.window.resolution.scale_factor_override = 2.0;
    UiApp a(o);
    const Entity root = a.root(full());
    const Entity box = a.spawn(root, sized(100, 50));
    a.h.step();
    // Size and centre are reported in physical pixels: 100 becomes 200, and the centre at 50
    // becomes 100. Multiplying by the inverse scale factor leads back to logical units.
    EXPECT_FLOAT_EQ(a.computed(box).size.x, 200);
    EXPECT_FLOAT_EQ(a.computed(box).inverse_scale_factor, 0.5f);
    EXPECT_FLOAT_EQ(a.computed(box).logical_size().x, 100);
    EXPECT_FLOAT_EQ(a.centre(box).x, 100);
    bool clicked = false;
    a.world().observe(box, "click", [&](On<Pointer<Click>>&) { clicked = true; });
    // The physical point is (180, 80), inside the 200 by 100 box.
    a.click_at({90, 40});  // logical
    EXPECT_TRUE(clicked);
}

}  // namespace

namespace {

TEST(UiNodes, centred_text_lines_share_a_centre) {
    UiApp a;
    Node col = full();
    col.flex_direction = FlexDirection::Column;
    col.align_items = AlignItems::FlexStart;
    const Entity root = a.root(col);
    Node box;
    box.width = Val::px(120);
    const Entity holder = a.spawn(root, box);
    const Entity label = a.text(holder, "Centred words wrap here", 20);
    a.world().insert(label, TextLayout{JustifyText::Center, LineBreak::WordBoundary});
    a.h.step();
    auto& st = *a.world().get_resource_ptr<ui_detail::UiState>();
    auto& r = *a.world().get_resource_ptr<ui_detail::UiRenderer>();
    // Reads the layout results, so it has to come after the step.
    ui_detail::build_draw_list(a.world(), st, r);
    const render::TextCmd* text = nullptr;
    for (const auto& c : r.list.commands) {
        // Points into the command list, so the list may be cleared only after the last use of
        // `text`.
        if (const auto* t = std::get_if<render::TextCmd>(&c.shape)) text = t;
    }
    ASSERT_NE(text, nullptr);
    ASSERT_GE(text->lines.size(), 2u);
    for (const auto& line : text->lines) {
        const float w = text->face->measure(line.text, 20);
        // Lines differ in width, but half of each added to its start must give 60, the middle of
        // the 120 px box.
        EXPECT_NEAR(line.x + w / 2, 60, 0.01) << line.text;
    }
    EXPECT_NEAR(text->lines[1].baseline - text->lines[0].baseline, 24, 0.001);
    r.list.clear();
}

}  // namespace

namespace {

// Adding a child and changing a text both call for layout, by different routes. With both in one
// frame, neither may hide the other: the label must be measured again and the columns must move.
TEST(UiNodes, hierarchy_change_with_a_text_change_in_the_same_frame) {
    UiApp a;
    const Entity root = a.root(full());
    Node col;
    col.flex_direction = FlexDirection::Column;
    col.align_items = AlignItems::FlexStart;
    const Entity left = a.spawn(root, col);
    const Entity right = a.spawn(root, col);
    const Entity label = a.text(right, "ab", 20);
    const Entity below = a.spawn(right, sized(10, 10));
    a.h.step();
    const float narrow = a.computed(label).size.x;
    a.spawn(left, sized(200, 30));
    a.world().get_mut<Text>(label)->text = "ab ab ab";
    a.h.step();
    // Three times "ab" with two spaces is wider than two "ab", so this fails if the old
    // measurement was kept.
    EXPECT_GT(a.computed(label).size.x, narrow * 2);
    // The left column was empty and had no width; its new child pushes the right one to 200.
    EXPECT_FLOAT_EQ(a.centre(below).x, 200 + 5);  // the right column moved over
    EXPECT_FLOAT_EQ(a.centre(below).y, 24 + 5);
}

}  // namespace

namespace {

// Rows of a scrolled list outside its box are not drawn; a row whose outline reaches
// into the box still is.
TEST(UiNodes, nodes_wholly_outside_their_clip_are_left_out_of_the_draw_list) {
    UiApp a;
    const Entity root = a.root(full());
    Node list = sized(200, 100);
    list.flex_direction = FlexDirection::Column;
    list.overflow.y = OverflowAxis::Scroll;
    // The list starts out scrolled by 200 px, so row i covers 20 * i - 200 to 20 * i - 180 in the
    // box.
    const Entity scroller = a.spawn(root, list, ScrollPosition{{0, 200}});
    std::vector<Entity> rows;
    for (int i = 0; i < 40; ++i) {
        Node row = sized(200, 20);
        row.flex_shrink = 0;
        rows.push_back(a.spawn(scroller, row, BackgroundColor{Color::srgb_u8(10, 20, 30)}));
    }
    // Row 8 ends 20 px above the box; its outline, 25 px wide, reaches into it.
    a.world().insert(rows[8], Outline{Val::px(25), Val::px(0), Color::srgb_u8(200, 0, 0)});
    // The draw list is built by hand further down, from the positions these steps leave behind.
    a.h.step();
    a.h.step();
    auto& st = *a.world().get_resource_ptr<ui_detail::UiState>();
    auto& r = *a.world().get_resource_ptr<ui_detail::UiRenderer>();
    ui_detail::build_draw_list(a.world(), st, r);
    size_t rects = 0, outlines = 0;
    for (const auto& c : r.list.commands) {
        // Each row kept in the list adds one rectangle for its background, so the count tells how
        // many rows were kept.
        rects += std::holds_alternative<render::RectCmd>(c.shape) ? 1 : 0;
        outlines += std::holds_alternative<render::OutlineCmd>(c.shape) ? 1 : 0;
    }
    r.list.clear();
    // Rows 10 to 14 show (200 to 300 px); the rows on either edge may be kept for their
    // anti-aliased edges.
    EXPECT_GE(rects, 5u);
    // The limit allows for rows 9 and 15 at the edges and row 8 with its outline, far fewer than
    // the 40 rows spawned.
    EXPECT_LE(rects, 8u);
    // Row 8 covers -40 to -20, and its outline reaches down to 5, so the row must be judged with
    // its outline and not by its box alone.
    EXPECT_EQ(outlines, 1u);
}

}  // namespace
