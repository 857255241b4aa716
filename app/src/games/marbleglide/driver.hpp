// The rolling run on its fixed 1/120 s step: the frame's steps, the cards the run's
// events make, the trail and the points the HUD eases towards.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vg_core/marbleglide/run_step.hpp"
#include "vorrel_games/games/marbleglide/state.hpp"

namespace vorrel_games::games::marbleglide {

inline constexpr double MAX_FRAME_SECS = 0.25;
inline constexpr int MAX_STEPS_PER_FRAME = 40;
inline constexpr float CARD_SECS = 1.4f;
inline constexpr size_t TRAIL_POINTS = 26;

inline constexpr engine::Color SMOOTH_CARD = engine::Color::srgb_u8(245, 197, 66);
inline constexpr engine::Color ROUGH_CARD = engine::Color::srgb_u8(255, 154, 138);
inline constexpr engine::Color SKY_CARD = engine::Color::srgb_u8(159, 216, 255);

struct DriveOutcome {
    int steps = 0;
    bool night_fell = false;  // the caller finishes the run
};

// Turns one step's events into the card and log lines.
void show_run_events(Mg& mg, const std::vector<vg_core::marbleglide::RunEvent>& events);

// One frame of `dt` seconds: ages the card in every phase; while rolling, steps the
// run (pressing while the pointer or a key is down), then the trail and shown points.
DriveOutcome drive_run(Mg& mg, double dt);

}  // namespace vorrel_games::games::marbleglide
