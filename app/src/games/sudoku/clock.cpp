/*
 * Decides when the puzzle clock counts and picks engine update settings to match. Lifecycle and
 * occlusion messages become flags on Play; sudoku_clock combines those with the mode and window
 * focus, then starts the clock or banks its time. sudoku_pace_frames looks at clock_started alone,
 * so it follows whatever state sudoku_clock last left there.
 */
#include "vorrel_games/games/sudoku/clock.hpp"

#include <algorithm>
#include <optional>

namespace vorrel_games::games::sudoku {

void apply_lifecycle(Play& play, engine::AppLifecycle event) {
    switch (event) {
        case engine::AppLifecycle::WillSuspend:
        case engine::AppLifecycle::Suspended:
            play.suspended = true;
            break;
        case engine::AppLifecycle::Running:
        case engine::AppLifecycle::WillResume:
            play.suspended = false;
            break;
        default:
            break;
    }
}

bool clock_should_run(const Play& play, bool focused) {
    return play.mode == SudokuMode::Playing && !play.suspended && focused && !play.occluded;
}

// Returns true only when the clock changes state, so repeating a call with the same run value is
// harmless. Stopping banks the open stretch: started at 100.0 and stopped at 107.5 adds 7.5 to
// secs, while a now earlier than the start adds 0.
bool step_clock(Play& play, bool run, double now) {
    if (run && !play.clock_started) {
        play.clock_started = now;
        return true;
    }
    if (!run && play.clock_started) {
        play.secs += std::max(0.0, now - *play.clock_started);
        play.clock_started.reset();
        return true;
    }
    return false;
}

engine::UpdateSettings sudoku_update_settings(bool clock_running) {
    return engine::UpdateSettings{
        engine::UpdateMode::reactive_low_power(clock_running ? 0.25 : 5.0),
        engine::UpdateMode::reactive_low_power(60.0)};
}

void sudoku_track_pause_flags(engine::MessageReader<engine::WindowOccluded> occlusion,
                              engine::MessageReader<engine::AppLifecycle> lifecycle,
                              engine::ResMut<Play> play) {
    std::optional<bool> occluded;
    for (const engine::WindowOccluded* m : occlusion.read()) occluded = m->occluded;
    bool suspended = play.get().suspended;
    // A scratch Play lets apply_lifecycle be reused on each message in turn, leaving the real
    // resource unwritten until the final value is known to differ.
    Play probe;
    for (const engine::AppLifecycle* m : lifecycle.read()) {
        probe.suspended = suspended;
        apply_lifecycle(probe, *m);
        suspended = probe.suspended;
    }
    if (occluded && *occluded != play.get().occluded) play->occluded = *occluded;
    if (suspended != play.get().suspended) play->suspended = suspended;
}

void sudoku_clock(
    engine::ResMut<Play> play, engine::Res<engine::RealTime> time,
    engine::Query<const engine::Window, engine::With<engine::PrimaryWindow>> windows) {
    // Focus counts as held when there is no single primary window to ask.
    bool focused = true;
    if (auto window = windows.single()) focused = (*window)->focused;
    const bool run = clock_should_run(play.get(), focused);
    if (run == play.get().clock_started.has_value()) return;
    step_clock(*play, run, time->elapsed_secs_f64());
}

void sudoku_pace_frames(engine::Res<Play> play, engine::ResMut<engine::UpdateSettings> settings) {
    const engine::UpdateSettings want = sudoku_update_settings(play->clock_started.has_value());
    if (!(settings.get() == want)) *settings = want;
}

}  // namespace vorrel_games::games::sudoku
