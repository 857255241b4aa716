// The fixed-step driver with injected frame times, the cards and the trail.
#include "games/marbleglide/driver.hpp"

#include <gtest/gtest.h>

#include "games/marbleglide/lifecycle.hpp"

namespace mgr = vg_core::marbleglide;
using namespace vorrel_games::games::marbleglide;

namespace {

// Feeds chosen frame times to drive_run and checks how many fixed steps it makes, what time it
// carries over and what it shows. Each test starts from a seeded run that is already under way, so
// a second run state with the same seed, or a copy, can be stepped by hand as a reference. The
// accumulator step_acc carries unspent time from one call to the next.
Mg rolling(uint64_t seed = 7) {
    Mg mg;
    mg.run = mgr::new_run_state(seed, 0);
    start_marble_run(mg);
    return mg;
}

}  // namespace

TEST(MarbleDriver, frame_time_is_capped_stepped_at_1_120_and_debt_dropped) {
    struct Case {
        double dt;
        double acc_before;
        int steps;
        double acc_after_at_most;
    };
    // At 120 steps a second, 0.3 s is cut to 0.25 s and gives 30 steps, and 1/60 s gives 2. 0.004
    // s is less than a step and is carried over. 0.1 + 0.25 = 0.35 s owes 42 steps: 40 are made
    // and the other two dropped.
    const Case cases[] = {
        {0.3, 0.0, 30, mgr::RUN_STEP_SECONDS},  // capped at 0.25 s
        {1.0 / 60.0, 0.0, 2, mgr::RUN_STEP_SECONDS},
        {0.004, 0.0, 0, 0.004},
        {0.25, 0.1, 40, 0.0},  // more owed than 40 steps: the rest is dropped
    };
    for (const Case& c : cases) {
        Mg mg = rolling();
        mg.step_acc = c.acc_before;
        const DriveOutcome out = drive_run(mg, c.dt);
        EXPECT_EQ(out.steps, c.steps) << c.dt;
        EXPECT_LE(mg.step_acc, c.acc_after_at_most + 1e-12) << c.dt;
        EXPECT_GE(mg.step_acc, 0.0);
    }
    // Exactly one step owed after 40 steps stays owed; anything above it is dropped.
    Mg exact = rolling();
    // Chosen so that adding the frame's 0.25 s makes 41 steps owed, one more than a call makes.
    exact.step_acc = 40 * mgr::RUN_STEP_SECONDS + mgr::RUN_STEP_SECONDS - 0.25;
    drive_run(exact, 0.25);
    EXPECT_NEAR(exact.step_acc, mgr::RUN_STEP_SECONDS, 1e-15);
}

TEST(MarbleDriver, the_run_matches_a_plain_model_stepped_as_often_with_the_same_press) {
    Mg mg = rolling(99);
    mgr::RunState model = mgr::new_run_state(99, 0);
    mg.key_down = true;
    int steps = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // The pointer goes up and down while the key stays held, so the run must see one unbroken
        // press, as the model does.
        mg.pointer_down = frame % 50 < 30;
        // The model catches up by run time; the 1e-9 stops rounding from causing an extra step.
        steps += drive_run(mg, 1.0 / 60.0).steps;
        while (model.run.time + 1e-9 < mg.run.run.time) (void)mgr::step_run(model, true);
    }
    EXPECT_EQ(steps, 400);
    EXPECT_TRUE(mgr::marble_run_eq(mg.run.run, model.run));
    EXPECT_LE(mg.trail.size(), TRAIL_POINTS);
    EXPECT_GT(mg.shown_points, 0.0);
    EXPECT_LE(mg.shown_points, mg.run.run.score);
}

TEST(MarbleDriver, nightfall_stops_the_steps_after_the_step_that_reports_it) {
    Mg mg = rolling();
    // Night two steps away from the marble: it arrives on the third of five steps.
    mgr::RunState probe = mg.run;
    int fell_on = 0;
    probe.run.night_x = probe.run.pos.x - 1.0;
    // Steps a copy singly to learn which step reports nightfall, so the expected count is
    // measured, not assumed.
    for (int i = 1; i <= 10 && fell_on == 0; ++i) {
        for (const auto& e : mgr::step_run(probe, false)) {
            if (std::holds_alternative<mgr::NightFell>(e)) fell_on = i;
        }
    }
    ASSERT_GT(fell_on, 0);
    mg.run.run.night_x = mg.run.run.pos.x - 1.0;
    // Time for ten steps, with a little extra so that rounding can't lose the last one.
    const DriveOutcome out = drive_run(mg, 10 * mgr::RUN_STEP_SECONDS + 1e-6);
    EXPECT_TRUE(out.night_fell);
    EXPECT_EQ(out.steps, fell_on);
    EXPECT_EQ(mg.step_acc, 0.0);
}

TEST(MarbleDriver, cards_age_in_every_phase_and_go_after_1_4_s) {
    Mg mg = rolling();
    show_run_events(mg, {mgr::Landed{mgr::LandingKind::Smooth, 3}});
    ASSERT_TRUE(mg.card);
    EXPECT_EQ(mg.card->text, "Smooth landing!  x3");
    // A plain landing has no card of its own and must leave the current one up.
    show_run_events(mg, {mgr::Landed{mgr::LandingKind::Plain, 1}});
    EXPECT_EQ(mg.card->text, "Smooth landing!  x3");
    show_run_events(mg, {mgr::SkyHigh{1500}});
    EXPECT_EQ(mg.card->text, "Sky high!  +1,500");
    show_run_events(mg, {mgr::Landed{mgr::LandingKind::Rough, 1}});
    EXPECT_EQ(mg.card->text, "Rough landing");
    EXPECT_EQ(mg.card->colour, ROUGH_CARD);

    mg.phase = MarblePhase::Paused;
    const double time = mg.run.run.time;
    // Frame time is capped at 0.25 s, so the age is built up in calls of that size: five make 1.25
    // s, short of 1.4, and the sixth makes 1.5 s.
    drive_run(mg, 0.25);
    drive_run(mg, 0.25);
    drive_run(mg, 0.25);
    drive_run(mg, 0.25);
    drive_run(mg, 0.25);
    EXPECT_TRUE(mg.card);  // 1.25 s
    drive_run(mg, 0.25);
    EXPECT_FALSE(mg.card);
    // The card aged while paused, but the run itself must not have moved.
    EXPECT_EQ(mg.run.run.time, time);
}
