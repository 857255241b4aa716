/*
 * Simulates a marble run in fixed time steps. new_run_state puts the marble on freshly generated
 * hills, and step_run then moves it along the ground or through the air, adds score and coins, and
 * last advances the night that can end the run. While run.ground holds a contact x, run.speed
 * drives the motion and pos and vel are derived from it; in flight vel drives pos, and speed is
 * set again on landing.
 */
#include "vg_core/marbleglide/run_step.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vg_base/saturating.hpp"

namespace vg_core::marbleglide {

namespace {

constexpr double DT = RUN_STEP_SECONDS;
constexpr double R = MARBLE_RADIUS;
// Floor for ground speed, applied while rolling and on landing, so the marble cannot stall or roll
// backwards.
constexpr double MIN_SPEED = 140.0;
constexpr double START_SPEED = 220.0;
constexpr double START_CONTACT_X = 20.0;
constexpr double SKY_LINE = 950.0;
// Coins within this distance of the marble's centre are taken (33² = 1089).
constexpr double REACH = 33.0;
// REACH narrows the search by x and this decides by true distance without a square root, so the
// two must change together.
constexpr double REACH_SQUARED = 1089.0;
// Smaller collected sets are not walked at all.
constexpr size_t FORGET_FROM = 65;
constexpr double FORGET_BEHIND = 2000.0;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr uint32_t MAX_MULT = 10;
constexpr uint8_t MAX_LEVEL = 5;

// Levels are kept as raw bytes that may hold up to 255, so the cap is applied where they are used.
uint8_t limited(uint8_t level) {
    return std::min(level, MAX_LEVEL);
}

// Puts the marble on the ground touching it at contact x g, moving at speed along it.
void place_on_ground(Run& run, const Terrain& terrain, double g) {
    // run.speed must already have its new value, because vel is derived from it below.
    run.ground = g;
    const double e = terrain_slope_at(terrain, g);
    // o is the cosine of the slope angle, so (-e * o, o) is the unit normal and the centre sits R
    // along it from the contact point. On level ground that is straight up.
    const double o = 1.0 / std::sqrt(e * e + 1.0);
    run.pos = {g - e * R * o, terrain_height_at(terrain, g) + R * o};
    run.vel = {run.speed * o, run.speed * e * o};
}

// Drops every collected id whose coin lies 2000 or more behind the marble. Only
// segments up to the one holding pos.x - 2000 can have such coins, and the ids are in
// segment order, so the walk stops at the first id past that segment.
void forget_coins_behind(Run& run, const Terrain& terrain) {
    const double limit = run.pos.x - FORGET_BEHIND;
    const uint64_t last_segment = terrain_segment_of(terrain, limit);
    std::vector<TerrainCoin> coins;
    // No id divided by 8 can reach this value, so the first id loads its segment's coins.
    uint64_t coins_segment = std::numeric_limits<uint64_t>::max();
    for (auto it = run.collected.begin(); it != run.collected.end();) {
        // Coin ids are segment * 8 + place, so id 83 is place 3 of segment 10.
        const uint64_t segment = *it / 8;
        if (segment > last_segment) {
            break;
        }
        if (segment != coins_segment) {
            coins = segment_coins(terrain, static_cast<size_t>(segment));
            coins_segment = segment;
        }
        const uint64_t id = *it;
        const bool behind = std::any_of(coins.begin(), coins.end(), [&](const TerrainCoin& c) {
            return c.id == id && c.x <= limit;
        });
        it = behind ? run.collected.erase(it) : std::next(it);
    }
}

// Judges a landing after a long enough flight; v is the flight speed, t the speed
// along the ground, f the ground's slope.
LandingKind land(Run& run, double v, double t, double f) {
    LandingKind kind = LandingKind::Plain;
    // A zero flight speed stays a plain landing and avoids dividing by zero.
    if (v != 0.0) {
        // t / v is the cosine of the angle between flight and ground. Rounding can push it just
        // past 1, where acos would give NaN, hence the clamp.
        const double angle = std::acos(std::fmin(std::fmax(t / v, -1.0), 1.0)) * DEGREES_PER_RADIAN;
        // With a 20 degree angle, a slope of -0.5 is smooth, level ground is plain and a slope of
        // 0.1 is rough.
        if (f < -0.06 && angle <= 22.0) {
            kind = LandingKind::Smooth;
        } else if (angle >= 38.0 || (f > 0.06 && angle > 12.0)) {
            kind = LandingKind::Rough;
        }
    }
    switch (kind) {
        case LandingKind::Smooth:
            run.speed = std::fmax(t + 60.0, MIN_SPEED);
            // Counts saturate: a restored run may carry any value, and one more must not
            // wrap it to zero.
            run.mult = std::min(vg::saturating_add(run.mult, 1u), MAX_MULT);
            run.best_mult = std::max(run.best_mult, run.mult);
            run.smooth = vg::saturating_add(run.smooth, 1u);
            // Uses the multiplier already raised above, so a smooth landing at 1 pays 200.
            run.score = run.score + static_cast<double>(run.mult * 100);
            break;
        case LandingKind::Rough:
            // Keeps 55% of the speed along the ground: 300 becomes 165, while 200 would give 110
            // and is lifted to 140.
            run.speed = std::fmax(t * 0.55, MIN_SPEED);
            run.mult = 1;
            run.best_mult = std::max(run.best_mult, 1u);
            break;
        case LandingKind::Plain:
            run.speed = std::fmax(t, MIN_SPEED);
            run.best_mult = std::max(run.best_mult, run.mult);
            break;
    }
    return kind;
}

}  // namespace

RunState new_run_state(uint64_t seed, uint32_t levels) {
    RunState state{Run{}, new_terrain(seed)};
    Run& run = state.run;
    run.seed = seed;
    // One level per byte, lowest first, matching upgrade_levels: 0x030201 gives 1, 2, 3. They
    // affect press weight, coin value and top speed in that order.
    run.levels = {static_cast<uint8_t>(levels & 0xFF), static_cast<uint8_t>((levels >> 8) & 0xFF),
                  static_cast<uint8_t>((levels >> 16) & 0xFF)};

    const double g = START_CONTACT_X;
    const double s = terrain_slope_at(state.terrain, g);
    const double o = 1.0 / std::sqrt(s * s + 1.0);
    run.ground = g;
    run.pos = {g - s * R * o, terrain_height_at(state.terrain, g) + R * o};
    run.vel = {START_SPEED * o, START_SPEED * s * o};
    run.speed = START_SPEED;

    run.time = 0.0;
    run.night_x = -1500.0;
    run.score = 0.0;
    run.collected.clear();
    run.air = 0.0;
    run.spin = 0.0;
    run.mult = 1;
    run.best_mult = 1;
    run.smooth = 0;
    run.coins = 0;
    run.sky_done = false;
    run.over = false;
    run.coin_value = static_cast<uint32_t>(limited(run.levels[1])) + 1;
    return state;
}

// Events come back in the order they happened. A finished run is left unchanged and returns none.
std::vector<RunEvent> step_run(RunState& state, bool pressed) {
    std::vector<RunEvent> events;
    Run& run = state.run;
    Terrain& terrain = state.terrain;
    if (run.over) {
        return events;
    }

    const double x_old = run.pos.x;
    // Must precede the ground queries, since past the last point the terrain is flat.
    extend_terrain(terrain, x_old);

    // The press only makes the marble heavier.
    const double l = pressed ? 1.2 + 0.25 * static_cast<double>(limited(run.levels[0])) : 0.0;
    // Downward pull: 900 when released, 1980 when pressed at level 0 and 3105 at level 5.
    const double n = (1.0 + l) * 900.0;
    const double top = 950.0 + 110.0 * static_cast<double>(limited(run.levels[2]));

    if (run.ground.has_value()) {
        double g = *run.ground;
        const double e = terrain_slope_at(terrain, g);
        const double h = 1.0 / std::sqrt(e * e + 1.0);
        // Drag of 3% of the speed plus the pull along the slope; e is negative downhill, which
        // makes that part speed the marble up.
        double a = -0.03 * run.speed - e * n * h;
        if (run.speed > top) {
            // The top speed is a soft limit: 100 units over it adds a braking of 250 rather than
            // cutting the speed off.
            a = (run.speed - top) * (-2.5) + a;
        }
        run.speed = std::fmax(run.speed + a * DT, MIN_SPEED);
        run.spin = run.spin + (run.speed * DT) / (-18.0);
        // c is the second derivative of height, and c * h³ the true curvature. At a level crest
        // with c = -0.01 and n = 900, the marble leaves the ground above 300 units/s.
        const double c = terrain_curvature_at(terrain, g);
        // On a hill top the ground curves away faster than the weight can hold the marble.
        if (-h * (c * h * h) * run.speed * run.speed > n * h) {
            run.ground.reset();
            // Air time and the sky bonus are counted per flight, so both start over at takeoff.
            run.air = 0.0;
            run.sky_done = false;
            run.vel = {h * run.speed, e * run.speed * h};
            run.pos = {run.pos.x + run.vel.x * DT, run.pos.y + run.vel.y * DT};
        } else {
            g = g + (h * run.speed) * DT;
            place_on_ground(run, terrain, g);
        }
    } else {
        // The released pull is a fixed amount per step, so unlike the pressed one it does not
        // follow DT.
        run.vel.y = run.vel.y - (pressed ? n * DT : 4.125);
        run.pos = {run.pos.x + run.vel.x * DT, run.pos.y + run.vel.y * DT};
        const double v = std::sqrt(run.vel.x * run.vel.x + run.vel.y * run.vel.y);
        run.air = run.air + DT;
        run.spin = run.spin - ((DT * v) / 18.0) * 0.6;
        const double f = terrain_slope_at(terrain, run.pos.x);
        const double k = 1.0 / std::sqrt(f * f + 1.0);
        // R / k is the vertical distance from the centre to a line of slope f that the marble
        // touches: 1.25 R at slope 0.75. The negated test also treats NaN as touching.
        if (!(run.pos.y - R / k > terrain_height_at(terrain, run.pos.x))) {
            const double t = run.vel.y * f * k + run.vel.x * k;
            // Hops shorter than 0.3 seconds are not judged: no event, and the multiplier stays.
            if (run.air < 0.3) {
                run.speed = std::fmax(t, MIN_SPEED);
                run.best_mult = std::max(run.best_mult, run.mult);
            } else {
                const LandingKind kind = land(run, v, t, f);
                events.push_back(Landed{kind, run.mult});
            }
            // Undoes the sideways offset that place_on_ground applies, turning the centre's x into
            // a contact x.
            place_on_ground(run, terrain, run.pos.x + f * R * k);
        }
    }

    run.time = run.time + DT;
    run.score =
        run.score + static_cast<double>(run.mult) * (std::fmax(run.pos.x - x_old, 0.0) * 0.1);

    if (!run.ground.has_value() && !run.sky_done && run.pos.y - R > SKY_LINE) {
        run.sky_done = true;
        const uint64_t bonus = static_cast<uint64_t>(run.mult) * 500;
        run.score = run.score + static_cast<double>(bonus);
        events.push_back(SkyHigh{bonus});
    }

    for (const TerrainCoin& coin :
         terrain_points_between(terrain, run.pos.x - REACH, run.pos.x + REACH)) {
        const double dx = coin.x - run.pos.x;
        const double dy = coin.y - run.pos.y;
        // insert runs only for coins within reach, and its result keeps an already taken coin from
        // counting twice.
        if (dx * dx + dy * dy <= REACH_SQUARED && run.collected.insert(coin.id).second) {
            run.coins = vg::saturating_add(run.coins, 1u);
            events.push_back(CoinTaken{coin.id, coin.x, coin.y});
        }
    }

    if (run.collected.size() >= FORGET_FROM) {
        forget_coins_behind(run, terrain);
    }

    // Night moves at 300 units/s at first, 8 units/s faster every second, at most 1400.
    run.night_x = std::fmin(run.time * 8.0 + 300.0, 1400.0) * DT + run.night_x;
    if (run.night_x >= run.pos.x) {
        run.over = true;
        events.push_back(NightFell{});
    }
    return events;
}

}  // namespace vg_core::marbleglide
