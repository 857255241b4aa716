/*
 * Advances a rolling run by whole fixed steps, carrying the remainder of the frame time in
 * step_acc. Events from each step become cards and log lines, and the marble's trail and displayed
 * score are updated once the steps are done. The card ages before the steps, so one made this
 * frame starts at age zero.
 */
#include "games/marbleglide/driver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "engine/app/log.hpp"
#include "games/marbleglide/widgets.hpp"

namespace vorrel_games::games::marbleglide {

namespace mgr = vg_core::marbleglide;

void show_run_events(Mg& mg, const std::vector<mgr::RunEvent>& events) {
    // There is one card slot, so a later event in the same step replaces the card of an earlier
    // one.
    for (const mgr::RunEvent& event : events) {
        if (const auto* landed = std::get_if<mgr::Landed>(&event)) {
            if (landed->kind == mgr::LandingKind::Smooth) {
                mg.card = Card{fmt::format("Smooth landing!  x{}", landed->mult), SMOOTH_CARD, 0.0f};
            } else if (landed->kind == mgr::LandingKind::Rough) {
                mg.card = Card{"Rough landing", ROUGH_CARD, 0.0f};
            } else {
                continue;
            }
            engine::log::info(LOG_TARGET, "marbleglide: {}", mg.card->text);
        } else if (const auto* sky = std::get_if<mgr::SkyHigh>(&event)) {
            engine::log::info(LOG_TARGET, "marbleglide: sky high +{}", sky->bonus);
            mg.card = Card{fmt::format("Sky high!  +{}", format_coins_grouped(sky->bonus)),
                           SKY_CARD, 0.0f};
        }
    }
}

DriveOutcome drive_run(Mg& mg, double dt) {
    DriveOutcome out;
    // A stall counts as 0.25 s at most, which is 30 steps.
    dt = std::min(dt, MAX_FRAME_SECS);
    if (mg.card) {
        mg.card->age += static_cast<float>(dt);
        if (mg.card->age > CARD_SECS) mg.card.reset();
    }
    if (mg.phase != MarblePhase::Rolling) {
        return out;
    }
    const bool press = mg.pointer_down || mg.key_down;
    mg.step_acc += dt;
    // Nightfall ends the loop at once, so the run is not stepped past its end even if time is left
    // over.
    while (mg.step_acc >= mgr::RUN_STEP_SECONDS && out.steps < MAX_STEPS_PER_FRAME &&
           !out.night_fell) {
        mg.step_acc -= mgr::RUN_STEP_SECONDS;
        const std::vector<mgr::RunEvent> events = mgr::step_run(mg.run, press);
        ++out.steps;
        for (const mgr::RunEvent& e : events) {
            if (std::holds_alternative<mgr::NightFell>(e)) out.night_fell = true;
        }
        show_run_events(mg, events);
    }
    // Time the steps did not catch up is dropped, never carried on.
    if (mg.step_acc > mgr::RUN_STEP_SECONDS) mg.step_acc = 0.0;

    const mgr::Vec2 pos = mg.run.run.pos;
    // A new point needs a move of at least 1 unit in x or y, so a marble at rest does not fill the
    // trail with copies.
    if (mg.trail.empty() || std::abs(pos.x - mg.trail.back().x) >= 1.0 ||
        std::abs(pos.y - mg.trail.back().y) >= 1.0) {
        mg.trail.push_back(pos);
    }
    while (mg.trail.size() > TRAIL_POINTS) mg.trail.pop_front();

    const double score = mg.run.run.score;
    // Eases upwards only, and the outer min pulls the value down if the score is lower. From 0
    // towards 100 with dt 0.05, the factor is 0.4 and 40 is shown.
    mg.shown_points = std::min(
        mg.shown_points + std::min(8.0 * dt, 1.0) * std::max(score - mg.shown_points, 0.0), score);
    return out;
}

}  // namespace vorrel_games::games::marbleglide
