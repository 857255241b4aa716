/*
 * Exercises step_run, which advances a marble run by 1/120 second and returns that step's events.
 * Tests start from new_run_state with a seed and packed levels, overwrite fields of the run to
 * stage a situation, step once or many times, then check both the events and the changed state.
 * Terrain grows on demand, so helpers extend it before looking up points or coins far ahead. Small
 * staged steps cover landings, falling, coins, sky and night one at a time. Whole scripted runs
 * then check that the rules hold together, that runs can be resumed, and that results match pinned
 * numbers bit for bit.
 */
#include "vg_core/marbleglide/run_step.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <vector>

using namespace vg_core::marbleglide;
// gtest fixtures have a member function named Run.
using MarbleRun = vg_core::marbleglide::Run;

namespace {

// Picks out the events of one alternative and keeps their order. The others are dropped silently,
// so a test that cares about the full list must look at the step's own result.
template <typename T>
std::vector<T> events_of(const std::vector<RunEvent>& events) {
    std::vector<T> out;
    for (const auto& e : events) {
        if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
}

// The first segment at or past from_x that falls (top to valley) or rises.
size_t find_segment(RunState& s, double from_x, bool downhill) {
    // The search starts at the segment holding from_x, so the result may begin before from_x. The
    // 5000 units of terrain ahead give it several segments to look through.
    extend_terrain(s.terrain, from_x + 5000.0);
    for (size_t k = terrain_segment_of(s.terrain, from_x); k + 1 < s.terrain.points.size(); ++k) {
        if ((s.terrain.points[k].y > s.terrain.points[k + 1].y) == downhill) return k;
    }
    // ADD_FAILURE marks the test failed but doesn't stop it, so a valid index must still be
    // returned.
    ADD_FAILURE() << "no such segment";
    return 0;
}

// A flying marble just under the ground surface at x, moving at speed v in the
// direction `degrees_below_ground` steeper than the ground there.
void put_in_flight_into_ground(RunState& s, double x, double v, double degrees_below_ground) {
    const double f = terrain_slope_at(s.terrain, x);
    // This is the cosine of the ground's angle. A centre 18 from the ground along the normal
    // stands 18 / k above it vertically, for example 22.5 on a slope of 0.75, where k is 0.8.
    // Taking off 0.5 puts the marble just into the ground.
    const double k = 1.0 / std::sqrt(f * f + 1.0);
    // Angles grow counter-clockwise, so subtracting turns the direction down towards the ground,
    // on rising and falling slopes alike.
    const double dir = std::atan(f) - degrees_below_ground * std::numbers::pi / 180.0;
    s.run.ground.reset();
    s.run.pos = {x, terrain_height_at(s.terrain, x) + 18.0 / k - 0.5};
    s.run.vel = {v * std::cos(dir), v * std::sin(dir)};
    s.run.air = 1.0;
}

// A flying marble far above every coin.
void put_high_in_the_air(RunState& s, double x, double vx, double vy) {
    s.run.ground.reset();
    s.run.pos = {x, 3000.0};
    s.run.vel = {vx, vy};
    s.run.air = 1.0;
    // Height 3000 is above the sky line, so without this flag the next step would add a sky bonus
    // to the score. The sky test clears it again.
    s.run.sky_done = true;
}

}  // namespace

TEST(NewRun, rests_on_the_ground_at_contact_x_20) {
    for (const uint64_t seed : {0ull, 9ull, 123456789ull}) {
        const RunState s = new_run_state(seed, 0);
        const MarbleRun& r = s.run;
        ASSERT_TRUE(r.ground.has_value());
        EXPECT_EQ(*r.ground, 20.0);
        EXPECT_EQ(r.seed, seed);
        EXPECT_EQ(s.terrain.seed, seed);
        EXPECT_EQ(r.speed, 220.0);
        EXPECT_EQ(r.mult, 1u);
        EXPECT_EQ(r.best_mult, 1u);
        EXPECT_EQ(r.night_x, -1500.0);
        EXPECT_EQ(r.time, 0.0);
        EXPECT_EQ(r.score, 0.0);
        EXPECT_FALSE(r.over);
        EXPECT_TRUE(r.collected.empty());
        // The centre sits 18 from the contact point along the normal, moving along the ground.
        const double gy = terrain_height_at(s.terrain, 20.0);
        const double slope = terrain_slope_at(s.terrain, 20.0);
        EXPECT_NEAR(std::hypot(r.pos.x - 20.0, r.pos.y - gy), 18.0, 1e-12);
        // Dot product of the centre's offset with the ground's tangent (1, slope). Zero means the
        // offset is perpendicular to the ground.
        EXPECT_NEAR((r.pos.x - 20.0) * 1.0 + (r.pos.y - gy) * slope, 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(r.vel.x, r.vel.y), 220.0, 1e-12);
        EXPECT_NEAR(r.vel.y / r.vel.x, slope, 1e-12);
    }
}

// Byte 0 of the packed value becomes levels[0], byte 1 levels[1] and byte 2 levels[2], while the
// top byte is ignored. The levels are stored as given, even 255, and only their effect is limited:
// the coin value is 1 + min(levels[1], 5), so 4 gives 5 and 255 gives 6.
TEST(NewRun, keeps_the_level_bytes_and_limits_the_coin_value) {
    struct Case {
        uint32_t packed;
        std::array<uint8_t, 3> levels;
        uint32_t coin_value;
    };
    const Case cases[] = {
        {0x000000, {0, 0, 0}, 1}, {0x000100, {0, 1, 0}, 2},   {0x050403, {3, 4, 5}, 5},
        {0x000500, {0, 5, 0}, 6}, {0x00FF00, {0, 255, 0}, 6}, {0xFF090807, {7, 8, 9}, 6},
    };
    for (const Case& c : cases) {
        const RunState s = new_run_state(1, c.packed);
        EXPECT_EQ(s.run.levels, c.levels) << c.packed;
        EXPECT_EQ(s.run.coin_value, c.coin_value) << c.packed;
    }
}

TEST(StepRun, finished_run_is_left_unchanged) {
    RunState s = new_run_state(5, 0);
    std::vector<RunEvent> last;
    // `last` ends up holding the events of the step that finished the run, because the loop stops
    // as soon as `over` is set. The step limit keeps a run that never ends from hanging the test.
    for (int i = 0; i < 100000 && !s.run.over; ++i) last = step_run(s, false);
    ASSERT_TRUE(s.run.over);
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(std::holds_alternative<NightFell>(last.back()));

    const MarbleRun before = s.run;
    // The terrain is compared as well, since a finished run must not go on generating ground.
    const size_t points = s.terrain.points.size();
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(step_run(s, i % 2 == 0).empty());
    }
    EXPECT_TRUE(marble_run_eq(before, s.run));
    EXPECT_EQ(s.terrain.points.size(), points);
}

// A whole run with the press held on downhills and in late descents and released
// elsewhere, checked event by event against the rules of multiplier, coins, sky and night.
TEST(StepRun, scripted_run_keeps_its_rules_across_hills) {
    RunState s = new_run_state(3, 0x050505);
    std::set<uint64_t> taken;
    // These counters model the rules independently from the events alone, and are compared with
    // the run's own fields after the steps.
    uint32_t mult = 1, best = 1, smooth = 0, coins = 0;
    // Indexed by the numeric value of LandingKind. Entries 1 to 3 must each be filled by the end,
    // so the script is known to have met every kind.
    int kinds[4] = {0, 0, 0, 0};
    int sky = 0, night = 0;
    bool sky_in_this_flight = false;
    int steps = 0;
    while (!s.run.over) {
        ASSERT_LT(++steps, 200000);
        const bool was_rolling = s.run.ground.has_value();
        bool press;
        if (s.run.ground) {
            // The slope is taken at the contact point, which differs from the centre's x on
            // sloping ground.
            press = terrain_slope_at(s.terrain, *s.run.ground) < 0;
        } else {
            press = s.run.vel.y < 0 && s.run.air > 0.5;
        }
        const double score_before = s.run.score;
        const auto events = step_run(s, press);
        // A new flight starts when a step begins on the ground and ends in the air, which allows
        // the next sky bonus. It has to be cleared before the events are read, as the take-off
        // step's events belong to the new flight.
        if (was_rolling && !s.run.ground) sky_in_this_flight = false;

        for (size_t i = 0; i < events.size(); ++i) {
            const RunEvent& e = events[i];
            if (const auto* l = std::get_if<Landed>(&e)) {
                kinds[static_cast<int>(l->kind)] += 1;
                switch (l->kind) {
                    case LandingKind::Smooth:
                        mult = std::min(mult + 1, 10u);
                        smooth += 1;
                        // The multiplier is raised before the bonus is paid, so going from 2 to 3
                        // earns at least 300, not 200.
                        EXPECT_GE(s.run.score - score_before, 100.0 * mult);
                        break;
                    case LandingKind::Rough:
                        mult = 1;
                        break;
                    case LandingKind::Plain:
                        break;
                }
                EXPECT_EQ(l->mult, mult);
                best = std::max(best, mult);
                EXPECT_TRUE(s.run.ground.has_value());
            } else if (const auto* c = std::get_if<CoinTaken>(&e)) {
                EXPECT_TRUE(taken.insert(c->id).second) << "coin " << c->id << " taken twice";
                // Reach is measured from the marble's position after the step, since coins are
                // taken once it has moved.
                EXPECT_LE(std::hypot(c->x - s.run.pos.x, c->y - s.run.pos.y), 33.0);
                coins += 1;
            } else if (const auto* h = std::get_if<SkyHigh>(&e)) {
                EXPECT_FALSE(sky_in_this_flight) << "second sky bonus in one flight";
                sky_in_this_flight = true;
                // The bonus is 500 times the multiplier in force, for example 1500 at 3.
                EXPECT_EQ(h->bonus, 500u * s.run.mult);
                sky += 1;
            } else {
                night += 1;
                EXPECT_EQ(i + 1, events.size()) << "night must fall last";
                EXPECT_TRUE(s.run.over);
            }
        }
        EXPECT_GE(s.run.mult, 1u);
        EXPECT_LE(s.run.mult, 10u);
        EXPECT_EQ(s.run.mult, mult);
        if (s.run.ground) {
            // The lower limit of 140 is checked only while rolling; in the air the motion is
            // carried by vel.
            EXPECT_GE(s.run.speed, 140.0);
        }
        EXPECT_GE(s.run.score, score_before);
    }
    EXPECT_EQ(night, 1);
    EXPECT_EQ(s.run.best_mult, best);
    EXPECT_EQ(s.run.smooth, smooth);
    // `coins` counts pieces, not worth: here levels[1] is 5, so the coin value is 6, yet each coin
    // adds one.
    EXPECT_EQ(s.run.coins, coins);
    EXPECT_GT(kinds[1], 0);
    EXPECT_GT(kinds[2], 0);
    EXPECT_GT(kinds[3], 0);
    // More than one bonus is required, which shows the once-per-flight flag is cleared between
    // flights.
    EXPECT_GT(sky, 1);
    EXPECT_GT(coins, 20u);
}

TEST(StepRun, same_inputs_give_the_same_run_and_a_resumed_run_matches) {
    // Pressed for 90 steps out of every 270, that is 0.75 s in each 2.25 s. It depends only on the
    // step number, so every run compared gets identical input.
    const auto press_at = [](int i) { return (i / 90) % 3 == 0; };
    RunState a = new_run_state(77, 0x020103);
    RunState b = new_run_state(77, 0x020103);
    for (int i = 0; i < 3000; ++i) {
        (void)step_run(a, press_at(i));
        (void)step_run(b, press_at(i));
    }
    ASSERT_TRUE(marble_run_eq(a.run, b.run));

    // Resuming rebuilds the terrain from the seed at the marble's x.
    RunState resumed{a.run, new_terrain(a.run.seed)};
    // Only the ground up to the marble is rebuilt here, while the other run may already hold more.
    // Results must not depend on how far the terrain happens to be generated.
    extend_terrain(resumed.terrain, resumed.run.pos.x);
    for (int i = 3000; i < 6000; ++i) {
        const auto ea = step_run(a, press_at(i));
        const auto er = step_run(resumed, press_at(i));
        ASSERT_EQ(ea.size(), er.size()) << i;
        ASSERT_TRUE(marble_run_eq(a.run, resumed.run)) << i;
    }
}

// Each case lands once from a 600-speed flight, with the angle measured from the ground rather
// than from the horizontal. The same 30 degrees or less can be plain on a falling slope and rough
// on a rising one.
TEST(StepRun, landings_are_judged_by_angle_and_ground) {
    struct Case {
        const char* name;
        bool downhill;
        double degrees;
        LandingKind kind;
    };
    const Case cases[] = {
        {"along a falling slope", true, 5.0, LandingKind::Smooth},
        {"a little steep on a falling slope", true, 30.0, LandingKind::Plain},
        {"steep on a falling slope", true, 60.0, LandingKind::Rough},
        {"flat onto a rising slope", false, 6.0, LandingKind::Plain},
        {"against a rising slope", false, 20.0, LandingKind::Rough},
        {"steep onto a rising slope", false, 45.0, LandingKind::Rough},
    };
    for (const Case& c : cases) {
        RunState s = new_run_state(11, 0);
        const size_t k = find_segment(s, 2000.0, c.downhill);
        const auto& p = s.terrain.points;
        // Three quarters along a segment the ground is still clearly sloped, and the landing stays
        // away from the flat points at its ends.
        const double x = p[k].x + 0.75 * (p[k + 1].x - p[k].x);
        put_in_flight_into_ground(s, x, 600.0, c.degrees);
        s.run.mult = 4;
        // Set above anything the landing can reach (4 + 1 = 5), so the final check shows that the
        // best multiplier is never lowered.
        s.run.best_mult = 6;
        s.run.smooth = 2;
        const double score = s.run.score;

        const auto landed = events_of<Landed>(step_run(s, false));
        ASSERT_EQ(landed.size(), 1u) << c.name;
        EXPECT_EQ(landed[0].kind, c.kind) << c.name;
        ASSERT_TRUE(s.run.ground.has_value()) << c.name;
        EXPECT_GE(s.run.speed, 140.0);
        // Landing keeps the part of the speed that runs along the ground. Smooth adds 60 to it and
        // rough keeps 0.55 of it: at 60 degrees, 600 gives 300 along and 165 after a rough
        // landing. The tolerance of 15 covers the fall during the step and the ground's curve.
        const double along = 600.0 * std::cos(c.degrees * std::numbers::pi / 180.0);
        switch (c.kind) {
            case LandingKind::Smooth:
                EXPECT_EQ(s.run.mult, 5u);
                EXPECT_EQ(s.run.smooth, 3u);
                EXPECT_GE(s.run.score - score, 500.0);
                EXPECT_NEAR(s.run.speed, along + 60.0, 15.0) << c.name;
                break;
            case LandingKind::Plain:
                EXPECT_EQ(s.run.mult, 4u);
                EXPECT_EQ(s.run.smooth, 2u);
                EXPECT_NEAR(s.run.speed, std::max(along, 140.0), 15.0) << c.name;
                break;
            case LandingKind::Rough:
                EXPECT_EQ(s.run.mult, 1u);
                EXPECT_EQ(s.run.smooth, 2u);
                EXPECT_NEAR(s.run.speed, std::max(along * 0.55, 140.0), 15.0) << c.name;
                break;
        }
        EXPECT_EQ(landed[0].mult, s.run.mult);
        EXPECT_EQ(s.run.best_mult, 6u) << c.name;
    }
}

TEST(StepRun, smooth_landings_raise_the_multiplier_up_to_10) {
    // Covers the first rise, a middle one, the one that reaches the limit (9 to 10) and a landing
    // already at the limit, which still pays 1000 but raises nothing.
    for (const uint32_t before : {1u, 5u, 9u, 10u}) {
        RunState s = new_run_state(11, 0);
        const size_t k = find_segment(s, 2000.0, true);
        const auto& p = s.terrain.points;
        put_in_flight_into_ground(s, p[k].x + 0.75 * (p[k + 1].x - p[k].x), 600.0, 5.0);
        s.run.mult = before;
        s.run.best_mult = before;
        const double score = s.run.score;
        const auto landed = events_of<Landed>(step_run(s, false));
        ASSERT_EQ(landed.size(), 1u);
        const uint32_t after = std::min(before + 1, 10u);
        EXPECT_EQ(landed[0].mult, after);
        EXPECT_EQ(s.run.best_mult, after);
        // The landing's bonus uses the new multiplier; the rest is distance.
        const double distance_points = after * (std::max(s.run.pos.x - p[k].x, 0.0));
        EXPECT_GE(s.run.score - score, 100.0 * after);
        EXPECT_LT(s.run.score - score, 100.0 * after + distance_points);
    }
}

TEST(StepRun, short_flight_lands_without_judging) {
    RunState s = new_run_state(11, 0);
    const size_t k = find_segment(s, 2000.0, true);
    const auto& p = s.terrain.points;
    put_in_flight_into_ground(s, p[k].x + 0.75 * (p[k + 1].x - p[k].x), 600.0, 60.0);
    // At 60 degrees this landing would be rough and reset the multiplier. With only 0.1 s in the
    // air it emits no Landed event and the multiplier of 4 survives.
    s.run.air = 0.1;
    s.run.mult = 4;
    s.run.best_mult = 3;  // raised to the multiplier even without a judged landing
    EXPECT_TRUE(events_of<Landed>(step_run(s, false)).empty());
    ASSERT_TRUE(s.run.ground.has_value());
    EXPECT_EQ(s.run.mult, 4u);
    EXPECT_EQ(s.run.best_mult, 4u);
}

TEST(StepRun, press_in_the_air_replaces_the_gentle_fall_by_the_weight) {
    struct Case {
        uint8_t push;
        bool pressed;
        double drop;
    };
    // Drops are speed lost in one step. Unpressed it is 4.125 whatever the level. Pressed it is
    // 16.5 plus 1.875 per push level, counting at most 5 levels: level 2 gives 20.25, and both 5
    // and 200 give 25.875. Were the gentle fall added on top, level 0 pressed would give 20.625.
    const Case cases[] = {
        {0, false, 4.125}, {5, false, 4.125}, {0, true, 16.5},
        {2, true, 20.25},  {5, true, 25.875}, {200, true, 25.875},
    };
    for (const Case& c : cases) {
        RunState s = new_run_state(2, c.push);
        put_high_in_the_air(s, 5000.0, 500.0, 100.0);
        (void)step_run(s, c.pressed);
        // The cast matters for the message, because a uint8_t would be printed as a character.
        EXPECT_NEAR(100.0 - s.run.vel.y, c.drop, 1e-12) << int(c.push) << c.pressed;
        EXPECT_EQ(s.run.vel.x, 500.0);
    }
}

TEST(StepRun, above_top_speed_the_speed_decays_by_the_excess) {
    // Same ground and speed, two top speeds: only the excess term differs.
    double speed[2];
    for (int i = 0; i < 2; ++i) {
        // levels[2] sets the top speed: 950 at level 0 and 1500 at level 5.
        RunState s = new_run_state(2, i == 0 ? 0x000000 : 0x050000);
        s.run.speed = 2000.0;
        (void)step_run(s, false);
        speed[i] = s.run.speed;
    }
    // Each step takes 2.5 × excess / 120 off the speed. At 2000 that is 21.875 over a top of 950
    // and about 10.417 over 1500, so the speeds differ by about 11.458. Slope and other effects
    // are equal in both runs and cancel out.
    EXPECT_NEAR(speed[1] - speed[0], 2.5 * (1500.0 - 950.0) / 120.0, 1e-9);
}

TEST(StepRun, speed_on_the_ground_never_drops_below_140) {
    RunState s = new_run_state(6, 0);
    const size_t k = find_segment(s, 1000.0, false);
    const auto& p = s.terrain.points;
    // Starting mid-slope leaves room for the 30 steps, which at 140 cover only 35 units. The
    // marble therefore stays on rising ground and keeps being slowed into the limit.
    const double g = p[k].x + 0.5 * (p[k + 1].x - p[k].x);
    s.run.ground = g;
    s.run.speed = 140.0;
    for (int i = 0; i < 30; ++i) {
        (void)step_run(s, true);
        ASSERT_TRUE(s.run.ground.has_value());
        // Exact equality is right here, as the speed is set to the limit itself and not merely
        // brought near it.
        EXPECT_EQ(s.run.speed, 140.0);
    }
}

TEST(StepRun, distance_points_use_the_multiplier) {
    RunState s = new_run_state(6, 0);
    s.run.mult = 3;
    const double x = s.run.pos.x;
    (void)step_run(s, false);
    // Distance is that of the centre, not of the contact point, and earns 0.1 points per unit
    // times the multiplier.
    EXPECT_NEAR(s.run.score, 3 * (s.run.pos.x - x) * 0.1, 1e-12);
}

TEST(StepRun, sky_bonus_once_per_flight) {
    RunState s = new_run_state(6, 0);
    put_high_in_the_air(s, 5000.0, 500.0, 300.0);
    s.run.sky_done = false;
    s.run.mult = 3;
    const double score = s.run.score;
    const auto first = events_of<SkyHigh>(step_run(s, false));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bonus, 1500u);
    EXPECT_TRUE(s.run.sky_done);
    EXPECT_GE(s.run.score - score, 1500.0);
    // The marble stays far above the sky line through all of these steps, so only sky_done
    // prevents further bonuses.
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(events_of<SkyHigh>(step_run(s, false)).empty());
    }
}

TEST(StepRun, no_sky_bonus_below_the_sky_line) {
    RunState s = new_run_state(6, 0);
    put_high_in_the_air(s, 5000.0, 500.0, 0.0);
    s.run.sky_done = false;
    // The sky line is at 950 for the marble's lowest point, so the centre has to reach 968.
    // Starting at 967 without upward speed, it can only sink further away.
    s.run.pos.y = 950.0 + 18.0 - 1.0;
    EXPECT_TRUE(events_of<SkyHigh>(step_run(s, false)).empty());
    EXPECT_FALSE(s.run.sky_done);
}

TEST(StepRun, a_coin_is_taken_once) {
    RunState s = new_run_state(12, 0);
    extend_terrain(s.terrain, 20000.0);
    const auto coins = terrain_points_between(s.terrain, 3000.0, 20000.0);
    ASSERT_FALSE(coins.empty());
    const TerrainCoin target = coins.front();
    s.run.ground.reset();
    s.run.pos = {target.x - 1.0, target.y};
    // Slow on purpose: at 30 it moves 0.25 a step, so the coin stays within reach for several
    // steps and would be taken again if it weren't remembered.
    s.run.vel = {30.0, 0.0};
    s.run.air = 1.0;

    int times = 0;
    for (int i = 0; i < 6; ++i) {
        for (const auto& c : events_of<CoinTaken>(step_run(s, false))) {
            if (c.id == target.id) {
                ++times;
                EXPECT_EQ(c.x, target.x);
                EXPECT_EQ(c.y, target.y);
            }
        }
    }
    EXPECT_EQ(times, 1);
    EXPECT_TRUE(s.run.collected.count(target.id));
    // Both start empty, and with so few coins none has been forgotten, so count and set size
    // agree.
    EXPECT_EQ(s.run.coins, s.run.collected.size());
}

TEST(StepRun, night_falls_as_the_last_event_of_its_step) {
    RunState s = new_run_state(12, 0);
    extend_terrain(s.terrain, 20000.0);
    const TerrainCoin target = terrain_points_between(s.terrain, 3000.0, 20000.0).front();
    s.run.ground.reset();
    s.run.pos = {target.x, target.y};
    s.run.vel = {30.0, 0.0};
    s.run.air = 1.0;
    // The marble moves 0.25 in this step and the night about 2.5, so the night goes from 1 behind
    // to past it. The coin is taken in the same step, which fixes the order: coins first, night
    // last.
    s.run.night_x = target.x - 1.0;

    const auto events = step_run(s, false);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<CoinTaken>(events[0]));
    EXPECT_TRUE(std::holds_alternative<NightFell>(events[1]));
    EXPECT_TRUE(s.run.over);
}

TEST(StepRun, night_speeds_up_and_is_capped) {
    // Units per second by the run time after the step.
    struct Case {
        double time;
        double per_second;
    };
    // The rate is 300 + 8 × time, at most 1400, using the time after the step. Hence the extra 8 /
    // 120 in the first two cases. The limit is reached at 137.5 s, since 8 × 137.5 = 1100.
    const Case cases[] = {
        {0.0, 300.0 + 8.0 / 120.0}, {10.0, 380.0 + 8.0 / 120.0}, {137.5, 1400.0}, {1000.0, 1400.0}};
    for (const Case& c : cases) {
        RunState s = new_run_state(12, 0);
        s.run.time = c.time;
        const double night = s.run.night_x;
        (void)step_run(s, false);
        EXPECT_NEAR((s.run.night_x - night) * 120.0, c.per_second, 1e-9) << c.time;
    }
}

TEST(StepRun, collected_coins_far_behind_are_forgotten_once_there_are_65) {
    // Ids that name no coin stay: only real coins 2000 or more behind are dropped.
    const std::set<uint64_t> bogus = {7, 50 * 8 + 7, 1000000 * 8};
    int kept_near_the_limit = 0;
    // Moving the start by 53 units at a time slides the limit across many positions within the
    // segments, including ones where a segment's coins lie on both sides of it.
    for (double x = 30000.0; x < 32000.0; x += 53.0) {
        RunState s = new_run_state(21, 0);
        extend_terrain(s.terrain, 40000.0);
        put_high_in_the_air(s, x, 100.0, 0.0);
        for (const uint64_t id : bogus) s.run.collected.insert(id);
        for (const auto& c : terrain_points_between(s.terrain, 0.0, x))
            s.run.collected.insert(c.id);
        ASSERT_GE(s.run.collected.size(), 65u);
        const auto before = s.run.collected;

        (void)step_run(s, false);

        // The limit follows the position after the step, so the expected set is worked out
        // afterwards.
        const double limit = s.run.pos.x - 2000.0;
        std::set<uint64_t> expected = before;
        for (const auto& c :
             terrain_points_between(s.terrain, std::numeric_limits<double>::lowest(), limit)) {
            expected.erase(c.id);
        }
        ASSERT_EQ(s.run.collected, expected) << x;
        for (const uint64_t id : bogus) EXPECT_TRUE(s.run.collected.count(id));
        // Arcs and late coins of the segments around the limit are kept when ahead of it.
        for (const uint64_t id : s.run.collected) {
            // An id divided by 8 gives the coin's segment. This counts coins kept although their
            // segment is at or before the one holding the limit, so the sweep has to meet cases
            // where dropping by segment alone would go wrong.
            if (!bogus.count(id) && id / 8 <= terrain_segment_of(s.terrain, limit))
                ++kept_near_the_limit;
        }
    }
    EXPECT_GT(kept_near_the_limit, 0);
}

TEST(StepRun, fewer_than_65_collected_coins_are_all_kept) {
    RunState s = new_run_state(21, 0);
    extend_terrain(s.terrain, 40000.0);
    put_high_in_the_air(s, 30000.0, 100.0, 0.0);
    for (const auto& c : terrain_points_between(s.terrain, 0.0, 30000.0)) {
        // Stops exactly one short of the 65 that triggers forgetting. Coins are inserted from the
        // start of the terrain, so many are far more than 2000 behind and would otherwise be
        // dropped.
        if (s.run.collected.size() == 64) break;
        s.run.collected.insert(c.id);
    }
    ASSERT_EQ(s.run.collected.size(), 64u);
    const auto before = s.run.collected;
    (void)step_run(s, false);
    EXPECT_EQ(s.run.collected, before);
}

// The resume limits sit far above what play reaches: a run saved at any step of a whole
// run, pressed as hard as a player could, resumes.
TEST(StepRun, every_state_of_a_played_run_can_resume) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        RunState s = new_run_state(seed, 0x050505);
        // 72000 steps are 600 seconds of play, and each seed's run has to end within them.
        for (int i = 0; i < 120 * 600 && !s.run.over; ++i) {
            const bool press =
                s.run.ground ? terrain_slope_at(s.terrain, *s.run.ground) < 0 : s.run.vel.y < 0;
            (void)step_run(s, press);
            // The step that ends the run is left out, as only unfinished runs need to be
            // resumable.
            if (!s.run.over) {
                ASSERT_TRUE(run_can_resume(s.run)) << "seed " << seed << " step " << i;
            }
        }
        EXPECT_TRUE(s.run.over) << seed;
    }
}

// A restored run may carry any count; one more must not wrap it back to zero.
TEST(StepRun, counts_stop_at_their_largest_value_instead_of_wrapping) {
    constexpr uint32_t TOP = std::numeric_limits<uint32_t>::max();
    {
        RunState s = new_run_state(11, 0);
        const size_t k = find_segment(s, 2000.0, true);
        const auto& p = s.terrain.points;
        put_in_flight_into_ground(s, p[k].x + 0.75 * (p[k + 1].x - p[k].x), 600.0, 5.0);
        // Adding one before limiting to 10 would wrap to 0 and yield 0. The limit must hold for
        // this value too, giving 10.
        s.run.mult = TOP;
        s.run.smooth = TOP;
        const auto landed = events_of<Landed>(step_run(s, false));
        ASSERT_EQ(landed.size(), 1u);
        EXPECT_EQ(landed[0].kind, LandingKind::Smooth);
        EXPECT_EQ(landed[0].mult, 10u);
        EXPECT_EQ(s.run.mult, 10u);
        EXPECT_EQ(s.run.smooth, TOP);
    }
    {
        RunState s = new_run_state(12, 0);
        extend_terrain(s.terrain, 20000.0);
        const TerrainCoin target = terrain_points_between(s.terrain, 3000.0, 20000.0).front();
        s.run.ground.reset();
        s.run.pos = {target.x, target.y};
        s.run.vel = {30.0, 0.0};
        s.run.air = 1.0;
        s.run.coins = TOP;
        ASSERT_EQ(events_of<CoinTaken>(step_run(s, false)).size(), 1u);
        EXPECT_EQ(s.run.coins, TOP);
    }
}

namespace {

// Expected values for one moment of a run, in the order the literals below are written. Collected
// coins are held as a number only, so their ids are not compared.
struct PinnedState {
    double pos_x, pos_y, vel_x, vel_y;
    std::optional<double> ground;
    double speed, time, night_x, score;
    uint32_t mult, best_mult, smooth, coins;
    size_t collected;
    double air;
    bool sky_done;
    double spin;
    bool over;
};

// Compares doubles with EXPECT_EQ instead of a tolerance, so a difference in the last bit fails.
void expect_run_is(const MarbleRun& r, const PinnedState& p) {
    EXPECT_EQ(r.pos.x, p.pos_x);
    EXPECT_EQ(r.pos.y, p.pos_y);
    EXPECT_EQ(r.vel.x, p.vel_x);
    EXPECT_EQ(r.vel.y, p.vel_y);
    EXPECT_EQ(r.ground, p.ground);
    EXPECT_EQ(r.speed, p.speed);
    EXPECT_EQ(r.time, p.time);
    EXPECT_EQ(r.night_x, p.night_x);
    EXPECT_EQ(r.score, p.score);
    EXPECT_EQ(r.mult, p.mult);
    EXPECT_EQ(r.best_mult, p.best_mult);
    EXPECT_EQ(r.smooth, p.smooth);
    EXPECT_EQ(r.coins, p.coins);
    EXPECT_EQ(r.collected.size(), p.collected);
    EXPECT_EQ(r.air, p.air);
    EXPECT_EQ(r.sky_done, p.sky_done);
    EXPECT_EQ(r.spin, p.spin);
    EXPECT_EQ(r.over, p.over);
}

}  // namespace

// Every number of the run follows the rules' arithmetic exactly, in their order (the
// project builds without fused multiply-add), so a run resumed on another build goes on
// the same way. The pinned values were computed by a separate reading of the rules, not
// by this code; a changed constant, sign or order of operations anywhere in the step
// moves them.
TEST(StepRun, a_played_run_follows_the_rules_to_the_last_bit) {
    RunState s = new_run_state(3, 0x050505);
    int kinds[4] = {0, 0, 0, 0};
    int sky = 0;
    int steps = 0;
    while (!s.run.over) {
        ASSERT_LT(++steps, 20000);
        const bool press = s.run.ground ? terrain_slope_at(s.terrain, *s.run.ground) < 0
                                        : s.run.vel.y < 0 && s.run.air > 0.5;
        for (const RunEvent& e : step_run(s, press)) {
            if (const auto* l = std::get_if<Landed>(&e)) kinds[static_cast<int>(l->kind)] += 1;
            if (std::holds_alternative<SkyHigh>(e)) sky += 1;
        }
        // A check part-way narrows down where a difference began. The expected time is slightly
        // above 10 because 1/120 is added 1200 times with rounding. The night stands near 1900.33:
        // −1500, plus 3000 from its base rate, plus about 400.33 from its acceleration.
        if (steps == 1200) {
            SCOPED_TRACE("after 10 s");
            expect_run_is(
                s.run, {0x1.8ec7d897679b2p+12, 0x1.1969c0260246ap+9, 0x1.6bb89ddb038f1p+10,
                        0x1.9060b6abd8066p+8, std::nullopt, 0x1.97e92e1665119p+10,
                        0x1.4000000000029p+3, 0x1.db1555555556cp+10, 0x1.ed9c686ff0705p+9, 2, 2, 1,
                        10, 10, 0x1.5dddddddddddep-1, false, -0x1.358fb5a64c891p+8, false});
        }
    }
    EXPECT_EQ(steps, 13166);
    // The marble ends rolling uphill at the minimum speed of 140, with the night about a quarter
    // of a unit past its centre. `air` still holds about 1.69 although it is on the ground, so
    // landing doesn't clear it. All 64 coins are still remembered, one below the number at which
    // old ones are dropped.
    expect_run_is(s.run, {0x1.36d166d2f2557p+16, 0x1.15d6da774a302p+8, 0x1.d01eaaa0436ddp+6,
                          0x1.395b7a52c7269p+6, 0x1.36db794ea65dbp+16, 0x1.18p+7,
                          0x1.b6ddddddde70bp+6, 0x1.36d1a51eb8673p+16, 0x1.00e4a795f2014p+14, 1, 3,
                          3, 64, 64, 0x1.b111111111101p+0, false, -0x1.d564bf9f5fac8p+11, true});
    EXPECT_EQ(kinds[1], 3);
    EXPECT_EQ(kinds[2], 2);
    EXPECT_EQ(kinds[3], 18);
    EXPECT_EQ(sky, 6);
}

namespace {

// The x of a segment past from_x where the ground's slope is exactly `slope` (within
// rounding): slope = sin(π t) × (y1 − y0) × π / (2 (x1 − x0)) on the way up of sin.
double x_with_slope(RunState& s, double from_x, double slope) {
    extend_terrain(s.terrain, from_x + 8000.0);
    const auto& p = s.terrain.points;
    for (size_t k = terrain_segment_of(s.terrain, from_x); k + 1 < p.size(); ++k) {
        // The steepest slope of the segment, reached halfway along, negative when it falls.
        const double amplitude =
            (p[k + 1].y - p[k].y) * std::numbers::pi / ((p[k + 1].x - p[k].x) * 2.0);
        // The product is positive only when both slopes have the same sign, so a slope of 0 never
        // matches. The margin of 1.2 keeps the asin argument below about 0.83, away from the peak,
        // where a tiny change in slope would move x a long way.
        if (amplitude * slope > 0 && std::fabs(amplitude) > std::fabs(slope) * 1.2) {
            const double t = std::asin(slope / amplitude) / std::numbers::pi;
            return p[k].x + t * (p[k + 1].x - p[k].x);
        }
    }
    ADD_FAILURE() << "no segment reaches slope " << slope;
    return 0.0;
}

// A flying marble that, after this step's unpressed fall, comes down at x half a unit
// into the ground, at speed v, `degrees` steeper than the ground there.
void land_in_one_step(RunState& s, double x, double v, double degrees) {
    const double f = terrain_slope_at(s.terrain, x);
    const double k = 1.0 / std::sqrt(f * f + 1.0);
    const double dir = std::atan(f) - degrees * std::numbers::pi / 180.0;
    const Vec2 vel{v * std::cos(dir), v * std::sin(dir)};
    s.run.ground.reset();
    // The step lowers vel.y by 4.125 first and then moves the marble by the new velocity. Adding
    // 4.125 here and starting vel / 120 back makes it arrive at x with exactly `vel`, up to
    // rounding.
    s.run.vel = {vel.x, vel.y + 4.125};
    s.run.pos = {x - vel.x / 120.0,
                 terrain_height_at(s.terrain, x) + 18.0 / k - 0.5 - vel.y / 120.0};
    s.run.air = 1.0;
}

}  // namespace

TEST(StepRun, landing_kind_changes_exactly_at_its_angles_and_slopes) {
    struct Case {
        double slope;
        double degrees;
        LandingKind kind;
    };
    // Pairs sit just either side of each threshold. Smooth needs a slope falling by more than 0.06
    // and an angle below 22 degrees. Any ground is rough beyond 38 degrees, and ground rising by
    // more than 0.06 already beyond 12, so 20 degrees is plain at 0.059 and rough at 0.061.
    const Case cases[] = {
        {-0.3, 21.999, LandingKind::Smooth}, {-0.3, 22.001, LandingKind::Plain},
        {-0.3, 37.999, LandingKind::Plain},  {-0.3, 38.001, LandingKind::Rough},
        {-0.061, 5.0, LandingKind::Smooth},  {-0.059, 5.0, LandingKind::Plain},
        {0.0, 37.999, LandingKind::Plain},   {0.0, 38.001, LandingKind::Rough},
        {0.3, 11.999, LandingKind::Plain},   {0.3, 12.001, LandingKind::Rough},
        {0.059, 20.0, LandingKind::Plain},   {0.061, 20.0, LandingKind::Rough},
    };
    for (const Case& c : cases) {
        RunState s = new_run_state(11, 0);
        // A flat stretch: the bottom of a valley.
        const double x = c.slope == 0.0 ? s.terrain.points[4].x : x_with_slope(s, 2000.0, c.slope);
        land_in_one_step(s, x, 600.0, c.degrees);
        const auto landed = events_of<Landed>(step_run(s, false));
        ASSERT_EQ(landed.size(), 1u) << c.slope << " " << c.degrees;
        EXPECT_EQ(landed[0].kind, c.kind) << c.slope << " " << c.degrees;
    }
}
