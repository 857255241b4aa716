// The puzzle clock runs only while the player can play; the window sleeps while it
// does not. The decisions here are pure; the systems gather the window and messages.
#pragma once

#include "engine/app.hpp"
#include "engine/platform/pacing.hpp"
#include "engine/platform/window.hpp"
#include "vorrel_games/games/sudoku/play.hpp"

namespace vorrel_games::games::sudoku {

// Idle changes nothing; suspending sets the flag, running and resuming clear it.
void apply_lifecycle(Play& play, engine::AppLifecycle event);

[[nodiscard]] bool clock_should_run(const Play& play, bool focused);

// Starts or stops the clock to match `run`; true when it changed anything.
bool step_clock(Play& play, bool run, double now);

// 0.25 s while the clock runs, else 5 s with focus; 60 s without focus.
[[nodiscard]] engine::UpdateSettings sudoku_update_settings(bool clock_running);

// Every frame, before the keys: the occlusion and life-cycle messages set the pause flags.
void sudoku_track_pause_flags(engine::MessageReader<engine::WindowOccluded> occlusion,
                              engine::MessageReader<engine::AppLifecycle> lifecycle,
                              engine::ResMut<Play> play);
// Every frame, after the bests: starts or stops the clock; writes only on a change. A
// missing window counts as focused.
void sudoku_clock(engine::ResMut<Play> play, engine::Res<engine::RealTime> time,
                  engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows);
// Every frame, after the drawing: the pacing for the clock, written only when it differs.
void sudoku_pace_frames(engine::Res<Play> play, engine::ResMut<engine::UpdateSettings> settings);

}  // namespace vorrel_games::games::sudoku
