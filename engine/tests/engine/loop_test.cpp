/*
 * Checks how the main loop decides when to draw and when to stop, and how window settings travel
 * from components to the real window. Tests either step single frames and then ask for the pacing
 * decision, or let the harness run for a span of simulated seconds and count the frames. Update
 * settings hold one mode for the focused window and one for the unfocused, and redraw requests,
 * input or an exit message cut a wait short or end the loop.
 */
#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/render_target.hpp"
#include "engine/testing/headless.hpp"
#include "platform/sdl_platform.hpp"

namespace engine {
namespace {

using testing::HeadlessApp;

TEST(Loop, a_redraw_request_written_in_a_frame_is_seen_after_it) {
    HeadlessApp h;
    // The two modes have different waits, 5 and 60 seconds, so the decision shows which of them
    // the focus state picked.
    h.world().insert_resource(
        UpdateSettings{UpdateMode::reactive(5.0), UpdateMode::reactive_low_power(60.0)});
    h.app().add_systems(Update, system("ask", [](MessageWriter<RequestRedraw> w, Local<int> n) {
                            // The counter is kept between runs of this system, so the request is
                            // written in the second frame only. The third frame must then report
                            // no request: an old one does not count again.
                            if (++*n == 2) w.write(RequestRedraw{});
                        }));
    h.focus(true);
    h.step();
    auto first = pacing_decision(h.world());
    EXPECT_FALSE(first.redraw_requested);
    EXPECT_EQ(first.mode, UpdateMode::reactive(5.0));
    h.step();
    EXPECT_TRUE(pacing_decision(h.world()).redraw_requested);
    h.focus(false);
    h.step();
    auto unfocused = pacing_decision(h.world());
    EXPECT_FALSE(unfocused.redraw_requested);
    EXPECT_EQ(unfocused.mode, UpdateMode::reactive_low_power(60.0));
}

TEST(Loop, closing_the_window_ends_run_with_status_zero) {
    HeadlessApp h;
    // Queued before the loop starts, so one frame runs to handle it and the loop ends with the
    // default code 0.
    h.close();
    EXPECT_EQ(h.app().run(), 0);
    EXPECT_EQ(h.world().resource<FrameCount>().frames_run, 1u);
}

TEST(Loop, an_exit_code_written_by_a_system_is_returned) {
    HeadlessApp h;
    h.world().insert_resource(UpdateSettings{UpdateMode::continuous(), UpdateMode::continuous()});
    h.app().add_systems(Update,
                        system("quit", [](MessageWriter<AppExit> w) { w.write(AppExit{3}); }));
    EXPECT_EQ(h.app().run(), 3);
}

TEST(Window, title_and_minimum_size_changes_reach_the_window) {
    HeadlessApp h;
    h.step();
    {
        // The inner scope ends this write access before the next step, which is when the changed
        // fields are handed to the window.
        auto w = h.world().get_mut<Window>(h.window());
        w->title = "Renamed";
        w->min_width = 200;
        w->min_height = 300;
    }
    h.step();
    // Asks SDL itself, because the component would hold the new values even if they had never been
    // passed on.
    SdlState& sdl = *h.world().get_resource_ptr<SdlPlatform>()->state;
    EXPECT_STREQ(SDL_GetWindowTitle(sdl.window), "Renamed");
    int mw = 0, mh = 0;
    SDL_GetWindowMinimumSize(sdl.window, &mw, &mh);
    EXPECT_EQ(mw, 200);
    EXPECT_EQ(mh, 300);
}

TEST(Window, the_primary_window_is_one_entity_with_its_marker) {
    HeadlessApp h;
    auto one = h.world().single<Entity, const Window, With<PrimaryWindow>>();
    ASSERT_TRUE(one.ok()) << one.error();
    auto [e, w] = one.value();
    EXPECT_EQ(e, h.window());
    EXPECT_EQ(w->title, "headless");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(IdleLoop, a_reactive_wait_runs_one_frame_per_wait_when_nothing_happens) {
    testing::HeadlessApp h;
    h.world().insert_resource(UpdateSettings{UpdateMode::reactive(5.0), UpdateMode::reactive(5.0)});
    const uint64_t frames = h.run_for(12.0);
    // The next frame would fall at 15 s, beyond the 12 s that are run.
    EXPECT_EQ(frames, 3u);  // at 0, 5 and 10 s
    EXPECT_EQ(h.world().resource<FrameCount>().frames_drawn, 3u);
}

TEST(IdleLoop, input_wakes_a_reactive_wait_at_once) {
    testing::HeadlessApp h;
    h.world().insert_resource(UpdateSettings{UpdateMode::reactive(5.0), UpdateMode::reactive(5.0)});
    const double start = h.now();
    // The time is absolute on the harness clock, hence the start added to the offset.
    h.at(start + 2.0, [](testing::HeadlessApp& app) { app.key_down(KeyCode::Space); });
    struct SeenAt {
        // Starts at a value no frame can report, so a key press that is never seen fails the
        // check.
        double secs = -1;
    };
    h.world().insert_resource(SeenAt{});
    h.app().add_systems(
        Update, system("note", [](Res<ButtonInput<KeyCode>> keys, Res<Time> t, ResMut<SeenAt> s) {
            if (keys->just_pressed(KeyCode::Space)) s->secs = t->elapsed_secs_f64();
        }));
    EXPECT_EQ(h.run_for(6.0), 2u);  // at 0 s and at 2 s (the key); the next would be at 7 s
    EXPECT_NEAR(h.world().resource<SeenAt>().secs, 2.0, 0.001);
}

TEST(IdleLoop, redraw_requests_and_continuous_mode_run_at_the_display_rate) {
    testing::HeadlessApp h;
    h.world().insert_resource(UpdateSettings{UpdateMode::reactive(5.0), UpdateMode::reactive(5.0)});
    // Asking again in every frame keeps the 5 second wait from ever running its course. One second
    // then holds about 60 frames instead of one, and the range allows for rounding at both ends.
    h.app().add_systems(
        Update, system("always", [](MessageWriter<RequestRedraw> w) { w.write(RequestRedraw{}); }));
    const uint64_t frames = h.run_for(1.0);
    EXPECT_GE(frames, 58u);
    EXPECT_LE(frames, 61u);
}

}  // namespace
}  // namespace engine
