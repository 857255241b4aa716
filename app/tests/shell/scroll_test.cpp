// Scrolling columns: the drag rule, and the picker at 360 × 640 by wheel, mouse and touch
// drags (which do not click) and keyboard focus.
#include "vorrel_games/shell/scroll.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/assets/asset_server.hpp"
#include "engine/testing/headless.hpp"
#include "vorrel_games/desktop/focus.hpp"
#include "vorrel_games/run_app.hpp"
#include "vorrel_games/shell/picker.hpp"

using namespace vorrel_games;
using engine::Vec2;

// The new offset is the start minus the vertical distance: 30 - (-10) = 40, and 30 - 6 = 24 for
// the slanted drag. The threshold uses the full length of the move, but only its vertical part
// scrolls. Once reached, the whole distance counts, not just the part beyond 10 px. No value means
// the press can still become a click.
TEST(Scroll, a_drag_scrolls_from_ten_px_and_then_follows_the_pointer) {
    struct Case {
        float start;
        Vec2 distance;
        bool scrolling;
        std::optional<float> offset;
    };
    const Case cases[] = {
        {30, {0, -9.9f}, false, std::nullopt},
        {30, {6, 7}, false, std::nullopt},  // 9.2 px long
        {30, {0, -10}, false, 40.0f},
        {30, {8, 6}, false, 24.0f},  // 10 px along a slant
        {30, {0, 50}, false, 0.0f},  // never above the top
        {30, {0, -2}, true, 32.0f},  // once scrolling, every move counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(drag_scroll_offset(c.start, c.distance, c.scrolling), c.offset)
            << c.distance.x << "," << c.distance.y;
}

namespace {

// Brings the whole shell up in a 360 by 640 window, where the tiles do not all fit, and offers the
// few measurements the tests below need. Both lookups report a failure and return a dummy value
// when nothing is found, so the test goes on to its next check.
class SmallPicker {
public:
    SmallPicker() {
        setenv("ENGINE_ASSET_ROOT", VG_SOURCE_DIR, 1);
        engine::testing::HeadlessOptions options;
        options.window = primary_window({360, 640});
        h = std::make_unique<engine::testing::HeadlessApp>(options);
        add_shell(h->app());
        h->step();
        // Assets are awaited before the further frames, so that the layout the tests measure is
        // settled and does not shift under them.
        h->world().resource<engine::AssetServer>().wait_idle();
        h->steps(3);
    }
    engine::World& world() { return h->world(); }
    engine::Entity tile(uint8_t game) {
        for (auto [e, t] : world().query<engine::Entity, const PickerTile>())
            if (t->game == game) return e;
        // The plus turns the uint8_t into an int, so the message shows a number and not a
        // character.
        ADD_FAILURE() << "no tile " << +game;
        return engine::Entity::placeholder();
    }
    float offset() {
        for (auto scroll :
             world().query<const engine::ScrollPosition, engine::With<ScrollColumn>>())
            return scroll->offset.y;
        ADD_FAILURE() << "no scroll column";
        // No real offset is negative, so this cannot be taken for a scrolled or an unscrolled
        // column.
        return -1;
    }
    Screen screen() { return world().resource<engine::State<Screen>>().current; }
    // The tile's bottom edge in logical px.
    float bottom(engine::Entity e) {
        const auto* computed = world().get<engine::ComputedNode>(e);
        // The centre plus half the height: a centre at 600 with a height of 100 gives 650, which
        // is past the 640 px window. The entity must already have been laid out.
        return h->centre_of(e)->y + computed->logical_size().y / 2;
    }
    std::unique_ptr<engine::testing::HeadlessApp> h;
};

}  // namespace

TEST(Scroll, the_small_picker_scrolls_its_last_row_into_the_window_by_wheel) {
    SmallPicker p;
    const engine::Entity last = p.tile(5);
    ASSERT_GT(p.bottom(last), 640.0f);  // cut off before scrolling
    // Puts the pointer over the column before the wheel turns. A negative wheel value moves the
    // content up, so the offset grows.
    p.h->mouse_move({180, 400});
    p.h->wheel(0, -8);
    p.h->steps(2);
    EXPECT_GT(p.offset(), 0.0f);
    EXPECT_LE(p.bottom(last), 640.0f);
    // The click goes to where the tile is now, which shows that hits follow the scrolled position.
    // It must open game 5.
    ASSERT_TRUE(p.h->click(last));
    EXPECT_EQ(p.screen(), Screen::Game);
    EXPECT_EQ(p.world().resource<CurrentGame>().index, 5);
}

TEST(Scroll, a_drag_of_ten_px_scrolls_and_does_not_click_a_shorter_one_clicks) {
    for (bool touch : {false, true}) {
        // A new picker for mouse and for touch, because each round scrolls the column and ends
        // inside a game.
        SmallPicker p;
        // Measured once, before any scrolling. After the first drag the tile has moved up by about
        // 12 px, and this point still lies on it, so the second drag can click the same tile.
        const Vec2 at = *p.h->centre_of(p.tile(3));
        auto drag = [&](float dy) {
            if (touch) {
                // Press, move and release keep the same touch id and get a frame each, so the
                // shell sees a drag and not a single jump.
                p.h->touch_down(4, at);
                p.h->step();
                p.h->touch_move(4, {at.x, at.y + dy});
                p.h->step();
                p.h->touch_up(4, {at.x, at.y + dy});
                p.h->step();
            } else {
                p.h->mouse_move(at);
                p.h->mouse_down(engine::MouseButton::Left);
                p.h->step();
                p.h->mouse_move({at.x, at.y + dy});
                p.h->step();
                p.h->mouse_up(engine::MouseButton::Left);
                p.h->step();
            }
            // One more frame, so that what the release set off is in place before the screen and
            // the offset are read.
            p.h->step();
        };
        // Still on the same tile afterwards: without the rule this release would click it.
        drag(-12);
        EXPECT_EQ(p.screen(), Screen::Picker) << touch;
        EXPECT_GT(p.offset(), 0.0f) << touch;
        // The gesture must be dropped on release. One left behind would make the next press count
        // as already scrolling, and the 5 px move below would then not click.
        EXPECT_TRUE(p.world().resource<ScrollGestures>().active.empty());
        drag(-5);
        EXPECT_EQ(p.screen(), Screen::Game) << touch;
        EXPECT_EQ(p.world().resource<CurrentGame>().index, 3) << touch;
    }
}

// Six presses make five moves: the first Tab just shows the outline on tile 0, and the others walk
// through 1 to 5.
TEST(Scroll, keyboard_focus_scrolls_the_focused_tile_into_view_as_little_as_needed) {
    SmallPicker p;
    // Tab from the current game's tile (Blockdrop) to the last one.
    for (int i = 0; i < 6; ++i) p.h->press(engine::KeyCode::Tab);
    const auto focused = p.world().resource<KeyFocus>().entity;
    ASSERT_TRUE(focused);
    EXPECT_EQ(*focused, p.tile(5));
    // Gives the column a frame to follow the focus before its offset is read.
    p.h->step();
    EXPECT_GT(p.offset(), 0.0f);
    EXPECT_LE(p.bottom(*focused), 640.0f);
    // Back to the tile beside it, which already shows whole: nothing moves.
    const float scrolled = p.offset();
    // Shift is held across the Tab by separate down and up events, with a frame between so that it
    // is known to be down when Tab arrives. That turns the move backwards, from tile 5 to tile 4.
    p.h->key_down(engine::KeyCode::ShiftLeft);
    p.h->step();
    p.h->press(engine::KeyCode::Tab);
    p.h->key_up(engine::KeyCode::ShiftLeft);
    p.h->step();
    EXPECT_EQ(p.world().resource<KeyFocus>().entity, p.tile(4));
    // Exact equality is meant: a tile that is already in full view must leave the offset
    // untouched.
    EXPECT_EQ(p.offset(), scrolled);
}
