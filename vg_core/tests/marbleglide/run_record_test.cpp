/*
 * Tests two functions on marble runs: marble_run_eq, which compares runs field by field, and
 * run_can_resume, which decides whether a run may be continued. The tests start from sample_run
 * and mostly alter one thing at a time through a table of named changes, so a failure names the
 * field at fault. Further cases sit exactly on the limits to show that those values are still
 * accepted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vg_core/marbleglide/run.hpp"

using namespace vg_core::marbleglide;
namespace mg = vg_core::marbleglide;  // gtest fixtures have a member named Run

namespace {

// A run that must itself be fit to resume, since the refusal tests rely on their one change being
// the only cause. Its values must also differ from those set in every_field_change, such as ground
// 118 against 119, or a change would change nothing.
Run sample_run() {
    Run r;
    r.seed = 77;
    r.levels = {1, 2, 3};
    r.pos = {120.5, 300.25};
    r.vel = {400.0, -12.5};
    r.ground = 118.0;
    r.speed = 401.0;
    r.time = 3.5;
    r.night_x = -200.0;
    r.score = 42.75;
    r.mult = 3;
    r.best_mult = 4;
    r.smooth = 2;
    r.coins = 5;
    r.coin_value = 3;
    r.collected = {8, 9, 10};
    r.air = 0.0;
    r.sky_done = false;
    r.spin = -1.25;
    r.over = false;
    return r;
}

// The name appears only in failure messages; change alters the run it is given in place.
struct FieldChange {
    std::string name;
    std::function<void(Run&)> change;
};

// Holds at least one entry for each field sample_run sets. A field added to Run needs an entry
// here too, because the equality test cannot notice one that is missing. Ground has two entries,
// as a different value and no value are separate ways to be unequal.
const std::vector<FieldChange>& every_field_change() {
    static const std::vector<FieldChange> changes = {
        {"seed", [](Run& r) { r.seed += 1; }},
        {"levels", [](Run& r) { r.levels[2] = 4; }},
        {"pos.x", [](Run& r) { r.pos.x += 1; }},
        {"pos.y", [](Run& r) { r.pos.y += 1; }},
        {"vel.x", [](Run& r) { r.vel.x += 1; }},
        {"vel.y", [](Run& r) { r.vel.y += 1; }},
        {"ground value", [](Run& r) { r.ground = 119.0; }},
        {"ground absent", [](Run& r) { r.ground.reset(); }},
        {"speed", [](Run& r) { r.speed += 1; }},
        {"time", [](Run& r) { r.time += 1; }},
        {"night_x", [](Run& r) { r.night_x += 1; }},
        {"score", [](Run& r) { r.score += 1; }},
        {"mult", [](Run& r) { r.mult += 1; }},
        {"best_mult", [](Run& r) { r.best_mult += 1; }},
        {"smooth", [](Run& r) { r.smooth += 1; }},
        {"coins", [](Run& r) { r.coins += 1; }},
        {"coin_value", [](Run& r) { r.coin_value += 1; }},
        {"collected", [](Run& r) { r.collected.insert(11); }},
        {"air", [](Run& r) { r.air += 1; }},
        {"sky_done", [](Run& r) { r.sky_done = true; }},
        {"spin", [](Run& r) { r.spin += 1; }},
        {"over", [](Run& r) { r.over = true; }},
    };
    return changes;
}

}  // namespace

TEST(MarbleRunEq, equal_runs_are_equal_and_every_field_counts) {
    EXPECT_TRUE(marble_run_eq(sample_run(), sample_run()));
    for (const auto& c : every_field_change()) {
        // A fresh copy for each entry keeps earlier changes from piling up and hiding a field that
        // is not compared.
        mg::Run changed = sample_run();
        c.change(changed);
        EXPECT_FALSE(marble_run_eq(sample_run(), changed)) << c.name;
        // Compares the other way round as well, which catches a one-sided check, such as one that
        // only asks whether the first run's collected ids appear in the second.
        EXPECT_FALSE(marble_run_eq(changed, sample_run())) << c.name;
    }
}

TEST(MarbleRunEq, both_flying_is_equal_and_nan_equals_nothing) {
    mg::Run a = sample_run();
    mg::Run b = sample_run();
    // Two runs without a ground value must count as equal, so the comparison has to handle the
    // absent case and not just compare numbers.
    a.ground.reset();
    b.ground.reset();
    EXPECT_TRUE(marble_run_eq(a, b));

    a.score = std::numeric_limits<double>::quiet_NaN();
    // Passing the same object twice shows that there is no shortcut for identical addresses: NaN
    // is unequal even to itself.
    EXPECT_FALSE(marble_run_eq(a, a));
}

TEST(RunCanResume, sound_run_resumes_and_damaged_ones_do_not) {
    EXPECT_TRUE(run_can_resume(sample_run()));

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three kinds of damage: a run already over, a NaN or infinity in a floating-point field, and
    // numbers or collections just past a limit. 1.0000001e7 is 10,000,001, one unit beyond the 1e7
    // accepted further down.
    const std::vector<FieldChange> refused = {
        {"over", [](mg::Run& r) { r.over = true; }},
        {"pos.x nan", [&](mg::Run& r) { r.pos.x = nan; }},
        {"pos.y inf", [&](mg::Run& r) { r.pos.y = inf; }},
        {"vel.x nan", [&](mg::Run& r) { r.vel.x = nan; }},
        {"vel.y -inf", [&](mg::Run& r) { r.vel.y = -inf; }},
        {"ground nan", [&](mg::Run& r) { r.ground = nan; }},
        {"speed inf", [&](mg::Run& r) { r.speed = inf; }},
        {"time nan", [&](mg::Run& r) { r.time = nan; }},
        {"night_x -inf", [&](mg::Run& r) { r.night_x = -inf; }},
        {"score nan", [&](mg::Run& r) { r.score = nan; }},
        {"air inf", [&](mg::Run& r) { r.air = inf; }},
        {"spin nan", [&](mg::Run& r) { r.spin = nan; }},
        {"pos.x far right", [](mg::Run& r) { r.pos.x = 1.0000001e7; }},
        {"pos.x far left", [](mg::Run& r) { r.pos.x = -1.0000001e7; }},
        {"night_x far left", [](mg::Run& r) { r.night_x = -1.0000001e7; }},
        {"time too long", [](mg::Run& r) { r.time = 1.0000001e7; }},
        {"too many coins",
         [](mg::Run& r) {
             // Ids 0 to 10000 make 10,001 coins. The sample's 8, 9 and 10 are among them and add
             // nothing.
             for (uint64_t id = 0; id <= 10000; ++id) r.collected.insert(id);
         }},
    };
    for (const auto& c : refused) {
        mg::Run r = sample_run();
        c.change(r);
        EXPECT_FALSE(run_can_resume(r)) << c.name;
    }

    // The limits are inclusive, so exactly 1e7 in either direction passes. A run with no ground
    // value must be accepted too.
    mg::Run at_limits = sample_run();
    at_limits.pos.x = -1e7;
    at_limits.night_x = 1e7;
    at_limits.time = 1e7;
    at_limits.ground.reset();
    // Ids 0 to 9999 already contain the sample's three, so the set holds exactly 10,000, the most
    // allowed.
    for (uint64_t id = 0; id < 10000; ++id) at_limits.collected.insert(id);
    EXPECT_TRUE(run_can_resume(at_limits));
}

// A finite but huge speed, velocity, contact x or height moves the marble so far in one
// step that growing the hills to it never ends; such a run must not resume either.
TEST(RunCanResume, numbers_that_would_throw_the_marble_out_of_reach_are_refused) {
    // All these numbers are finite, so a test for NaN and infinity alone would let them through.
    // Both signs appear, because a limit tested only upwards would miss -1e300. Speeds and
    // velocities stop at 1e5, positions and ground at 1e7.
    const std::vector<FieldChange> refused = {
        {"speed huge", [](mg::Run& r) { r.speed = 1e300; }},
        {"speed just above the limit", [](mg::Run& r) { r.speed = 1.0000001e5; }},
        {"speed huge backwards", [](mg::Run& r) { r.speed = -1e300; }},
        {"vel.x huge",
         [](mg::Run& r) {
             // Without a ground value, the velocity has to be refused on its own account. The
             // pos.y case below does the same for height.
             r.ground.reset();
             r.vel.x = 1e300;
         }},
        {"vel.x just above the limit", [](mg::Run& r) { r.vel.x = -1.0000001e5; }},
        {"vel.y huge downwards", [](mg::Run& r) { r.vel.y = -1e300; }},
        {"vel.y just above the limit", [](mg::Run& r) { r.vel.y = 1.0000001e5; }},
        {"ground far right", [](mg::Run& r) { r.ground = 1e300; }},
        {"ground just past the limit", [](mg::Run& r) { r.ground = -1.0000001e7; }},
        {"pos.y far above",
         [](mg::Run& r) {
             r.ground.reset();
             r.pos.y = 1e300;
         }},
        {"pos.y just past the limit", [](mg::Run& r) { r.pos.y = -1.0000001e7; }},
    };
    for (const auto& c : refused) {
        mg::Run r = sample_run();
        c.change(r);
        EXPECT_FALSE(run_can_resume(r)) << c.name;
    }

    // Runs reach about 6,000 units/s at most; the limits leave wide room above that.
    mg::Run fast = sample_run();
    // Each value sits exactly on its limit, with both signs in use, so an exclusive comparison in
    // run_can_resume would fail here.
    fast.speed = -1e5;
    fast.vel = {1e5, -1e5};
    fast.ground = 1e7;
    fast.pos.y = -1e7;
    EXPECT_TRUE(run_can_resume(fast));
}
