// Hit-testing and pointer events: draw order with GlobalZIndex, transparent labels,
// hidden overlays, scroll clipping, and the event sequences of presses and drags for
// the mouse and touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.hpp"

namespace {

using namespace engine;
using ui_test::full;
using ui_test::sized;
using ui_test::UiApp;

using Log = std::vector<std::string>;

// The log is held by reference and must outlive event delivery, while the names are copied into
// the observer. An event whose target differs from its original target reached this node from a
// descendant, and is marked as bubbled.
template <typename E>
void record(World& w, Entity e, Log& log, const std::string& name, const std::string& what) {
    w.observe(e, name + "_" + what, [&log, name, what](On<Pointer<E>>& on) {
        if (on.target() == on.original_target())
            log.push_back(what + " " + name);
        else
            log.push_back(what + " " + name + " (bubbled)");
    });
}

// Drag is not among these; a test that needs the movement deltas observes it separately.
void record_all(World& w, Entity e, Log& log, const std::string& name) {
    record<Over>(w, e, log, name, "over");
    record<Out>(w, e, log, name, "out");
    record<Press>(w, e, log, name, "press");
    record<Release>(w, e, log, name, "release");
    record<Click>(w, e, log, name, "click");
    record<DragStart>(w, e, log, name, "dragstart");
    record<DragEnd>(w, e, log, name, "dragend");
    record<Cancel>(w, e, log, name, "cancel");
}

// Absolute placement takes the node out of the flex flow, so siblings can overlap at chosen
// coordinates. The offsets are relative to the parent.
Node at(float x, float y, float w, float h) {
    Node n = sized(w, h);
    n.position_type = PositionType::Absolute;
    n.left = Val::px(x);
    n.top = Val::px(y);
    return n;
}

TEST(Picking, global_z_index_wins_at_any_depth) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity deep_parent = a.spawn(root, at(0, 0, 200, 200));
    const Entity deep = a.spawn(deep_parent, at(0, 0, 100, 100), GlobalZIndex{5});
    // At (50, 50) this node and the deep one overlap, and the global index 5 beats the sibling
    // index 10. At (120, 120) the deep node, 100 wide, is out of reach, so this one gets the
    // click.
    const Entity later = a.spawn(root, at(0, 0, 150, 150), ZIndex{10});
    Log log;
    record<Click>(a.world(), deep, log, "deep", "click");
    record<Click>(a.world(), later, log, "later", "click");
    a.h.step();
    a.click_at({50, 50});
    a.click_at({120, 120});
    EXPECT_EQ(log, (Log{"click deep", "click later"}));
}

TEST(Picking, z_index_orders_siblings_for_drawing_and_hits_alike) {
    struct Case {
        int32_t first_z, second_z;
        bool first_on_top;
    };
    // Equal indices, as in 0 and 0 or 3 and 3, leave the later sibling on top; a negative index
    // sinks a node below a sibling at 0.
    for (const Case& c : {Case{2, 0, true}, Case{0, 0, false}, Case{-1, 0, false},
                          Case{0, -1, true}, Case{3, 3, false}}) {
        SCOPED_TRACE(fmt::format("{} then {}", c.first_z, c.second_z));
        UiApp a;
        const Entity root = a.root(full());
        const Entity first = a.spawn(root, at(0, 0, 100, 100), ZIndex{c.first_z},
                                     BackgroundColor{Color::srgb_u8(255, 0, 0)});
        const Entity second = a.spawn(root, at(50, 50, 100, 100), ZIndex{c.second_z},
                                      BackgroundColor{Color::srgb_u8(0, 0, 255)});
        Log log;
        record<Click>(a.world(), first, log, "first", "click");
        record<Click>(a.world(), second, log, "second", "click");
        a.h.step();
        // The two squares share the area from 50 to 100 on both axes, so this point lies in both
        // and only the order decides.
        a.click_at({75, 75});
        EXPECT_EQ(log, (Log{c.first_on_top ? "click first" : "click second"}));
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> px = a.h.read_pixels(w, h);
        // Four bytes per pixel, rows of w pixels: this is the same point that was clicked, so
        // drawing and hit-testing are checked against each other. Byte 0 is red and byte 2 is
        // blue.
        const uint8_t* p = &px[(static_cast<size_t>(75) * w + 75) * 4];
        EXPECT_EQ(p[0], c.first_on_top ? 255 : 0);
        EXPECT_EQ(p[2], c.first_on_top ? 0 : 255);
    }
}

TEST(Picking, transparent_label_lets_the_click_reach_the_button) {
    UiApp a;
    const Entity root = a.root(full());
    Node bn = sized(200, 60);
    bn.justify_content = JustifyContent::Center;
    bn.align_items = AlignItems::Center;
    const Entity button = a.spawn(root, bn, Button{});
    const Entity label = a.text(button, "Play", 20);
    a.world().insert(label, Pickable::IGNORE);
    Log log;
    record<Click>(a.world(), button, log, "button", "click");
    // Watching the root's press as well as its click shows that the press stops at the button
    // while the click goes on.
    record<Press>(a.world(), root, log, "root", "press");
    record<Click>(a.world(), root, log, "root", "click");
    a.h.step();
    // Clicking the centre of the text puts the pointer over the label itself, which would take the
    // hit if it were not ignored.
    const Vec2 c = a.centre(label);
    a.click_at(c);
    // The button stops its press from bubbling further; the click bubbles on.
    EXPECT_EQ(log, (Log{"click button", "click root (bubbled)"}));
}

TEST(Picking, hidden_and_display_none_overlays_do_not_swallow_clicks) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity button = a.spawn(root, at(0, 0, 100, 100));
    // Both overlays come after the button and are larger, so either would lie on top at (50, 50)
    // if it took part in picking.
    a.spawn(root, at(0, 0, 300, 300), Visibility::Hidden);
    Node gone = at(0, 0, 300, 300);
    gone.display = Display::None;
    a.spawn(root, gone);
    Log log;
    record<Click>(a.world(), button, log, "button", "click");
    a.h.step();
    a.click_at({50, 50});
    EXPECT_EQ(log, (Log{"click button"}));
}

TEST(Picking, blocking_overlay_hides_what_is_below_and_non_blocking_does_not) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity button = a.spawn(root, at(0, 0, 100, 100));
    // The first flag says whether the node blocks what is below it, the second whether it can be
    // hovered. This one covers y 0 to 50 of the button and the next covers y 50 to 100.
    const Entity glass = a.spawn(root, at(0, 0, 100, 50), Pickable{false, true});
    a.spawn(root, at(0, 50, 100, 50), Pickable{true, false});
    Log log;
    record<Click>(a.world(), button, log, "button", "click");
    record<Click>(a.world(), glass, log, "glass", "click");
    a.h.step();
    a.click_at({50, 25});  // the glass is hit (it is hoverable) even though it lets through
    a.click_at({50, 75});  // a blocker that is not hoverable: nothing is hit
    EXPECT_EQ(log, (Log{"click glass"}));
}

TEST(Picking, scrolled_away_children_are_clipped_from_hits) {
    UiApp a;
    Node col = full();
    col.flex_direction = FlexDirection::Column;
    const Entity root = a.root(col);
    Node list = sized(100, 100);
    list.flex_direction = FlexDirection::Column;
    list.overflow.y = OverflowAxis::Scroll;
    const Entity l = a.spawn(root, list, ScrollPosition{});
    std::vector<Entity> rows;
    for (int i = 0; i < 5; ++i) {
        Node row = sized(100, 60);
        // Without this, five rows of 60 would shrink to fit the 100 high list, leaving nothing to
        // scroll or clip.
        row.flex_shrink = 0;
        rows.push_back(a.spawn(l, row));
    }
    const Entity below = a.spawn(root, sized(100, 200));
    Log log;
    record<Click>(a.world(), rows[1], log, "row1", "click");
    record<Click>(a.world(), rows[2], log, "row2", "click");
    record<Click>(a.world(), below, log, "below", "click");
    a.h.step();
    a.click_at({50, 110});  // row 1 extends to y 120 but the list ends at 100
    EXPECT_EQ(log, (Log{"click below"}));
    // Scrolling by 60 moves row 1 from y 60 to 120 up to y 0 to 60, so the click at y 10 lands on
    // it. The step before that click lets the new offset reach the layout.
    a.world().get_mut<ScrollPosition>(l)->offset.y = 60;
    a.h.step();
    a.click_at({50, 10});
    EXPECT_EQ(log, (Log{"click below", "click row1"}));
}

TEST(Picking, rotated_node_is_hit_where_it_is_drawn) {
    UiApp a;
    const Entity root = a.root(full());
    // A quarter turn in radians about the centre (200, 10): the 200 by 20 bar then spans x 190 to
    // 210 and y -90 to 110.
    const Entity bar = a.spawn(root, at(100, 0, 200, 20), UiTransform{{0, 0}, {1, 1}, 1.5707964f});
    Log log;
    record<Click>(a.world(), bar, log, "bar", "click");
    a.h.step();
    a.click_at({280, 10});  // inside the unrotated box, outside the turned one
    a.click_at({200, 90});  // inside the turned one
    EXPECT_EQ(log, (Log{"click bar"}));
}

TEST(Picking, mouse_press_drag_release_sequence) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity left = a.spawn(root, at(0, 0, 100, 100));
    const Entity right = a.spawn(root, at(100, 0, 100, 100));
    Log log;
    record_all(a.world(), left, log, "left");
    record_all(a.world(), right, log, "right");
    std::vector<Vec2> deltas;
    // Drag events go to the node that was pressed, so the left node receives the second one even
    // though the pointer is then over the right.
    a.world().observe(left, "drags",
                      [&](On<Pointer<Drag>>& on) { deltas.push_back(on->event.delta); });
    a.h.step();
    a.h.mouse_move({50, 50});
    a.h.mouse_down(MouseButton::Left);
    a.h.mouse_move({60, 55});
    a.h.mouse_move({150, 50});
    a.h.mouse_up(MouseButton::Left);
    a.h.step();
    // The release goes to the node under the pointer and the drag end to the pressed one. Press
    // and release fell on different nodes, so neither gets a click.
    EXPECT_EQ(log, (Log{"over left", "press left", "dragstart left", "out left", "over right",
                        "release right", "dragend left"}));
    ASSERT_EQ(deltas.size(), 2u);
    // Each delta is measured from the previous position, not from the press: (50, 50) to (60, 55),
    // then on to (150, 50).
    EXPECT_EQ(deltas[0], (Vec2{10, 5}));
    EXPECT_EQ(deltas[1], (Vec2{90, -5}));
}

TEST(Picking, click_after_drag_on_the_same_node_and_events_in_one_frame) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity box = a.spawn(root, at(0, 0, 100, 100));
    Log log;
    record_all(a.world(), box, log, "box");
    a.h.step();
    // The whole gesture is queued before a single step, so the events must come out in input order
    // within one frame. The 10 pixel drag does not suppress the click, which comes after the drag
    // end.
    a.h.mouse_move({10, 10});
    a.h.mouse_down(MouseButton::Left);
    a.h.mouse_move({20, 20});
    a.h.mouse_up(MouseButton::Left);
    a.h.step();
    EXPECT_EQ(log, (Log{"over box", "press box", "dragstart box", "release box", "dragend box",
                        "click box"}));
}

TEST(Picking, touches_and_mouse_are_separate_pointers) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity box = a.spawn(root, at(0, 0, 100, 100));
    const Entity other = a.spawn(root, at(200, 0, 100, 100));
    Log log;
    record_all(a.world(), box, log, "box");
    record_all(a.world(), other, log, "other");
    a.h.step();
    a.h.mouse_move({250, 50});
    a.h.mouse_down(MouseButton::Left);
    // The touch taps one box while the mouse button is still held on the other. Press state
    // belongs to each pointer, so the mouse still gets its click afterwards.
    a.h.touch_down(7, {50, 50});
    a.h.touch_up(7, {50, 50});
    a.h.mouse_up(MouseButton::Left);
    a.h.step();
    // Lifting the finger ends that pointer, hence the out on the box; the mouse stays where it is
    // and sends none.
    EXPECT_EQ(log, (Log{"over other", "press other", "over box", "press box", "release box",
                        "click box", "out box", "release other", "click other"}));
}

}  // namespace

namespace {

TEST(Picking, resting_pointer_follows_a_screen_that_changes_under_it) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity first = a.spawn(root, at(0, 0, 100, 100));
    Log log;
    record_all(a.world(), first, log, "first");
    a.h.step();
    a.h.mouse_move({50, 50});
    a.h.step();
    // The pointer does not move from here on, so the over on the replacement must come from
    // re-testing the resting position. The despawned node logs no out.
    a.world().despawn(first);
    const Entity second = a.spawn(root, at(0, 0, 100, 100));
    record_all(a.world(), second, log, "second");
    a.h.step();  // laid out
    a.h.step();  // hovered
    EXPECT_EQ(log, (Log{"over first", "over second"}));
    a.h.mouse_leave();
    a.h.step();
    a.h.step();
    EXPECT_EQ(log, (Log{"over first", "over second", "out second"}));
}

}  // namespace

namespace {

TEST(Picking, lost_focus_cancels_a_touch_on_its_pressed_node) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity box = a.spawn(root, at(0, 0, 100, 100));
    Log log;
    record_all(a.world(), box, log, "box");
    a.h.step();
    a.h.touch_down(3, {50, 50});
    // The press has to be delivered first, so that a held touch exists when the focus goes.
    a.h.step();
    a.h.focus(false);
    a.h.step();
    // The held touch ends with a cancel and then an out; no release or click follows.
    EXPECT_EQ(log, (Log{"over box", "press box", "cancel box", "out box"}));
}

}  // namespace

namespace {

TEST(Picking, global_z_index_keeps_its_ancestors_transform) {
    UiApp a;
    const Entity root = a.root(full());
    // The transform shifts this node and its child right by 200, so the child covers x 200 to 250
    // and its centre is at 225.
    const Entity moved = a.spawn(root, at(0, 0, 100, 100), UiTransform{{200, 0}, {1, 1}, 0});
    const Entity top = a.spawn(moved, at(0, 0, 50, 50), GlobalZIndex{3});
    // Covers x 150 to 350 as a later sibling, so without the global index it would take the click
    // at (225, 25).
    const Entity cover = a.spawn(root, at(150, 0, 200, 200));
    Log log;
    record<Click>(a.world(), top, log, "top", "click");
    record<Click>(a.world(), cover, log, "cover", "click");
    a.h.step();
    EXPECT_FLOAT_EQ(a.centre(top).x, 225);
    a.click_at({225, 25});  // drawn above the later sibling that covers it
    a.click_at({25, 25});   // where it would be without the parent's transform: nothing
    EXPECT_EQ(log, (Log{"click top"}));
}

}  // namespace

namespace {

TEST(Picking, node_scaled_to_nothing_is_never_hit) {
    UiApp a;
    const Entity root = a.root(full());
    const Entity below = a.spawn(root, at(0, 0, 300, 300));
    // Scaled by zero on both axes, so its transform has no inverse. Its unscaled box would cover
    // (10, 10) on top of the node below, yet the click must pass to that one.
    const Entity popped = a.spawn(root, at(0, 0, 200, 200), UiTransform{{0, 0}, {0, 0}, 0});
    Log log;
    record<Click>(a.world(), below, log, "below", "click");
    record<Click>(a.world(), popped, log, "popped", "click");
    a.h.step();
    a.click_at({10, 10});
    EXPECT_EQ(log, (Log{"click below"}));
}

}  // namespace
