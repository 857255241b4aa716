/*
 * Feeds made-up input and window events through the SDL layer and checks what the engine makes of
 * them: button and touch states, per-frame messages, window fields, rendered pixels and time.
 * Events are only queued by the harness calls, and the next step turns them into state, so each
 * check follows a step, and edges such as just pressed describe that one frame. The later tests
 * call the wait between frames directly, with the clock replaced by the harness's own. The last
 * one checks that a waker can outlive its app.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/app/time.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/platform/touch.hpp"
#include "engine/platform/waker.hpp"
#include "engine/testing/headless.hpp"
#include "platform/sdl_platform.hpp"

namespace engine {
namespace {

using testing::HeadlessApp;

// Returns the messages of the latest frame by value, so the result stays usable after further
// steps. Messages of the frame before are not in it.
template <typename T>
std::vector<T> frame_messages(World& w) {
    return w.resource<Messages<T>>().current();
}

TEST(Keys, press_and_release_in_one_frame_set_both_edges_and_repeat_is_ignored) {
    HeadlessApp h;
    h.key_down(KeyCode::KeyA);
    h.key_up(KeyCode::KeyA);
    h.step();
    const auto& keys = h.world().resource<ButtonInput<KeyCode>>();
    EXPECT_TRUE(keys.just_pressed(KeyCode::KeyA));
    EXPECT_TRUE(keys.just_released(KeyCode::KeyA));
    // Both edges are kept although the key is already up again at the frame's end, so a quick tap
    // between two frames isn't lost.
    EXPECT_FALSE(keys.pressed(KeyCode::KeyA));

    h.key_down(KeyCode::Enter);
    h.step();
    EXPECT_TRUE(h.world().resource<ButtonInput<KeyCode>>().just_pressed(KeyCode::Enter));
    // A repeat leaves the key pressed and sets no new edge, but it is still passed on as a message
    // with its flag set.
    h.key_down(KeyCode::Enter, /*repeat=*/true);
    h.step();
    const auto& again = h.world().resource<ButtonInput<KeyCode>>();
    EXPECT_TRUE(again.pressed(KeyCode::Enter));
    EXPECT_FALSE(again.just_pressed(KeyCode::Enter));
    auto msgs = frame_messages<KeyboardInput>(h.world());
    // One and not two, because the first press of Enter belongs to the frame before.
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(msgs[0].repeat);
    EXPECT_EQ(key_code_name(msgs[0].key_code), "Enter");
}

TEST(Keys, the_key_resource_counts_as_changed_only_in_frames_with_edges) {
    HeadlessApp h;
    h.world().insert_resource(std::vector<bool>{});
    h.app().add_systems(
        Update, system("watch", [](Res<ButtonInput<KeyCode>> keys, ResMut<std::vector<bool>> seen) {
            seen->push_back(keys.is_changed());
        }));
    h.step();  // first run: everything counts as changed
    h.step();
    // Gives the third and fourth entries below: true for the press and true again when its edge is
    // cleared. The fifth frame is quiet although the key is still held.
    h.key_down(KeyCode::KeyA);
    h.step();
    h.step();  // the edge clears: a change too
    h.step();
    EXPECT_EQ(h.world().resource<std::vector<bool>>(),
              (std::vector<bool>{true, false, true, true, false}));
}

TEST(Keys, text_is_merged_into_its_key_event_and_lone_text_comes_alone) {
    HeadlessApp h;
    // The key and its text become one message. The text on the next line has no key of its own and
    // gets a separate one marked text_only.
    h.key_with_text(KeyCode::KeyB, "b");
    h.text("é");
    h.step();
    auto msgs = frame_messages<KeyboardInput>(h.world());
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].key_code, KeyCode::KeyB);
    EXPECT_EQ(msgs[0].text.value_or(""), "b");
    EXPECT_TRUE(msgs[1].text_only);
    EXPECT_EQ(msgs[1].text.value_or(""), "é");
}

TEST(Keys, scancodes_map_to_w3c_names) {
    struct Case {
        int scancode;
        const char* name;
    };
    // The digits are worth covering at both ends: SDL numbers its scancodes from 1 to 9 and puts 0
    // after 9, so plain arithmetic from 1 would misname 0.
    const Case cases[] = {{SDL_SCANCODE_A, "KeyA"},
                          {SDL_SCANCODE_1, "Digit1"},
                          {SDL_SCANCODE_0, "Digit0"},
                          {SDL_SCANCODE_KP_1, "Numpad1"},
                          {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
                          {SDL_SCANCODE_RETURN, "Enter"},
                          {SDL_SCANCODE_SPACE, "Space"},
                          {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
                          {SDL_SCANCODE_LGUI, "SuperLeft"},
                          {SDL_SCANCODE_LEFT, "ArrowLeft"},
                          {SDL_SCANCODE_SLASH, "Slash"},
                          {SDL_SCANCODE_BACKSPACE, "Backspace"},
                          {SDL_SCANCODE_DELETE, "Delete"},
                          {SDL_SCANCODE_F12, "F12"},
                          {SDL_SCANCODE_UNKNOWN, "Unidentified"}};
    for (const Case& c : cases)
        EXPECT_EQ(key_code_name(key_code_from_scancode(c.scancode)), c.name) << c.scancode;
}

TEST(Touch, no_mouse_doubles_and_a_tap_in_one_frame_is_both_edges) {
    HeadlessApp h;
    h.touch_down(7, {100, 200});
    h.touch_up(7, {100, 200});
    // SDL can produce mouse events from touches and touches from the mouse. Both kinds are
    // dropped, or one tap would count twice.
    h.synthetic_mouse_down_from_touch();
    h.synthetic_touch_from_mouse({5, 5});
    h.step();
    const auto& touches = h.world().resource<Touches>();
    EXPECT_TRUE(touches.just_pressed(7));
    EXPECT_TRUE(touches.just_released(7));
    EXPECT_TRUE(touches.active().empty());
    EXPECT_EQ(touches.just_pressed().size(), 1u);  // the mouse-made touch is dropped
    EXPECT_TRUE(h.world().resource<ButtonInput<MouseButton>>().get_just_pressed().empty());
    auto ptr = frame_messages<PointerInput>(h.world());
    // Just the press and the release of the real finger.
    ASSERT_EQ(ptr.size(), 2u);
    EXPECT_EQ(ptr[0].action, PointerInput::Action::Pressed);
    EXPECT_EQ(ptr[1].action, PointerInput::Action::Released);
    EXPECT_EQ(ptr[0].pointer.kind, PointerId::Kind::Touch);
    EXPECT_NEAR(ptr[0].position.x, 100, 0.01);
    EXPECT_NEAR(ptr[0].position.y, 200, 0.01);
}

TEST(Touch, focus_loss_cancels_every_touch_and_releases_keys) {
    HeadlessApp h;
    h.touch_down(1, {10, 10});
    h.key_down(KeyCode::ShiftLeft);
    h.step();
    // The key and the finger get no release events once the window is out of focus, so the loss
    // itself has to end them. Touches are reported as cancelled, not released, while keys are
    // reported as released.
    h.focus(false);
    h.step();
    const auto& touches = h.world().resource<Touches>();
    EXPECT_TRUE(touches.active().empty());
    ASSERT_EQ(touches.just_cancelled().size(), 1u);
    EXPECT_EQ(touches.just_cancelled()[0].id, 1u);
    EXPECT_TRUE(h.world().resource<ButtonInput<KeyCode>>().just_released(KeyCode::ShiftLeft));
    EXPECT_FALSE(h.world().get<Window>(h.window())->focused);
    auto focus = frame_messages<WindowFocused>(h.world());
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_FALSE(focus[0].focused);
}

TEST(Touch, a_touch_cancelled_by_focus_loss_sends_nothing_more) {
    HeadlessApp h;
    h.touch_down(1, {10, 10});
    h.step();
    h.focus(false);
    h.step();
    h.focus(true);
    // The finger was cancelled while focus was away. Its later move and lift carry an id that is
    // no longer tracked, and must not start or end anything, even with the focus back.
    h.touch_move(1, {20, 20});
    h.touch_up(1, {20, 20});
    h.step();
    EXPECT_TRUE(frame_messages<PointerInput>(h.world()).empty());
    const auto& touches = h.world().resource<Touches>();
    EXPECT_TRUE(touches.just_released().empty());
    EXPECT_TRUE(touches.active().empty());
}

TEST(Mouse, cursor_in_physical_pixels_buttons_and_leaving) {
    HeadlessApp h;
    h.mouse_move({30, 40});
    h.mouse_down(MouseButton::Left);
    h.mouse_up(MouseButton::Left);
    h.wheel(0, -2);
    h.step();
    const Window* w = h.world().get<Window>(h.window());
    ASSERT_TRUE(w->cursor_position.has_value());
    // The window keeps the cursor in physical pixels, so the logical 30 is multiplied by the scale
    // factor. Pointer messages further down stay in logical units and report a plain 30.
    EXPECT_FLOAT_EQ(w->cursor_position->x, 30 * static_cast<float>(w->scale_factor()));
    const auto& mouse = h.world().resource<ButtonInput<MouseButton>>();
    EXPECT_TRUE(mouse.just_pressed(MouseButton::Left));
    EXPECT_TRUE(mouse.just_released(MouseButton::Left));
    auto wheel = frame_messages<MouseWheel>(h.world());
    ASSERT_EQ(wheel.size(), 1u);
    EXPECT_FLOAT_EQ(wheel[0].y, -2);
    auto ptr = frame_messages<PointerInput>(h.world());
    // Move, press and release, in that order. The wheel has its own message type and adds nothing
    // here.
    ASSERT_EQ(ptr.size(), 3u);
    EXPECT_EQ(ptr[1].action, PointerInput::Action::Pressed);
    EXPECT_NEAR(ptr[1].position.x, 30, 0.01);
    h.mouse_leave();
    h.step();
    EXPECT_FALSE(h.world().get<Window>(h.window())->cursor_position.has_value());
}

TEST(Window, starts_at_the_logical_size_and_reports_resizes) {
    HeadlessApp h;
    h.step();
    const Window* w = h.world().get<Window>(h.window());
    EXPECT_FLOAT_EQ(w->width(), 430);
    EXPECT_FLOAT_EQ(w->height(), 880);
    h.resize(500, 700);
    h.step();
    // Fetched again after the step instead of relying on the earlier pointer across a frame.
    w = h.world().get<Window>(h.window());
    EXPECT_FLOAT_EQ(w->width(), 500);
    EXPECT_FLOAT_EQ(w->height(), 700);
    auto resized = frame_messages<WindowResized>(h.world());
    ASSERT_EQ(resized.size(), 1u);
    EXPECT_FLOAT_EQ(resized[0].width, 500);
    // The render target follows the window and is measured in physical pixels, which equal the
    // logical ones here.
    EXPECT_EQ(h.world().resource<RenderTarget>().physical_width, 500);
}

TEST(Window, scale_factor_override_keeps_the_logical_size) {
    testing::HeadlessOptions opt;
    // Doubles the physical width, 430 * 2 = 860, while layout sizes and touch positions stay
    // logical: the touch below still reads 100, not 200.
    opt.window.resolution.scale_factor_override = 2.0;
    HeadlessApp h(opt);
    h.step();
    const Window* w = h.world().get<Window>(h.window());
    EXPECT_FLOAT_EQ(w->width(), 430);
    EXPECT_EQ(w->resolution.physical_width, 860u);
    h.touch_down(3, {100, 50});
    h.step();
    EXPECT_NEAR(h.world().resource<Touches>().get(3)->position.x, 100, 0.01);
}

TEST(Window, lifecycle_occlusion_and_close) {
    HeadlessApp h;
    h.lifecycle(AppLifecycle::WillSuspend);
    h.occlude(true);
    h.step();
    auto life = frame_messages<AppLifecycle>(h.world());
    ASSERT_EQ(life.size(), 1u);
    EXPECT_EQ(life[0], AppLifecycle::WillSuspend);
    EXPECT_TRUE(h.world().get<Window>(h.window())->occluded);
    // Closing is turned into an exit request with code 0 during the next step. The app object
    // stays usable, as only its run loop would act on it.
    h.close();
    h.step();
    EXPECT_EQ(h.app().exit_requested(), std::optional<int>(0));
}

TEST(Render, frames_are_cleared_to_the_clear_colour_and_counted) {
    HeadlessApp h;
    // Dividing by 255 lets the channels come back as exactly 18, 21 and 39 in the 8-bit pixels.
    h.world().insert_resource(ClearColor{18 / 255.0f, 21 / 255.0f, 39 / 255.0f, 1});
    h.step();
    h.step();
    uint32_t w = 0, ht = 0;
    auto px = h.read_pixels(w, ht);
    ASSERT_EQ(w, 430u);
    // Row times width plus column, times four bytes per pixel. At 430 by 880 that is (440 * 430 +
    // 215) * 4 = 757660.
    const size_t mid = (static_cast<size_t>(ht / 2) * w + w / 2) * 4;
    EXPECT_EQ(px[mid], 18);
    EXPECT_EQ(px[mid + 1], 21);
    EXPECT_EQ(px[mid + 2], 39);
    EXPECT_EQ(h.world().resource<FrameCount>().frames_run, 2u);
    EXPECT_EQ(h.world().resource<FrameCount>().frames_drawn, 2u);
    EXPECT_TRUE(h.world().resource<RenderTarget>().is_software);
}

TEST(Time, delta_is_the_whole_gap_and_elapsed_adds_up) {
    HeadlessApp h;
    // The first frame has no earlier one to measure from, so its delta is 0 and the 0.5 is not
    // counted. Elapsed time is then 0.25 + 3.0 = 3.25, with the long gap not shortened.
    h.step(0.5);
    EXPECT_DOUBLE_EQ(h.world().resource<Time>().delta_secs_f64(), 0.0);
    h.step(0.25);
    h.step(3.0);
    const Time& t = h.world().resource<Time>();
    EXPECT_DOUBLE_EQ(t.delta_secs_f64(), 3.0);
    EXPECT_DOUBLE_EQ(t.elapsed_secs_f64(), 3.25);
    EXPECT_DOUBLE_EQ(h.world().resource<RealTime>().elapsed_secs_f64(), 3.25);
}

// Pacing: the wait after a frame, on the real SDL queue with a fake clock.
struct PacingTest : ::testing::Test {
    HeadlessApp h;
    SdlState& sdl() { return *h.world().get_resource_ptr<SdlPlatform>()->state; }
    void SetUp() override {
        h.step();  // drains the queue
        // Deadlines are now judged by the harness clock, the same one the times passed to the wait
        // come from. Mixing it with real time would make the comparisons meaningless.
        sdl().clock = [this] { return h.now(); };
    }
    // The two times passed are one second ago and now. Measured from either, a 5 second wait has
    // at least 4 seconds left, so an early return has to come from an event or the redraw flag and
    // not from the deadline.
    WakeReason wait(const UpdateMode& mode, bool redraw = false) {
        return wait_for_next_frame(sdl(), mode, redraw, h.now() - 1.0, h.now());
    }
};

TEST_F(PacingTest, a_reactive_five_second_wait_wakes_at_once_on_input) {
    // Already queued when the wait begins, so it is found without waiting.
    h.key_down(KeyCode::Space);
    EXPECT_EQ(wait(UpdateMode::reactive(5.0)), WakeReason::Event);
}

TEST_F(PacingTest, a_request_redraw_makes_the_next_frame_come_at_once) {
    EXPECT_EQ(wait(UpdateMode::reactive(5.0), /*redraw=*/true), WakeReason::Redraw);
}

TEST_F(PacingTest, a_waker_call_from_another_thread_wakes_the_wait) {
    const EventLoopWaker waker = h.world().resource<EventLoopWaker>();
    // The waker is copied into the thread. Its wake goes through the event queue, so it counts
    // whether it arrives before the wait begins or during it.
    std::thread t([waker] { EXPECT_TRUE(waker.wake()); });
    const WakeReason r =
        wait_for_next_frame(sdl(), UpdateMode::reactive(5.0), false, h.now() - 1.0, h.now());
    // A thread has to be joined before its object is destroyed, or the program terminates.
    t.join();
    EXPECT_EQ(r, WakeReason::Event);
}

// The wait at the end is given times 10 and 6 seconds in the past. Five seconds after either one
// is now - 5 or now - 1, both already behind the clock, so it times out at once.
TEST_F(PacingTest, ignored_kinds_do_not_wake_and_the_wait_ends_at_its_timeout) {
    // Low power ignores device events; window events still wake.
    UpdateMode mode = UpdateMode::reactive_low_power(5.0);
    // Turns off user events on top of the device events that low power leaves out, so that window
    // events are what remains.
    mode.react_to_user_events = false;
    EXPECT_FALSE(wakes_on(mode, EventClass::Device));
    EXPECT_FALSE(wakes_on(mode, EventClass::User));
    EXPECT_TRUE(wakes_on(mode, EventClass::Window));
    // Events of this class don't end a wait even in the plain reactive mode.
    EXPECT_FALSE(wakes_on(UpdateMode::reactive(1), EventClass::Other));
    // A wait already past its deadline returns without waiting.
    EXPECT_EQ(wait_for_next_frame(sdl(), mode, false, h.now() - 10, h.now() - 6),
              WakeReason::Timeout);
    EXPECT_EQ(UpdateSettings{}, UpdateSettings{});
    EXPECT_NE(UpdateMode::reactive(5.0), UpdateMode::reactive(4.0));
}

TEST(Waker, is_safe_after_the_loop_has_ended) {
    // Declared outside the block so that it outlives the app it is taken from.
    EventLoopWaker waker;
    {
        HeadlessApp h;
        waker = h.world().resource<EventLoopWaker>();
        EXPECT_TRUE(waker.wake());
    }
    // The copy notices that its loop is gone and reports false instead of reaching into destroyed
    // state.
    EXPECT_FALSE(waker.wake());
}

}  // namespace
}  // namespace engine
